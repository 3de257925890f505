/*
 * Checks what the RAM estimator prints for whole databases and for single subdivisions, as text
 * and as JSON, along with its error messages. Most tests pass one argument string to ramreqMain
 * and compare the output; no directory is involved, because the figures follow from position
 * counts. One test goes to RamAnalysis directly and compares its dependencies with the targets of
 * the subdivisions themselves.
 */
#include "generator/ram_analysis.h"
#include "generator/ramreq_main.h"
#include "tests/support/support.h"

namespace kavro {
namespace {

// Each row counts both halves, even for 2100, which is its own mirror: 2 x 992 = 1984. Memory for
// solving is a quarter byte per position in WDL mode (1984 / 4 = 496) and one byte in DTW mode.
// Storage packs WDL tighter, at a fifth of a byte: all 3488 positions take 698 bytes, rounded up
// once for the sum.
TEST(Ramreq, ReportsADatabase) {
    EXPECT_EQ(run(ramreqMain, "--braz --pieces 2 --nodeps --noattack").out,
              R"(=== Endgame Tablebase RAM Analysis ===
Variant: Brazilian 8x8 (32 squares)
Pieces: 2
Sections: off
Dependencies: no, attack tracking: off

              Subdiv     Positions           WDL           DTW
--------------------------------------------------------------
                2100          1984      496.00 B       1.94 KB
                2101          1736      434.00 B       1.70 KB
                2110          1736      434.00 B       1.70 KB

=== Summary by piece count ===
  Pieces     WDL Storage     DTW Storage         WDL RAM         DTW RAM      Worst Case
----------------------------------------------------------------------------------------
       2        698.00 B         3.41 KB        496.00 B         1.94 KB            2100

=== Overall ===
WDL RAM: 496.00 B (2100)
DTW RAM: 1.94 KB (2100)
)");
    EXPECT_EQ(run(ramreqMain, "--rus --pieces 2 --json").out,
              R"({"pieces":[{"count":2,"wdlStorage":698,"dtwStorage":3488,"wdlRam":496,)"
              R"("dtwRam":1984,"worstCase":"2100"}],"wdlRam":496,"wdlWorst":"2100",)"
              R"("dtwRam":1984,"dtwWorst":"2100"})"
              "\n");
}

TEST(Ramreq, AddsThePacksAboveThePackLimit) {
    EXPECT_THAT(run(ramreqMain, "--intl --pieces 6 --json").out, Not(HasSubstr("Pack")));
    // Both figures cover the same positions, so the DTW one is exactly five times the WDL one. For
    // this variant packs reach up to six pieces, so the pack entry first appears with seven.
    EXPECT_THAT(run(ramreqMain, "--intl --pieces 7 --json").out,
                HasSubstr(R"("wdlPackBytes":9562429169,"dtwPackBytes":47812145845,"wdlTotal":)"));
    EXPECT_THAT(run(ramreqMain, "--intl --pieces 7").out,
                HasSubstr(")\n\nPack data (pieces <= 6): WDL 8.91 GB, DTW 44.53 GB\nTotal WDL"));
}

TEST(Ramreq, WideNumbersStayApart) {
    for (const std::string& line : linesOf(run(ramreqMain, "--intl").out)) {
        std::istringstream row(line);
        const std::vector<std::string> words(std::istream_iterator<std::string>(row), {});
        // Names of ten-piece subdivisions begin with a. If a number filled its column and touched
        // its neighbour, the two would be read as one word and the count would fall below ten.
        if (words.front().starts_with('a')) {
            ASSERT_EQ(words.size(), 10U) << line;
        }
    }
}

TEST(Ramreq, ReportsASubdivision) {
    // A single subdivision is reported as text even with --json. The peak is the larger of the two
    // passes, not their sum: the quiet pass needs 1.41 + 2.54 + 3.23 = 7.18 KB and the attack pass
    // 1.41 KB + 284 bytes. Self and mirror count a quarter byte per position, loaded dependencies
    // a fifth. Captures are rounded together: (868 + 552) / 5 = 284, though the list above shows
    // 174 and 111.
    EXPECT_EQ(run(ramreqMain, "--rus --pieces 3 --json --subdiv 3111-10").out,
              R"(=== Analysis of 3111-10 ===
Self: 3111-10
  Positions: 2880 (720.00 B)
  Pieces: wm=1 wk=0 bm=1 bk=1
  Splits: 1/0 
  Mirror: 3211-01

Promotion targets (1):
  3110: 13020 (2.54 KB)

Row advancement targets (1):
  3211-00: 16560 (3.23 KB)

N-1 capture targets (2):
  2101: 868 (174.00 B)
  2111-00: 552 (111.00 B)

=== RAM (split-iteration) ===
                               WDL           DTW
  Self+Mirror:         1.41 KB       5.62 KB
  Promotion:           2.54 KB      12.71 KB
  Row advance:         3.23 KB      16.17 KB
  N-1 captures:       284.00 B       1.39 KB
  N-2 captures:         0.00 B        0.00 B
  Preloaded:            0.00 B        0.00 B
  ------------------------------------------
  Attack pass:         1.68 KB       7.01 KB
  Quiet pass:          7.18 KB      34.51 KB
  PEAK:                7.18 KB      34.51 KB
)");
    EXPECT_THAT(run(ramreqMain, "--rus --subdiv 6332-10").out, HasSubstr("\n  ... and "));
    EXPECT_THAT(run(ramreqMain, "--rus --subdiv 6332-10 --verbose").out, Not(HasSubstr("...")));
}

TEST(Ramreq, DoubleCapturesAreThoseThatTheGeneratorLoads) {
    const SubdivContainer container(32, 4, 10);
    const Subdiv& subdiv = named(container, "a523-10-s2-11");
    NameSet expected;
    // From ten pieces, targets whose names begin with 8 are two captures away. Both halves are
    // followed since they are solved together, and the set removes targets that both reach. The
    // analysis lists the mirrors of these names, hence the conversion.
    for (const Subdiv* half : {&subdiv, subdiv.mirror()})
        for (const std::string& target : half->transitiveTargets(2))
            if (target.starts_with('8'))
                expected.insert(mirrorSubdivName(target));
    NameSet found;
    for (const Subdiv* table : RamAnalysis(container).dependenciesOf(subdiv).captureN2)
        found.insert(table->name);
    EXPECT_EQ(found, expected);
}

TEST(Ramreq, RefusesWhatItCannotEstimate) {
    const std::string expectedFormat =
        "\nExpected format: TWMB or TWMB-WB-WB... (e.g., 10522 or 10511-11)\n";
    // Names fail at different stages. 4322 asks for two black men although four pieces less three
    // white ones leave only one black piece, and 4321-1 has an incomplete suffix, so both are
    // refused as names. 4321 passes that check and fails later, when the container looks for its
    // mirror. In j900 the first character means 19 pieces.
    const std::map<std::string, std::string> errors = {
        {"", "Error: variant required (--rus, --intl, or --braz)\n"},
        {"--rus-ga", "Unknown option: --rus-ga\n"},
        {"--rus --pieces 1", "Error: maxPieces must be at least 2\n"},
        {"--rus --pieces -3", "Error: invalid value for --pieces: -3\n"},
        {"--intl --pieces 14", "Error: too many pieces: 14 (at most 13 on this board)\n"},
        {"--rus --subdiv j900", "Error: too many pieces: 19 (at most 18 on this board)\n"},
        {"--rus --subdiv 4322", "Error: Invalid subdivision name: 4322" + expectedFormat},
        {"--rus --subdiv 4321-1", "Error: Invalid subdivision name: 4321-1" + expectedFormat},
        {"--rus --subdiv 10522",
         "Error creating subdivision: Base part must be exactly 4 characters\n"},
        {"--rus --subdiv 4321",
         "Error creating subdivision: Container could not find mirror for a subdiv\n"},
        {"--rus --subdiv i911-00-s4",
         "Error creating subdivision: Container could not find mirror for a subdiv\n"},
        {"--rus --subdiv 4311-30",
         "Error creating subdivision: pieces exceeds available positions\n"},
    };
    for (const auto& [arguments, error] : errors) {
        const Outcome outcome = run(ramreqMain, arguments);
        EXPECT_EQ(outcome.exitCode, 1) << arguments;
        EXPECT_EQ(outcome.err, error);
    }
}

}  // namespace
}  // namespace kavro
