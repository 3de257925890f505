#include "storage/chunk_stream.h"

#include <algorithm>
#include <array>

#include "storage/block_codec.h"

namespace kavro {
namespace {

template <class Byte>
std::span<Byte> chunkOf(std::span<Byte> data, std::uint64_t chunk) {
    const std::span<Byte> rest = data.subspan(chunk * CHUNK_SIZE);
    return rest.first(std::min<std::size_t>(rest.size(), CHUNK_SIZE));
}

}  // namespace

ChunkLengths compressChunks(ByteSpan data, Bytes& stream, WorkerPool& workers) {
    std::vector<Bytes> blocks(divideRoundingUp(data.size(), CHUNK_SIZE));
    workers.run(blocks.size(), [&](std::size_t, std::uint64_t chunk) {
        std::array<std::uint8_t, compressedBound(CHUNK_SIZE)> block;
        const std::size_t length = lz4CompressBlock(chunkOf(data, chunk), block);
        blocks[chunk].assign(block.data(), block.data() + length);
    });

    ChunkLengths lengths;
    std::size_t streamSize = stream.size();
    for (const Bytes& block : blocks) {
        lengths.push_back(static_cast<std::uint32_t>(block.size()));
        streamSize += sizeof(std::uint32_t) + block.size();
    }
    stream.reserve(streamSize);
    for (Bytes& block : blocks) {
        appendNumber(stream, static_cast<std::uint32_t>(block.size()));
        stream.insert(stream.end(), block.begin(), block.end());
        block = Bytes();
    }
    return lengths;
}

bool decompressChunks(ByteSpan stream, std::span<std::uint8_t> destination) {
    ByteReader input(stream);
    for (std::uint64_t chunk = 0; chunk * CHUNK_SIZE < destination.size(); ++chunk) {
        const std::span<std::uint8_t> out = chunkOf(destination, chunk);
        const std::optional<ByteSpan> block = input.take(input.read<std::uint32_t>().value_or(0));
        if (!block || decompressBlock(*block, out) != out.size())
            return false;
    }
    return true;
}

Bytes buildChunkIndex(const ChunkLengths& lengths) {
    Bytes index;
    appendNumber(index, static_cast<std::uint32_t>(lengths.size()));
    appendNumber(index, CHUNK_SIZE);
    std::uint64_t offset = 0;
    for (const std::uint32_t length : lengths) {
        appendNumber(index, offset);
        offset += sizeof length + length;
    }
    return index;
}

}  // namespace kavro
