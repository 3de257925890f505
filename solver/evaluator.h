#pragma once

#include <algorithm>

#include "core/move_gen.h"
#include "solver/block_finder.h"
#include "solver/merit.h"
#include "solver/pass_context.h"

namespace kavro {

/// Works out what a position, white to move, is worth from what is stored for its children. This is
/// the one rule behind every pass and refine round. Each worker has its own.
template <class Rules, class Access>
class Evaluator {
public:
    explicit Evaluator(const PassContext& pass)
        : finder_(pass.store.container, pass.layouts),
          pass_(pass),
          meritOfMoveInto_(pass.giveaway) {}

    static bool hasCapture(const PieceSets& position) {
        return Moves::capturers(Position::of(position)) != 0;
    }

    /// Unknown if there is no capture.
    Merit evaluateCaptures(const PieceSets& position) {
        const std::size_t count = Moves::captures(Position::of(position), captures_);
        Merit best = count == 0 ? Merit::Unknown : Merit::Worst;
        for (std::size_t move = 0; move < count && !settles(best); ++move) {
            const Position& child = captures_[move];
            best = std::max(best, child.black != 0
                                      ? probeChild(child.pieceSets())
                                      : meritOf(invert(gameOverValue(pass_.giveaway)), 1));
        }
        return best;
    }

    /// Goes by the quiet moves alone, whether or not there is a capture.
    Merit evaluateQuietMoves(const PieceSets& position) {
        Merit best = Merit::Worst;
        const auto probeManMove = [&](Bits from, Bits to) {
            const Bits crowned = to & Rules::LAST_ROW;
            PieceSets child = position;
            child.whiteMen ^= from ^ to ^ crowned;
            child.whiteKings |= crowned;
            best = std::max(best, probeChild(child));
            return !settles(best);
        };
        Moves::forEachManMove(Bits(position.whiteMen), Bits(position.occupied()), probeManMove);
        if (position.whiteKings != 0 && !settles(best))
            best = std::max(best, probeOtherHalf(position));
        // Even a move that loses at once is better than Worst, so there was none.
        return best == Merit::Worst ? meritOf(gameOverValue(pass_.giveaway), 0) : best;
    }

private:
    using Bits = typename Rules::Bits;
    using Moves = MoveGen<Rules>;
    using Position = BoardPosition<Bits>;

    static bool settles(Merit best) { return Access::FIRST_WIN_SETTLES && isWin(best); }

    Merit probeChild(const PieceSets& child) {
        const auto& block = blockOf(child);
        if (block.table.bytes == nullptr) [[unlikely]]
            return Merit::Unknown;
        return meritOfMoveInto_(block.table, block.indexOf(child));
    }

    /// The best move of a king. It changes only the last digit of the child's index, so all these
    /// children lie in one row of the other half's table.
    Merit probeOtherHalf(const PieceSets& position) {
        const auto& block = blockOf(position);
        const TableView table{block.table.bytes, false};  // still being solved, so not packed
        const SquareSet freeOfMen = Rules::ALL_SQUARES & ~(position.whiteMen | position.blackMen);
        const SquareSet free = freeOfMen & ~position.blackKings;
        const std::uint64_t rowEnd =
            block.kings.template rowEnd<Side::Black>(position.blackKings, freeOfMen);
        const auto occupied = static_cast<Bits>(position.occupied());

        const auto bestMoveFrom = [&](Square from, auto placementsAfterMove) {
            Merit best = Merit::Worst;
            for (SquareSet to = Moves::kingReach(from, occupied); to != 0; to &= to - 1) {
                const std::uint64_t index = rowEnd - placementsAfterMove(to);
                best = std::max(best, meritOfMoveInto_(table, index));
            }
            return best;
        };

        if (std::has_single_bit(position.whiteKings))
            return bestMoveFrom(lowestSquare(position.whiteKings), [free](SquareSet to) {
                return countBeyond(to, free, Order::Forward);
            });

        Merit best = Merit::Worst;
        for (Square from : squaresOf(position.whiteKings)) {
            const MovingPieceRanks ranks(position.whiteKings ^ squareBit(from), free);
            best = std::max(best, bestMoveFrom(from, [&ranks](SquareSet to) {
                                return ranks.placementsAfter(to);
                            }));
            if (settles(best))
                break;
        }
        return best;
    }

    const typename BlockFinder<Rules>::Block& blockOf(const PieceSets& child) {
        return finder_.find(child, [this](const Subdiv& subdiv) { return openTable(subdiv); });
    }

    TableView openTable(const Subdiv& subdiv) const {
        // Read first: a store from every worker would keep the line bouncing between them.
        if (!pass_.probed[subdiv.ordinal])
            pass_.probed[subdiv.ordinal] = true;
        if (&subdiv == &pass_.otherHalf)
            return pass_.otherTable;
        const TableView table = Access::viewOf(Access::tableOf(pass_.store, subdiv));
        if (table.bytes == nullptr)
            pass_.store.noteMissing(subdiv.name);
        return table;
    }

    BlockFinder<Rules> finder_;
    const PassContext& pass_;
    typename Access::MoveMerits meritOfMoveInto_;
    MoveBuffer<Bits> captures_{};
};

}  // namespace kavro
