/*
 * Proves solved tables against a slow, independent recomputation: a small database is solved in
 * memory, and each byte is derived again from the bytes of the positions one move later. The
 * restart and phase tests take tables away from the solver and expect the same result as from an
 * undisturbed solve. The rest checks that old mtc lists are dropped and in which order passes are
 * scheduled.
 */
#include "solver/solver.h"

#include "core/move_gen.h"
#include "core/rule_variant.h"
#include "generator/work_list.h"
#include "solver/pass_schedule.h"
#include "tests/support/support.h"

namespace kavro {
namespace {

/// A whole database in memory, in both modes.
template <class Rules>
struct Database {
    Database(std::uint64_t pieces, bool giveaway)
        : container(Rules::FIELD_SIZE, Rules::ROW_SIZE, pieces),
          wdl(container, {.mode = TableMode::Wdl, .giveaway = giveaway}),
          dtw(container, {.mode = TableMode::Dtw, .giveaway = giveaway}) {
        const Captured silenced;
        // A solve reads the tables its moves lead into, so the subdivs are taken in work list
        // order, not in the container's own.
        for (const Subdiv* subdiv : buildWorkList(container)) {
            wdl.solve(*subdiv);
            dtw.solve(*subdiv);
        }
    }

    SubdivContainer container;
    Solver<Rules> wdl;
    Solver<Rules> dtw;
};

/// The byte that the children's bytes call for, worked out with none of the solver's shortcuts.
template <class Rules>
int byteFromChildren(TableStore& store, const PieceSets& position, bool giveaway) {
    using Position = BoardPosition<typename Rules::Bits>;
    MoveBuffer<typename Rules::Bits> moves;
    const std::size_t count = MoveGen<Rules>::legalMoves(Position::of(position), moves);
    int quickestWin = 999;
    // Starting at 1 makes a position without moves come out as 1 + 1 = 2, the byte of a game that
    // is already over.
    int slowestLoss = 1;
    bool draws = false;
    for (const Position& move : std::span(moves).first(count)) {
        const PieceSets child = flipPosition(move.pieceSets(), Rules::FIELD_SIZE);
        const Subdiv* subdiv = store.container.findSubdiv(child);
        // A move that takes the last opposing piece leaves no table to look into, so its byte 2 is
        // supplied here.
        const int byte =
            move.black == 0 ? 2 : store.dtwBytes(*subdiv)[subdiv->bitmaskToIndex(child)];
        // Byte 1 is a draw; the others grow by one per move, so their parity tells who wins. In
        // the normal game an even child byte is lost for the side to move there and won for the
        // mover: child 2 gives 3. In giveaway the parity reads the other way round.
        if (byte == 1)
            draws = true;
        else if ((byte % 2 == 0) != giveaway)
            quickestWin = std::min(quickestWin, byte);
        else
            slowestLoss = std::max(slowestLoss, byte);
    }
    // One winning move is enough, so the quickest decides. Without one a draw is preferred, and
    // only then the longest loss.
    if (quickestWin != 999)
        return quickestWin + 1;
    return draws ? 1 : slowestLoss + 1;
}

template <class Rules>
void proveDatabase(std::uint64_t pieces, bool giveaway) {
    Database<Rules> database(pieces, giveaway);
    for (const Subdiv& subdiv : database.container.subdivisions()) {
        const SubdivLayout layout = subdiv.layout();
        const auto generator = subdiv.makeGenerator();
        // The generator has to stay in step with the index, since the position comes from one and
        // the byte from the other.
        generator->reset();
        for (std::uint64_t index = 0; index < subdiv.count(); ++index, generator->next()) {
            const PieceSets position = layout.generatorToBitboards(*generator);
            ASSERT_EQ(database.dtw.dtwBytes(subdiv)[index],
                      byteFromChildren<Rules>(database.dtw, position, giveaway))
                << subdiv.name << " at " << index;
            ASSERT_EQ(database.wdl.wdlValue(subdiv, index),
                      database.dtw.dtwResult(subdiv, index, giveaway))
                << subdiv.name << " at " << index;
        }
    }
}

class EachVariant : public testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Solver, EachVariant,
                         testing::Values("--rus", "--braz", "--intl", "--rus-ga", "--braz-ga",
                                         "--intl-ga"));

TEST_P(EachVariant, EveryValueFollowsFromItsChildren) {
    const VariantInfo& info = variantInfo(variantOfOption(GetParam()));
    withRules(info.variant, [&]<class Rules>(Rules) { proveDatabase<Rules>(3, info.giveaway); });
}

TEST(Solver, EveryValueFollowsFromItsChildrenOnTheSmallBoard) {
    proveDatabase<SmallBoardRules>(4, true);
}

TEST(HeavySolver, EveryValueFollowsFromItsChildrenWithMorePieces) {
    proveDatabase<BrazilianRules>(4, false);
    proveDatabase<SmallBoardRules>(5, false);
}

/// Kings only, on 6x6: a capture of one piece leads from 6300 to 5200, of two to 4100.
class KingsOnly : public testing::Test {
protected:
    // Kings never turn back into men, so the subdivs without men lead only to each other and
    // solving just those is enough for goal.
    KingsOnly() {
        solver.dir = dir.path();
        for (const Subdiv* subdiv : buildWorkList(container))
            if (subdiv->totalMen() == 0)
                solver.solve(*subdiv);
        sound = solver.dtwBytes(goal);
    }

