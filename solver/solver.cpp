/*
 * Solves a subdivision together with its mirror by working backwards from final tables until
 * nothing more can be decided. The zero phase settles positions with a capture; then passes over
 * the quiet moves alternate between the halves, each reading what the other last wrote, as
 * PassSchedule directs. What is left undecided becomes a draw, and with DtwAccess refine rounds
 * then correct the distances. Tables and probe flags live in the Solver, so a solve can stop after
 * the zero phase and be taken up by a later call.
 */
#include "solver/solver.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/text.h"
#include "solver/parallel_dispatcher.h"
#include "solver/pass_schedule.h"
#include "solver/position_steps.h"

namespace kavro {
namespace {

using Manner = WorkerPool::Manner;

/// Work on more positions than this is labelled parallel and shows progress dots.
constexpr std::uint64_t PARALLEL_THRESHOLD = 4096;

// For example "[zero-parallel]" or, without threads, "[zero]".
std::string passLabel(std::string_view kind, bool parallel) {
    return concat("[", kind, parallel ? "-parallel" : "", "]");
}

}  // namespace

/// One call of solve(): a subdivision and its mirror, the two halves, in one mode.
template <class Rules>
template <class Access>
class Solver<Rules>::PairSolve {
public:
    // `halves_` has a single entry if the subdivision is its own mirror; front and back are then
    // the same. The larger half decides on threads for both.
    PairSolve(Solver& solver, const Subdiv& subdiv)
        : solver_(solver),
          options_(solver.options_),
          subdiv_(subdiv),
          halves_(halvesOf(subdiv)),
          largerCount_(std::max(halves_.front()->count(), halves_.back()->count())),
          parallel_(options_.parallel && largerCount_ > PARALLEL_THRESHOLD) {}

    void run(SolvePhase phase) {
        if (phase != SolvePhase::AfterZero) {
            allocateTables();
            runZeroPhase();
        }
        // The tables stay open here, with unknown cells and unpacked, for a later AfterZero call
        // to go on from.
        if (phase == SolvePhase::ZeroOnly)
            return;

        const std::int32_t passCount = runPasses();
        // An AfterZero call has followed quiet moves only, so it can judge only the dependencies
        // that those lead to.
        warnAboutUnprobed(phase == SolvePhase::AfterZero ? solver_.quietDependencies(subdiv_)
                                                         : solver_.allDependencies(subdiv_));
        closeTables();
        std::string summary = concat(passCount, " iterations");
        // The refine rounds run here, while the summary is put together. Without distances there
        // is nothing to refine.
        if constexpr (DTW)
            summary += concat(", ", refine(), " refine");
        solver_.log(concat("done ", subdiv_.name, " (", summary, ")"));
    }

private:
    static constexpr bool DTW = std::is_same_v<Access, DtwAccess>;

    template <MoveKind moves>
    using Decide = ParallelDispatcher<Rules, DecideStep<Rules, Access, moves>>;
    template <MoveKind moves>
    using Refine = ParallelDispatcher<Rules, RefineStep<Rules, moves>>;

    // Both halves get their full size before the first pass, since a pass over one reads the
    // other. The probe flags are cleared here only, so an AfterZero call keeps earlier marks.
    void allocateTables() {
        for (std::atomic<bool>& probed : solver_.probed_)
            probed.store(false, std::memory_order_relaxed);
        for (const Subdiv* half : halves_) {
            if constexpr (DTW) {
                solver_.dtwBytes(*half).assign(half->count(), DTW_UNKNOWN);
            } else {
                solver_.wdlTable(*half) = WdlTable::unsolved(half->count());
                solver_.clearMtc(*half);
            }
        }
    }

    /// Decides the positions with a capture, from tables that are final.
    void runZeroPhase() {
        solver_.log(concat("solve ", subdiv_.name, " (", subdiv_.count(), " pos)"));
        bool restarted = false;
        // A half that met missing tables sends the phase back to the first half, until every half
        // gets through with none to load. Decided cells are no longer due, so a repeat visits only
        // the unknown ones. A loss or draw is never written early, because an unknown child
        // outranks both.
        while (!std::all_of(halves_.begin(), halves_.end(),
                            [this](const Subdiv* half) { return runZeroPass(*half); }))
            restarted = true;

        // A win found while a table was still missing may have a quicker capture into that table.
        if (DTW && restarted)
            for (const Subdiv* half : halves_)
                Refine<MoveKind::Captures>(captureContextFor(*half), 0)
                    .runFull(manner(parallel_, false));
    }

    /// Returns false if tables had to be loaded, so that the phase must begin again.
    bool runZeroPass(const Subdiv& half) {
        // With a limit of 0 the first decided position overflows the list, so only the counts are
        // kept. The zero phase has no use for a list.
        const PassResult result =
            Decide<MoveKind::Captures>(captureContextFor(half), 0).runFull(manner(parallel_, true));
        logIteration(half, 0, passLabel("zero", parallel_), result.stats);
        return !solver_.resolveMissing(subdiv_.name, options_.mode);
    }

