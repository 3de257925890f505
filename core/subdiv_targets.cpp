// The subdivisions that white's moves lead to, worked out from the section counts.

#include <algorithm>
#include <iostream>

#include "core/subdiv.h"
#include "core/subdiv_container.h"
#include "core/text.h"

namespace kavro {
namespace {

// The name is built only here, after the last change to the material, since the set keeps nothing
// but names.
void insertName(SubdivBase material, NameSet& names) {
    material.buildName();
    names.insert(std::move(material.name));
}

// Works on a copy, so one source can serve several moves.
SubdivBase withManMoved(SubdivBase material, std::uint64_t section, std::int32_t delta) {
    material.moveWhiteMan(section, delta);
    return material;
}

SubdivBase withManCrowned(SubdivBase material) {
    material.promoteWhiteMan();
    return material;
}

bool hasWhiteBackRowMan(const Subdiv& subdiv) {
    return !subdiv.sections.empty() && subdiv.sections[0].white != 0;
}

// A man leaving the back row enters section 1, so material large enough for sections must have
// them before the move. addTargetToSet() stores single-section material of that size unsplit only
// when its interior has no men, so no interior men need dividing here.
SubdivBase withBackRowManAdvanced(const Subdiv& subdiv) {
    SubdivBase material = subdiv;
    if (subdiv.totalPieces() >= subdiv.container->minPiecesForSections)
        material.ensureSections(SECTION_COUNT);
    return withManMoved(std::move(material), 0, +1);
}

/// Collects the subdivisions left by one jump. Interior chunks are counted from white's side; a
/// subdivision with fewer than two sections has a single one.
class CaptureTargets {
public:
    // Section 0 is white's back row, and the men outside the sections form the last chunk. With 3
    // sections, chunks 0, 1 and 2 hold white's sections 1, 2 and 3, where 3 is the rest.
    explicit CaptureTargets(const Subdiv& subdiv)
        : subdiv_(subdiv), chunks_(std::max<std::uint64_t>(subdiv.sections.size(), 1)) {}

    // Moves the set out, so it can be called only once, on an object that is given up.
    NameSet collect() && {
        if (hasWhiteBackRowMan(subdiv_))
            captureOnRow(withBackRowManAdvanced(subdiv_), 1);
        for (std::uint64_t chunk = 0; chunk < chunks_; ++chunk)
            if (subdiv_.menIn(chunk + 1).white != 0)
                addJumpsOfManIn(chunk);
        if (subdiv_.whiteKings != 0)
            captureAnywhere(subdiv_);
        return std::move(targets_);
    }

private:
    std::uint64_t rows() const { return subdiv_.fieldSize() / subdiv_.rowSize(); }

    // Tries each place where the man can land: its own chunk, the one ahead or the one behind.
    // When it crosses a border, the jumped piece may stand on either side, so both chunks are
    // tried. From the last chunk the step ahead is crowning, with the jumped piece on the row
    // before the last.
    void addJumpsOfManIn(std::uint64_t chunk) {
        const std::uint64_t section = chunk + 1;
        captureInChunk(subdiv_, chunk);

        if (chunk + 1 < chunks_) {
            captureInChunk(withManMoved(subdiv_, section, +1), chunk);
            captureInChunk(withManMoved(subdiv_, section, +1), chunk + 1);
        } else {
            captureOnRow(withManCrowned(subdiv_), rows() - 2);
        }

        // Men also jump backwards. From chunk 0 that leads to the back row, which must have a
        // square left, and the jumped piece then stands on interior row 1. Without sections the
        // back row is not kept apart, so the first call has covered this jump.
        if (chunk != 0) {
            captureInChunk(withManMoved(subdiv_, section, -1), chunk);
            captureInChunk(withManMoved(subdiv_, section, -1), chunk - 1);
        } else if (!subdiv_.sections.empty() && subdiv_.menIn(0).white < subdiv_.rowSize()) {
            captureOnRow(withManMoved(subdiv_, section, -1), 1);
        }
    }

