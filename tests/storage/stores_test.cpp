/*
 * Checks how tables travel between memory and disk, as single files and as packs, through the
 * solver's store and the one used for probing. Tables with a single win among draws are saved to a
 * temporary directory and loaded by fresh stores, often after the files were cut or altered. A
 * failed write must leave the old state, and a damaged table must count as absent. The last tests
 * follow the dependencies between subdivs: which ones a solve loads, drops or reports as missing.
 */
#include "storage/probe_table_store.h"
#include "storage/table_store.h"
#include "tests/support/support.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;

class Stores : public testing::Test {
protected:
    Stores() { pointAtDir(store); }

    void pointAtDir(TableStore& other) const {
        other.dir = dir.path();
        other.suffix = ".rus";
    }

    /// Tables of draws with one win, at `winIndex`.
    void fill(const Subdiv& subdiv, std::uint64_t winIndex = 3) {
        store.wdlTable(subdiv) = WdlTable::unsolved(subdiv.count());
        store.wdlTable(subdiv).set(winIndex, WdlValue::Win);
        store.wdlTable(subdiv).turnUnknownsToDraws();
        store.dtwBytes(subdiv).assign(subdiv.count(), DTW_DRAW);
        store.dtwBytes(subdiv)[winIndex] = dtwByteOf(9);
        // A test may fill the same subdiv twice, and emplace would then keep the earlier list.
        store.mtcMap(subdiv).insert_or_assign(9, IndexList(std::vector{winIndex}));
    }

    void writeMainPack(const std::string& fileName) {
        ASSERT_TRUE(store.writeMainPack(dir / fileName, std::vector{&men, &kings}));
    }

    std::unique_ptr<ProbeTableStore> openForProbing() const {
        auto probe = std::make_unique<ProbeTableStore>(container, dir.path(), ".rus");
        probe->loadPacks();
        return probe;
    }

    Captured captured;
    TempDir dir;
    SubdivContainer container{32, 4, 3};
    const Subdiv& kings = named(container, "2100");
    const Subdiv& men = named(container, "2111-00");
    TableStore store{container};
};

TEST_F(Stores, TableFilesComeBackInBothStores) {
    fill(kings);
    ASSERT_TRUE(store.saveWdl(kings) && store.saveDtw(kings) && store.saveMtc(kings));
    // Nothing was filled in for men, so these saves succeed without writing a file, as the names
    // below show.
    ASSERT_TRUE(store.saveWdl(men) && store.saveMtc(men));
    EXPECT_THAT(dir.fileNames(),
                ElementsAre("21/2100.rus.dtw", "21/2100.rus.dtw.idx", "21/2100.rus.mtc",
                            "21/2100.rus.wdl", "21/2100.rus.wdl.idx"));
    // 992 is 32 * 31, two kings on 32 fields. The total counts the wdl table as its 199 packed
    // bytes: 992 + 199 = 1191 bytes, or 1.16 KB.
    EXPECT_THAT(captured.out(), HasSubstr(" dtw 2100: 992 pos, 992.00 B -> 22.00 B (2.2%)  |  "
                                          "total: 1984 pos, 1.16 KB -> 38.00 B (3.2%)\n"));

    TableStore other(container);
    pointAtDir(other);
    ASSERT_TRUE(other.loadWdl(kings) && other.loadDtw(kings));
    EXPECT_FALSE(other.loadWdl(men));
    EXPECT_EQ(other.wdlValue(kings, 3), WdlValue::Win);
    // The last argument asks for the giveaway reading, where winner and loser of the same byte
    // change places.
    EXPECT_EQ(other.dtwResult(kings, 3, true), WdlValue::Loss);
    EXPECT_EQ(other.dtwDistance(kings, 3), 9);
    EXPECT_THAT(captured.out(), HasSubstr(" load " + dir / "21/2100.rus.dtw 30.00 B\n"));

    const auto probe = openForProbing();
    EXPECT_FALSE(probe->hasWdl(kings));
    ASSERT_TRUE(probe->loadWdl(kings) && probe->loadDtw(kings));
    EXPECT_EQ(probe->wdlValue(kings, 3), WdlValue::Win);
    EXPECT_EQ(probe->dtwDistance(kings, 3), 9);
}

