// The handling of large subdivisions, brought down to a few pieces by a low pack limit.

#include "storage/probe_table_store.h"
#include "tests/support/support.h"

namespace kavro {
namespace {

/// Compares every position of the tables in `large` with the same position in `packed`.
void expectSameValues(const TempDir& large, std::uint64_t packLimit, const TempDir& packed,
                      std::uint64_t pieces, std::uint64_t expectedPositions) {
    const SubdivContainer sectioned(32, 4, pieces, packLimit + 1);
    const SubdivContainer plain(32, 4, pieces);
    ProbeTableStore actual(sectioned, large.path(), ".rus");
    ProbeTableStore expected(plain, packed.path(), ".rus");
    actual.loadPacks();
    expected.loadPacks();

    std::uint64_t compared = 0;
    for (const Subdiv& subdiv : sectioned.subdivisions()) {
        if (!actual.loadWdl(subdiv) || !actual.loadDtw(subdiv))
            continue;
        PositionDecoder decode(subdiv.layout());
        for (std::uint64_t index = 0; index < subdiv.count(); ++index, ++compared) {
            const PieceSets position = decode(index);
            const Subdiv& home = *plain.findSubdiv(position);
            const std::uint64_t homeIndex = home.bitmaskToIndex(position);
            ASSERT_TRUE(actual.wdlValue(subdiv, index) == expected.wdlValue(home, homeIndex) &&
                        actual.dtwBytes(subdiv)[index] == expected.dtwBytes(home)[homeIndex])
                << subdiv.name << " at " << index;
        }
    }
    EXPECT_EQ(compared, expectedPositions);
}

/// Returns the outcome of the DTW run.
Outcome generateBothModes(const TempDir& dir, const std::string& arguments,
                          std::optional<std::uint64_t> packLimit = {}) {
    EXPECT_EQ(generate(dir, "--rus --no-dots " + arguments, packLimit).exitCode, 0);
    Outcome outcome = generate(dir, "--rus --no-dots --dtw " + arguments, packLimit);
    EXPECT_EQ(outcome.exitCode, 0);
    return outcome;
}

TEST(LargeTables, HoldTheSameValuesAsPacks) {
    const TempDir large;
    const TempDir packed;
    generateBothModes(large, "--pieces 3", 1);
    generateBothModes(packed, "--pieces 3");
    expectSameValues(large, 1, packed, 3, 199'520);
}

TEST(HeavyLargeTables, HoldTheSameValuesAsPacksOnTopOfAPack) {
    const TempDir large;
    const TempDir packed;
    generateBothModes(large, "--pieces 4", 2);
    generateBothModes(packed, "--pieces 4");
    expectSameValues(large, 2, packed, 4, 6'408'836);
}

TEST(LargeTables, ATripleCaptureLoadsItsTableAndRestartsEvenUnderForce) {
    const TempDir large;
    const TempDir packed;
    Outcome last{};
    for (const std::string name : {"2100", "3100", "4100", "5100"}) {
        last = generateBothModes(large, "--force --subdiv " + name, 1);
        generateBothModes(packed, "--force --subdiv " + name);
    }
    EXPECT_THAT(last.out, HasSubstr("loaded 1 missing dependencies from disk\n5100 iter 0 "));
    EXPECT_EQ(last.err, "ERROR: Missing dependency '2100' not loaded during solve of '5100'\n");
    expectSameValues(large, 1, packed, 5, 992 + 2 * (14'880 + 143'840 + 1'006'880));
}

TEST(LargeTables, AreAnnouncedSavedAndThenSkipped) {
    const TempDir dir;
    const Outcome first = generate(dir, "--rus --subdiv 3100", 2);
    EXPECT_THAT(first.out, HasSubstr("maxPieces=3 subdivisions=87 sections=2\n"));
    EXPECT_THAT(first.out, HasSubstr("expecting 7.27 KB RAM\nexpecting ~3.49 KB disk\nsolve 3100"));
    const std::string summary = linesOf(first.out).back();
    EXPECT_THAT(summary, StartsWith("summary 3100: 14880 pos W=754 "));

    const Outcome second = generate(dir, "--rus --subdiv 3100", 2);
    EXPECT_THAT(second.out, HasSubstr("3100 skip\n"));
    EXPECT_EQ(linesOf(second.out).back(), summary);

    writeFile(dir / "31/3100.rus.wdl", Bytes(20));
    const Outcome damaged = generate(dir, "--rus --subdiv 3100", 2);
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_THAT(damaged.err, StartsWith("Error: could not read "));
}

TEST(LargeTables, OnlyDependenciesThatNoMoveReachesAreWarnedAbout) {
    const TempDir dir;
    const Outcome outcome = generate(dir, "--rus --pieces 2", 1);
    // A man leaving its back row lands in the near half, yet both halves count as targets.
    EXPECT_THAT(outcome.err, HasSubstr("Warning: dependency 2101-00-s2 loaded but never probed "
                                       "during solve of 2101-01\n"));
    EXPECT_THAT(outcome.err, Not(HasSubstr("2101-00-s2-01 loaded but never probed during solve "
                                           "of 2101-01\n")));
    EXPECT_THAT(outcome.out, Not(HasSubstr("Warning")));
    EXPECT_THAT(readText(dir / "solver.log"), HasSubstr(linesOf(outcome.err).front()));
}

}  // namespace
}  // namespace kavro
