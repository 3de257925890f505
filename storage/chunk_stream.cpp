/*
 * Compresses data chunk by chunk on several workers, and decodes it either in one go or one chunk
 * at a time. The length in front of each block lets a reader hop over blocks without decoding
 * them, which serves both the check for completeness and access to single chunks. ChunkedBytes
 * goes through the whole stream once when it is built and notes where each group of chunks begins;
 * decode() later starts from that note. After that check a chunk that fails to decode is an
 * exception, no longer a result.
 */
#include "storage/chunk_stream.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "storage/block_codec.h"

namespace kavro {
namespace {

/// How many chunks are compressed side by side before they are written.
constexpr std::uint64_t BATCH_CHUNKS = 512;

std::uint64_t chunkCountOf(std::uint64_t size) {
    return divideRoundingUp(size, CHUNK_SIZE);
}

// `chunk` must be below chunkCountOf(size), or the subtraction wraps around. Of 20000 bytes, chunk
// 0 has 16384 and chunk 1 the remaining 3616.
std::size_t sizeOfChunk(std::uint64_t size, std::uint64_t chunk) {
    return std::min<std::uint64_t>(size - chunk * CHUNK_SIZE, CHUNK_SIZE);
}

template <class Byte>
std::span<Byte> chunkOf(std::span<Byte> data, std::uint64_t chunk) {
    return data.subspan(chunk * CHUNK_SIZE, sizeOfChunk(data.size(), chunk));
}

/// 0 if what stands there cannot be the length of a chunk.
std::uint32_t readBlockLength(PayloadReader& input) {
    const std::uint32_t length = input.read<std::uint32_t>().value_or(0);
    // The bound keeps a damaged length from being followed far into the file.
    return length <= compressedBound(CHUNK_SIZE) ? length : 0;
}

/// Empty if there is none, and so decodes to less than any chunk.
ByteSpan takeBlock(PayloadReader& input) {
    return input.take(readBlockLength(input)).value_or(ByteSpan());
}

[[nodiscard]] bool skipChunks(PayloadReader& input, std::uint64_t count) {
    for (; count != 0; --count)
        if (const std::uint32_t length = readBlockLength(input); length == 0 || !input.skip(length))
            return false;
    return true;
}

[[nodiscard]] bool decodeChunk(PayloadReader& input, std::span<std::uint8_t> out) {
    // The size must match exactly, so a block that decodes properly but to fewer bytes fails as
    // well.
    return decompressBlock(takeBlock(input), out) == out.size();
}

/// Nothing unless the index is one of that many chunks.
std::optional<std::uint64_t> lastChunkOffset(const StoredPayload& index, std::uint64_t chunkCount) {
    PayloadReader input(index, PayloadReader::FOR_HEADERS);
    // A read that fails gives an empty optional, which equals no number, so a short index ends
    // here too. With 3 chunks the last offset stands at byte 4 + 4 + 2 * 8 = 24.
    if (input.read<std::uint32_t>() != chunkCount || input.read<std::uint32_t>() != CHUNK_SIZE ||
        !input.skip((chunkCount - 1) * sizeof(std::uint64_t)))
        return std::nullopt;
    const std::optional<std::uint64_t> offset = input.read<std::uint64_t>();
    // Only the first chunk begins at 0, so 0 is refused for the last of several. A missing offset
    // also differs from 0 and is returned as it is, empty.
    return offset != 0 || chunkCount == 1 ? offset : std::nullopt;
}

void requireStillReadable(bool readable) {
    if (!readable)
        throw std::runtime_error("a table could no longer be read");
}

}  // namespace

ChunkLengths compressChunks(ByteSpan data, const ByteSink& out, WorkerPool& workers) {
    const std::uint64_t chunkCount = chunkCountOf(data.size());
    ChunkLengths lengths(chunkCount);
    std::vector<Bytes> batch;
    // The step is the size of the batch just written, and only the last may be short: 1300 chunks
    // go as 512, 512 and 276.
    for (std::uint64_t first = 0; first < chunkCount; first += batch.size()) {
        batch.resize(std::min(chunkCount - first, BATCH_CHUNKS));
        // Each task writes to its own elements of `batch` and `lengths`, so no lock is needed. The
        // loop after it relies on run() having finished them all.
        workers.run(batch.size(), [&](std::size_t, std::uint64_t i) {
            std::array<std::uint8_t, sizeof(std::uint32_t) + compressedBound(CHUNK_SIZE)> stored;
            // The block is compressed right behind the room left for its length, so that both can
            // be copied as one piece.
            const auto block = std::span(stored).subspan(sizeof(std::uint32_t));
            const auto length =
                static_cast<std::uint32_t>(lz4CompressBlock(chunkOf(data, first + i), block));
            storeNumber(stored.data(), length);
            batch[i].assign(stored.data(), block.data() + length);
            lengths[first + i] = length;
        });
        // Written in the order of the chunks, whichever worker finished first.
        for (const Bytes& stored : batch)
            out(stored);
    }
    return lengths;
}

// Stops at the first bad chunk, and by then the chunks before it have been written to
// `destination`. An empty destination succeeds without a read.
bool decompressChunks(const StoredPayload& stream, std::span<std::uint8_t> destination) {
    PayloadReader input(stream, PayloadReader::FOR_STREAMING);
    for (std::uint64_t chunk = 0; chunk < chunkCountOf(destination.size()); ++chunk)
        if (!decodeChunk(input, chunkOf(destination, chunk)))
            return false;
    return true;
}

Bytes buildChunkIndex(const ChunkLengths& lengths) {
    Bytes index;
    appendNumber(index, static_cast<std::uint32_t>(lengths.size()));
    appendNumber(index, CHUNK_SIZE);
    std::uint64_t offset = 0;
    for (const std::uint32_t length : lengths) {
        appendNumber(index, offset);
        // The length field counts as well: lengths of 100 and 50 give the offsets 0 and 104.
        offset += sizeof length + length;
    }
    return index;
}

bool hasAllChunks(const StoredPayload& stream, std::uint64_t size, const StoredPayload& index) {
    if (const std::optional<std::uint64_t> offset = lastChunkOffset(index, chunkCountOf(size))) {
        PayloadReader last(stream.part(*offset), PayloadReader::FOR_HEADERS);
        // The last chunk must end exactly where the stream does. If not, the index may belong to
        // another stream, so this is not yet a no: the walk over all the lengths below decides,
        // and that one accepts bytes after the last chunk.
        if (skipChunks(last, 1) && last.left() == 0)
            return true;
    }
    PayloadReader input(stream, PayloadReader::FOR_HEADERS);
    return skipChunks(input, chunkCountOf(size));
}

ChunkedBytes::ChunkedBytes(StoredPayload stream, std::uint64_t size) {
    PayloadReader input(stream, PayloadReader::FOR_STREAMING);
    for (std::uint64_t chunk = 0; chunk < chunkCountOf(size); ++chunk) {
        // The offset is noted before the first chunk of the group is read, so it points at that
        // chunk's length field.
        if (chunk % GROUP_CHUNKS == 0)
            groups_.push_back({input.offset(), {}, nullptr});
        if (measureBlock(takeBlock(input), CHUNK_SIZE) != sizeOfChunk(size, chunk))
            return;
    }
    // Reached only when every chunk has the right size. An early return leaves `size_` at 0, which
    // is what makes the object empty.
    stream_ = std::move(stream);
    size_ = size;
}

// Chunk 40 is in group 2 at place 8, so eight blocks are skipped by their lengths before the ninth
// is decoded. A group thus costs one stored offset and at most 15 skips.
void ChunkedBytes::decode(std::uint64_t chunk) {
    Group& group = groups_[chunk / GROUP_CHUNKS];
    const std::uint64_t place = chunk % GROUP_CHUNKS;
    if (!group.bytes)
        group.bytes = std::make_unique_for_overwrite<std::array<std::uint8_t, GROUP_SIZE>>();
    const auto out = std::span(*group.bytes).subspan(place * CHUNK_SIZE, sizeOfChunk(size_, chunk));
    PayloadReader input(stream_.part(group.streamOffset), PayloadReader::FOR_HEADERS);
    // The bit is set only after this has passed. If it throws, the chunk still counts as not
    // decoded and the next access tries again.
    requireStillReadable(skipChunks(input, place) && decodeChunk(input, out));
    group.decoded.set(place);
}

// Leaves the groups untouched and reuses one buffer, so a piece is valid only until `visit`
// returns.
void ChunkedBytes::scan(const ByteSink& visit) const {
    PayloadReader input(stream_, PayloadReader::FOR_STREAMING);
    Bytes bytes;
    for (std::uint64_t chunk = 0; chunk < chunkCountOf(size_); ++chunk) {
        bytes.resize(sizeOfChunk(size_, chunk));
        requireStillReadable(decodeChunk(input, bytes));
        visit(bytes);
    }
}

}  // namespace kavro