TEST_F(Stores, ADamagedTableFileDoesNotLoad) {
    fill(kings);
    ASSERT_TRUE(store.saveWdl(kings));
    const std::string path = dir / "21/2100.rus.wdl";
    const Bytes sound = readWholeFile(path);
    Bytes otherCount = sound;
    // 991 positions pack into 199 bytes just as 992 do, so the length fits and only the stored
    // count gives the change away.
    --otherCount[0];  // still the same number of packed bytes

    for (const Bytes& damaged :
         {Bytes(7), Bytes(8), otherCount, Bytes(sound.begin(), sound.end() - 1)}) {
        writeFile(path, damaged);
        store.wdlTable(kings) = WdlTable();
        EXPECT_FALSE(store.loadWdl(kings));
        EXPECT_FALSE(openForProbing()->loadWdl(kings));
    }
}

TEST_F(Stores, AHugeFileIsNotReadWhole) {
    fill(kings);
    ASSERT_TRUE(store.saveWdl(kings));
    fs::resize_file(dir / "21/2100.rus.wdl", std::uint64_t{1} << 40);  // sparse
    EXPECT_TRUE(openForProbing()->loadWdl(kings));
}

TEST_F(Stores, ATableGetsItsNameOnlyAfterItsIndex) {
    fill(kings);
    // A rename cannot replace a directory that is not empty, so putting the index in place fails.
    // The table's own rename comes after it and must not happen, nor may a temporary file remain.
    fs::create_directories(dir / "21/2100.rus.wdl.idx/in-the-way");
    const WriteResult result = store.saveWdl(kings);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.path, dir / "21/2100.rus.wdl.idx");
    EXPECT_THAT(dir.fileNames(), IsEmpty());
    EXPECT_THAT(captured.out(), IsEmpty());
}

TEST_F(Stores, AFailureThatShowsOnlyOnClosingFailsTheFile) {
    // Writes to /dev/full fail for lack of space, and PendingFile writes under the .saving name
    // first. Ten bytes stay in its buffer, so the error shows only when commit flushes them.
    fs::create_symlink("/dev/full", dir / "table.saving");
    PendingFile file(dir / "table");
    file.write(Bytes(10));
    ASSERT_FALSE(file.failed());
    EXPECT_EQ(file.commit().reason, "No space left on device");
    EXPECT_FALSE(fileExists(dir / "table"));
}

TEST_F(Stores, AnEntryThatDoesNotFitFailsThePackAndKeepsTheOldOne) {
    fill(kings);
    writeMainPack("old.pack");
    const auto before = dir.digests();
    // A name of 65536 characters is one longer than a 16-bit length can express.
    const PackEntry longName{std::string(65536, 'x'), [] { return Bytes(1); }};
    EXPECT_FALSE(writePack(dir / "old.pack", {longName}, store.workers));
    EXPECT_FALSE(store.writeDtwPack(dir / "empty.pack", std::vector{&men}));
    EXPECT_EQ(dir.digests(), before);
}

TEST_F(Stores, APackThatCanNoLongerBeReadIsNotReplaced) {
    fill(kings);
    fs::create_symlink("locked.pack", dir / "locked.pack");  // not even root can open this
    // An existing pack is read before it is replaced; overwriting one that cannot be read would
    // lose whatever it holds.
    EXPECT_THAT(store.writeMainPack(dir / "locked.pack", std::vector{&kings}).reason,
                HasSubstr("cannot be read"));
    EXPECT_TRUE(fs::is_symlink(dir / "locked.pack"));
    fs::remove(dir / "locked.pack");
}