    /// Decides the other positions by their quiet moves. Returns the number of passes.
    std::int32_t runPasses() {
        PassSchedule schedule(subdiv_.count(), halves_.size() == 1, options_.quickEnabled,
                              DTW ? 0 : options_.mtcStartPass);
        std::vector<BoundedIndices> lists(halves_.size());
        while (!schedule.finished()) {
            const std::size_t turn = schedule.mirrorIsNext() ? 1 : 0;
            const Subdiv& half = *halves_[turn];
            // With two halves, turn 0 reads lists[1] and turn 1 reads lists[0]. With one, 1 - 1 -
            // 0 = 0 picks the subdivision's own list from the pass before, which is replaced only
            // after this pass has used it.
            const BoundedIndices& otherList = lists[lists.size() - 1 - turn];
            const PassPlan plan = schedule.plan(otherList);

            PassResult result = plan.quick ? solveQuickIteration(half, plan, otherList)
                                           : solveFullIteration(half, plan);
            lists[turn] = std::move(result.decided);
            if (plan.recordsMtc)
                recordMtc(half, lists[turn], plan.number);
            // Tables are loaded between passes, when no worker is reading any. After a restart the
            // decided values stand, and the pass has used up its number.
            schedule.advance(plan, result.stats.decided(),
                             solver_.resolveMissing(subdiv_.name, options_.mode));
        }
        return schedule.passCount();
    }

    PassResult solveFullIteration(const Subdiv& half, const PassPlan& plan) {
        // The dispatcher keeps a reference to the context, a temporary that lives until the end of
        // this statement, so runFull has to be called within it.
        PassResult result = Decide<MoveKind::QuietMoves>(contextFor(half), plan.listLimit)
                                .runFull(manner(parallel_, true));
        logIteration(half, plan.number, passLabel("full", parallel_), result.stats);
        return result;
    }

    /// Even a short list is worth the threads, though only a long one is labelled so.
    PassResult solveQuickIteration(const Subdiv& half, const PassPlan& plan,
                                   const BoundedIndices& otherChanged) {
        // Named because two calls use it. Collecting must be complete before runQuick, which
        // empties the set as it sweeps.
        const PassContext context = contextFor(half);
        Decide<MoveKind::QuietMoves> pass(context, plan.listLimit);
        const std::uint64_t count =
            pass.collectPredecessors(otherChanged.indices, candidates(), manner(parallel_, false));
        const bool longList = otherChanged.indices.size() > PARALLEL_THRESHOLD;
        // Collecting and sweeping choose their threads apart: 300 changed positions with only 200
        // due predecessors are collected by many threads but swept by one.
        PassResult result = pass.runQuick(
            candidates(),
            manner(parallel_ && worthThreads(count), longList && count > PARALLEL_THRESHOLD));
        logIteration(half, plan.number, passLabel("quick", parallel_ && longList), result.stats);
        return result;
    }

    void recordMtc(const Subdiv& half, const BoundedIndices& decided, std::int32_t pass) {
        // A pass that decided nothing leaves no entry. The list is whole, because a recorded pass
        // has no list limit.
        if (!decided.indices.empty())
            solver_.mtcMap(half).insert_or_assign(pass, IndexList(decided.indices));
    }

    void logIteration(const Subdiv& half, std::int32_t pass, const std::string& label,
                      const IterationStats& stats) {
        solver_.log(concat(half.name, " iter ", pass, " ", label, ": ", stats.decided(),
                           " (W=", stats.wins, " D=", stats.draws, " L=", stats.losses, ")"));
    }

    void warnAboutUnprobed(const NameSet& dependencies) {
        for (const std::string& name : dependencies)
            if (!solver_.probed_[solver_.container.findByName(name)->ordinal])
                solver_.logWarning(concat("Warning: dependency ", name,
                                          " loaded but never probed during solve of ",
                                          subdiv_.name));
    }

    /// What neither side can force is a draw.
    void closeTables() {
        // Released first, so that neither takes up memory while a table is shrunk. Refine rounds
        // make them anew when needed.
        snapshot_ = typename Access::Table();
        candidates_.reset();
        const auto close = [this](std::size_t, std::uint64_t half) {
            auto& table = Access::tableOf(solver_, *halves_[half]);
            if constexpr (DTW) {
                // Relies on the unknown byte ranking below DTW_DRAW; bytes above it keep their
                // value.
                for (DtwByte& byte : table)
                    byte = std::max(byte, DTW_DRAW);
            } else {
                table.turnUnknownsToDraws();
                // Has to wait for the last pass over either half, because king moves read the
                // other half's table as unpacked.
                table.pack();
                // That takes a second buffer, which pays only for a table that stays in memory.
                if (subdiv_.totalPieces() <= packLimit(solver_.container))
                    table.bytes.shrink_to_fit();
            }
        };
        solver_.workers.run(halves_.size(), close, manner(parallel_, false));
    }

