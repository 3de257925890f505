#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "storage/bytes.h"

namespace kavro {

/// Success, or the file that could not be written and why.
struct [[nodiscard]] WriteResult {
    std::string path;
    std::string reason;  ///< empty on success

    explicit operator bool() const { return reason.empty(); }
};

/// A file written under a temporary name, so that its final name only ever holds a complete file.
/// Unless it is committed it leaves nothing behind. After a failure further writes do nothing.
class PendingFile {
public:
    explicit PendingFile(std::string path);
    ~PendingFile();

    void write(ByteSpan bytes);
    void fail(std::string reason);
    bool failed() const { return !result_; }

    /// Ends the writing; the file keeps its temporary name.
    WriteResult close();
    /// Closes the file and gives it its final name, replacing any file of that name.
    WriteResult commit();

private:
    void checkStream();

    WriteResult result_;
    std::string temporaryPath_;
    std::ofstream stream_;
    bool temporaryExists_ = false;
};

/// A file read in pieces. One that cannot be opened has the size 0.
class InputFile {
public:
    explicit InputFile(const std::string& path);

    std::uint64_t size() const { return size_; }

    /// Nothing if the range is not wholly within the file or cannot be read.
    [[nodiscard]] std::optional<Bytes> read(std::uint64_t offset, std::uint64_t size);

private:
    // Small, because reading the headers of a pack should not pull in its payloads.
    std::array<char, 64> buffer_{};
    std::ifstream stream_;
    std::uint64_t size_ = 0;
    std::optional<std::uint64_t> position_;
};

bool fileExists(const std::string& path);

}  // namespace kavro
