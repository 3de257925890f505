// The handling of large subdivisions, brought down to a few pieces by a low pack limit.

#include "solver/solver.h"
#include "storage/probe_table_store.h"
#include "tests/support/support.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;

/// Compares every position of the tables in `large` with the same position in `packed`.
void expectSameValues(const TempDir& large, std::uint64_t packLimit, const TempDir& packed,
                      std::uint64_t pieces, std::uint64_t expectedPositions) {
    // From packLimit + 1 pieces on, this container divides subdivisions into further sections, as
    // the generator does for tables outside packs. The plain one does not, so the same position
    // has another subdivision and index there.
    const SubdivContainer sectioned(32, 4, pieces, packLimit + 1);
    const SubdivContainer plain(32, 4, pieces);
    ProbeTableStore actual(sectioned, large.path(), ".rus");
    ProbeTableStore expected(plain, packed.path(), ".rus");
    actual.loadPacks();
    expected.loadPacks();

    std::uint64_t compared = 0;
    for (const Subdiv& subdiv : sectioned.subdivisions()) {
        // Tables that were never written are passed over. The position count at the end keeps this
        // from hiding a table that was expected.
        if (!actual.loadWdl(subdiv) || !actual.loadDtw(subdiv))
            continue;
        PositionDecoder decode(subdiv.layout());
        for (std::uint64_t index = 0; index < subdiv.count(); ++index, ++compared) {
            // The position itself is the only link between the two layouts: it is decoded from one
            // index and encoded again for the subdivision that holds it in the other container.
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
    // The WDL run comes first, so the DTW run finds its results in the directory.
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
    // Two-piece positions make up 992 + 868 + 868 + 760 = 3488 of these; the rest have three
    // pieces.
    expectSameValues(large, 1, packed, 3, 199'520);
}

TEST(HeavyLargeTables, HoldTheSameValuesAsPacksOnTopOfAPack) {
    const TempDir large;
    const TempDir packed;
    // With a limit of 2 the large side also has a pack, for its two-piece tables, and the files
    // for three and four pieces build on it.
    generateBothModes(large, "--pieces 4", 2);
    generateBothModes(packed, "--pieces 4");
    expectSameValues(large, 2, packed, 4, 6'408'836);
}

TEST(LargeTables, ATripleCaptureLoadsItsTableAndRestartsEvenUnderForce) {
    const TempDir large;
    const TempDir packed;
    Outcome last{};
    // Under --force each run solves only its own pair, so the order matters: every table finds the
    // smaller ones already on disk.
    for (const std::string name : {"2100", "3100", "4100", "5100"}) {
        last = generateBothModes(large, "--force --subdiv " + name, 1);
        generateBothModes(packed, "--force --subdiv " + name);
    }
    // Taking three of the four opposing kings leads from 5100 straight to 2100, which was not
    // loaded beforehand. The solver reports it, loads it and begins again at iteration 0.
    EXPECT_THAT(last.out, HasSubstr("loaded 1 missing dependencies from disk\n5100 iter 0 "));
    EXPECT_EQ(last.err, "ERROR: Missing dependency '2100' not loaded during solve of '5100'\n");
    // 2100 is its own mirror and counts once, the others twice. Each term is 32 squares for the
    // lone king times the placements of the others, such as 32 x 465 = 14'880 for two kings on the
    // remaining 31 squares.
    expectSameValues(large, 1, packed, 5, 992 + 2 * (14'880 + 143'840 + 1'006'880));
}

TEST(LargeTables, AreAnnouncedSavedAndThenSkipped) {
    const TempDir dir;
    const Outcome first = generate(dir, "--rus --subdiv 3100", 2);
    EXPECT_THAT(first.out, HasSubstr("maxPieces=3 subdivisions=87 sections=2\n"));
    // Solving takes two bits per position: 14'880 positions in each of two halves make 7440 bytes,
    // or 7.27 KB.
    EXPECT_THAT(first.out, HasSubstr("expecting 7.27 KB RAM\nexpecting ~3.49 KB disk\nsolve 3100"));
    const std::string summary = linesOf(first.out).back();
    EXPECT_THAT(summary, StartsWith("summary 3100: 14880 pos W=754 "));

    const Outcome second = generate(dir, "--rus --subdiv 3100", 2);
    EXPECT_THAT(second.out, HasSubstr("3100 skip\n"));
    // Nothing was solved this time, so the same summary has to come from the stored tables.
    EXPECT_EQ(linesOf(second.out).back(), summary);

    // The file is still there but its content is spoilt. The run then ends with an error and does
    // not quietly solve the table again.
    wipeFirstChunk(dir / "31/3100.rus.wdl");
    const Outcome damaged = generate(dir, "--rus --subdiv 3100", 2);
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_THAT(damaged.err, StartsWith("Error: could not read "));
}

TEST(LargeTables, AreDoneOnlyIfBothHalvesAreWhole) {
    const TempDir dir;
    const std::string arguments = "--rus --dtw --force --subdiv 4100";
    for (const std::string name : {"2100", "3100", "4100"})
        generate(dir, "--rus --dtw --force --subdiv " + name, 1);
    const auto undisturbed = dir.digests();
    // Only the mirror half is damaged, while the runs ask for 4100. This shows that both files are
    // examined before the pair is skipped.
    const std::string path = dir / "43/4300.rus.dtw";
    const Bytes sound = readWholeFile(path);
    const Bytes index = readWholeFile(path + ".idx");

    // Keeps the first bytes and appends zeros, which imitates a file whose length was extended but
    // whose data never arrived.
    const auto cut = [](Bytes bytes, std::size_t kept, std::size_t zeros = 0) {
        bytes.resize(kept);
        bytes.resize(kept + zeros);
        return bytes;
    };
    const Bytes zeroedIndex = cut(index, 8, index.size() - 8);
    // The number at byte 16 of the index tells where the first chunk ends, counted from behind the
    // eight bytes that open the table file.
    const std::size_t firstChunkEnd = 8 + loadNumber<std::uint64_t>(&index[16]);
    Bytes otherCount = sound;
    // The table file begins with its position count, so lowering the first byte makes it disagree
    // with the subdivision.
    --otherCount[0];

    struct Case {
        const char* what;
        Bytes table;
        Bytes index;
        bool done;
    };
    // The table alone decides: if it is whole, an absent, zeroed or foreign index does no harm,
    // and if it is not, even a correct index does not rescue it. Empty index bytes stand for no
    // index file.
    const std::vector<Case> cases = {
        {"without an index", sound, {}, true},
        {"with an index of zeros", sound, zeroedIndex, true},
        {"with the other half's index", sound, readWholeFile(dir / "41/4100.rus.dtw.idx"), true},
        {"empty", {}, index, false},
        {"of another count", otherCount, index, false},
        {"one byte short", cut(sound, sound.size() - 1), index, false},
        {"one byte short, without an index", cut(sound, sound.size() - 1), {}, false},
        {"of one chunk", cut(sound, firstChunkEnd), zeroedIndex, false},
        {"ending in zeros", cut(sound, firstChunkEnd, sound.size() - firstChunkEnd), index, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, c.table);
        // An index left by the previous case would otherwise be paired with this table.
        fs::remove(path + ".idx");
        if (!c.index.empty())
            writeFile(path + ".idx", c.index);
        const Outcome outcome = generate(dir, arguments, 1);
        EXPECT_THAT(outcome.out, HasSubstr(c.done ? "4100 skip" : "solve 4100"));
        EXPECT_EQ(outcome.err,
                  c.done ? "" : "Warning: " + path + " is incomplete and is solved again\n");
        // Skipped cases keep their altered index, so only a pair that was solved again is compared
        // with the original files.
        EXPECT_TRUE(c.done || dir.digests() == undisturbed);
    }

    // An absent half is ordinary unfinished work, unlike a damaged one, so the pair is solved
    // again without a warning.
    for (const std::string& half : {path, dir / "41/4100.rus.dtw"}) {
        fs::remove(half);
        EXPECT_THAT(generate(dir, arguments, 1).err, IsEmpty());
        EXPECT_EQ(dir.digests(), undisturbed);
    }
}

TEST(LargeTables, HaveTheirMtcListsSavedBeforeTheyCountAsDone) {
    const TempDir large;
    const TempDir packed;
    // A directory in the place of the temporary file makes saving the MTC lists of 4300 fail. Its
    // WDL file must then be absent, or the next run would take the pair for done and never write
    // the lists.
    const std::string obstacle = large / "43/4300.rus.mtc.saving";
    fs::create_directories(obstacle);
    for (const std::string name : {"2100", "3100", "4100"}) {
        generate(large, "--rus --force --subdiv " + name, 1);
        generate(packed, "--rus --force --subdiv " + name);
    }
    EXPECT_FALSE(fileExists(large / "43/4300.rus.wdl"));

    fs::remove(obstacle);
    EXPECT_EQ(generate(large, "--rus --force --subdiv 4100", 1).exitCode, 0);
    const PackDirectory pack = readPack(StoredPayload(packed / "pack-le4.rus.pack"));
    EXPECT_EQ(readWholeFile(large / "41/4100.rus.mtc"), pack.at("4100.rus.mtc").fetch());
    EXPECT_EQ(readWholeFile(large / "43/4300.rus.mtc"), pack.at("4300.rus.mtc").fetch());
}

TEST(LargeTables, AreLoadedForOnePhaseAndThenEvicted) {
    const TempDir dir;
    std::string steps;
    for (const std::string& line : linesOf(generate(dir, "--rus --pieces 3", 1).out)) {
        // Load lines end in a path, from which the bare table name is taken. Without a slash,
        // rfind gives npos and adding one wraps to 0, the start of the line.
        const std::size_t name = line.rfind('/') + 1;
        if (line.starts_with("load "))
            steps += concat(line.substr(name, line.find(".rus", name) - name), " ");
        else if (line.starts_with("solve "))
            steps += concat("[", split(line, ' ')[1], "] ");
    }
    // Both solves capture into 2100. The second also crowns into the first, which it reads anew.
    EXPECT_THAT(steps, HasSubstr("2100 [3100] 2100 2110-00-s2 [3101-00-s2] 3100 "));
}

TEST(LargeTables, ATableFoundMissingInAQuietPassIsLoadedAndThePassRepeated) {
    const TempDir dir;
    generate(dir, "--rus --pieces 2 --dtw", 1);
    const Captured captured;
    const SubdivContainer container(32, 4, 2, 2);
    const Subdiv& aboutToCrown = named(container, "2110-00-s2");
    Solver<RussianRules> solver(container, {.mode = TableMode::Dtw});
    solver.dir = dir.path();
    solver.suffix = ".rus";
    // Only the subdivision's own finished table is loaded. The table that a crowning man moves
    // into is left out on purpose, so that the solver first notices it during a pass, loads it
    // from the directory set above and repeats the pass.
    ASSERT_TRUE(solver.loadDtw(aboutToCrown));
    const DtwTable sound = solver.dtwBytes(aboutToCrown);

    solver.solve(aboutToCrown);
    EXPECT_THAT(captured.out(), testing::ContainsRegex(
                                    "iter 1 .*loaded 1 missing [^\n]*\n[^\n]*2110-00-s2 iter 2"));
    // Solving again from finished values, with one pass interrupted, must not change a single
    // distance.
    EXPECT_EQ(solver.dtwBytes(aboutToCrown), sound);
}

TEST(LargeTables, OnlyDependenciesThatNoMoveReachesAreWarnedAbout) {
    const TempDir dir;
    const Outcome outcome = generate(dir, "--rus --pieces 2", 1);
    // A man leaving its back row lands in the near half, yet both halves count as targets.
    EXPECT_THAT(outcome.err, HasSubstr("Warning: dependency 2101-00-s2 loaded but never probed "
                                       "during solve of 2101-01\n"));
    EXPECT_THAT(outcome.err, Not(HasSubstr("2101-00-s2-01 loaded but never probed during solve "
                                           "of 2101-01\n")));
    // Warnings go to the error stream and the log, and never mix with the regular output.
    EXPECT_THAT(outcome.out, Not(HasSubstr("Warning")));
    EXPECT_THAT(readText(dir / "solver.log"), HasSubstr(linesOf(outcome.err).front()));
}

}  // namespace
}  // namespace kavro