    /// Shortens distances until a round over each half changes none. Returns the number of rounds.
    std::int32_t refine() {
        const bool threaded = parallel_ && options_.refineParallel;
        // For 70,000 positions this is 10,000: after 9,999 changes the next round is quick, after
        // 10,000 it is full.
        const std::uint64_t threshold = quickRefineThreshold(subdiv_.count());
        std::int32_t round = 0;
        BoundedIndices changed;
        for (bool first = true, anyChange = true; anyChange; first = false) {
            anyChange = false;
            for (const Subdiv* half : halves_) {
                const bool quick =
                    !first && options_.refineQuickEnabled && changed.hasFewerThan(threshold);
                const PassContext context = contextFor(*half);
                Refine<MoveKind::QuietMoves> pass(context, threshold);
                PassResult result = quick ? refineQuick(pass, changed, threaded)
                                          : refineFull(pass, *half, threaded);
                solver_.log(concat(half->name, " refine ", ++round, " ",
                                   passLabel(quick ? "quick" : "full", threaded), ": ",
                                   result.stats.decided()));
                anyChange |= result.stats.decided() != 0;
                // Carries over to the next half, and from the last half to the first of the next
                // turn, so each round knows what changed since its half was last visited. An
                // overflowed list makes that round full.
                changed = std::move(result.decided);
            }
        }
        return round;
    }

    PassResult refineFull(Refine<MoveKind::QuietMoves>& pass, const Subdiv& half, bool threaded) {
        return pass.runFull(manner(threaded, half.count() > PARALLEL_THRESHOLD));
    }

    PassResult refineQuick(Refine<MoveKind::QuietMoves>& pass, const BoundedIndices& otherChanged,
                           bool threaded) {
        const std::uint64_t count =
            pass.collectPredecessors(otherChanged.indices, candidates(), manner(threaded, false));
        return pass.runQuick(candidates(), manner(threaded && worthThreads(count), false));
    }

    /// No capture leads into the other half, so its table is left out.
    PassContext captureContextFor(const Subdiv& half) const {
        // Compares addresses, so `half` must be an element of `halves_`. A subdivision that is its
        // own mirror gets itself as the other half.
        const Subdiv& other = *(&half == halves_.front() ? halves_.back() : halves_.front());
        return {solver_, solver_.layouts_, solver_.probed_, options_.giveaway, half, other, {}};
    }

    /// A subdivision that is its own mirror reads a snapshot of itself, so that a pass sees only
    /// what earlier passes wrote, as it does with two halves.
    PassContext contextFor(const Subdiv& half) {
        PassContext context = captureContextFor(half);
        const typename Access::Table& table = Access::tableOf(solver_, context.otherHalf);
        // Copies the whole table for each pass. A new call overwrites the snapshot, so a context
        // must not be used after the next one is made.
        if (halves_.size() == 1)
            snapshot_ = table;
        context.otherTable = Access::viewOf(halves_.size() == 1 ? snapshot_ : table);
        return context;
    }

    PositionSet& candidates() {
        // Made at the first quick pass, so a solve with full passes alone never pays for it. It
        // serves both halves in turn and therefore has room for the larger.
        if (!candidates_)
            candidates_.emplace(largerCount_);
        return *candidates_;
    }

    static bool worthThreads(std::uint64_t positions) { return positions > 256; }

    Manner manner(bool threaded, bool dotted) const {
        if (!threaded)
            return Manner::Alone;
        return dotted && options_.showDots ? Manner::Dotted : Manner::Threaded;
    }

    // The order matters: `halves_`, `largerCount_` and `parallel_` are initialised from members
    // declared before them.
    Solver& solver_;
    const SolverOptions& options_;
    const Subdiv& subdiv_;
    std::vector<const Subdiv*> halves_;
    std::uint64_t largerCount_;
    bool parallel_;
    typename Access::Table snapshot_;
    std::optional<PositionSet> candidates_;
};

template <class Rules>
Solver<Rules>::Solver(const SubdivContainer& container, const SolverOptions& options)
    : TableStore(container), options_(options), probed_(container.subdivisions().size()) {
    workers.setThreadCount(options.parallel ? options.threadCount : 1);
    // Passes look up layouts and probe flags by ordinal, so the container must list its
    // subdivisions in that order.
    layouts_.reserve(container.subdivisions().size());
    for (const Subdiv& subdiv : container.subdivisions())
        layouts_.push_back(subdiv.layout());
}

// Turns the mode into a compile-time choice of table access. Each call has a fresh PairSolve, so
// only what the Solver holds passes from one phase to the next.
template <class Rules>
void Solver<Rules>::solve(const Subdiv& subdiv, SolvePhase phase) {
    if (options_.mode == TableMode::Dtw)
        PairSolve<DtwAccess>(*this, subdiv).run(phase);
    else
        PairSolve<WdlAccess>(*this, subdiv).run(phase);
}

// The members are defined in this source file, so each rule set that other sources use needs its
// instantiation here.
template class Solver<RussianRules>;
template class Solver<BrazilianRules>;
template class Solver<InternationalRules>;
template class Solver<SmallBoardRules>;

}  // namespace kavro