TEST_F(Stores, APackCutAnywhereIsIgnoredWhole) {
    fill(kings);
    fill(men);
    writeMainPack("pack-le4.rus.pack");
    const Bytes sound = readWholeFile(dir / "pack-le4.rus.pack");
    // The loop includes the full size, the one length at which both tables load. A shorter prefix
    // must give none at all, not a part.
    for (std::size_t size = 0; size <= sound.size(); ++size) {
        writeFile(dir / "cut.pack", ByteSpan(sound).first(size));
        TableStore other(container);
        pointAtDir(other);
        EXPECT_EQ(other.loadMainPack(dir / "cut.pack"), size == sound.size() ? 2U : 0U);
        ProbeTableStore probe(container, "", ".rus");
        probe.loadMainPack(dir / "cut.pack");
        EXPECT_EQ(probe.hasWdl(kings), size == sound.size());
    }

    Bytes laterVersion = sound;
    laterVersion[4] = 2;
    EXPECT_THAT(readPack(stored(laterVersion)), IsEmpty());

    // Entry names carry the suffix, as in 2100.rus.wdl, so a store for other rules finds nothing
    // of its own here.
    ProbeTableStore otherRules(container, "", ".rus-ga");
    otherRules.loadMainPack(dir / "pack-le4.rus.pack");
    EXPECT_THAT(otherRules.subdivisionsWithData(), IsEmpty());
}

TEST_F(Stores, TheFirstPackWinsAndTablesReturnAfterRelease) {
    fill(kings, 3);
    writeMainPack("first.pack");
    fill(kings, 4);
    writeMainPack("pack-le4.rus.pack");

    ProbeTableStore probe(container, dir.path(), ".rus");
    probe.loadMainPack(dir / "first.pack");
    // This brings in pack-le4.rus.pack, whose win is at 4. The pack loaded first keeps its claim
    // on kings, so 3 stays the winning position.
    probe.loadPacks();
    EXPECT_TRUE(probe.hasAnyWdl() && !probe.hasAnyDtw());
    EXPECT_EQ(probe.mtcValue(kings, 3), 9);
    // Only the decoded table is given up; the next lookup decodes it from the pack again.
    probe.release(kings);
    EXPECT_EQ(probe.wdlValue(kings, 3), WdlValue::Win);
}

TEST_F(Stores, APayloadThatDoesNotDecodeLeavesItsTableAbsent) {
    const PackEntry rubbish{"2100.rus.wdl", [] { return Bytes(40, 0xe0); }};
    ASSERT_TRUE(writePack(dir / "pack-le4.rus.pack", {rubbish}, store.workers));
    EXPECT_EQ(store.loadMainPack(dir / "pack-le4.rus.pack"), 0U);

    const auto probe = openForProbing();
    // The entry is registered by name and decoded at first use, so kings counts as having data
    // until wdlValue finds the payload unusable.
    EXPECT_THAT(probe->subdivisionsWithData(), ElementsAre(&kings));
    EXPECT_EQ(probe->wdlValue(kings, 0), WdlValue::Unknown);
    EXPECT_FALSE(probe->hasWdl(kings));
}

TEST_F(Stores, AMissingTableIsLoadedOrEndsTheRun) {
    fill(kings);
    ASSERT_TRUE(store.saveDtw(kings));
    store.evictLarge(men, 1);
    // With nothing noted there is nothing to load, and the result is false. True, as below,
    // reports newly loaded tables, so that a solve knows it has to start over.
    EXPECT_FALSE(store.resolveMissing("3100", TableMode::Dtw));

    store.noteMissing("2100");
    EXPECT_TRUE(store.resolveMissing("3100", TableMode::Dtw));
    EXPECT_THAT(captured.out(), EndsWith(" loaded 1 missing dependencies from disk\n"));

    store.noteMissing("2101");
    EXPECT_THROW(static_cast<void>(store.resolveMissing("3100", TableMode::Dtw)),
                 MissingDependency);
    EXPECT_EQ(captured.err(),
              "ERROR: Missing dependency '2100' not loaded during solve of '3100'\n"
              "ERROR: Missing dependency '2101' not loaded during solve of '3100'\n"
              "FATAL: Could not load missing dependency '2101' from disk — aborting\n");
    EXPECT_EQ(readText(dir / "solver_errors.log"),
              "Missing dependency: 2100 (during solve of 3100)\n"
              "Missing dependency: 2101 (during solve of 3100)\n"
              "FATAL: Could not load missing dependency: 2101 (during solve of 3100)\n");
}

