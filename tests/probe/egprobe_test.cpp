// The probe tool on databases that the generator wrote.

#include <sys/resource.h>

#include "core/rule_variant.h"
#include "dll/argument_list.h"
#include "probe/egprobe_main.h"
#include "storage/table_store.h"
#include "tests/support/support.h"

namespace kavro {
namespace {

/// Three pieces in both modes.
class Database {
public:
    // Both modes are generated at once, so every test that uses a Database pays for two runs of
    // the generator.
    explicit Database(std::string variant) : variant_(std::move(variant)) { add("--pieces 3"); }

    // Further tables join those already in the directory. This is const because only the files
    // change, not the object.
    void add(const std::string& arguments) const {
        generate(dir, concat(variant_, " ", arguments));
        generate(dir, concat(variant_, " --dtw ", arguments));
    }

    Outcome probe(std::string_view arguments) const {
        // The quotes keep the path together as one argument when the string is split into words.
        return run(egprobeMain, concat(variant_, " --dir '", dir.path(), "' ", arguments));
    }

    std::vector<std::string> lines(std::string_view arguments) const {
        return linesOf(probe(arguments).out);
    }

    TempDir dir;

private:
    std::string variant_;
};

std::string wordOf(const std::string& line, std::size_t number) {
    std::vector<std::string_view> words = split(line, ' ');
    // Columns are padded with several spaces, and each extra one yields an empty word that would
    // shift the numbering.
    std::erase(words, "");
    return std::string(words.at(number));
}

// The key must occur in the text. If it did not, npos plus the key's length would wrap around and
// the result would start at an unrelated place, so callers look for the key first or pick lines
// that have it.
std::string after(const std::string& text, std::string_view key) {
    return text.substr(text.find(key) + key.size());
}

class ProbeVariant : public testing::TestWithParam<const char*> {
protected:
    const VariantInfo& info = variantInfo(variantOfOption(GetParam()));
    const std::uint64_t fieldSize = boardSizeOf(info.variant).fieldSize;
    Database database{GetParam()};

    // Turns the board round, swaps the colours and passes the move to the other side. The player
    // to move then faces the same problem, so all values have to agree.
    std::string mirrored(const std::string& fen) const {
        const auto [toMove, pieces] = parseFen(notationOf(fieldSize), fen);
        return formatPosition(notationOf(fieldSize),
                              {opponentOf(toMove), flipPosition(pieces, fieldSize)});
    }

    /// Follows the moves of rank 1 and returns how many there were.
    int playOut(std::string fen) const {
        // The loop is bounded in case best play never ends; -1 then differs from any real
        // distance.
        for (int plies = 0; plies < 100; ++plies) {
            const std::string report = database.probe("--search-time 0 " + fen).out;
            if (report.find("\n  1. ") == std::string::npos)
                return plies;
            // The DTW report is printed first, so the first line of rank 1 holds its best move. In
            // "d6-c5 w:c3:c5 dtw=2(win)" word 0 is the move and word 1 the position it leads to.
            fen = wordOf(after(report, "\n  1. "), 1);
        }
        return -1;
    }

