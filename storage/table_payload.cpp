#include "storage/table_payload.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "storage/block_codec.h"

namespace kavro {
namespace {

/// No byte of a block yields more bytes than this.
constexpr std::uint64_t MAX_EXPANSION = 255;

/// Room for a result of unknown size. It is not cleared, so only the pages used take up memory.
class Scratch {
public:
    explicit Scratch(std::size_t size) : size_(size), bytes_(new std::uint8_t[size]) {}

    std::span<std::uint8_t> span() const { return {bytes_.get(), size_}; }

private:
    std::size_t size_;
    std::unique_ptr<std::uint8_t[]> bytes_;  // NOLINT(*-c-arrays)
};

TablePayload encodeTable(std::uint64_t positionCount, ByteSpan data, WorkerPool& workers) {
    TablePayload payload;
    appendNumber(payload.bytes, positionCount);
    payload.chunkLengths = compressChunks(data, payload.bytes, workers);
    return payload;
}

Bytes decodeTable(ByteSpan payload, std::uint64_t positionCount, std::uint64_t size) {
    ByteReader input(payload);
    if (input.read<std::uint64_t>() != positionCount || size / MAX_EXPANSION > payload.size())
        return {};
    Bytes data(size);
    if (!decompressChunks(input.rest(), data))
        return {};
    return data;
}

bool fitsMtcContent(const MtcMap& map) {
    return std::in_range<std::uint16_t>(map.size()) &&
           std::all_of(map.begin(), map.end(), [](const auto& entry) {
               return std::in_range<std::uint16_t>(entry.first) &&
                      std::in_range<std::uint32_t>(entry.second.size());
           });
}

void writeMtcContent(const MtcMap& map, std::uint8_t* out) {
    const auto put = [&out](auto number) {
        storeNumber(out, number);
        out += sizeof number;
    };
    put(static_cast<std::uint16_t>(map.size()));
    for (const auto& [key, indices] : map) {
        put(static_cast<std::uint16_t>(key));
        put(static_cast<std::uint32_t>(indices.size()));
        indices.forEach(put);
    }
}

IndexList readIndices(ByteSpan bytes) {
    std::vector<std::uint64_t> indices(bytes.size() / sizeof(std::uint64_t));
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = loadNumber<std::uint64_t>(bytes.data() + i * sizeof(std::uint64_t));
    if (!std::is_sorted(indices.begin(), indices.end()))
        std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return IndexList(indices);
}

}  // namespace

TablePayload encodeWdl(const WdlTable& table, WorkerPool& workers) {
    if (table.packed)
        return encodeTable(table.positionCount, table.bytes, workers);
    return encodeTable(table.positionCount, table.packedBytes(), workers);
}

TablePayload encodeDtw(const DtwTable& table, WorkerPool& workers) {
    return encodeTable(table.size(), table, workers);
}

WdlTable decodeWdl(ByteSpan payload, std::uint64_t positionCount) {
    Bytes bytes = decodeTable(payload, positionCount, wdlPackedBytes(positionCount));
    if (bytes.empty())
        return {};
    return {positionCount, std::move(bytes), true};
}

DtwTable decodeDtw(ByteSpan payload, std::uint64_t positionCount) {
    return decodeTable(payload, positionCount, dtwTableBytes(positionCount));
}

Bytes readTableFile(InputFile& file, std::uint64_t positionCount, TableMode mode) {
    const Bytes header = file.read(0, sizeof positionCount).value_or(Bytes());
    if (ByteReader(header).read<std::uint64_t>() != positionCount)
        return {};
    const std::uint64_t chunks = divideRoundingUp(tableBytes(positionCount, mode), CHUNK_SIZE);
    const std::uint64_t longest =
        header.size() + chunks * (sizeof(std::uint32_t) + compressedBound(CHUNK_SIZE));
    return file.read(0, std::min(file.size(), longest)).value_or(Bytes());
}

std::uint64_t mtcContentSize(const MtcMap& map) {
    std::uint64_t size = 2;
    for (const auto& [key, indices] : map)
        size += 2 + 4 + 8 * indices.size();
    return size;
}

std::optional<Bytes> encodeMtc(const MtcMap& map) {
    if (!fitsMtcContent(map))
        return std::nullopt;
    const Scratch block(compressedBound(mtcContentSize(map)));
    std::size_t length = 0;
    {
        const Scratch content(mtcContentSize(map));
        writeMtcContent(map, content.span().data());
        length = lz4CompressBlock(content.span(), block.span());
    }
    return Bytes(block.span().data(), block.span().data() + length);
}

MtcMap decodeMtc(ByteSpan payload) {
    // The decoded size is not stored. No two indices are equal, so they cannot shrink fourfold.
    const Scratch content(4 * payload.size() + 65536);
    const std::optional<std::size_t> size = decompressBlock(payload, content.span());
    return readMtcContent(content.span().first(size.value_or(0)));
}

MtcMap readMtcContent(ByteSpan content) {
    MtcMap map;
    ByteReader input(content);
    for (unsigned left = input.read<std::uint16_t>().value_or(0); left != 0; --left) {
        const auto key = input.read<std::uint16_t>();
        const auto count = input.read<std::uint32_t>();
        if (!key || !count)
            break;
        const std::optional<ByteSpan> indices = input.take(*count * std::uint64_t{8});
        if (!indices)
            break;
        map.insert_or_assign(*key, readIndices(*indices));
    }
    return map;
}

}  // namespace kavro
