/*
 * Splits a table or a list of positions into chunks, hands them to the store's worker pool and
 * joins the chunk results in table order. A full run asks the step for masks of due positions; a
 * quick run takes its masks from a PositionSet, which collectPredecessors must have filled
 * beforehand by undoing quiet moves. Both go through dispatch and sweep to the step's
 * evaluatePosition, where the table is written. The pass context is held by reference and must
 * outlive the dispatcher.
 */
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <span>
#include <vector>

#include "core/move_gen.h"
#include "solver/block_finder.h"
#include "solver/pass_context.h"
#include "solver/pass_result.h"
#include "solver/position_set.h"

namespace kavro {

/// Applies a step (see position_steps.h) to positions of one half, chunk by chunk, on one thread or
/// on many. No step reads what another writes, so the result does not depend on which.
template <class Rules, class Step>
class ParallelDispatcher {
public:
    using Manner = WorkerPool::Manner;

    /// The result lists the positions decided unless there are more than `listLimit`.
    ParallelDispatcher(const PassContext& pass, std::uint64_t listLimit)
        : pass_(pass), listLimit_(listLimit), itemCount_(pass.half.count()) {}

    /// Visits every position that is due.
    PassResult runFull(Manner manner) { return dispatch(nullptr, manner); }

    /// Visits the positions of `candidates`, and empties the set.
    PassResult runQuick(PositionSet& candidates, Manner manner) {
        return dispatch(&candidates, manner);
    }

    /// Adds to `candidates` the due positions from which a quiet move leads to one of `changed`,
    /// positions of the other half. Returns their number.
    std::uint64_t collectPredecessors(std::span<const std::uint64_t> changed,
                                      PositionSet& candidates, Manner manner) {
        // Gives fewer than 256 chunks, and only the last can be under 32 entries. A list of 10,000
        // has 10,000 / 256 + 32 = 71 entries a chunk and 141 chunks; a list of 20 is one chunk.
        const std::uint64_t chunkSize = changed.size() / TARGET_CHUNKS + MIN_LIST_CHUNK;
        std::atomic<std::uint64_t> added = 0;
        forEachChunk<Collector>(changed.size(), chunkSize, manner,
                                [&](Collector& collector, std::uint64_t begin, std::uint64_t end) {
                                    added += collector.collect(changed.subspan(begin, end - begin),
                                                               candidates);
                                });
        return added;
    }

private:
    using Access = typename Step::Access;

    static constexpr std::uint64_t TARGET_CHUNKS = 256;
    static constexpr std::uint64_t MIN_LIST_CHUNK = 32;

    // Each worker has its own, because the step remembers blocks and reuses a move buffer while it
    // evaluates.
    struct WorkerState {
        explicit WorkerState(const PassContext& pass)
            : decode(pass.layouts[pass.half.ordinal]), step(pass) {}

        // Takes the bits from the lowest up, so a chunk's list is ascending, as the joined list
        // requires.
        [[gnu::flatten]] void visit(std::uint64_t first, PositionMask positions,
                                    PassResult& result) {
            for (; positions != 0; positions &= positions - 1) {
                const std::uint64_t index = first + std::uint64_t(std::countr_zero(positions));
                const WdlValue value = step.evaluatePosition(index, decode(index));
                if (value == WdlValue::Unknown)
                    continue;
                result.stats.countResult(value);
                if (!result.decided.overflowed && isDecided(value))
                    result.decided.push(index);
            }
        }

        PositionDecoder decode;
        Step step;
    };

    // Walks back from changed positions of the other half to those of this half. The table is only
    // read here; the set is all that workers write in common.
    class Collector {
    public:
        explicit Collector(const PassContext& pass)
            : half_(pass.half),
              table_(Access::viewOf(Access::tableOf(pass.store, pass.half))),
              decode_(pass.layouts[pass.otherHalf.ordinal]),
              finder_(pass.store.container, pass.layouts) {}

        [[gnu::flatten]] std::uint64_t collect(std::span<const std::uint64_t> changed,
                                               PositionSet& candidates) {
            std::uint64_t added = 0;
            for (const std::uint64_t index : changed) {
                // As the other half holds it, the side that has just moved is black.
                const auto position = BoardPosition<typename Rules::Bits>::of(decode_(index));
                const std::size_t count = BlackMoveGen<Rules>::quietUnmoves(position, unmoves_);
                for (const auto& predecessor : std::span(unmoves_).first(count))
                    added += addIfDue(predecessor.pieceSets(), candidates) ? 1 : 0;
            }
            return added;
        }

