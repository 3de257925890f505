#pragma once

// The standard streams belong to the whole process, so jobs and tools take turns with them.

#include <iostream>
#include <mutex>
#include <string_view>

namespace kavro {

inline constexpr std::string_view BUSY_MESSAGE = "Error: a generator job is already running\n";

struct ConsoleTurns {
    /// Held for the whole of a tool run, but only briefly by a job, which may run for hours.
    std::mutex toolMutex;
    bool jobRunning = false;  ///< guarded by toolMutex
};

inline ConsoleTurns consoleTurns;

/// Redirects the two standard streams for as long as it lives. A field width that the host has left
/// pending on one of them is kept for the host's own next text.
class StreamRedirection {
public:
    StreamRedirection(std::streambuf* out, std::streambuf* err)
        : savedOut_(std::cout.rdbuf(out)), savedErr_(std::cerr.rdbuf(err)) {}

    StreamRedirection(const StreamRedirection&) = delete;
    StreamRedirection& operator=(const StreamRedirection&) = delete;

    ~StreamRedirection() {
        std::cout.rdbuf(savedOut_);
        std::cerr.rdbuf(savedErr_);
        std::cout.width(outWidth_);
        std::cerr.width(errWidth_);
    }

private:
    std::streambuf* savedOut_;
    std::streambuf* savedErr_;
    std::streamsize outWidth_ = std::cout.width(0);
    std::streamsize errWidth_ = std::cerr.width(0);
};

}  // namespace kavro
