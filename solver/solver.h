#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/rules.h"
#include "storage/table_store.h"

namespace kavro {

/// Between the two halves of a solve the caller may load and evict other subdivisions' tables.
enum class SolvePhase : std::uint8_t {
    Whole,
    ZeroOnly,   ///< the positions with a capture; needs the capture dependencies
    AfterZero,  ///< all the rest; needs the quiet dependencies
};

/// Only `mode`, `giveaway` and `mtcStartPass` have any effect on the tables.
struct SolverOptions {
    TableMode mode = TableMode::Wdl;
    bool giveaway = false;
    std::int32_t mtcStartPass = 0;  ///< the first pass recorded as an MTC list; 0 for none
    bool quickEnabled = true;
    bool parallel = true;
    bool refineQuickEnabled = true;
    bool refineParallel = true;
    bool showDots = false;
    std::uint64_t threadCount = 0;  ///< 0: one for each processor
};

/// The retrograde solver of one rule set, working in place on the tables of its store.
template <class Rules>
class Solver : public TableStore {
public:
    Solver(const SubdivContainer& container, const SolverOptions& options);

    /// Solves a subdivision together with its colour mirror and logs every pass. Throws
    /// MissingDependency, or what a worker threw; the two tables are then worthless.
    void solve(const Subdiv& subdiv, SolvePhase phase = SolvePhase::Whole);

private:
    template <class Access>
    class PairSolve;

    SolverOptions options_;
    std::vector<SubdivLayout> layouts_;      ///< by ordinal
    std::vector<std::atomic<bool>> probed_;  ///< by ordinal, since the last zero phase began
};

extern template class Solver<RussianRules>;
extern template class Solver<BrazilianRules>;
extern template class Solver<InternationalRules>;
extern template class Solver<SmallBoardRules>;

}  // namespace kavro