    Captured captured;
    TempDir dir;
    SubdivContainer container{18, 3, 6};
    const Subdiv& goal = named(container, "6300");
    Solver<SmallBoardRules> solver{container, {.mode = TableMode::Dtw}};
    DtwTable sound;
};

// The table for double captures is on disk but not in memory when the solve begins. Wins found
// without it may be longer than the true ones, so after the load they have to be worked out again,
// not kept.
TEST_F(KingsOnly, ARestartShortensTheWinsFoundBeforeIt) {
    const Subdiv& afterDoubleCapture = named(container, "4100");
    ASSERT_TRUE(solver.saveDtw(afterDoubleCapture));
    solver.dtwBytes(afterDoubleCapture).clear();
    solver.solve(goal);
    EXPECT_THAT(captured.out(), HasSubstr("loaded 1 missing dependencies"));
    EXPECT_TRUE(solver.dtwBytes(goal) == sound);
}

// The tables that captures lead into are dropped between the phases, so the second phase depends
// on what the first wrote into goal. Empty error output shows that it missed none of them.
TEST_F(KingsOnly, RefinementKeepsCaptureResultsAfterEviction) {
    solver.solve(goal, SolvePhase::ZeroOnly);
    solver.evictLarge(goal, 1);
    solver.solve(goal, SolvePhase::AfterZero);
    EXPECT_TRUE(solver.dtwBytes(goal) == sound);
    EXPECT_THAT(captured.err(), IsEmpty());
}

TEST(Solver, ASecondSolveStartsItsMtcListsAfresh) {
    const Captured silenced;
    const SubdivContainer container(32, 4, 2);
    const Subdiv& subdiv = named(container, "2100");
    Solver<RussianRules> solver(container, {.mtcStartPass = 8});
    // A leftover from an earlier solve: if it survived, position 1 would keep the value 20.
    solver.mtcMap(subdiv).emplace(20, IndexList(std::vector<std::uint64_t>{1}));
    solver.solve(subdiv);
    EXPECT_TRUE(solver.mtcMap(subdiv).empty());
}

TEST(PassSchedule, ARestartBringsFullPassesOverBothHalves) {
    // A third pass that decides nothing would end the run, as the last one here does, but the
    // restart sends the schedule back to full passes over S and then M before a quick one may
    // finish it.
    PassSchedule schedule(1000, false, true, 8);
    std::string passes;
    const auto runPass = [&](std::uint64_t decided, bool restart) {
        const PassPlan plan = schedule.plan({{1}});
        passes += concat(schedule.mirrorIsNext() ? "M" : "S", plan.quick ? "q " : " ");
        schedule.advance(plan, decided, restart);
        return schedule.finished();
    };
    EXPECT_FALSE(runPass(0, false));
    EXPECT_FALSE(runPass(1, false));
    EXPECT_FALSE(runPass(0, true));
    EXPECT_FALSE(runPass(0, false));
    EXPECT_FALSE(runPass(1, false));
    EXPECT_TRUE(runPass(0, false));
    EXPECT_EQ(passes, "S M Sq S M Sq ");
}

}  // namespace
}  // namespace kavro
