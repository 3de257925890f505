/*
 * Writes files under a temporary name that is exchanged for the final one on success, and reads
 * pieces of files at given offsets. PendingFile keeps its first failure in `result_`; that turns
 * later writes into nothing and keeps commit() from renaming, and the destructor then removes the
 * temporary file. InputFile fixes the size when it opens and lets one thread at a time use the
 * stream. Both set errno to 0 before they use a stream, so that streamFailure() does not report an
 * older error.
 */
#include "storage/files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/text.h"

namespace kavro {

namespace fs = std::filesystem;

namespace {

/// On Windows a stream cuts the length of a single read or write to 32 bits.
template <class Byte>
void forEachSlice(std::span<Byte> bytes, auto transfer) {
    // 256 MiB. A span of 600 MiB goes as 256, 256 and 88, and an empty one makes no transfer at
    // all.
    constexpr std::size_t SLICE = std::size_t{1} << 28;
    for (std::size_t offset = 0; offset < bytes.size(); offset += SLICE)
        transfer(bytes.data() + offset,
                 static_cast<std::streamsize>(std::min(SLICE, bytes.size() - offset)));
}

/// A stream does not say why it failed, but the system call under it does.
std::error_code streamFailure() {
    // With errno still 0 the message would speak of success, so a general I/O error takes its
    // place.
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

/// A shortage says nothing about the file, so it must not pass for a table that is absent.
std::string reasonUnlessShortage(const std::string& path, std::error_code error) {
    if (error == std::errc::too_many_files_open ||
        error == std::errc::too_many_files_open_in_system || error == std::errc::not_enough_memory)
        throw std::runtime_error(concat("could not read ", path, ": ", error.message()));
    return error.message();
}

}  // namespace

// `path` has been moved from by the time the temporary name is built, so that name comes from
// `result_`, which must stay declared before it.
PendingFile::PendingFile(std::string path)
    : result_{std::move(path), ""}, temporaryPath_(result_.path + ".saving") {
    errno = 0;
    stream_.open(fs::path(temporaryPath_), std::ios::binary | std::ios::trunc);
    temporaryExists_ = stream_.is_open();
    checkStream();
}

PendingFile::~PendingFile() {
    if (!temporaryExists_)
        return;
    // Windows does not remove a file that is still open. The error code version of remove() is
    // used because a destructor must not throw.
    stream_.close();
    std::error_code ignored;
    fs::remove(temporaryPath_, ignored);
}

void PendingFile::write(ByteSpan bytes) {
    if (failed())
        return;
    errno = 0;
    forEachSlice(bytes, [this](const std::uint8_t* slice, std::streamsize length) {
        stream_.write(reinterpret_cast<const char*>(slice), length);
    });
    checkStream();
}

// The first reason stays, as later ones tend to follow from it. An empty reason would count as
// success.
void PendingFile::fail(std::string reason) {
    if (!failed())
        result_.reason = std::move(reason);
}

WriteResult PendingFile::close() {
    // Closing writes out what is still buffered, so a full disk may show only here. The check lets
    // commit() follow an earlier close().
    if (stream_.is_open()) {
        errno = 0;
        stream_.close();
        checkStream();
    }
    return result_;
}

WriteResult PendingFile::commit() {
    if (close()) {
        std::error_code error;
        // The temporary name differs only by its ending, so both are in the same directory. If the
        // rename fails, `temporaryExists_` stays true and the destructor cleans up.
        fs::rename(temporaryPath_, result_.path, error);
        if (error)
            fail(error.message());
        else
            temporaryExists_ = false;
    }
    return result_;
}

void PendingFile::checkStream() {
    if (!stream_)
        fail(streamFailure().message());
}

InputFile::InputFile(const std::string& path) {
    std::error_code error;
    const fs::file_type type = fs::status(path, error).type();
    if (type != fs::file_type::regular) {
        // A file that does not exist is no failure: the size stays 0 and the reason empty.
        if (type != fs::file_type::not_found)
            failure_ = error ? reasonUnlessShortage(path, error) : "Not a regular file";
        return;
    }
    stream_.rdbuf()->pubsetbuf(nullptr, 0);  // the caller knows best how far to read ahead
    errno = 0;
    // Opened at the end, so the position is the size; it is -1 if the open failed.
    stream_.open(fs::path(path), std::ios::binary | std::ios::ate);
    if (const std::streamoff end = stream_.tellg(); end >= 0)
        size_ = static_cast<std::uint64_t>(end);
    else
        failure_ = reasonUnlessShortage(path, streamFailure());
}

std::string InputFile::failure() {
    const std::lock_guard lock(mutex_);
    return failure_;
}

bool InputFile::read(std::uint64_t offset, std::span<std::uint8_t> destination) {
    // Held over both the seek and the read, since all threads share one stream position.
    const std::lock_guard lock(mutex_);
    errno = 0;
    // The flags of an earlier failed read would otherwise make this one fail too.
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    forEachSlice(destination, [this](std::uint8_t* slice, std::streamsize length) {
        stream_.read(reinterpret_cast<char*>(slice), length);
    });
    // A read past the end also lands here, with `destination` filled only in part.
    if (!stream_)
        failure_ = streamFailure().message();
    return !stream_.fail();
}

bool fileExists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

}  // namespace kavro
