/*
 * Runs the generator with argument strings in temporary directories and judges it by exit code,
 * printed text and the files it leaves. Most tests chain several runs in one directory, so what an
 * earlier run stored is the input of a later one. The optional last argument of generate is a pack
 * limit: tables with more pieces than that go into files of their own instead of a pack. Between
 * runs the tests spoil files, withdraw permissions or block paths, then compare the directory with
 * an undisturbed result. SmallDisk does the same under a file size limit, in both modes and both
 * storage forms.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "generator/generator_main.h"
#include "generator/work_list.h"
#include "storage/block_codec.h"
#include "storage/pack.h"
#include "tests/support/support.h"

namespace kavro {
namespace {

namespace fs = std::filesystem;

TEST(GeneratorCommandLine, EndsEarlyWithoutTouchingAnything) {
    struct Case {
        const char* arguments;
        int exitCode;
        const char* text;
    };
    // Options are read from left to right and the first one that decides ends the run: --help
    // hides the bad option after it, while --RUS fails before --version is seen. A repeated option
    // takes its last value, so --pieces 3 --pieces 0 counts as no piece count at all. --subdiv
    // takes whatever word follows as its name, even --dtw.
    const std::vector<Case> cases = {
        {"", 0, ""},
        {"--rus --help --bad", 0, ""},
        {"--version", 0, "Kavro Endgame Database Generator v3.21\n"},
        {"--RUS --version", 1, "Unknown option: --RUS\n"},
        {"--rus --pieces", 1, "Unknown option: --pieces\n"},
        {"--pieces 3", 1,
         "Error: must specify variant (--rus, --intl, --braz, --rus-ga, --intl-ga, or "
         "--braz-ga)\n"},
        {"--rus --pieces 3 --pieces 0", 1, "Error: must specify --pieces N or --subdiv NAME\n"},
        {"--rus --pieces 1x", 1, "Error: need at least 2 pieces\n"},
        {"--pieces x --version", 1, "Error: invalid value for --pieces: x\n"},
        {"--rus --pieces 3 --cores -1", 1, "Error: invalid value for --cores: -1\n"},
        {"--rus --pieces 19", 1, "Error: too many pieces: 19 (at most 18 on this board)\n"},
        {"--intl --subdiv e700", 1, "Error: too many pieces: 14 (at most 13 on this board)\n"},
        {"--rus --subdiv --dtw", 1, "Error: Base part must be exactly 4 characters\n"},
    };
    const TempDir dir;
    for (const Case& c : cases) {
        const Outcome outcome = generate(dir, c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(c.exitCode == 0 ? outcome.out : outcome.err, c.text);
    }
    // One directory serves all the cases, so this single check covers each of them. Even a log
    // file would make it fail.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

std::vector<std::string> namesOf(const WorkList& list) {
    std::vector<std::string> names;
    for (const Subdiv* subdiv : list)
        names.push_back(subdiv->name);
    return names;
}

// A subdivision and its mirror are solved as one step, so the quiet targets of both halves must
// come from earlier steps. The check runs before the pair is added to the set, which means that a
// pair naming itself as a target would fail as well.
TEST(WorkList, PutsEveryTargetBeforeItsSource) {
    const SubdivContainer container(50, 5, 8);
    NameSet solved;
    for (const Subdiv* subdiv : buildWorkList(container)) {
        for (const Subdiv* half : {subdiv, subdiv->mirror()})
            for (const std::string& target : half->quietTargets())
                ASSERT_TRUE(solved.contains(target)) << subdiv->name << " before " << target;
        // The insertion fails if the list names a subdivision twice, or names one that already
        // came up as the mirror of another.
        ASSERT_TRUE(solved.insert(subdiv->name).second);
        // The result is ignored here because a subdivision can be its own mirror: 2100 has one
        // king on each side.
        solved.insert(subdiv->mirrorName());
    }
    // Equal sizes show that the list, together with its mirrors, leaves no subdivision out.
    EXPECT_EQ(solved.size(), container.subdivisions().size());
}

TEST(WorkList, OneSubdivisionKeepsTheSectionsItsMenCanReach) {
    const SubdivContainer container(32, 4, 4);
    const auto names =
        namesOf(restrictWorkList(buildWorkList(container), named(container, "4222-20")));
    // Only the tail is compared. It ends with the requested 4222-20, preceded by the two other
    // 4222 sections and, before those, a 4212 one, in which a white man has become a king. A
    // further 4222 section in between would break the match.
    EXPECT_THAT(std::vector(names.end() - 4, names.end()),
                ElementsAre(StartsWith("4212"), "4222-00", "4222-01", "4222-20"));
}

TEST(Generator, SolvesOneSubdivisionInAnEmptyDirectory) {
    const TempDir dir;
    const Outcome outcome = generate(dir, "--rus-ga --dtw --subdiv 2111-11");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_THAT(outcome.out, StartsWith("=== Kavro Endgame Database Generator v3.21 ===\n"
                                        "variant: rus-ga\nmode: DTW\n"
                                        "container: field=32 maxPieces=2 subdivisions=7\n"));
    // The 16 positions are 4 x 4: each side has one man on its own back row, which has four
    // playable squares, and the two rows share none.
    EXPECT_THAT(outcome.out, testing::ContainsRegex("\ntotal time: [0-9]+\\.[0-9][0-9]s\n"
                                                    "summary 2111-11: 16 pos W=.* maxDist="));
    // The pack is the only name expected although the run also wrote solver.log, which the next
    // check reads: fileNames leaves the log out.
    EXPECT_THAT(dir.fileNames(), ElementsAre("pack-le4.rus-ga-dtw.pack"));
    EXPECT_THAT(linesOf(readText(dir / "solver.log")).front(),
                testing::MatchesRegex("[0-9]{4}(-[0-9]{2}){2} [0-9:]{8}\\.[0-9]{3}"));
}

TEST(Generator, DotsComeWithEachParallelPassUnlessTurnedOff) {
    const std::string dots = std::string(80, '.') + "\n";
    // A line of 80 dots stands directly before the report of a parallel pass. For the other passes
    // the match begins with the closing bracket of the previous report, which proves that no dots
    // came in between.
    EXPECT_THAT(generate(TempDir(), "--rus --subdiv 3100 --dtw").out,
                AllOf(HasSubstr(dots + "3100 iter 0 [zero-parallel]"),
                      HasSubstr(dots + "3200 refine 2 [full-parallel]"),
                      HasSubstr(")\n3200 iter 4 [quick]"), HasSubstr(")\n2100 iter 0 [zero]")));
    // Two dots are searched for, not one, since the times and sizes in the output contain single
    // dots.
    EXPECT_THAT(generate(TempDir(), "--rus --subdiv 3100 --no-dots").out, Not(HasSubstr("..")));
    EXPECT_THAT(generate(TempDir(), "--rus --subdiv 3100 --disable-parallel").out,
                Not(AnyOf(HasSubstr(".."), HasSubstr("parallel"))));
}

TEST(Generator, ARerunSkipsEverythingAndRewritesNothing) {
    const TempDir dir;
    generate(dir, "--rus --pieces 3");
    // An hour is far more than the resolution of file times, so even a rewrite that follows at
    // once would show as a changed time.
    const fs::file_time_type longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(dir / "pack-le4.rus.pack", longAgo);

    const Outcome rerun = generate(dir, "--rus --pieces 3");
    EXPECT_THAT(rerun.out, HasSubstr("\n2100 skip\n2101 skip\n2111-00 skip\n2111-01 skip\n"
                                     "2111-11 skip\n3100 skip\n"));
    EXPECT_THAT(rerun.out, Not(HasSubstr("solve")));
    EXPECT_EQ(fs::last_write_time(dir / "pack-le4.rus.pack"), longAgo);
}

TEST(Generator, ASmallerRunKeepsTheLargerTablesOfItsPack) {
    const TempDir dir;
    // With --force a run solves the named pair alone, without what it depends on. The pack then
    // holds 2100 and the 3100 pair but no 2101, so the run with --pieces 2 has work to do and must
    // rewrite a pack that contains tables beyond its own piece count.
    generate(dir, "--rus --force --subdiv 2100");
    generate(dir, "--rus --force --subdiv 3100");
    generate(dir, "--rus --pieces 2");
    EXPECT_THAT(generate(dir, "--rus --subdiv 3100").out, HasSubstr("3100 skip"));
}

/// As a user who may write in the directory but not read that file, even if the tests run as root.
Outcome generateWithoutAccessTo(const TempDir& dir, std::string_view fileName,
                                std::string_view arguments, std::uint64_t packLimit) {
    // Everything is opened up first because the run may go on under another user id, which still
    // has to write in the directory and its subdirectories.
    fs::permissions(dir.path(), fs::perms::all);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.path()))
        fs::permissions(entry, fs::perms::all);
    fs::permissions(dir / fileName, fs::perms::none);
    // Root ignores permission bits, so the effective id is changed for the run. Without root
    // rights nothing is switched and wasRoot stays false, as the bits already bind the current
    // user.
    const bool wasRoot = geteuid() == 0 && seteuid(65534) == 0;
    Outcome outcome = generate(dir, arguments, packLimit);
    // The old id must be back before the permissions are restored, since only the owner of a file
    // or root may change them.
    EXPECT_TRUE(!wasRoot || seteuid(0) == 0);
    fs::permissions(dir / fileName, fs::perms::owner_all);
    return outcome;
}

// With a pack limit of 2 the two-piece tables share a pack and the three-piece tables are files.
// An unreadable pack ends the run with an error and an unreadable table file does not, but in
// neither case may the run solve anything or alter a file.
TEST(Generator, WhatCannotBeOpenedIsNeverReplaced) {
    const TempDir dir;
    generate(dir, "--rus --pieces 3", 2);
    const auto before = dir.digests();

    const Outcome pack = generateWithoutAccessTo(dir, "pack-le4.rus.pack", "--rus --pieces 2", 2);
    EXPECT_EQ(pack.exitCode, 1);
    EXPECT_EQ(pack.err, "Error: could not read " + dir / "pack-le4.rus.pack: Permission denied\n");
    const Outcome table = generateWithoutAccessTo(dir, "31/3100.rus.wdl", "--rus --pieces 3", 2);
    EXPECT_EQ(table.exitCode, 0);
    EXPECT_THAT(pack.out + table.out, Not(HasSubstr("solve")));
    EXPECT_EQ(dir.digests(), before);
}

// Rewrites the pack with one payload exchanged; a name that is not in the pack leaves all payloads
// as they were. Each payload is fetched while the entries are collected, so that writePack, which
// writes to the same path, no longer depends on the old file.
void replaceEntry(const std::string& path, const std::string& replaced, const Bytes& replacement) {
    std::vector<PackEntry> entries;
    for (const auto& [name, payload] : readPack(StoredPayload(path)))
        entries.push_back(
            {name, [bytes = name == replaced ? replacement : payload.fetch()] { return bytes; }});
    WorkerPool workers;
    ASSERT_TRUE(writePack(path, entries, workers));
}

TEST(Generator, ADamagedPackEndsUpAsAnUndisturbedRunLeavesIt) {
    const TempDir dir;
    const std::string path = dir / "pack-le4.rus.pack";
    generate(dir, "--rus --pieces 3");
    const Bytes sound = readWholeFile(path);
    const PackDirectory pack = readPack(stored(sound));

    Bytes lists(1000);
    lists.resize(decompressBlock(pack.at("2110.rus.mtc").fetch(), lists).value());
    // This damage lies inside the block: it still decompresses, but its first byte is one too high
    // for the lists that follow.
    ++lists[0];
    // The buffer has the worst-case size that LZ4 may need and is then cut to the length really
    // written.
    Bytes oneListShort(compressedBound(lists.size()));
    oneListShort.resize(lz4CompressBlock(lists, oneListShort));

    const std::vector<std::pair<std::string, Bytes>> damages = {{"2110.rus.wdl", Bytes(40)},
                                                                {"2110.rus.mtc", Bytes(40)},
                                                                {"2110.rus.mtc", Bytes()},
                                                                {"2110.rus.mtc", oneListShort}};
    // Each round starts from a sound pack, because the previous one ended by comparing the file
    // with the original bytes. The damaged entry belongs to 2110, yet the output names 2101: they
    // are mirrors and are solved as one pair.
    for (const auto& [name, payload] : damages) {
        replaceEntry(path, name, payload);
        EXPECT_THAT(generate(dir, "--rus --pieces 3").out,
                    AllOf(HasSubstr("solve 2101 "), HasSubstr("3100 skip")));
        EXPECT_TRUE(readWholeFile(path) == sound) << name;
    }

    fs::resize_file(path, sound.size() - 1);
    EXPECT_EQ(generate(dir, "--rus --pieces 3").exitCode, 0);
    EXPECT_TRUE(readWholeFile(path) == sound);
}

TEST(Generator, ADamagedMtcEntryDoesNotCostItsWdlTable) {
    const TempDir dir;
    const std::string path = dir / "pack-le4.rus.pack";
    generate(dir, "--rus --pieces 3");
    const auto undisturbed = dir.digests();

    for (const Bytes& damaged : {Bytes(40), Bytes()}) {
        // Starting afresh with 3100 gives a pack that contains 2110 but not 3101. The forced run
        // therefore has something to solve and a reason to write the pack.
        fs::remove(path);
        generate(dir, "--rus --subdiv 3100");
        replaceEntry(path, "2110.rus.mtc", damaged);
        // This reads 2110 after a capture, and rewrites the pack without solving 2110.
        const Outcome forced = generate(dir, "--rus --force --subdiv 3101");
        EXPECT_THAT(forced.out, HasSubstr("solve 3101 "));
        EXPECT_THAT(forced.err, IsEmpty());
        const PackDirectory pack = readPack(StoredPayload(path));
        EXPECT_TRUE(pack.contains("2110.rus.wdl"));
        // The damaged bytes are carried over as they are, so the next full run can still detect
        // them and solve the pair again.
        EXPECT_EQ(pack.at("2110.rus.mtc").fetch(), damaged);

        generate(dir, "--rus --pieces 3");
        EXPECT_EQ(dir.digests(), undisturbed);
    }
}

TEST(Generator, APackIsWrittenAsSoonAsItsPieceCountIsComplete) {
    const TempDir dir;
    // Tables are first written under a name ending in .saving. A directory that is not empty in
    // that place blocks the write of 3100, so the run fails among the three-piece tables, after
    // the two-piece pack was due.
    fs::create_directories(dir / "31/3100.rus.wdl.saving/in-the-way");
    EXPECT_EQ(generate(dir, "--rus --pieces 3", 2).exitCode, 1);
    EXPECT_TRUE(fileExists(dir / "pack-le4.rus.pack"));
}

TEST(Generator, HalvesWithDifferentPackKeysBothReachTheirPacks) {
    const TempDir dir;
    generate(dir, "--rus --force --subdiv 7116-14");
    // The mirror of 7116 is 7661. Beyond four pieces the pack name takes the first two digits, so
    // the halves belong to packs 71 and 76.
    EXPECT_THAT(dir.fileNames(), ElementsAre("pack-71.rus.pack", "pack-76.rus.pack"));
}

TEST(Generator, AMissingDependencyFailsTheRunUnlessForced) {
    const TempDir dir;
    generate(dir, "--rus --pieces 2", 1);
    wipeFirstChunk(dir / "21/2100.rus.wdl");
    const Outcome failed = generate(dir, "--rus --subdiv 3100", 1);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_THAT(failed.err, EndsWith("'2100' from disk — aborting\n"));
    EXPECT_FALSE(fileExists(dir / "31/3100.rus.wdl"));

    EXPECT_EQ(generate(dir, "--rus --subdiv 3100 --force --dtw", 1).exitCode, 0);
    // The piece count bounds the set of subdivisions, so 3100 does not exist in a run limited to
    // two pieces.
    EXPECT_EQ(generate(dir, "--rus --pieces 2 --subdiv 3100").err,
              "Error: subdivision not found: 3100\n");
}

TEST(Generator, RefiningAnIncompleteTableChangesNoResult) {
    const TempDir dir;
    // In an empty directory the forced run solves without the tables that captures lead to, so its
    // results are incomplete. The DTW run must still arrive at the same counts: its summary line
    // is the earlier one with maxDist appended.
    const Outcome values = generate(dir, "--rus --force --subdiv 3111-00");
    const Outcome distances = generate(dir, "--rus --force --subdiv 3111-00 --dtw");
    EXPECT_THAT(distances.err, HasSubstr("--force: continuing"));
    EXPECT_THAT(linesOf(distances.out).back(),
                StartsWith(linesOf(values.out).back() + " maxDist="));
}

TEST(HeavyGenerator, RunningOutOfMemoryIsReported) {
    // The leading d means 13 pieces. Six kings against seven on 50 squares give about 6 x 10^14
    // positions, or some 150 terabytes even at two bits each.
    const Outcome outcome = generate(TempDir(), "--intl --dtw --force --subdiv d600");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "Error: out of memory\n");
}

/// Runs that cannot write more than a few hundred bytes to a file, by mode and pack limit.
class SmallDisk : public testing::TestWithParam<std::tuple<std::string, std::uint64_t>> {
protected:
    SmallDisk() {
        // The fast style forks without starting the test program again, so the child works in this
        // object's directory and the parent can inspect what it left there.
        GTEST_FLAG_SET(death_test_style, "fast");
        fs::create_directory(dir / "solver.log");  // or the log would be the first to hit the limit
    }

    Outcome generateOnSmallDisk(void (*onLimit)(int)) const {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. The hard limit stays, which is what allows an ordinary
        // user to raise the soft one again afterwards.
        const rlimit small{900, limit.rlim_max};
        // The default action of SIGXFSZ ends the process, so the handler is in place before the
        // limit and is taken back after it. With SIG_IGN the write fails with an error instead.
        const auto previous = std::signal(SIGXFSZ, onLimit);
        setrlimit(RLIMIT_FSIZE, &small);
        Outcome outcome = generate(dir, arguments, packLimit);
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, previous);
        return outcome;
    }

    /// Also checks that whatever had its final name already was complete.
    void expectRerunCompletes() const {
        const TempDir undisturbed;
        generate(undisturbed, arguments, packLimit);
        const auto expected = undisturbed.digests();
        // Unfinished .saving files are exempt. For the others, at() throws if the undisturbed run
        // has no file of that name.
        for (const auto& file : dir.digests())
            EXPECT_TRUE(file.first.ends_with(".saving") || file.second == expected.at(file.first));
        EXPECT_EQ(generate(dir, arguments, packLimit).exitCode, 0);
        EXPECT_EQ(dir.digests(), expected);
    }

    const std::string arguments = concat("--pieces 3 ", std::get<0>(GetParam()));
    const std::uint64_t packLimit = std::get<1>(GetParam());
    TempDir dir;
};

// A limit of 7 keeps all three-piece runs in packs, and a limit of 1 puts every table in its own
// file. With the two modes this makes four combinations.
INSTANTIATE_TEST_SUITE_P(PacksAndTableFiles, SmallDisk,
                         testing::Combine(testing::Values("--rus", "--rus --dtw"),
                                          testing::Values(7, 1)));

TEST_P(SmallDisk, AFailedWriteIsReportedAndLeavesNoPartialFile) {
    const Outcome outcome = generateOnSmallDisk(SIG_IGN);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_THAT(linesOf(outcome.err).back(),
                AllOf(StartsWith("Error: could not write " + dir.path()), EndsWith("too large")));
    EXPECT_THAT(dir.fileNames(), Each(Not(EndsWith(".saving"))));
    expectRerunCompletes();
}

TEST_P(SmallDisk, ARunKilledWhileWritingIsCompletedByTheNext) {
    // The limit, the handler and the kill take effect in a forked child only. SIGKILL cannot be
    // caught, so no cleanup runs and the half-written file remains for the next run to deal with.
    EXPECT_EXIT(generateOnSmallDisk([](int) { std::raise(SIGKILL); }),
                testing::KilledBySignal(SIGKILL), "");
    EXPECT_THAT(dir.fileNames(), Contains(EndsWith(".saving")));
    expectRerunCompletes();
}

}  // namespace
}  // namespace kavro