TEST_F(Stores, ForceAcceptsOnlyWhatIsNotOnDisk) {
    fill(kings);
    ASSERT_TRUE(store.saveWdl(kings));
    store.evictLarge(men, 1);
    store.force = true;
    store.noteMissing("2100");
    store.noteMissing("2101");
    EXPECT_TRUE(store.resolveMissing("3100", TableMode::Wdl));
    EXPECT_TRUE(store.hasWdl(kings));

    // 2101 was accepted before, so nothing new is loaded and the result is false; true would make
    // a solve restart without end. It is not reported twice either: the three lines are two errors
    // and one notice.
    store.noteMissing("2101");
    EXPECT_FALSE(store.resolveMissing("3100", TableMode::Wdl));
    EXPECT_THAT(captured.err(), EndsWith("  --force: continuing with incomplete dependencies\n"));
    EXPECT_EQ(linesOf(captured.err()).size(), 3U);
}

TEST_F(Stores, EachPhaseHoldsItsOwnDependenciesAndNothingElse) {
    const SubdivContainer sectioned(32, 4, 3, 2);
    TableStore large(sectioned);
    pointAtDir(large);
    for (const Subdiv& subdiv : sectioned.subdivisions()) {
        large.dtwBytes(subdiv).assign(subdiv.count(), DTW_DRAW);
        ASSERT_TRUE(large.saveDtw(subdiv));
        // The tables must leave memory again, so that inMemory shows only what the loads bring
        // back.
        large.dtwBytes(subdiv).clear();
    }

    const auto inMemory = [&] {
        std::vector<std::string> names;
        for (const Subdiv& subdiv : sectioned.subdivisions())
            if (large.hasDtw(subdiv))
                names.push_back(subdiv.name);
        return names;
    };
    const Subdiv& solved = named(sectioned, "3110-00-s2");
    large.loadAllDependencies(solved, TableMode::Dtw);
    EXPECT_THAT(inMemory(), ElementsAre("2100", "2101-00-s2", "2101-00-s2-01", "3200"));
    // Entering a phase drops the tables of the other: first 3200, the quiet target, goes, then the
    // capture targets.
    large.loadCaptureDependencies(solved, TableMode::Dtw);
    EXPECT_THAT(inMemory(), ElementsAre("2100", "2101-00-s2", "2101-00-s2-01"));
    large.loadQuietDependencies(solved, TableMode::Dtw);
    EXPECT_THAT(inMemory(), ElementsAre("3200"));
}

TEST(Dependencies, AreTheLargeMirrorsOfTheTargets) {
    const SubdivContainer container(32, 4, 9);
    const TableStore store(container);
    const Subdiv& subdiv = named(container, "9110-00-s2");
    // Targets are named from the side that moves next. One white piece against eight becomes eight
    // against one, hence 9800, and after a single capture seven against one, hence 8700.
    EXPECT_THAT(store.quietDependencies(subdiv), ElementsAre("9800"));
    EXPECT_THAT(store.captureDependencies(subdiv),
                ElementsAre("8700", "8701-00-s2", "8701-00-s2-01"));
    // In Dtw mode a position takes one byte. The factor 2 covers the subdiv and its equally large
    // mirror 9800.
    EXPECT_EQ(store.estimateRam(named(container, "9100"), TableMode::Dtw),
              2 * named(container, "9100").count() + named(container, "8700").count());
    EXPECT_GT(store.estimateRamAll(subdiv, TableMode::Wdl),
              store.estimateRam(subdiv, TableMode::Wdl));
}

// The larger board splits earlier: 6300 is keyed by its white pieces on 50 fields but not on 32,
// where 7300 is. The total takes one character, so ten pieces are written as a.
TEST(PackKey, SplitsTheLargestTotalsByWhitePieces) {
    EXPECT_EQ(packKey(32, "4211-11"), "le4");
    EXPECT_EQ(packKey(32, "6300"), "6");
    EXPECT_EQ(packKey(32, "7300"), "73");
    EXPECT_EQ(packKey(50, "6300"), "63");
    EXPECT_EQ(packPieceCount("le4"), 4U);
    EXPECT_EQ(packPieceCount("a5"), 10U);
}

}  // namespace
}  // namespace kavro
