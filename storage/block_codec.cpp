#include "storage/block_codec.h"

#include <algorithm>

namespace kavro {
namespace {

constexpr std::size_t MIN_MATCH = 4;
constexpr std::size_t MAX_DISTANCE = 65535;
constexpr std::size_t EXTENDED = 15;      // a length nibble that extension bytes follow
constexpr std::size_t SEARCH_MARGIN = 5;  // no match starts in, or is extended into, the last bytes

/// The most recent position of every hashed four bytes; position 0 for those not seen yet.
class MatchTable {
public:
    std::size_t exchange(std::uint32_t bytes, std::size_t position) {
        std::uint32_t& entry = positions_[(bytes * 2654435761U) >> 16];
        const std::size_t previous = entry;
        entry = static_cast<std::uint32_t>(position);
        return previous;
    }

private:
    std::vector<std::uint32_t> positions_ = std::vector<std::uint32_t>(65536);
};

class SequenceWriter {
public:
    explicit SequenceWriter(std::span<std::uint8_t> destination) : destination_(destination) {}

    std::size_t size() const { return size_; }

    [[nodiscard]] bool putMatch(ByteSpan literals, std::size_t distance, std::size_t length) {
        const std::size_t extra = length - MIN_MATCH;
        if (!hasRoom(literals, 5 + extra / 255))
            return false;
        putLiterals(literals, std::min(extra, EXTENDED));
        put(distance & 0xff);
        put(distance >> 8);
        putExtension(extra);
        return true;
    }

    [[nodiscard]] bool putLast(ByteSpan literals) {
        if (!hasRoom(literals, 2))
            return false;
        putLiterals(literals, 0);
        return true;
    }

private:
    bool hasRoom(ByteSpan literals, std::size_t overhead) const {
        return size_ + literals.size() + literals.size() / 255 + overhead <= destination_.size();
    }

    void put(std::size_t byte) { destination_[size_++] = static_cast<std::uint8_t>(byte); }

    void putLiterals(ByteSpan literals, std::size_t matchNibble) {
        put(std::min(literals.size(), EXTENDED) << 4 | matchNibble);
        putExtension(literals.size());
        std::copy(literals.begin(), literals.end(), destination_.data() + size_);
        size_ += literals.size();
    }

    void putExtension(std::size_t length) {
        if (length < EXTENDED)
            return;
        for (length -= EXTENDED; length >= 255; length -= 255)
            put(255);
        put(length);
    }

    std::span<std::uint8_t> destination_;
    std::size_t size_ = 0;
};

/// The first position from `end` on, and at most `limit`, whose byte differs from the one
/// `distance` before it.
std::size_t extendMatch(const std::uint8_t* data, std::size_t end, std::size_t distance,
                        std::size_t limit) {
    for (; end + 8 <= limit; end += 8) {
        const std::uint64_t difference = loadNumber<std::uint64_t>(data + end) ^
                                         loadNumber<std::uint64_t>(data + end - distance);
        if (difference != 0)
            return end + static_cast<std::size_t>(std::countr_zero(difference)) / 8;
    }
    while (end < limit && data[end] == data[end - distance])
        ++end;
    return end;
}

/// An extension that runs into the end of the block simply ends there.
std::size_t readLength(ByteReader& input, std::size_t nibble) {
    std::size_t length = nibble;
    for (bool more = nibble == EXTENDED; more;) {
        const std::uint8_t byte = input.read<std::uint8_t>().value_or(0);
        length += byte;
        more = byte == 255;
    }
    return length;
}

// Most runs are short, and copying a fixed number of bytes is far cheaper than an exact number.
// The bytes copied in excess are overwritten by what follows.
constexpr std::size_t SHORT_RUN = 16;

void copyMatch(std::uint8_t* out, std::size_t distance, std::size_t length, std::size_t room) {
    const std::uint8_t* const from = out - distance;
    if (length <= std::min(distance, SHORT_RUN) && room >= SHORT_RUN) {
        std::memmove(out, from, SHORT_RUN);
        return;
    }
    // A match longer than its distance repeats itself, so each copy doubles what can be copied.
    for (const std::uint8_t* const end = out + length; out != end;)
        out = std::copy_n(from, std::min(out - from, end - out), out);
}

}  // namespace

std::size_t lz4CompressBlock(ByteSpan source, std::span<std::uint8_t> destination) {
    const std::uint8_t* const data = source.data();
    const std::size_t limit = source.size() - std::min(source.size(), SEARCH_MARGIN);
    MatchTable table;
    SequenceWriter out(destination);
    std::size_t anchor = 0;

    for (std::size_t position = 1; position < limit; ++position) {
        const auto bytes = loadNumber<std::uint32_t>(data + position);
        const std::size_t candidate = table.exchange(bytes, position);
        const std::size_t distance = position - candidate;
        // The position at which a match ended is entered in the table but starts no match.
        if (position == anchor || distance > MAX_DISTANCE ||
            loadNumber<std::uint32_t>(data + candidate) != bytes)
            continue;

        const std::size_t end = extendMatch(data, position + MIN_MATCH, distance, limit);
        if (!out.putMatch(source.subspan(anchor, position - anchor), distance, end - position))
            return 0;
        anchor = end;
        position = end - 1;
    }
    return out.putLast(source.subspan(anchor)) ? out.size() : 0;
}

std::optional<std::size_t> decompressBlock(ByteSpan block, std::span<std::uint8_t> destination) {
    ByteReader input(block);
    std::size_t size = 0;
    const auto room = [&] { return destination.size() - size; };

    while (const std::optional<std::uint8_t> token = input.read<std::uint8_t>()) {
        const std::optional<ByteSpan> literals = input.take(readLength(input, *token >> 4));
        if (!literals || literals->size() > room())
            return std::nullopt;
        if (literals->size() <= SHORT_RUN && std::min(input.rest().size(), room()) >= SHORT_RUN)
            std::memcpy(destination.data() + size, literals->data(), SHORT_RUN);
        else
            std::copy(literals->begin(), literals->end(), destination.data() + size);
        size += literals->size();
        if (input.atEnd())
            break;

        const std::size_t distance = input.read<std::uint16_t>().value_or(0);
        const std::size_t length = MIN_MATCH + readLength(input, *token & EXTENDED);
        if (distance == 0 || distance > size || length > room())
            return std::nullopt;
        copyMatch(destination.data() + size, distance, length, room());
        size += length;
    }
    return size;
}

}  // namespace kavro
