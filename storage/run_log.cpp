/*
 * Writes time-stamped text to the console and to an optional log file. A message is turned into
 * one line, printed, and handed to appendToFile(), which drops it while no file is open. The two
 * statistics calls go through logStats(), which adds the sizes to the shared total_ before it
 * formats, so the total on a line already includes the table on that line.
 */
#include "storage/run_log.h"

#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "core/numbers.h"
#include "core/text.h"

namespace kavro {
namespace {

/// std::localtime shares its result with every other thread of the host.
std::tm localTime(std::time_t time) {
    std::tm fields{};
#ifdef _WIN32
    // The Windows function takes the result first, the POSIX one takes it last.
    localtime_s(&fields, &time);
#else
    localtime_r(&time, &fields);
#endif
    return fields;
}

}  // namespace

std::string currentTimestamp() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    const std::tm fields = localTime(milliseconds / 1000);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S.", &fields);
    // Adding 1000 keeps the leading zeros: 7 milliseconds give "1007", and without its first
    // character that is "007".
    return concat(text.data(), std::to_string(1000 + milliseconds % 1000).substr(1));
}

std::string formatSize(std::uint64_t bytes) {
    return formatBytes(bytes, ByteUnit::GB);
}

void RunLog::openLog(const std::string& path) {
    file_.open(std::filesystem::path(path), std::ios::app);
    if (!file_.is_open())
        std::cerr << concat("Warning: could not open log file: ", path, "\n");
}

void RunLog::log(std::string_view message) {
    // Built once, so that the console and the file show the same time.
    const std::string line = concat(currentTimestamp(), " ", message, "\n");
    std::cout << line << std::flush;
    appendToFile(line);
}

void RunLog::logTimestamp() {
    const std::string line = currentTimestamp() + "\n";
    std::cout << line;
    appendToFile(line);
}

void RunLog::logWarning(std::string_view message) {
    std::cerr << concat(message, "\n");
    appendToFile(concat(currentTimestamp(), " ", message, "\n"));
}

void RunLog::logCompactStats(std::string_view name, std::uint64_t positions, std::uint64_t rawBytes,
                             std::uint64_t packedBytes) {
    logStats("compact", name, {positions, rawBytes, packedBytes});
}

void RunLog::logDtwStats(std::string_view name, std::uint64_t positions, std::uint64_t rawBytes,
                         std::uint64_t packedBytes) {
    logStats("dtw", name, {positions, rawBytes, packedBytes});
}

void RunLog::logStats(std::string_view word, std::string_view name, const Sizes& sizes) {
    total_.positions += sizes.positions;
    total_.rawBytes += sizes.rawBytes;
    total_.packedBytes += sizes.packedBytes;
    log(concat(word, " ", name, ": ", sizes.text(), "  |  total: ", total_.text()));
}

std::string RunLog::Sizes::text() const {
    // Without raw bytes the share is 0, which avoids a division by zero; 50 packed bytes of 200
    // raw ones give 25.0%.
    const double percent =
        rawBytes == 0 ? 0 : static_cast<double>(packedBytes) * 100 / static_cast<double>(rawBytes);
    return concat(positions, " pos, ", formatSize(rawBytes), " -> ", formatSize(packedBytes), " (",
                  formatFixed(percent, 1), "%)");
}

void RunLog::appendToFile(const std::string& line) {
    // The flush after the line lets the file keep what was logged so far if the run dies.
    if (file_.is_open())
        file_ << line << std::flush;
}

}  // namespace kavro
