#pragma once

// A chunk stream: data cut into pieces of CHUNK_SIZE bytes, each compressed on its own and stored
// behind its 32-bit compressed length.

#include <cstdint>
#include <span>
#include <vector>

#include "storage/bytes.h"
#include "storage/worker_pool.h"

namespace kavro {

inline constexpr std::uint32_t CHUNK_SIZE = 16384;

using ChunkLengths = std::vector<std::uint32_t>;

/// Appends the stream of `data` to `stream` and returns the compressed length of each chunk.
ChunkLengths compressChunks(ByteSpan data, Bytes& stream, WorkerPool& workers);

/// Fills `destination` exactly, or fails. Bytes after the last chunk needed are ignored.
[[nodiscard]] bool decompressChunks(ByteSpan stream, std::span<std::uint8_t> destination);

/// The content of an index file: where each chunk begins in the stream.
Bytes buildChunkIndex(const ChunkLengths& lengths);

}  // namespace kavro