    private:
        // An unmove may end in another subdivision. The finder then yields an empty view and the
        // position is dropped, since this pass writes only its own half.
        bool addIfDue(const PieceSets& predecessor, PositionSet& candidates) {
            const auto& block = finder_.find(predecessor, [this](const Subdiv& subdiv) {
                return &subdiv == &half_ ? table_ : TableView();
            });
            if (block.table.bytes == nullptr)
                return false;
            const std::uint64_t index = block.indexOf(predecessor);
            // Settled positions never enter the set, and insert is true only for a new one, so a
            // position reached from two changed ones counts once.
            return Step::isDue(Access::read(table_, index)) && candidates.insert(index);
        }

        const Subdiv& half_;
        TableView table_;
        PositionDecoder decode_;
        BlockFinder<Rules> finder_;
        MoveBuffer<typename Rules::Bits> unmoves_{};
    };

    // Makes at most 256 chunks: a table of 1000 stretches is cut into 250 chunks of 4, as 1000 /
    // 256 rounds up to 4.
    PassResult dispatch(PositionSet* candidates, Manner manner) {
        // Chunks are whole stretches, so no two workers ever write the same byte of a table.
        const std::uint64_t chunkSize =
            divideRoundingUp(itemCount_, TARGET_CHUNKS * PositionSet::STRETCH) *
            PositionSet::STRETCH;
        std::vector<PassResult> results(divideRoundingUp(itemCount_, chunkSize));
        std::atomic<std::uint64_t> decided = 0;
        forEachChunk<WorkerState>(itemCount_, chunkSize, manner,
                                  [&](WorkerState& worker, std::uint64_t begin, std::uint64_t end) {
                                      // Once finished chunks have decided more than the limit, the
                                      // joined list is bound to overflow, so later chunks start
                                      // overflowed and gather no indices.
                                      PassResult result{{}, {{}, listLimit_, decided > listLimit_}};
                                      sweep(worker, begin, end, candidates, result);
                                      decided += result.stats.decided();
                                      // The slot follows from the chunk's place in the table, so
                                      // the order in which chunks finish has no effect on the
                                      // list.
                                      results[begin / chunkSize] = std::move(result);
                                  });
        return PassResult::join(results, listLimit_);
    }

    static void sweep(WorkerState& worker, std::uint64_t begin, std::uint64_t end,
                      PositionSet* candidates, PassResult& result) {
        for (std::uint64_t stretch = begin; stretch < end; stretch += PositionSet::STRETCH) {
            if (candidates != nullptr && !candidates->takeStretch(stretch))
                continue;
            const std::uint64_t stretchEnd = std::min(stretch + PositionSet::STRETCH, end);
            for (std::uint64_t first = stretch; first < stretchEnd; first += MASK_WIDTH) {
                // Due masks are cut at `end`, because the last one may reach past the table.
                // Candidate masks hold only inserted indices and need no cut.
                const PositionMask positions =
                    candidates != nullptr
                        ? candidates->takeMask(first)
                        : worker.step.dueFrom(first) & squareRange(0, end - first);
                if (positions != 0)
                    worker.visit(first, positions, result);
            }
        }
    }

    /// Calls `work` for each chunk of [0, itemCount) with the state of the worker that took it.
    template <class State>
    void forEachChunk(std::uint64_t itemCount, std::uint64_t chunkSize, Manner manner, auto work) {
        const std::uint64_t chunkCount = divideRoundingUp(itemCount, chunkSize);
        WorkerPool& workers = pass_.store.workers;
        // A worker builds its state on its first chunk, and all states go when the run ends. That
        // matters: their finders also remember tables that were absent, and the next run has to
        // look again once those are loaded.
        std::vector<std::unique_ptr<State>> states(workers.workersFor(chunkCount));
        const auto runChunk = [&](std::size_t worker, std::uint64_t chunk) {
            if (!states[worker])
                states[worker] = std::make_unique<State>(pass_);
            work(*states[worker], chunk * chunkSize, std::min((chunk + 1) * chunkSize, itemCount));
        };
        workers.run(chunkCount, runChunk, manner);
    }

    const PassContext& pass_;
    std::uint64_t listLimit_;
    std::uint64_t itemCount_;
};

}  // namespace kavro
