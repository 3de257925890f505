/*
 * Builds lists of candidate moves by hand, lets the marking and ranking functions write into them
 * in place, and compares the outcome as short strings, so a failure shows the whole list at once.
 * Two smaller tests cover lookup by position and name patterns.
 */
#include "probe/probe_move.h"

#include "probe/search_table.h"
#include "probe/table_listings.h"
#include "tests/support/support.h"

namespace kavro {
namespace {

using enum WdlValue;

ProbeMove quiet(WdlValue result, std::int32_t mtc, std::uint16_t dtw = 0) {
    ProbeMove move;
    move.subdiv = "home";
    move.result = result;
    move.mtc = mtc;
    move.dtw = dtw;
    return move;
}

ProbeMove converting(WdlValue result, std::int32_t mtc, const char* subdiv) {
    ProbeMove move = quiet(result, mtc);
    move.subdiv = subdiv;
    move.conversion = true;
    return move;
}

std::string marksOf(const std::vector<ProbeMove>& moves, bool ProbeMove::*mark) {
    std::string marks;
    for (const ProbeMove& move : moves)
        marks += move.*mark ? '*' : '.';
    return marks;
}

TEST(MoveMarks, ByMtc) {
    struct Case {
        const char* rule;
        WdlValue root;
        std::vector<ProbeMove> moves;
        const char* marks;
    };
    // An mtc of -1 means that no value is known, and then nothing is marked. For a winning root, a
    // converting move that still wins comes before a quiet one, even at 20 against 0, whereas a
    // losing root prefers the quiet move. Conversions into different subdivs have no common scale,
    // so 9 into a and 20 into b are both marked.
    std::vector<Case> cases = {
        {"an only move", Loss, {quiet(Loss, 0)}, "*"},
        {"the quickest win", Win, {quiet(Win, 9), quiet(Win, 0), quiet(Draw, 0)}, ".*."},
        {"the slowest loss", Loss, {quiet(Loss, 9), quiet(Loss, 0), quiet(Loss, 9)}, "*.*"},
        {"the winner converts", Win, {quiet(Win, 0), converting(Win, 20, "a")}, ".*"},
        {"but not into a draw",
         Win,
         {quiet(Win, 9), quiet(Win, 11), converting(Draw, 0, "a")},
         "*.."},
        {"the loser does not", Loss, {quiet(Loss, 0), converting(Loss, 20, "a")}, "*."},
        {"tables are not compared",
         Win,
         {converting(Win, 9, "a"), converting(Win, 20, "b"), quiet(Win, 0)},
         "**."},
        {"every draw", Draw, {quiet(Draw, 0), converting(Draw, 0, "a"), quiet(Loss, 0)}, "**."},
        {"no table, no quickest", Win, {quiet(Win, -1), quiet(Win, -1), quiet(Draw, -1)}, "..."},
        {"all alike", Loss, {quiet(Loss, -1), quiet(Loss, -1)}, ".."},
    };
    for (Case& c : cases) {
        markBestMtc(c.moves, c.root);
        EXPECT_EQ(marksOf(c.moves, &ProbeMove::bestMtc), c.marks) << c.rule;
    }
}

TEST(MoveMarks, ByDistanceWithRanks) {
    std::vector<ProbeMove> moves = {quiet(Loss, 0, 3), quiet(Draw, 0),   quiet(Win, 0, 6),
                                    quiet(Unknown, 0), quiet(Win, 0, 4), quiet(Loss, 0, 9),
                                    quiet(Win, 0, 4)};
    markBestDtw(moves);
    // Ranks run from the shortest win through the longer one, the draw, the loss at 9 and the loss
    // at 3 down to the unknown result. The two wins at 4 are both best but get ranks 1 and 2 in
    // list order.
    assignMoveRanks(moves);
    EXPECT_EQ(marksOf(moves, &ProbeMove::bestDtw), "....*.*");
    std::string ranks;
    for (const ProbeMove& move : moves)
        ranks += concat(move.rank);
    EXPECT_EQ(ranks, "6437152");
}

TEST(SearchTable, TellsApartPositionsThatShareAKey) {
    const GamePosition one = parseFen(Notation::Board10x10, "w:k11,k2,k4:k13,k1");
    const GamePosition other = parseFen(Notation::Board10x10, "w:k11,k1,k3:k13,k5");
    // Without equal keys the lookup would miss for a trivial reason, so the collision is asserted
    // first.
    ASSERT_EQ(PositionKey()(one), PositionKey()(other));
    EXPECT_FALSE(SearchTable({{one, {}}}).contains(other));
}

TEST(GlobMatch, CoversTheWholeName) {
    for (const char* pattern : {"*", "4*", "*-10", "4*1*10", "4321-10**"})
        EXPECT_TRUE(globMatch(pattern, "4321-10")) << pattern;
    // In 4321-1*10 the last 1 would have to be used twice, and a ? does not stand for an arbitrary
    // character.
    for (const char* pattern : {"", "4321", "3*", "*1", "4321-1*10", "4?21*"})
        EXPECT_FALSE(globMatch(pattern, "4321-10")) << pattern;
}

}  // namespace
}  // namespace kavro