    /// `after` is the material with the capturing piece already where it lands.
    void captureInChunk(const SubdivBase& after, std::uint64_t chunk) {
        // Black's sections count from the other side: with 3 chunks, white's chunk 0 is black's
        // section 3 and chunk 2 is section 1. As chunk stays below chunks_, section 0, black's
        // back row, is never reached.
        const std::uint64_t section = chunks_ - chunk;
        if (subdiv_.menIn(section).black != 0) {
            SubdivBase target = after;
            if (target.removeBlackMan(section))
                subdiv_.addTargetToSet(std::move(target), targets_);
        }
        if (subdiv_.blackKings != 0) {
            SubdivBase target = after;
            if (target.removeBlackKing())
                subdiv_.addTargetToSet(std::move(target), targets_);
        }
    }

    // Interior rows count from 1, and the chunks must divide them evenly. On 8 rows with 3 chunks
    // each has 2 rows, so row 1 gives chunk 0 and row 6 gives 5 / 2 = 2.
    void captureOnRow(const SubdivBase& after, std::uint64_t interiorRow) {
        captureInChunk(after, (interiorRow - 1) / ((rows() - 2) / chunks_));
    }

    /// Anywhere but on black's back row, where nothing can be jumped.
    void captureAnywhere(const SubdivBase& after) {
        for (std::uint64_t chunk = 0; chunk < chunks_; ++chunk)
            captureInChunk(after, chunk);
    }

    const Subdiv& subdiv_;
    std::uint64_t chunks_;
    NameSet targets_;
};

}  // namespace

void Subdiv::addTargetToSet(SubdivBase target, NameSet& targets) const {
    const std::uint64_t threshold = container->minPiecesForSections;
    const auto insertIfItFits = [&](SubdivBase material) {
        if (material.sectionsFit(fieldSize(), rowSize()))
            insertName(std::move(material), targets);
    };

    target.normalizeSections(threshold);
    const MenCount interior = target.menIn(1);
    // Material with one section tells how many men the interior has but not where they stand. If
    // it is large enough for sections, it therefore stands for several subdivisions, and each
    // division of those men is tried. With 2 white men, 1 black man and a chunkSize of at least 2,
    // that makes 3 * 2 = 6 candidates for sectionsFit().
    if (target.sections.size() != 1 || target.totalPieces() < threshold || interior.none()) {
        insertIfItFits(std::move(target));
        return;
    }
    const std::uint64_t chunkSize = (fieldSize() - 2 * rowSize()) / SECTION_COUNT;
    for (std::uint64_t white = 0; white <= std::min(chunkSize, interior.white); ++white)
        for (std::uint64_t black = 0; black <= std::min(chunkSize, interior.black); ++black)
            insertIfItFits(SubdivBase(target, white, black));
}

NameSet Subdiv::directTargets() const {
    return CaptureTargets(*this).collect();
}

// Moves that stay within a section, and those of kings, keep the material and so add nothing. With
// 3 sections, men of sections 1 and 2 step to 2 and 3, and only men outside the sections can
// crown.
NameSet Subdiv::quietTargets() const {
    NameSet targets;
    if (hasWhiteBackRowMan(*this))
        addTargetToSet(withBackRowManAdvanced(*this), targets);
    for (std::uint64_t section = 1; section < sections.size(); ++section)
        if (sections[section].white != 0)
            addTargetToSet(withManMoved(*this, section, +1), targets);
    if (whiteMenOutsideSections() != 0)
        addTargetToSet(withManCrowned(*this), targets);
    return targets;
}

// Goes breadth first, one capture per level, for at most `depth` levels; a depth of 0 gives an
// empty set. The starting name is not part of the result. Names of the last level are not looked
// up, and one that is not found stays in the result but leads no further.
NameSet Subdiv::transitiveTargets(std::uint64_t depth) const {
    NameSet reached;
    NameSet frontier{name};
    for (; depth != 0 && !frontier.empty(); --depth) {
        NameSet nextFrontier;
        for (const std::string& source : frontier) {
            if (const Subdiv* subdiv = container->findByName(source))
                nextFrontier.merge(subdiv->directTargets());
            else
                std::cerr << concat("Error: ", source, " not found\n");
        }
        // Each level has one piece fewer, so none of its names has been seen before.
        reached.insert(nextFrontier.begin(), nextFrontier.end());
        frontier = std::move(nextFrontier);
    }
    return reached;
}

}  // namespace kavro
