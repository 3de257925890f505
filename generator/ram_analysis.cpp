/*
 * Estimates the memory that solving a subdivision takes by adding up position counts, without
 * touching a table. dependenciesOf() collects the tables read by a subdivision and its mirror,
 * analyzeDependencies() reduces them to counts, and SubdivRamInfo turns the counts into bytes for
 * each pass. The mirrors are looked up once at construction, and capture targets are cached as
 * they are first needed.
 */
#include "generator/ram_analysis.h"

#include <algorithm>
#include <stdexcept>

#include "storage/dtw_table.h"
#include "storage/wdl_table.h"

namespace kavro {
namespace {

// Turns a missing mirror into an exception, so that callers can use the result unchecked.
const Subdiv& requireMirror(const Subdiv& subdiv) {
    const Subdiv* mirror = subdiv.mirror();
    if (mirror == nullptr)
        throw std::runtime_error("Container could not find mirror for a subdiv");
    return *mirror;
}

void append(SubdivSet& set, const SubdivSet& more) {
    set.insert(set.end(), more.begin(), more.end());
}

// The sets passed in hold no duplicates, so no position is counted twice.
std::uint64_t positionsOf(const SubdivSet& subdivs) {
    std::uint64_t positions = 0;
    for (const Subdiv* subdiv : subdivs)
        positions += subdiv->count();
    return positions;
}

}  // namespace

ByteNeed ByteNeed::ofLoaded(std::uint64_t positions) {
    return {wdlPackedBytes(positions), dtwTableBytes(positions)};
}

// Tables being solved are charged at the WDL solving size, unlike finished ones, which ofLoaded()
// charges at the packed size.
ByteNeed SubdivRamInfo::ownTables() const {
    return {wdlSolveBytes(self) + wdlSolveBytes(mirror), dtwTableBytes(self + mirror)};
}

ByteNeed SubdivRamInfo::attackPass() const {
    return ownTables() + ByteNeed::ofLoaded(preloaded) + ByteNeed::ofLoaded(captureN1) +
           ByteNeed::ofLoaded(captureN2);
}

ByteNeed SubdivRamInfo::quietPass() const {
    return ownTables() + ByteNeed::ofLoaded(preloaded) + ByteNeed::ofLoaded(promotion) +
           ByteNeed::ofLoaded(rowAdvance);
}

// The maximum is taken for each mode on its own. An attack pass of {5, 9} and a quiet pass of {7,
// 8} give {7, 9}, so the two figures can come from different passes.
ByteNeed SubdivRamInfo::peak() const {
    const ByteNeed attack = attackPass();
    const ByteNeed quiet = quietPass();
    return {std::max(attack.wdl, quiet.wdl), std::max(attack.dtw, quiet.dtw)};
}

RamAnalysis::RamAnalysis(const SubdivContainer& container)
    : container_(container),
      positionsByPieceCount_(container.maxPieces + 1),
      captureTargets_(container.subdivisions().size()) {
    for (const Subdiv& subdiv : container.subdivisions()) {
        positionsByPieceCount_[subdiv.totalPieces()] += subdiv.count();
        // Appended in container order, which must match the ordinals used to index the list.
        mirrors_.push_back(&requireMirror(subdiv));
    }
}

Dependencies RamAnalysis::dependenciesOf(const Subdiv& subdiv) {
    const Subdiv& mirror = requireMirror(subdiv);
    // Below three pieces no dependencies are reported, but a missing mirror has thrown by then.
    if (subdiv.totalPieces() < 3)
        return {};

    Dependencies targets;
    // The mirror's mirror is the container's own entry for this subdivision, which the argument
    // need not be; the ordinal is then valid for the cache.
    for (const Subdiv* half : {mirrors_[mirror.ordinal], &mirror}) {
        for (const Subdiv* target : findAll(half->quietTargets())) {
            // A quiet move that changes the number of white men is a promotion; otherwise it is a
            // row advance.
            const bool crowned = target->whiteMen != half->whiteMen;
            (crowned ? targets.promotion : targets.rowAdvance).push_back(target);
        }
        for (const Subdiv* target : captureTargetsOf(*half)) {
            targets.captureN1.push_back(target);
            // The targets are still unmirrored here, so the second capture step starts from the
            // same side's view. It may fill another cache slot, but captureTargets_ never changes
            // size, so the set being iterated stays valid.
            append(targets.captureN2, captureTargetsOf(*target));
        }
    }
    return {tablesBehind(std::move(targets.promotion)), tablesBehind(std::move(targets.rowAdvance)),
            tablesBehind(std::move(targets.captureN1)), tablesBehind(std::move(targets.captureN2))};
}

SubdivRamInfo RamAnalysis::analyzeDependencies(const Subdiv& subdiv) {
    const Dependencies dependencies = dependenciesOf(subdiv);
    SubdivRamInfo info{subdiv.count(),
                       requireMirror(subdiv).count(),
                       positionsOf(dependencies.promotion),
                       positionsOf(dependencies.rowAdvance),
                       positionsOf(dependencies.captureN1),
                       positionsOf(dependencies.captureN2)};
    // For 8 pieces this adds the totals 2 to 5. Writing total - 3 instead would wrap around for
    // totals below 3.
    for (std::uint64_t pieces = 2; pieces + 3 <= subdiv.totalPieces(); ++pieces)
        info.preloaded += positionsWith(pieces);
    return info;
}

const SubdivSet& RamAnalysis::captureTargetsOf(const Subdiv& subdiv) {
    std::optional<SubdivSet>& targets = captureTargets_[subdiv.ordinal];
    if (!targets)
        targets = findAll(subdiv.directTargets());
    return *targets;
}

SubdivSet RamAnalysis::findAll(const NameSet& names) const {
    SubdivSet subdivs;
    // Names that the container does not have are dropped silently.
    for (const std::string& name : names)
        if (const Subdiv* subdiv = container_.findByName(name))
            subdivs.push_back(subdiv);
    return subdivs;
}

/// After a move the other side is to move, so the table that is read is the target's mirror.
SubdivSet RamAnalysis::tablesBehind(SubdivSet targets) const {
    for (const Subdiv*& target : targets)
        target = mirrors_[target->ordinal];
    // unique() removes only neighbouring duplicates, so the sort has to come first.
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    return targets;
}

}  // namespace kavro
