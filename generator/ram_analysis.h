#pragma once

// What solving a subdivision takes, worked out from position counts alone.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/subdiv_container.h"

namespace kavro {

/// An amount of memory, or of storage, in each of the two modes.
struct ByteNeed {
    std::uint64_t wdl = 0;
    std::uint64_t dtw = 0;

    /// For that many positions of finished tables.
    static ByteNeed ofLoaded(std::uint64_t positions);

    ByteNeed operator+(const ByteNeed& other) const { return {wdl + other.wdl, dtw + other.dtw}; }
};

/// The positions of a subdivision, of its mirror, and of the tables they depend on.
struct SubdivRamInfo {
    std::uint64_t self = 0;
    std::uint64_t mirror = 0;
    std::uint64_t promotion = 0;
    std::uint64_t rowAdvance = 0;
    std::uint64_t captureN1 = 0;
    std::uint64_t captureN2 = 0;
    std::uint64_t preloaded = 0;  ///< everything at least three pieces smaller

    ByteNeed ownTables() const;
    ByteNeed attackPass() const;
    ByteNeed quietPass() const;
    ByteNeed peak() const;
};

/// Without duplicates, in container order.
using SubdivSet = std::vector<const Subdiv*>;

/// The tables that a subdivision and its mirror read, whatever their size.
struct Dependencies {
    SubdivSet promotion;
    SubdivSet rowAdvance;
    SubdivSet captureN1;
    SubdivSet captureN2;
};

class RamAnalysis {
public:
    explicit RamAnalysis(const SubdivContainer& container);

    std::uint64_t positionsWith(std::uint64_t pieces) const {
        return positionsByPieceCount_.at(pieces);
    }

    /// `subdiv` need not be one of the container's own. Both throw if its mirror is not.
    Dependencies dependenciesOf(const Subdiv& subdiv);
    SubdivRamInfo analyzeDependencies(const Subdiv& subdiv);

private:
    const SubdivSet& captureTargetsOf(const Subdiv& subdiv);
    SubdivSet findAll(const NameSet& names) const;
    SubdivSet tablesBehind(SubdivSet targets) const;

    const SubdivContainer& container_;
    std::vector<std::uint64_t> positionsByPieceCount_;
    // By ordinal. Each subdivision is the target of hundreds of others, so its own are kept.
    std::vector<const Subdiv*> mirrors_;
    std::vector<std::optional<SubdivSet>> captureTargets_;
};

}  // namespace kavro