    /// The lines of both reports without what depends on the orientation of the board.
    std::multiset<std::string> valuesOf(const std::string& fen) const {
        // Flipping the board may change the order of equal moves, so the lines are compared
        // without order but with their number of occurrences.
        std::multiset<std::string> values;
        for (const std::string& line : database.lines("--search-time 0 " + fen)) {
            // The first space after the first colon ends the position, which removes the move and
            // the squares. The cut at a bracket or an s then drops the subdivision name and the
            // score; it starts at offset 5 so that the letters of " loss" do not trigger it.
            const std::string afterPosition = line.substr(line.find(' ', line.find(':')));
            // A search plays out the first of several captures, so scores may differ.
            values.insert(afterPosition.substr(0, afterPosition.find_first_of("[s", 5)));
        }
        return values;
    }
};

INSTANTIATE_TEST_SUITE_P(Egprobe, ProbeVariant,
                         testing::Values("--rus", "--braz", "--intl", "--rus-ga", "--braz-ga",
                                         "--intl-ga"));

TEST_P(ProbeVariant, BestPlayTakesTheReportedDistanceWithEitherColour) {
    // Wins have odd distances in the normal game, where the side without a move loses at distance
    // 0, and even ones in giveaway, where it wins.
    const int distance = info.giveaway ? 10 : 11;
    const auto found =
        database.lines(concat("--metric-positions 3211-00 --limit 1 --dtw ", distance));
    ASSERT_EQ(found.size(), 1U);
    const std::string fen = wordOf(found.front(), 0);
    EXPECT_THAT(database.probe(fen).out, StartsWith(concat(fen, " dtw=", distance, "(win)")));
    // Playing the best move each time must use exactly as many plies as the table promised, which
    // tests the whole chain of tables and not just one entry.
    EXPECT_EQ(playOut(fen), distance);
    EXPECT_EQ(playOut(mirrored(fen)), distance);
    EXPECT_EQ(valuesOf(fen), valuesOf(mirrored(fen)));
}

TEST_P(ProbeVariant, StatisticsAndHistogramsAgreeWithTheKnownTotals) {
    ResultCounts known;
    std::string largestMtc;
    // Columns 3 to 5 are summed over all rows of this variant with up to three pieces. The largest
    // MTC is taken from the last such row.
    for (const auto& row : expectedRows("totals.tsv"))
        if ("--" + row[0] == GetParam() && std::stoi(row[1]) <= 3) {
            known += {std::stoull(row[3]), std::stoull(row[4]), std::stoull(row[5])};
            largestMtc = row[6];
        }
    EXPECT_EQ(database.lines("--pattern :: --stats").back(),
              concat("TOTAL: wins=", known.wins, " draws=", known.draws, " losses=", known.losses,
                     " total=", known.total()));

    // The same totals are now built from the histograms, which name distances but not results. The
    // parity of a DTW distance tells a win from a loss: odd is a win in the normal game, even in
    // giveaway.
    ResultCounts counted;
    int longest = 0;
    for (const std::string& line : database.lines("--metric-info *")) {
        if (line.starts_with("  draw"))
            counted.draws += std::stoull(after(line, ":"));
        else if (line.starts_with("  mtc"))
            longest = std::max(longest, std::stoi(after(line, "=")));
        else if (line.starts_with("  dtw"))
            (std::stoi(after(line, "=")) % 2 == (info.giveaway ? 0 : 1) ? counted.wins
                                                                        : counted.losses) +=
                std::stoull(after(line, ":"));
    }
    EXPECT_EQ(counted, known);
    EXPECT_EQ(concat(longest), largestMtc);
}

class Egprobe : public testing::Test {
protected:
    Database database{"--rus"};
};

TEST_F(Egprobe, PrintsBothReports) {
    // The DTW report comes first, then the MTC one, each listing the best move last. Results after
    // a move are given from the mover's side: d6-c5 leads to distance 2 and is marked as a win, so
    // the position itself has distance 3.
    EXPECT_EQ(database.probe("b:c3:d6").out, R"(b:c3:d6 dtw=3(win) (2 moves)
  2. d6-e5 w:c3:e5 dtw=0(draw) [2111-00]
  1. d6-c5 w:c3:c5 dtw=2(win) [2111-00] *dtw
b:c3:d6 win (2 moves)
  2. d6-e5 w:c3:e5 draw [2111-00]
  1. d6-c5 w:c3:c5 win [2111-00] *mtc
)");
    // JSON output is one object per report, each on its own line. Taking the last piece leaves a
    // position that no subdivision holds, so (eliminated) appears in place of a name.
    EXPECT_EQ(database.probe("--json w:kh8,c3:d4").out,
              R"({"fen":"w:kh8,c3:d4","dtwResult":"win","dtw":1,"moves":[{"move":"c3xe5",)"
              R"x("fen":"b:e5,kh8:","subdiv":"(eliminated)","rank":1,"dtwResult":"win",)x"
              R"("dtw":0,"bestDtw":false}]})"
              "\n"
              R"({"fen":"w:kh8,c3:d4","result":"win","mtc":0,"moves":[{"move":"c3xe5",)"
              R"x("fen":"b:e5,kh8:","subdiv":"(eliminated)","rank":1,"result":"win",)x"
              R"("mtc":0,"conversion":true,"bestMtc":true}]})"
              "\n");
    // The man on a1 is blocked by b2, with c3 behind it occupied. Having no move is a loss at
    // distance 0, even with a piece on the board.
    EXPECT_EQ(database.probe("w:a1:b2,c3").out,
              "w:a1:b2,c3 dtw=0(loss) (0 moves)\nw:a1:b2,c3 loss (0 moves)\n");
}

TEST_F(Egprobe, ACaptureInACircleNamesItsSquareTwice) {
    // The position has five pieces, more than the database covers. The man takes all four
    // opponents and comes back to e1, so the move begins and ends on the same square.
    database.add("--force --subdiv 5114-10");
    EXPECT_THAT(database.probe("w:e1:d2,d4,f4,f2").out,
                HasSubstr("  2. e1xe1 b:e1: dtw=0(win) [(eliminated)]\n"));
}

void movePacksToTableFiles(const TempDir& dir) {
    const Captured silenced;
    const SubdivContainer container(32, 4, 3);
    TableStore store(container);
    store.dir = dir.path();
    store.suffix = ".rus";
    // From here until the saves below, the tables exist only in the store, as each pack is deleted
    // once it has been loaded.
    for (const std::string pack : {"pack-le4.rus.pack", "pack-le4.rus-dtw.pack"}) {
        store.loadMainPack(dir / pack);
        store.loadDtwPack(dir / pack);
        std::filesystem::remove(dir / pack);
    }
    for (const Subdiv& subdiv : container.subdivisions())
        ASSERT_TRUE(store.saveMtc(subdiv) && store.saveWdl(subdiv) && store.saveDtw(subdiv));
}

TEST_F(Egprobe, TableFilesAnswerProbesButAreNotListed) {
    const std::string fen = "w:ka1,c3:kh6";
    const std::string fromPacks = database.probe(fen).out;
    const std::string statistics = database.probe("--pattern :: --stats").out;
    movePacksToTableFiles(database.dir);
    // The position opens both reports, so its last occurrence marks the start of the second one
    // and everything before it is the DTW report. That part must stay the same with table files,
    // whereas the second loses its MTC values.
    const std::string dtwReport = fromPacks.substr(0, fromPacks.rfind(fen));
    EXPECT_THAT(database.probe(fen).out,
                AllOf(StartsWith(dtwReport + fen), Not(HasSubstr("mtc="))));
    EXPECT_EQ(database.probe("--pattern :: --stats").out, statistics);
    // The listing covers packs only, so it is empty now although probes and statistics still work.
    EXPECT_EQ(database.probe("--list --json").out, "[]\n");
    EXPECT_EQ(database.probe("--metric-info 3200").err, "Error: No MTC or DTW data for 3200\n");
}

/// Allows one more open file at a time, until the probe gives its whole answer.
void expectErrorsWhileShortOfDescriptors(const Database& database, const std::string& fen) {
    const std::string answer = database.probe(fen).out;
    rlimit usual{};
    getrlimit(RLIMIT_NOFILE, &usual);
    // The limit starts at 0, below the descriptors already in use, and rises by one, so the
    // shortage hits each file that the probe opens in turn.
    for (rlimit few{0, usual.rlim_max}; few.rlim_cur < usual.rlim_cur; ++few.rlim_cur) {
        setrlimit(RLIMIT_NOFILE, &few);
        const Outcome outcome = database.probe(fen);
        // The usual limit returns before anything is checked, because the test itself may need to
        // open files.
        setrlimit(RLIMIT_NOFILE, &usual);
        // The first success ends the search, and it must be the full answer: a probe that skipped
        // an unreadable table would print less and still return 0.
        if (outcome.exitCode == 0) {
            EXPECT_EQ(outcome.out, answer);
            return;
        }
        ASSERT_THAT(outcome.err, AllOf(StartsWith("Error: could not read "),
                                       EndsWith(": Too many open files\n")));
    }
    FAIL() << "no answer";
}

// Not for the sanitizers, whose checks need descriptors of their own.
TEST(HeavyEgprobe, RunningOutOfDescriptorsIsReported) {
    const Database database("--rus");
    expectErrorsWhileShortOfDescriptors(database, "w:ka1,c3:kh6");
    movePacksToTableFiles(database.dir);
    expectErrorsWhileShortOfDescriptors(database, "w:ka1,c3:kh6");
}

TEST_F(Egprobe, TheSearchPrefersTheQuickestForcedEnd) {
    // Both moves win with mtc=0, so the distance cannot separate them. The score does: c3-b4
    // forces the end of the game and gets the mark.
    EXPECT_THAT(database.probe("--search-time 60 w:c3,kd2:b6").out,
                HasSubstr("c3-d4 b:d4,kd2:b6 win mtc=0 [3111-00]\n"
                          "  1. c3-b4 b:b4,kd2:b6 win mtc=0 score=1998 [3111-00] *mtc\n"));
}

TEST_F(Egprobe, TheSearchScoresConversionsAndTracesThemPastTheCapturedStreams) {
    // The trace is written past the streams that the probe helper captures, so GoogleTest has to
    // capture the error stream itself, from before the probe. For the same reason outcome.err is
    // empty below.
    testing::internal::CaptureStderr();
    const Outcome outcome = database.probe("--search-time 0 --trace w:c3,kd2:b6");
    // Depths 1 and 2 run out of depth and give small scores, 99 and 98. From depth 3 on the search
    // sees d2-c3 leave the opponent without a move, and the score stays at 1998.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), R"(=== MTC search trace ===
Position: w:c3,kd2:b6 (win)
Tracing best DTW moves:
  c3-b4 dtw=2
  trace c3-b4 d=1 score=99 [depth-exhaust] pv: b6-c5(-99)
  trace c3-b4 d=2 score=98 [depth-exhaust] pv: b6-a5(-98) b4-c5(99)
  trace c3-b4 d=3 score=1998 [TERMINAL] pv: b6-a5(-1998) d2-c3(1999) [stalemate]
  trace c3-b4 d=4 score=1998 [TERMINAL] pv: b6-a5(-1998) d2-c3(1999) [stalemate]
=== Result ===
  c3-b4: score=1998 bestMtc=YES
)");
    EXPECT_THAT(outcome.out, HasSubstr("d2-e3 b:c3,ke3:b6 win mtc=0 score=1047 [3111-00]\n"));
    EXPECT_THAT(outcome.err, IsEmpty());
}

TEST_F(Egprobe, TheSearchEndsWhenTheTablesItNeedsAreAbsent) {
    const SubdivContainer container(32, 4, 4);
    TableStore store(container);
    store.suffix = ".rus";
    database.add("--force --subdiv 4100");
    const Captured silenced;
    store.loadMainPack(database.dir / "pack-le4.rus.pack");
    // Writes the pack again with only 4100 and 4300, so the tables with fewer pieces are gone. A
    // capture in the search then leads to positions without a value, and the probe must still
    // finish and give a score.
    ASSERT_TRUE(
        store.writeMainPack(database.dir / "pack-le4.rus.pack",
                            std::vector{&named(container, "4100"), &named(container, "4300")}));
    const Outcome outcome = database.probe("--search-time 0 w:ka1,kc1,ke1:kh6");
    EXPECT_THAT(outcome.out, HasSubstr("e1-f2 b:ka1,kc1,kf2:kh6 win mtc=0 score="));
}

TEST_F(Egprobe, ListedPositionsHaveTheValueTheyAreListedWith) {
    // The three parts of a pattern are white pieces, black pieces and squares that must be empty.
    const auto matches = database.lines("--pattern Kd4:h6:a1,c1 --wdl draw --limit 3");
    EXPECT_EQ(matches.size(), 3U);
    for (const std::string& match : matches) {
        EXPECT_THAT(match, testing::MatchesRegex("w:[^ ]*kd4[^ ]*:[^ ]*h6[^ ]* draw .*"));
        EXPECT_THAT(database.probe(wordOf(match, 0)).out, HasSubstr(wordOf(match, 0) + " draw"));
    }
    for (const std::string mtc : {"0", "8"}) {
        // The tenth match is used; at() throws if the listing is shorter.
        const std::string fen =
            wordOf(database.lines("--metric-positions 2110 --mtc " + mtc).at(9), 0);
        // The leading line break skips the DTW report, which opens the output, and finds the
        // position at the start of the MTC report.
        EXPECT_THAT(database.probe(fen).out,
                    testing::ContainsRegex("\n" + fen + " [a-z]+ mtc=" + mtc));
    }
}

TEST_F(Egprobe, ListingsInTextAndJson) {
    // Only the beginning of each output is compared. With a white king on a1 the other king has 31
    // squares, so the totals are 6 + 24 + 1 = 31. The pattern Ka1::a1 wants the same square
    // occupied and empty and matches nothing. In JSON histograms the key -1 stands for draws.
    const std::map<std::string, std::string> outputs = {
        {"--list", "2100\n2101\n2110\n2111-00\n"},
        {"--list --sizes", "2100 992\n2101 868\n"},
        {"--list --json", R"(["2100","2101",)"},
        {"--list --sizes --json", R"([{"name":"2100","count":992},{"name":"2101",)"},
        {"--metric-info 2100",
         "DTW histogram for 2100 (992 positions):\n  draw: 796\n  dtw=1: 182\n  dtw=2: 2\n"},
        {"--metric-info 2110",
         "MTC histogram for 2110 (868 positions):\n  mtc=0: 810\n  mtc=8: 58\nDTW "},
        {"--metric-info 2*0 --json",
         R"({"subdiv":"2100","type":"dtw","count":992,"histogram":{"-1":796,"1":182,)"},
        {"--metric-positions 2100 --dtw 0 --limit 1", "w:ka1:kf8 (index=1)\n"},
        {"--metric-positions 2100 --dtw 3 --json", R"([{"fen":"w:kb2:kh8","index":124},{)"},
        {"--metric-positions 2100 --json", "[]\n"},
        {"--pattern Ka1:: --limit 1 --json",
         R"([{"fen":"w:ka1:kh8","subdiv":"2100","result":"loss"}])"},
        {"--pattern Ka1:: --limit 0 --json", "[]\n"},
        {"--pattern Ka1::a1 --stats", "TOTAL: wins=0 draws=0 losses=0 total=0\n"},
        {"--pattern Ka1:: --stats --subdivs 2100, --json",
         R"({"subdivs":[{"subdiv":"2100","wins":6,"draws":24,"losses":1,"total":31}],)"
         R"("total":{"wins":6,"draws":24,"losses":1,"total":31}})"},
    };
    for (const auto& [arguments, output] : outputs)
        EXPECT_THAT(database.probe(arguments).out, StartsWith(output)) << arguments;
}

TEST_F(Egprobe, LostOutputIsAFailure) {
    // Neither stream has anywhere to write to, so the exit code is the only way left to report the
    // failure.
    const StreamRedirection nowhere(nullptr, nullptr);
    EXPECT_EQ(runProgram(egprobeMain, "egprobe", "--rus --list --dir " + database.dir.path()), 1);
}

TEST_F(Egprobe, FailuresAreOneLineAndNothingElse) {
    // The cases go from faulty options through malformed positions to positions without data. For
    // example, w:c3,e3:d6,f6 is valid and gets a subdivision name, but has four pieces while the
    // database stops at three. In the last case the quote and the line break from the argument
    // must come out escaped, or the JSON would be invalid.
    const std::map<std::string, std::string> errors = {
        {"--json", "Error: --fen required for position probe"},
        {"w:c3:d6 w:c3:d6", "Unknown option: w:c3:d6"},
        {"--metric-info", "Unknown option: --metric-info"},
        {"--limit many", "Error: invalid value for --limit: many"},
        {"--search-time nan", "Error: invalid value for --search-time: nan"},
        {"--search-time 1e999", "Error: invalid value for --search-time: 1e999"},
        {"w:b1:d6", "Error: Invalid FEN: Invalid square: b1"},
        {"b:b8:d6", "Error: Invalid position: man on promotion row"},
        {"w:c3:c3", "Error: Invalid position: two pieces on square c3"},
        {"w:c3,kc3:d6", "Error: Invalid position: two pieces on square c3"},
        {"w:c3:", "Error: Subdivision not found for position"},
        {"w:c3,e3:d6,f6", "Error: No data for subdivision 4222-00"},
        {"--metric-positions 2111", "Error: Subdivision not found: 2111"},
        {"--pattern a1:", "Error: Pattern must have 3 sections: w:b:empty"},
        {"--pattern ::33", "Error: Bad pattern: Invalid square number: 33"},
        {"--json 'w:\"\n:'", R"({"error":"Invalid FEN: Invalid square: \"\u000a"})"},
    };
    for (const auto& [arguments, error] : errors) {
        const Outcome outcome = database.probe(arguments);
        EXPECT_EQ(outcome.exitCode, 1) << arguments;
        // Joining both streams proves that the message is the entire output, whichever stream it
        // went to.
        EXPECT_EQ(outcome.err + outcome.out, error + "\n");
    }
    // These two bypass database.probe, which always supplies the variant and the directory.
    EXPECT_EQ(run(egprobeMain, "--json").err, "Error: Variant required (--rus, --intl, etc.)\n");
    EXPECT_EQ(run(egprobeMain, "--rus --list").err, "Error: --dir required\n");
}

}  // namespace
}  // namespace kavro
