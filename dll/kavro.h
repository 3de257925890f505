/*
 * Kavro: the interface of kavro.dll and libkavro.so.
 *
 * On Windows each function is exported by name and by the ordinal in its name.
 *
 * Arguments are one line of text, split at blanks and tabs. Single or double quotes keep blanks in
 * an argument; a backslash is an ordinary character. On Windows, paths are UTF-8.
 *
 * Every text that the library returns belongs to the host, which releases it with fn871. A null
 * text means that there was no memory for it.
 *
 * The order of calls for a generator run:
 *
 *     KavroJob* job = fn416("--rus --pieces 5", "db");
 *     int running;
 *     do {
 *         running = fn640(job);       // before fn552, so that the last text is not missed
 *         char* text = fn552(job);
 *         ... show the text, wait a little ...
 *         fn871(text);
 *     } while (running);
 *     int32_t exitCode = fn641(job);
 *     fn725(job);
 *
 * While a job or a tool runs, the library has the C++ streams std::cout and std::cerr to itself.
 * So only one of them runs at a time: tools wait for each other, and whatever is started while a
 * job is running is refused with an "Error: " text and exit code 1. Release every job before
 * unloading the library.
 *
 * A failure, lack of memory included, is reported in the same way and does not end the host, with
 * one exception. The C++ runtime needs a few kilobytes for each thread: when a job starts one, and
 * when a thread of the host first calls the library. If even those are not to be had, the runtime
 * ends the process (on Linux with "cannot allocate memory for thread-local data"). Nor can the
 * library prevent the system from killing a process that takes too much memory.
 *
 * The library leaves the host's signals alone. On Linux, a write beyond the process's file size
 * limit raises SIGXFSZ, which kills the host unless it ignores that signal, as in
 * signal(SIGXFSZ, SIG_IGN). If it does, the job ends with an "Error: " text and exit code 1.
 */
#ifndef KAVRO_H
#define KAVRO_H

#include <stdint.h> /* NOLINT: this header is C */

#if defined(__GNUC__) && !defined(_WIN32)
#define KAVRO_API __attribute__((visibility("default")))
#else
#define KAVRO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KavroJob KavroJob; /* NOLINT: this header is C */

/*
 * Starts the generator on a thread of its own. `directory` (null for ".") becomes the process's
 * current directory and stays so. It is not created: if it cannot be entered, the run takes place
 * in the current directory and its text begins with a "Warning: " line.
 *
 * Returns null if the thread cannot be started. A refused job is one that has already ended.
 */
KAVRO_API KavroJob* fn416(const char* arguments, const char* directory);

/* Takes what the run has written since the previous call, which may be nothing. */
KAVRO_API char* fn552(KavroJob* job);

/* 1 while the run is going on, then 0. From then on the next job or tool is accepted. */
KAVRO_API int32_t fn640(KavroJob* job);

/* -1 while the run is going on, then its exit code: 0 for success, 1 for failure. */
KAVRO_API int32_t fn641(KavroJob* job);

/* Waits until the run has ended; it is not cancelled. For one host thread at a time. */
KAVRO_API void fn639(KavroJob* job);

/* Waits until the run has ended, then destroys the job. */
KAVRO_API void fn725(KavroJob* job);

/* Releases a text. Null is allowed. */
KAVRO_API void fn871(char* text);

/*
 * Run egprobe (fn147) or ramreq (fn283) to its end and store its exit code, unless `exitCode` is
 * null. They return its output or, after a failure, its error text.
 */
KAVRO_API char* fn147(const char* arguments, int32_t* exitCode);
KAVRO_API char* fn283(const char* arguments, int32_t* exitCode);

#ifdef __cplusplus
}
#endif

#endif
