/*
 * A host in C that loads the library at run time, on Windows by ordinal.
 *
 *     host LIBRARY DIRECTORY
 *
 * DIRECTORY is an absolute path to an empty directory. It is left with a 4-piece Russian database.
 */
#include <pthread.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "dll/kavro.h"

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#define MAKE_DIRECTORY(path) _mkdir(path)
#define OPEN_LIBRARY(path) LoadLibraryA(path)
/* MAKEINTRESOURCEA passes the number in place of a name pointer, which makes GetProcAddress look
   up an ordinal. */
#define FIND(library, number) GetProcAddress(library, MAKEINTRESOURCEA(number))
#define CLOSE_LIBRARY(library) FreeLibrary(library)
#else
#include <dlfcn.h>
#include <sys/stat.h>
#define MAKE_DIRECTORY(path) mkdir(path, 0777)
#define OPEN_LIBRARY(path) dlopen(path, RTLD_NOW)
/* The exported name is built from the number, so 416 looks up "fn416". */
#define FIND(library, number) dlsym(library, "fn" #number)
#define CLOSE_LIBRARY(library) dlclose(library)
#endif

/* The type comes from the declaration in the header. __typeof__ does not evaluate its operand, so
   no symbol is referenced and the host links without the library. */
#define BIND(pointer, library, number) \
    CHECK((pointer = (__typeof__(&fn##number))(void (*)(void))FIND(library, number)) != NULL)

/* The do-while makes this a single statement, usable as the body of an if that has an else. Unlike
   assert, it stays active under NDEBUG. */
#define CHECK(condition)                                                    \
    do {                                                                    \
        if (!(condition)) {                                                 \
            fprintf(stderr, "line %d: failed: %s\n", __LINE__, #condition); \
            exit(1);                                                        \
        }                                                                   \
    } while (0)

/* These pointers are null until main() has bound them, which happens before the first test and
   before the second thread starts. */
static __typeof__(&fn416) startJob;
static __typeof__(&fn552) takeText;
static __typeof__(&fn640) isRunning;
static __typeof__(&fn641) exitCodeOf;
static __typeof__(&fn639) waitFor;
static __typeof__(&fn725) releaseJob;
static __typeof__(&fn871) releaseText;
static __typeof__(&fn147) egprobe;
static __typeof__(&fn283) ramreq;

static const char* directory;
/* Holds the text of the job finished last; finishJob() overwrites it from the start each time. It
   takes 4 MiB including the terminator. */
static char jobText[1 << 22];

/* Polls a job to its end, leaves its text in jobText, releases it and returns its exit code. */
static int32_t finishJob(KavroJob* job) {
    CHECK(job != NULL);
    size_t length = 0;
    int32_t running;
    do {
        /* The state is read before the text. Once it says the job is over, the text taken
           afterwards includes what was written up to the end; in the opposite order the last lines
           could be lost. */
        running = isRunning(job);
        char* text = takeText(job);
        /* The strict comparison leaves room for the terminating zero that strcpy() adds. */
        CHECK(text != NULL && length + strlen(text) < sizeof jobText);
        /* Even an empty text is copied, so a job that prints nothing clears what the previous one
           left behind. */
        strcpy(jobText + length, text);
        length += strlen(text);
        releaseText(text);
        sched_yield();
    } while (running);
    /* The exit code has to be fetched before the release, after which the handle must not be used. */
    const int32_t exitCode = exitCodeOf(job);
    releaseJob(job);
    return exitCode;
}

static int startsWith(const char* text, const char* start) {
    return strncmp(text, start, strlen(start)) == 0;
}

static int answers(__typeof__(&fn147) tool, const char* arguments, int32_t exitCode,
                   const char* start) {
    /* Starts at a value no caller expects, so a tool that never sets its exit code does not pass. */
    int32_t actual = -1;
    char* text = tool(arguments, &actual);
    /* The comparison is finished before the text is released, and the text is released whether or
       not it matched. */
    const int matches = actual == exitCode && text != NULL && startsWith(text, start);
    releaseText(text);
    return matches;
}

static void testFailingJobs(void) {
    /* The && guarantees that finishJob() has filled jobText before it is looked at. */
    CHECK(finishJob(startJob("", NULL)) == 0 && jobText[0] == '\0');
    CHECK(finishJob(startJob("--rus --pieces many", directory)) == 1);
    CHECK(startsWith(jobText, "Error: "));
    /* A directory that does not exist costs only a warning; the job still runs and succeeds. */
    CHECK(finishJob(startJob("--version", "no/such/place")) == 0);
    CHECK(startsWith(jobText, "Warning: ") && strstr(jobText, "no/such/place") != NULL);

    /* A pack that cannot be saved: a directory has its temporary name. */
    CHECK(MAKE_DIRECTORY("pack-le4.braz.pack.saving") == 0);
    CHECK(finishJob(startJob("--braz --pieces 2", directory)) == 1);
    CHECK(strstr(jobText, "\nError: could not write ./pack-le4.braz.pack: ") != NULL);
}

static void testGrowingADatabase(void) {
    CHECK(finishJob(startJob("--rus --pieces 3", directory)) == 0);
    CHECK(finishJob(startJob("--rus --pieces 4 --cores 4", directory)) == 0);
    /* The second run must skip what the three-piece run left behind and still solve the
       subdivisions with four pieces. */
    CHECK(strstr(jobText, " 3100 skip\n") != NULL && strstr(jobText, " done 4222-22 ") != NULL);
    CHECK(strstr(jobText,
                 "\n........................................"
                 "........................................\n") != NULL);
}

static void testCallsBesideAJob(void) {
    KavroJob* job = startJob("--rus --pieces 4 --cores 2 --dtw", directory);
    const int32_t earlyExitCode = exitCodeOf(job);
    const int toolRefused = answers(ramreq, "--version", 1, "Error: ");
    const int jobRefused = finishJob(startJob("--version", NULL)) == 1;
    /* The three results above were collected first. If the job is still running now, it was
       running during all of them, so each must have been refused. If it has ended, they prove
       nothing and are not judged. */
    if (isRunning(job))
        CHECK(earlyExitCode == -1 && toolRefused && jobRefused && startsWith(jobText, "Error: "));
    else
        puts("the job was over too soon to test the refusals");

    /* Waiting for a job that is already over must return as well, hence the second call. */
    waitFor(job);
    waitFor(job);
    CHECK(!isRunning(job) && answers(ramreq, "--version", 0, "ramreq v3.21\n"));
    /* The job's text can still be taken after it has ended; until here nobody has asked for it. */
    CHECK(finishJob(job) == 0);
    CHECK(strstr(jobText, "total time: ") != NULL && strstr(jobText, "Error") == NULL);
}

static void* probeRepeatedly(void* unused) {
    /* Needs the four-piece database with DTW that the earlier tests leave in the current
       directory. It runs while the main thread calls ramreq, so the two tools overlap. */
    for (int i = 0; i < 5; ++i)
        CHECK(answers(egprobe, "--rus --dir . 'w:ka1,kc1,ke1:kh6'", 0,
                      "w:ka1,kc1,ke1:kh6 dtw=7(win) (20 moves)\n"));
    return unused;
}

static void testTools(void) {
    CHECK(answers(egprobe, "--version", 0, "egprobe v3.21\n"));
    CHECK(answers(egprobe, "", 1, "Error: Variant required"));
    /* The exit code pointer may be null, and the next line shows the same for the text to release. */
    releaseText(ramreq("--help", NULL));
    releaseText(NULL);

    pthread_t other;
    CHECK(pthread_create(&other, NULL, probeRepeatedly, NULL) == 0);
    for (int i = 0; i < 20; ++i)
        CHECK(answers(ramreq, "--intl --pieces 7 --json", 0,
                      "{\"pieces\":[{\"count\":2,\"wdlStorage\":1769,"));
    CHECK(pthread_join(other, NULL) == 0);
}

int main(int argc, char** argv) {
    CHECK(argc == 3);
    directory = argv[2];
    void* library = OPEN_LIBRARY(argv[1]);
    CHECK(library != NULL);
    BIND(startJob, library, 416);
    BIND(takeText, library, 552);
    BIND(isRunning, library, 640);
    BIND(exitCodeOf, library, 641);
    BIND(waitFor, library, 639);
    BIND(releaseJob, library, 725);
    BIND(releaseText, library, 871);
    BIND(egprobe, library, 147);
    BIND(ramreq, library, 283);

    /* The order is fixed: the second test builds the database, the third adds the DTW tables to
       it, and the last one probes it. */
    testFailingJobs();
    testGrowingADatabase();
    testCallsBesideAJob();
    testTools();

    CLOSE_LIBRARY(library);
    puts("the host is satisfied");
    return 0;
}
