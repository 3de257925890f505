// Whole databases against the independently computed figures.

#include "storage/probe_table_store.h"
#include "tests/support/support.h"

namespace kavro {
namespace {

void expectKnownDigests(const TempDir& dir, std::size_t fileCount) {
    const std::string known = expectedText("packs.sha256");
    // The count is needed because the loop looks only at files that exist and would not notice a
    // missing one.
    EXPECT_EQ(dir.fileNames().size(), fileCount);
    // The newline makes the name match up to the end of its line, so a name that merely begins
    // like another does not pass.
    for (const auto& [name, digest] : dir.digests())
        EXPECT_THAT(known, HasSubstr(concat(digest, "  ", name, "\n")));
}

/// A row of the totals, from the WDL tables and from the DTW tables.
void expectTotals(const TempDir& dir, const std::vector<std::string>& row) {
    // The first column names the variant, for example "intl-ga": the 50-square board with giveaway
    // rules.
    const bool large = row[0].starts_with("intl");
    const bool giveaway = row[0].ends_with("-ga");
    const SubdivContainer container(large ? 50 : 32, large ? 5 : 4, 4);
    // The store needs the WDL and the DTW pack, so both must have been generated in this
    // directory.
    ProbeTableStore store(container, dir.path(), "." + row[0]);
    store.loadPacks();

    ResultCounts wdl;
    ResultCounts dtw;
    std::int32_t largestMtc = 0;
    std::uint16_t largestDtw = 0;
    // The container stops at four pieces, so the row must not ask for more.
    for (const Subdiv& subdiv : container.subdivsWithPieces(std::stoull(row[1]))) {
        for (std::uint64_t index = 0; index < subdiv.count(); ++index) {
            wdl.countResult(store.wdlValue(subdiv, index));
            // A distance alone does not settle who wins, so the giveaway flag is passed along.
            dtw.countResult(store.dtwResult(subdiv, index, giveaway));
            largestDtw = std::max(largestDtw, store.dtwDistance(subdiv, index));
        }
        if (store.hasMtc(subdiv))
            largestMtc = std::max(largestMtc, store.mtcMap(subdiv).rbegin()->first);
    }
    EXPECT_EQ(wdl, dtw);
    // The first two columns are compared with themselves; the six computed figures after them are
    // what is tested.
    EXPECT_THAT(
        row, ElementsAre(row[0], row[1], concat(wdl.total()), concat(wdl.wins), concat(wdl.draws),
                         concat(wdl.losses), concat(largestMtc), concat(largestDtw)));
}

// The parameter serves twice: as the generator's switch, "--rus", and as the first column of the
// totals.
class HeavyFourPieces : public testing::TestWithParam<std::string> {};

INSTANTIATE_TEST_SUITE_P(Database, HeavyFourPieces,
                         testing::Values("rus", "braz", "intl", "rus-ga", "braz-ga", "intl-ga"));

TEST_P(HeavyFourPieces, HaveTheKnownPacksAndTotals) {
    const TempDir dir;
    ASSERT_EQ(generate(dir, "--pieces 4 --" + GetParam()).exitCode, 0);
    ASSERT_EQ(generate(dir, "--pieces 4 --dtw --" + GetParam()).exitCode, 0);
    expectKnownDigests(dir, 2);
    for (const auto& row : expectedRows("totals.tsv"))
        if (row[0] == GetParam() && std::stoi(row[1]) <= 4)
            expectTotals(dir, row);
}

TEST(HeavyDatabase, GrowsFromThreePiecesToFive) {
    const TempDir dir;
    for (const char* pieces : {"3", "4", "5"}) {
        ASSERT_EQ(generate(dir, concat("--rus --pieces ", pieces)).exitCode, 0);
        ASSERT_EQ(generate(dir, concat("--rus --dtw --pieces ", pieces)).exitCode, 0);
    }
    // Four pieces leave two files, one from each kind of run; going on to five adds two more.
    expectKnownDigests(dir, 4);
}

TEST(Database, PassesAreTheKnownOnes) {
    for (const std::string mode : {"", "dtw"}) {
        const TempDir dir;
        const Outcome outcome =
            generate(dir, mode.empty() ? "--rus --pieces 3" : "--rus --pieces 3 --dtw");
        std::string passes;
        for (std::string line : linesOf(outcome.out)) {
            // Cuts from "-parallel" up to the bracket, so the log does not depend on the number of
            // threads. Without a bracket the rest of the line goes.
            if (const std::size_t label = line.find("-parallel"); label != std::string::npos)
                line.erase(label, line.find(']') - label);
            if (line.starts_with("solve ") || line.starts_with("done ") || isDigit(line.front()))
                passes += line + "\n";
        }
        EXPECT_EQ(passes, expectedText(mode.empty() ? "passes-rus-3.log" : "passes-rus-3-dtw.log"));
    }
}

TEST(Database, NoSwitchChangesAFile) {
    // Each call works in a directory of its own that is gone on return; only the digests survive.
    const auto digestsWith = [](std::string_view switches) {
        const TempDir dir;
        generate(dir, concat("--intl --pieces 3 ", switches));
        generate(dir, concat("--intl --pieces 3 --dtw ", switches));
        return dir.digests();
    };
    const auto plain = digestsWith("--disable-parallel --disable-quick");
    // The exit codes are not looked at, so this makes sure the baseline is not empty; otherwise
    // runs that produced nothing would all count as equal.
    EXPECT_EQ(plain.size(), 2U);
    for (const char* switches : {"--cores 1", "--cores 3 --disable-refine-parallel",
                                 "--cores 13 --disable-refine-quick", "--cores 4"})
        EXPECT_EQ(digestsWith(switches), plain) << switches;
}

}  // namespace
}  // namespace kavro
