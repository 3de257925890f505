#include "storage/block_codec.h"

#include <algorithm>
#include <utility>

namespace kavro {
namespace {

constexpr std::size_t MIN_MATCH = 4;
constexpr std::size_t MAX_DISTANCE = 65535;
constexpr std::size_t EXTENDED = 15;      // a length nibble that extension bytes follow
constexpr std::size_t SEARCH_MARGIN = 5;  // no match starts in, or is extended into, the last bytes

/// Positions are remembered in 32 bits, so from here on none seems near enough for a match.
constexpr std::uint64_t END_OF_MATCHES = (std::uint64_t{1} << 32) + MAX_DISTANCE;

// Each of these returns the end of what it has written.

std::uint8_t* putExtension(std::uint8_t* out, std::uint64_t length) {
    if (length < EXTENDED)
        return out;
    for (length -= EXTENDED; length >= 255; length -= 255)
        *out++ = 255;
    *out++ = static_cast<std::uint8_t>(length);
    return out;
}

std::uint8_t* putToken(std::uint8_t* out, std::uint64_t literalCount, std::size_t extraLength) {
    *out++ = static_cast<std::uint8_t>(std::min<std::uint64_t>(literalCount, EXTENDED) << 4 |
                                       std::min(extraLength, EXTENDED));
    return putExtension(out, literalCount);
}

std::uint8_t* putSequence(std::uint8_t* out, ByteSpan literals, std::size_t distance,
                          std::size_t length) {
    out = putToken(out, literals.size(), length - MIN_MATCH);
    out = std::copy(literals.begin(), literals.end(), out);
    storeNumber(out, static_cast<std::uint16_t>(distance));
    return putExtension(out + 2, length - MIN_MATCH);
}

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
std::size_t readLength(const std::uint8_t*& in, const std::uint8_t* end, std::size_t nibble) {
    std::size_t length = nibble;
    for (bool more = nibble == EXTENDED; more && in != end; ++in) {
        length += *in;
        more = *in == 255;
    }
    return length;
}

// Most runs are short, and copying a fixed number of bytes is far cheaper than an exact number.
// The bytes copied in excess are overwritten by what follows.
constexpr std::size_t SHORT_RUN = 16;
constexpr std::size_t PART_OF_INDEX = 7;

/// `room` bytes can be both read and written.
void copyLiterals(std::uint8_t* out, const std::uint8_t* in, std::size_t count, std::size_t room) {
    if (count <= SHORT_RUN && room >= SHORT_RUN) [[likely]]
        std::memcpy(out, in, SHORT_RUN);
    else
        std::copy_n(in, count, out);
}

void copyMatch(std::uint8_t* out, std::size_t distance, std::size_t length, std::size_t room) {
    const std::uint8_t* const from = out - distance;
    // In an MTC list nearly every match is part of the index just written. A wide load of those
    // bytes would have to wait until they have reached the cache.
    if (length <= PART_OF_INDEX && room >= PART_OF_INDEX) [[likely]] {
        for (std::size_t i = 0; i < PART_OF_INDEX; ++i)
            out[i] = from[i];
        return;
    }
    if (length <= std::min(distance, SHORT_RUN) && room >= SHORT_RUN) [[likely]] {
        std::memmove(out, from, SHORT_RUN);
        return;
    }
    // A match longer than its distance repeats itself, so each copy doubles what can be copied.
    for (const std::uint8_t* const end = out + length; out != end;)
        out = std::copy_n(from, std::min(out - from, end - out), out);
}

struct Progress {
    std::size_t read;
    std::size_t decoded;
    bool malformed = false;
};

/// The one definition of a valid block: one that this reads to its end. Follows sequences, after
/// `decoded` bytes of `out`, up to the first that does not lie within `sequences` or does not fit.
template <bool writing>
Progress followSequences(ByteSpan sequences, bool blockEndsHere, std::uint8_t* out,
                         std::size_t decoded, std::size_t capacity) {
    const std::uint8_t* in = sequences.data();
    const std::uint8_t* const end = in + sequences.size();
    const auto left = [&] { return static_cast<std::size_t>(end - in); };
    const auto room = [&] { return capacity - decoded; };

    Progress done{0, decoded};
    while (in != end) {
        done = {static_cast<std::size_t>(in - sequences.data()), decoded};
        const std::size_t token = *in++;
        const std::size_t literalCount = readLength(in, end, token >> 4);
        if (literalCount > std::min(left(), room()))
            return done;
        if constexpr (writing)
            copyLiterals(out + decoded, in, literalCount, std::min(left(), room()));
        in += literalCount;
        decoded += literalCount;
        if (in == end)
            break;

        if (left() < sizeof(std::uint16_t))
            return done;
        const std::size_t distance = loadNumber<std::uint16_t>(in);
        in += sizeof(std::uint16_t);
        const std::size_t length = MIN_MATCH + readLength(in, end, token & EXTENDED);
        if (length > room())
            return done;
        if (distance == 0 || distance > decoded)
            return {done.read, done.decoded, true};
        if constexpr (writing)
            copyMatch(out + decoded, distance, length, room());
        decoded += length;
    }
    // A sequence that reaches the end of the input may go on beyond it.
    return blockEndsHere ? Progress{sequences.size(), decoded} : done;
}

template <bool writing>
std::optional<std::size_t> followBlock(ByteSpan block, std::uint8_t* out, std::size_t capacity) {
    const Progress progress = followSequences<writing>(block, true, out, 0, capacity);
    return progress.read == block.size() ? std::optional(progress.decoded) : std::nullopt;
}

/// How many bytes at the front of a window are neither wanted nor in reach of a match at `next`.
std::size_t spentBytes(std::size_t firstWanted, std::size_t next) {
    return std::min(firstWanted, next - std::min(next, MAX_DISTANCE));
}

}  // namespace

std::size_t lz4CompressBlock(ByteSpan source, std::span<std::uint8_t> destination) {
    std::size_t size = 0;
    BlockEncoder(source.size(), [&](ByteSpan bytes) {
        if (size + bytes.size() <= destination.size())
            std::copy(bytes.begin(), bytes.end(), destination.data() + size);
        size += bytes.size();
    }).add(source);
    return size <= destination.size() ? size : 0;
}

std::optional<std::size_t> decompressBlock(ByteSpan block, std::span<std::uint8_t> destination) {
    return followBlock<true>(block, destination.data(), destination.size());
}

std::optional<std::size_t> measureBlock(ByteSpan block, std::size_t capacity) {
    return followBlock<false>(block, nullptr, capacity);
}

void BlockEncoder::add(ByteSpan piece) {
    if (searchIsOver_)
        return out_(piece);
    slideWindow();
    window_.insert(window_.end(), piece.begin(), piece.end());
    const bool sourceIsComplete = windowStart_ + window_.size() == sourceSize_;
    sequences_.resize(compressedBound(window_.size()));
    out_({sequences_.data(), putMatches(sequences_.data(), sourceIsComplete)});

    searchIsOver_ = sourceIsComplete || windowStart_ + position_ >= END_OF_MATCHES;
    if (searchIsOver_) {
        const std::uint64_t literalCount = sourceSize_ - windowStart_ - anchor_;
        sequences_.resize(compressedBound(literalCount) - literalCount);
        out_({sequences_.data(), putToken(sequences_.data(), literalCount, 0)});
        out_(ByteSpan(window_).subspan(anchor_));
    }
}

std::uint8_t* BlockEncoder::putMatches(std::uint8_t* out, bool sourceIsComplete) {
    // In locals, because every byte written might otherwise have changed them.
    const std::uint8_t* const data = window_.data();
    std::uint32_t* const seenAt = seenAt_.data();
    const std::uint64_t start = windowStart_;
    const std::size_t limit = window_.size() - std::min(window_.size(), SEARCH_MARGIN);
    std::size_t anchor = anchor_;
    std::size_t position = position_;

    for (; position < limit; ++position) {
        const auto bytes = loadNumber<std::uint32_t>(data + position);
        std::uint32_t& seen = seenAt[(bytes * 2654435761U) >> 16];
        const std::uint32_t candidate =
            std::exchange(seen, static_cast<std::uint32_t>(start + position));
        const std::uint64_t distance = start + position - candidate;
        // The position at which a match ended is entered in the table but starts no match.
        if (position == anchor || distance > MAX_DISTANCE ||
            loadNumber<std::uint32_t>(data + position - distance) != bytes)
            continue;

        const std::size_t end = extendMatch(data, position + MIN_MATCH, distance, limit);
        if (end >= limit && !sourceIsComplete) {
            seen = candidate;  // the match may go on in the next piece, and is found again then
            break;
        }
        out = putSequence(out, {data + anchor, data + position}, distance, end - position);
        anchor = end;
        position = end - 1;
    }
    anchor_ = anchor;
    position_ = position;
    return out;
}

void BlockEncoder::slideWindow() {
    const std::size_t spent = spentBytes(anchor_, position_);
    window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(spent));
    windowStart_ += spent;
    anchor_ -= spent;
    position_ -= spent;
}

