/*
 * Reads stretches of a shared open file, either directly or from front to back through a
 * PayloadReader. There, peek() fills the buffer, skip() moves the offset and take() does both.
 */
#include "storage/stored_payload.h"

#include <algorithm>

namespace kavro {

StoredPayload StoredPayload::part(std::uint64_t offset, std::uint64_t size) const {
    // Limiting the offset first keeps size_ - offset from wrapping: part(120, 50) of 100 bytes is
    // an empty stretch at the end.
    offset = std::min(offset, size_);
    StoredPayload part = *this;
    part.offset_ += offset;
    part.size_ = std::min(size, size_ - offset);
    return part;
}

bool StoredPayload::read(std::uint64_t offset, std::span<std::uint8_t> destination) const {
    return file_ && offset <= size_ && destination.size() <= size_ - offset &&
           file_->read(offset_ + offset, destination);
}

Bytes StoredPayload::fetch() const {
    Bytes bytes(size_);
    if (!read(0, bytes))
        return {};
    return bytes;
}

std::optional<ByteSpan> PayloadReader::peek(std::uint64_t size) {
    if (size > left())
        return std::nullopt;
    if (size > unread_) {
        // Reset first, so that a failed read leaves no bytes counted as unread. The new buffer
        // starts at offset_ and so rereads any that were left.
        unread_ = 0;
        buffer_.resize(std::clamp<std::uint64_t>(readAhead_, size, left()));
        if (!payload_.read(offset_, buffer_))
            return std::nullopt;
        unread_ = buffer_.size();
    }
    return ByteSpan(buffer_).last(unread_).first(size);
}

std::optional<ByteSpan> PayloadReader::take(std::uint64_t size) {
    const std::optional<ByteSpan> bytes = peek(size);
    // skip() leaves the buffer alone, so the peeked bytes still hold.
    return bytes && skip(size) ? bytes : std::nullopt;
}

bool PayloadReader::skip(std::uint64_t size) {
    if (size > left())
        return false;
    offset_ += size;
    unread_ -= std::min<std::uint64_t>(size, unread_);
    return true;
}

}  // namespace kavro
