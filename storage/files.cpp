#include "storage/files.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace kavro {

namespace fs = std::filesystem;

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
    stream_.close();
    std::error_code ignored;
    fs::remove(temporaryPath_, ignored);
}

void PendingFile::write(ByteSpan bytes) {
    if (failed())
        return;
    errno = 0;
    stream_.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
    checkStream();
}

void PendingFile::fail(std::string reason) {
    if (!failed())
        result_.reason = std::move(reason);
}

WriteResult PendingFile::close() {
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
        fs::rename(temporaryPath_, result_.path, error);
        if (error)
            fail(error.message());
        else
            temporaryExists_ = false;
    }
    return result_;
}

void PendingFile::checkStream() {
    // A stream does not say why it failed, but the system call under it does.
    if (!stream_)
        fail(std::generic_category().message(errno != 0 ? errno : EIO));
}

InputFile::InputFile(const std::string& path) {
    std::error_code ignored;
    if (!fs::is_regular_file(path, ignored))
        return;
    stream_.rdbuf()->pubsetbuf(buffer_.data(), std::ssize(buffer_));
    stream_.open(fs::path(path), std::ios::binary | std::ios::ate);
    size_ = static_cast<std::uint64_t>(std::max<std::streamoff>(stream_.tellg(), 0));
}

std::optional<Bytes> InputFile::read(std::uint64_t offset, std::uint64_t size) {
    if (offset > size_ || size > size_ - offset)
        return std::nullopt;
    Bytes bytes(size);
    stream_.clear();
    if (position_ != offset)
        stream_.seekg(static_cast<std::streamoff>(offset));
    position_.reset();
    if (!stream_.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes)))
        return std::nullopt;
    position_ = offset + size;
    return bytes;
}

Bytes readWholeFile(const std::string& path) {
    InputFile file(path);
    return file.read(0, file.size()).value_or(Bytes());
}

bool fileExists(const std::string& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

}  // namespace kavro
