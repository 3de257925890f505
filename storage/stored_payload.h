#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "storage/files.h"

namespace kavro {

/// A stretch of a file, which stays open as long as one of these refers to it.
class StoredPayload {
public:
    StoredPayload() = default;
    /// The whole of a file; empty if it cannot be opened. Throws as InputFile does.
    explicit StoredPayload(const std::string& path)
        : file_(std::make_shared<InputFile>(path)), size_(file_->size()) {}

    std::uint64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    /// As InputFile::failure(), for any stretch of the file.
    std::string failure() const { return file_ ? file_->failure() : ""; }

    /// As much of the range as lies within the payload.
    StoredPayload part(std::uint64_t offset, std::uint64_t size = UINT64_MAX) const;

    /// Fails if the range is not wholly within the payload or cannot be read.
    [[nodiscard]] bool read(std::uint64_t offset, std::span<std::uint8_t> destination) const;
    /// Empty if it cannot be read.
    Bytes fetch() const;

private:
    std::shared_ptr<InputFile> file_;
    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
};

/// Reads an untrusted payload from front to back through one buffer. The bytes that it gives hold
/// until the next call.
class PayloadReader {
public:
    static constexpr std::size_t FOR_HEADERS = 64;
    static constexpr std::size_t FOR_STREAMING = std::size_t{1} << 18;

    PayloadReader(StoredPayload payload, std::size_t readAhead)
        : payload_(std::move(payload)), readAhead_(readAhead) {}

    std::uint64_t offset() const { return offset_; }
    std::uint64_t left() const { return payload_.size() - offset_; }

    // These fail past the end, and where the file cannot be read.

    [[nodiscard]] std::optional<ByteSpan> peek(std::uint64_t size);
    [[nodiscard]] std::optional<ByteSpan> take(std::uint64_t size);
    [[nodiscard]] bool skip(std::uint64_t size);

    template <std::unsigned_integral Number>
    [[nodiscard]] std::optional<Number> read() {
        return ByteReader(take(sizeof(Number)).value_or(ByteSpan())).read<Number>();
    }

private:
    StoredPayload payload_;
    std::size_t readAhead_;
    std::uint64_t offset_ = 0;
    Bytes buffer_;
    std::size_t unread_ = 0;  ///< at the end of the buffer
};

}  // namespace kavro
