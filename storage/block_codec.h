#pragma once

// The LZ4 block format, with looser end-of-block rules than the published ones: a match may come
// as close as two bytes to the end. Stored tables depend on the encoder's every choice.

#include <cstddef>
#include <optional>
#include <span>

#include "storage/bytes.h"
#include "storage/stored_payload.h"

namespace kavro {

/// No block of `size` decoded bytes is longer than this.
constexpr std::size_t compressedBound(std::size_t size) {
    return size + size / 255 + 16;
}

/// Returns the compressed length, or 0 if `destination` is too small.
[[nodiscard]] std::size_t lz4CompressBlock(ByteSpan source, std::span<std::uint8_t> destination);

/// Returns the decoded length, or nothing if the block is malformed or does not fit. All of
/// `destination` may be written to.
[[nodiscard]] std::optional<std::size_t> decompressBlock(ByteSpan block,
                                                         std::span<std::uint8_t> destination);

/// What decompressBlock() would return with that much room, without decoding anything.
[[nodiscard]] std::optional<std::size_t> measureBlock(ByteSpan block, std::size_t capacity);

/// Compresses a source that comes in pieces, holding only what a match can still reach. The block
/// does not depend on where the pieces are cut.
class BlockEncoder {
public:
    BlockEncoder(std::uint64_t sourceSize, ByteSink out)
        : sourceSize_(sourceSize), out_(std::move(out)) {}

    /// The piece that completes the source completes the block.
    void add(ByteSpan piece);

private:
    std::uint8_t* putMatches(std::uint8_t* out, bool sourceIsComplete);
    void slideWindow();

    std::uint64_t sourceSize_;
    ByteSink out_;
    /// The most recent position of every hashed four bytes; position 0 for those not seen yet.
    std::vector<std::uint32_t> seenAt_ = std::vector<std::uint32_t>(65536);
    Bytes sequences_;
    bool searchIsOver_ = false;

    Bytes window_;
    std::uint64_t windowStart_ = 0;  ///< in the source; the next two are in the window
    std::size_t anchor_ = 0;         ///< the first byte not written yet
    std::size_t position_ = 1;
};

/// Decodes a stored block from front to back, holding only what a match can still reach.
class BlockDecoder {
public:
    /// Decodes `stride` bytes at a time, or more where a single sequence is longer.
    BlockDecoder(StoredPayload block, std::uint64_t capacity, std::size_t stride = 65536)
        : input_(std::move(block), PayloadReader::FOR_STREAMING),
          capacity_(capacity),
          stride_(stride) {}

    /// The next decoded bytes, which hold until the next call; nothing if there are not that many.
    [[nodiscard]] std::optional<ByteSpan> take(std::size_t size);

    /// Passes over the rest and returns what decompressBlock() would have for the whole block.
    [[nodiscard]] std::optional<std::uint64_t> finish();

private:
    bool decodeMore();
    void slideWindow();

    PayloadReader input_;
    std::uint64_t capacity_;
    std::size_t stride_;

    Bytes window_;
    std::uint64_t windowStart_ = 0;  ///< in the decoded bytes; the next two are in the window
    std::size_t taken_ = 0;
    std::size_t decoded_ = 0;
};

}  // namespace kavro
