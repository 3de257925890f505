#pragma once

// A chunk stream: data cut into pieces of CHUNK_SIZE bytes, each compressed on its own and stored
// behind its 32-bit compressed length. Its readers ignore what follows the last chunk they need.

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "storage/stored_payload.h"
#include "storage/worker_pool.h"

namespace kavro {

inline constexpr std::uint32_t CHUNK_SIZE = 16384;

using ChunkLengths = std::vector<std::uint32_t>;

/// Writes the stream of `data` and returns the compressed length of each chunk.
ChunkLengths compressChunks(ByteSpan data, const ByteSink& out, WorkerPool& workers);

/// Fills `destination` exactly, or fails.
[[nodiscard]] bool decompressChunks(const StoredPayload& stream,
                                    std::span<std::uint8_t> destination);

/// The content of an index file: where each chunk begins in the stream.
Bytes buildChunkIndex(const ChunkLengths& lengths);

/// Whether the stream has all the chunks of `size` bytes, going by their lengths alone. With an
/// index that fits, only the last length is read.
[[nodiscard]] bool hasAllChunks(const StoredPayload& stream, std::uint64_t size,
                                const StoredPayload& index);

/// The data of a stream that stays on disk, decoded chunk by chunk as it is asked for. Reading
/// throws if the file is no longer what it was.
class ChunkedBytes {
public:
    ChunkedBytes() = default;
    /// Checks the whole stream. Unless it decodes to `size` bytes the result is empty.
    ChunkedBytes(StoredPayload stream, std::uint64_t size);

    std::uint64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    /// The chunks read this way are kept.
    std::uint8_t operator[](std::uint64_t offset) {
        const Group& group = groups_[offset / GROUP_SIZE];
        if (!group.decoded[offset % GROUP_SIZE / CHUNK_SIZE]) [[unlikely]]
            decode(offset / CHUNK_SIZE);
        return (*group.bytes)[offset % GROUP_SIZE];
    }

    /// Hands over all the data in order, and keeps none of it.
    void scan(const ByteSink& visit) const;

private:
    static constexpr std::uint64_t GROUP_CHUNKS = 16;
    static constexpr std::uint64_t GROUP_SIZE = GROUP_CHUNKS * CHUNK_SIZE;

    /// Consecutive chunks. A record for each chunk would take megabytes for the largest tables.
    struct Group {
        std::uint64_t streamOffset;
        std::bitset<GROUP_CHUNKS> decoded;
        /// Not cleared, so only the chunks decoded take up memory.
        std::unique_ptr<std::array<std::uint8_t, GROUP_SIZE>> bytes;
    };

    void decode(std::uint64_t chunk);

    StoredPayload stream_;
    std::uint64_t size_ = 0;
    std::vector<Group> groups_;
};

}  // namespace kavro
