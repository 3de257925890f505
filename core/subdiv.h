#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "core/subdiv_base.h"
#include "core/subdiv_layout.h"

namespace kavro {

class SubdivContainer;

/// Subdivision names in byte order.
using NameSet = std::set<std::string>;

/// One subdivision of a board: the positions, white to move, that share one table.
struct Subdiv : SubdivBase {
    std::uint64_t ordinal = 0;      ///< its place in the container
    std::uint64_t cachedCount = 0;  ///< set by the container; 0 in a subdivision made elsewhere
    const SubdivContainer* container;

    Subdiv(SubdivBase material, const SubdivContainer* container);

    std::uint64_t fieldSize() const;
    std::uint64_t rowSize() const;

    bool isSelfMirror() const;
    std::string mirrorName() const;
    /// The colour mirror, which may be this subdivision; null if the container has none.
    const Subdiv* mirror() const;

    /// Worth keeping for a caller that indexes or decodes many positions.
    SubdivLayout layout() const { return {*this, fieldSize(), rowSize()}; }
    std::uint64_t count() const;
    std::unique_ptr<CombinationGenerator> makeGenerator() const { return layout().makeGenerator(); }
    /// The position must belong to this subdivision.
    std::uint64_t bitmaskToIndex(const PieceSets& pieces) const {
        return layout().bitmaskToIndex(pieces);
    }

    // Where white's moves lead, with white still as white. These go by the counts alone, so they
    // may name a subdivision that no position actually reaches.

    /// Adds the name of `target` as the container shapes it, or of every split it may have.
    void addTargetToSet(SubdivBase target, NameSet& targets) const;
    /// Reached by capturing one piece.
    NameSet directTargets() const;
    /// Reached by a quiet move that crowns a man or takes it into another section.
    NameSet quietTargets() const;
    /// Reached by capturing up to `depth` pieces.
    NameSet transitiveTargets(std::uint64_t depth) const;
};

}  // namespace kavro
