/*
 * Ranks the moves of a position and picks the ones to mark as best. A selection is a list of
 * pointers into the caller's records: filters shorten the list, while ranks and marks are written
 * through the pointers, so the records keep their order and must stay in place meanwhile. The DTW
 * mark follows the ranking order; the MTC mark narrows in stages, by result class, conversion and
 * MTC value.
 */
#include "probe/probe_move.h"

#include <algorithm>
#include <vector>

namespace kavro {
namespace {

using Selection = std::vector<ProbeMove*>;

Selection selectAll(std::span<ProbeMove> moves) {
    Selection all;
    for (ProbeMove& move : moves)
        all.push_back(&move);
    return all;
}

Selection where(Selection moves, auto test) {
    std::erase_if(moves, [&test](const ProbeMove* move) { return !test(*move); });
    return moves;
}

void markUnlessAll(const Selection& best, std::span<ProbeMove> moves, bool ProbeMove::*mark) {
    // The comparison is with all moves of the position: if two of three are equally good both get
    // the mark, if all three are, none does.
    if (best.size() != moves.size())
        for (ProbeMove* move : best)
            move->*mark = true;
}

/// The winner wants to convert and the loser does not, as long as that keeps the result.
Selection preferByConversion(const Selection& moves, WdlValue rootResult) {
    // An unknown root counts as lost here, so it prefers moves that do not convert. A selection
    // that starts with moves never ends up empty, which preferByMtc needs for its front().
    const ResultClass root = resultClass(rootResult);
    if (root == ResultClass::Drawing)
        return moves;
    const Selection preferred = where(moves, [root](const ProbeMove& move) {
        return move.conversion == (root == ResultClass::Winning);
    });
    return preferred.empty() ? moves : preferred;
}

/// `moves` are all of one class. MTC values can be compared only within one table.
Selection preferByMtc(const Selection& moves) {
    const ProbeMove& first = *moves.front();
    const ResultClass result = resultClass(first.result);
    const bool oneTable = std::all_of(moves.begin(), moves.end(), [&first](const ProbeMove* move) {
        return move->subdiv == first.subdiv;
    });
    if (result == ResultClass::Drawing || moves.size() == 1 || !oneTable)
        return moves;

    const auto [lowest, highest] =
        std::minmax_element(moves.begin(), moves.end(),
                            [](const ProbeMove* a, const ProbeMove* b) { return a->mtc < b->mtc; });
    // Of winning moves with 7, 4 and 4 the target is 4 and two remain; of losing ones it is 7 and
    // one remains.
    const std::int32_t target = (*(result == ResultClass::Winning ? lowest : highest))->mtc;
    // NO_MTC_TABLE is -1 and would otherwise pass for the quickest win.
    if (result == ResultClass::Winning && target == NO_MTC_TABLE)
        return {};
    return where(moves, [target](const ProbeMove& move) { return move.mtc == target; });
}

}  // namespace

ResultClass bestClassOf(std::span<const ProbeMove> moves) {
    // Relies on the enumerators running from worst to best. An empty list gives Losing.
    ResultClass best = ResultClass::Losing;
    for (const ProbeMove& move : moves)
        best = std::max(best, resultClass(move.result));
    return best;
}

bool moveRankLess(const ProbeMove& a, const ProbeMove& b) {
    // Sorting needs a strict order, so equal moves must compare false both ways.
    const ResultClass result = resultClass(a.result);
    if (result != resultClass(b.result))
        return result > resultClass(b.result);
    if (result == ResultClass::Drawing)
        return false;
    return result == ResultClass::Winning ? a.dtw < b.dtw : a.dtw > b.dtw;
}

void assignMoveRanks(std::span<ProbeMove> moves) {
    Selection order = selectAll(moves);
    std::stable_sort(order.begin(), order.end(),
                     [](const ProbeMove* a, const ProbeMove* b) { return moveRankLess(*a, *b); });
    // Equal moves still get ranks of their own: two draws behind a single win become 2 and 3.
    std::int32_t rank = 0;
    for (ProbeMove* move : order)
        move->rank = ++rank;
}

void markBestDtw(std::span<ProbeMove> moves) {
    // With no moves this is the end iterator, which is not dereferenced because the filter then
    // has nothing to test.
    const auto best = std::min_element(moves.begin(), moves.end(), moveRankLess);
    const auto isAsGood = [best](const ProbeMove& move) { return !moveRankLess(*best, move); };
    markUnlessAll(where(selectAll(moves), isAsGood), moves, &ProbeMove::bestDtw);
}

void markBestMtc(std::span<ProbeMove> moves, WdlValue rootResult) {
    const ResultClass bestClass = bestClassOf(moves);
    const Selection best = where(selectAll(moves), [bestClass](const ProbeMove& move) {
        return resultClass(move.result) == bestClass;
    });
    if (best.size() == 1)
        best.front()->bestMtc = true;  // even if it is the only move
    else if (!best.empty())
        markUnlessAll(preferByMtc(preferByConversion(best, rootResult)), moves,
                      &ProbeMove::bestMtc);
}

}  // namespace kavro
