#pragma once

#include <cstdint>
#include <fstream>
#include <mutex>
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
    ByteSink sink() {
        return [this](ByteSpan bytes) { write(bytes); };
    }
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

/// A file read in pieces, by any number of threads. One that cannot be opened has the size 0.
class InputFile {
public:
    /// Throws if there is no descriptor or no memory to open it with.
    explicit InputFile(const std::string& path);

    std::uint64_t size() const { return size_; }
    /// Why the file, which exists, could not be opened or a piece not be read; otherwise empty.
    std::string failure();

    [[nodiscard]] bool read(std::uint64_t offset, std::span<std::uint8_t> destination);

private:
    std::uint64_t size_ = 0;
    std::mutex mutex_;  ///< guards what follows
    std::ifstream stream_;
    std::string failure_;
};

bool fileExists(const std::string& path);

}  // namespace kavro