std::optional<ByteSpan> BlockDecoder::take(std::size_t size) {
    while (decoded_ - taken_ < size)
        if (!decodeMore())
            return std::nullopt;
    return ByteSpan(window_).subspan(std::exchange(taken_, taken_ + size), size);
}

std::optional<std::uint64_t> BlockDecoder::finish() {
    do
        taken_ = decoded_;
    while (decodeMore());
    return input_.left() == 0 ? std::optional(windowStart_ + decoded_) : std::nullopt;
}

bool BlockDecoder::decodeMore() {
    slideWindow();
    const std::uint64_t room = capacity_ - windowStart_ - decoded_;
    for (std::uint64_t stride = stride_;; stride *= 2) {
        const std::optional<ByteSpan> sequences = input_.peek(std::min(stride, input_.left()));
        if (!sequences || sequences->empty())
            return false;
        window_.resize(decoded_ + std::min(stride, room));
        const Progress progress = followSequences<true>(*sequences, stride >= input_.left(),
                                                        window_.data(), decoded_, window_.size());
        decoded_ = progress.decoded;
        if (progress.read != 0)
            return input_.skip(progress.read);
        if (progress.malformed || stride >= std::max(room, input_.left()))
            return false;
    }
}

void BlockDecoder::slideWindow() {
    const std::size_t spent = spentBytes(taken_, decoded_);
    window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(spent));
    windowStart_ += spent;
    taken_ -= spent;
    decoded_ -= spent;
}

}  // namespace kavro
