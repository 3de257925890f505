#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace kavro {

/// The local time, as "2026-01-31 23:59:59.999".
std::string currentTimestamp();

/// A byte count in units up to GB.
std::string formatSize(std::uint64_t bytes);

/// Time-stamped lines on the standard output and, once opened, in a file. For one thread.
class RunLog {
public:
    /// Appends to the file. If it cannot be opened, warns and goes on without it.
    void openLog(const std::string& path);

    void log(std::string_view message);
    /// A line that holds only the time.
    void logTimestamp();
    /// Goes to the standard error stream, without the time, instead of the standard output.
    void logWarning(std::string_view message);

    /// How well a table compressed, with the running totals of both kinds of line.
    void logCompactStats(std::string_view name, std::uint64_t positions, std::uint64_t rawBytes,
                         std::uint64_t packedBytes);
    void logDtwStats(std::string_view name, std::uint64_t positions, std::uint64_t rawBytes,
                     std::uint64_t packedBytes);

private:
    struct Sizes {
        std::uint64_t positions = 0;
        std::uint64_t rawBytes = 0;
        std::uint64_t packedBytes = 0;

        std::string text() const;
    };

    void logStats(std::string_view word, std::string_view name, const Sizes& sizes);
    void appendToFile(const std::string& line);

    std::ofstream file_;
    Sizes total_;
};

}  // namespace kavro
