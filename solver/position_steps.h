#pragma once

// What a pass does with one position of its half. A step says which positions it is `due` for, and
// returns the value that it wrote, or Unknown.

#include "solver/evaluator.h"

namespace kavro {

enum class MoveKind : std::uint8_t { Captures, QuietMoves };

/// Gives a value to a position that has none yet.
template <class Rules, class TableAccess, MoveKind moves>
class DecideStep {
public:
    using Access = TableAccess;

    explicit DecideStep(const PassContext& pass)
        : table_(Access::tableOf(pass.store, pass.half)), evaluator_(pass) {}

    static bool isDue(std::uint8_t cell) { return cell == 0; }
    PositionMask dueFrom(std::uint64_t first) const { return Access::unknownFrom(table_, first); }

    WdlValue evaluatePosition(std::uint64_t index, const PieceSets& position) {
        const Merit merit = moves == MoveKind::Captures ? evaluator_.evaluateCaptures(position)
                                                        : evaluator_.evaluateQuietMoves(position);
        if (merit == Merit::Unknown)
            return WdlValue::Unknown;
        Access::write(table_, index, merit);
        return valueOf(merit);
    }

private:
    typename Access::Table& table_;
    Evaluator<Rules, Access> evaluator_;
};

/// Corrects the distance of a won or lost position. A win is written as soon as one winning move is
/// known, and a quicker one may turn up later.
template <class Rules, MoveKind moves>
class RefineStep {
public:
    using Access = DtwAccess;

    explicit RefineStep(const PassContext& pass)
        : table_(pass.store.dtwBytes(pass.half)), giveaway_(pass.giveaway), evaluator_(pass) {}

    static bool isDue(DtwByte cell) { return cell >= DTW_GAME_OVER; }
    PositionMask dueFrom(std::uint64_t first) const { return Access::decidedFrom(table_, first); }

    WdlValue evaluatePosition(std::uint64_t index, const PieceSets& position) {
        const Merit merit = evaluate(position);
        const WdlValue value = dtwResultOf(table_[index], giveaway_);
        // With a child's table absent the moves may no longer bear the result out. It stands.
        if (valueOf(merit) != value || Access::cellOf(merit) == table_[index])
            return WdlValue::Unknown;
        Access::write(table_, index, merit);
        return value;
    }

private:
    Merit evaluate(const PieceSets& position) {
        if (moves == MoveKind::Captures)
            return evaluator_.evaluateCaptures(position);
        // A capture leads to tables that were final in the zero phase and may be evicted by now.
        return evaluator_.hasCapture(position) ? Merit::Unknown
                                               : evaluator_.evaluateQuietMoves(position);
    }

    DtwTable& table_;
    bool giveaway_;
    Evaluator<Rules, DtwAccess> evaluator_;
};

}  // namespace kavro
