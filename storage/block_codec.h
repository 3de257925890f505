#pragma once

// The LZ4 block format, with looser end-of-block rules than the published ones: a match may come
// as close as two bytes to the end. Stored tables depend on the encoder's every choice.

#include <cstddef>
#include <optional>
#include <span>

#include "storage/bytes.h"

namespace kavro {

/// A capacity with which compressing `size` bytes never fails.
constexpr std::size_t compressedBound(std::size_t size) {
    return size + size / 255 + 16;
}

/// Returns the compressed length, or 0 if `destination` is too small.
[[nodiscard]] std::size_t lz4CompressBlock(ByteSpan source, std::span<std::uint8_t> destination);

/// Returns the decoded length, or nothing if the block is malformed or does not fit. All of
/// `destination` may be written to.
[[nodiscard]] std::optional<std::size_t> decompressBlock(ByteSpan block,
                                                         std::span<std::uint8_t> destination);

}  // namespace kavro
