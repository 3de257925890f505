/*
 * Converts tables to and from their stored form. WDL and DTW tables share one path: encodeTable()
 * writes the position count and then the compressed chunks, and chunkStreamOf() checks that count
 * before a decoder or openTable() gets the chunks. MTC maps take another: a 16-bit number of
 * lists, then for each list a 16-bit key, a 32-bit length and its 64-bit indices, passed through a
 * block coder piece by piece. The encoder and decoder of that layout and mtcContentSize() have to
 * change together.
 */
#include "storage/table_payload.h"

#include <algorithm>
#include <utility>

#include "storage/block_codec.h"

namespace kavro {
namespace {

/// No byte of a block yields more bytes than this.
constexpr std::uint64_t MAX_EXPANSION = 255;

/// MTC content is several times the size of its table, so it only ever exists in pieces.
constexpr std::uint64_t MTC_PIECE_BYTES = 65536;

ChunkLengths encodeTable(std::uint64_t positionCount, ByteSpan data, const ByteSink& out,
                         WorkerPool& workers) {
    Bytes header;
    appendNumber(header, positionCount);
    // The count goes out before any chunk, because chunkStreamOf() reads it from the front.
    out(header);
    return compressChunks(data, out, workers);
}

/// Empty unless the payload is of that many positions.
StoredPayload chunkStreamOf(const StoredPayload& payload, std::uint64_t positionCount) {
    PayloadReader input(payload, PayloadReader::FOR_HEADERS);
    // After the read the offset is 8, where the chunks begin. A payload too short for the number
    // gives none, which differs from any count.
    return input.read<std::uint64_t>() == positionCount ? payload.part(input.offset())
                                                        : StoredPayload();
}

Bytes decodeTable(const StoredPayload& payload, std::uint64_t positionCount, TableMode mode) {
    const StoredPayload stream = chunkStreamOf(payload, positionCount);
    // Tested before the memory is taken, so that a short payload cannot cause a huge allocation: a
    // table of 1,000,000 bytes needs a stream of at least 3921.
    if (tableBytes(positionCount, mode) / MAX_EXPANSION > stream.size())
        return {};
    Bytes data(tableBytes(positionCount, mode));
    if (!decompressChunks(stream, data))
        return {};
    return data;
}

// Checks the ranges that encodeMtc() relies on when it casts to 16 and 32 bits. Without this, a
// larger key or length would be cut off silently.
bool fitsMtcContent(const MtcMap& map) {
    return std::in_range<std::uint16_t>(map.size()) &&
           std::all_of(map.begin(), map.end(), [](const auto& entry) {
               return std::in_range<std::uint16_t>(entry.first) &&
                      std::in_range<std::uint32_t>(entry.second.size());
           });
}

template <class Number>
std::optional<Number> readNumber(BlockDecoder& content) {
    return ByteReader(content.take(sizeof(Number)).value_or(ByteSpan())).read<Number>();
}

// Reads in pieces of at most 8192 indices, so 20000 arrive as 8192, 8192 and 3616. The count comes
// from the content, so no memory is set aside for it as a whole; a false one fails at the first
// piece that is not there.
std::optional<IndexList> readIndices(BlockDecoder& content, std::uint64_t count) {
    IndexList list;
    std::vector<std::uint64_t> piece;
    std::vector<std::uint64_t> outOfOrder;
    for (; count != 0; count -= piece.size()) {
        piece.resize(std::min(count, MTC_PIECE_BYTES / 8));
        const std::optional<ByteSpan> bytes = content.take(8 * piece.size());
        if (!bytes)
            return std::nullopt;
        for (std::size_t i = 0; i < piece.size(); ++i)
            piece[i] = loadNumber<std::uint64_t>(bytes->data() + 8 * i);
        // The span is what append() did not take. It is copied, since the next round overwrites
        // the piece.
        const std::span<const std::uint64_t> rest = list.append(piece);
        outOfOrder.insert(outOfOrder.end(), rest.begin(), rest.end());
    }
    if (outOfOrder.empty()) {
        list.shrinkToFit();
        return list;
    }
    // The list is built anew from both parts: 3 and 9 in the list with 5 and 9 left over become 3,
    // 5, 9. A dropped duplicate makes the content size smaller than what was read, so decodeMtc()
    // does not call the map whole.
    list.forEach([&outOfOrder](std::uint64_t index) { outOfOrder.push_back(index); });
    std::sort(outOfOrder.begin(), outOfOrder.end());
    outOfOrder.erase(std::unique(outOfOrder.begin(), outOfOrder.end()), outOfOrder.end());
    return IndexList(outOfOrder);
}

MtcMap readLists(BlockDecoder& content, unsigned listCount) {
    MtcMap map;
    for (; listCount != 0; --listCount) {
        const auto key = readNumber<std::uint16_t>(content);
        const auto count = readNumber<std::uint32_t>(content);
        std::optional<IndexList> list = key && count ? readIndices(content, *count) : std::nullopt;
        if (!list)
            break;
        // A repeated key replaces the earlier list, which leaves the map with fewer lists than
        // announced.
        map.insert_or_assign(*key, std::move(*list));
    }
    return map;
}

}  // namespace

ChunkLengths encodeWdl(const WdlTable& table, const ByteSink& out, WorkerPool& workers) {
    // The stored form is the packed one, so a table that is not packed yet is converted for this
    // call and itself stays unchanged.
    if (table.packed)
        return encodeTable(table.positionCount, table.bytes, out, workers);
    return encodeTable(table.positionCount, table.packedBytes(), out, workers);
}

ChunkLengths encodeDtw(const DtwTable& table, const ByteSink& out, WorkerPool& workers) {
    return encodeTable(table.size(), table, out, workers);
}

WdlTable decodeWdl(const StoredPayload& payload, std::uint64_t positionCount) {
    Bytes bytes = decodeTable(payload, positionCount, TableMode::Wdl);
    if (bytes.empty())
        return {};
    // The flag marks the bytes as packed, the form in which encodeWdl() stored them.
    return {positionCount, std::move(bytes), true};
}

DtwTable decodeDtw(const StoredPayload& payload, std::uint64_t positionCount) {
    return decodeTable(payload, positionCount, TableMode::Dtw);
}

ChunkedBytes openTable(const StoredPayload& payload, std::uint64_t positionCount, TableMode mode) {
    return {chunkStreamOf(payload, positionCount), tableBytes(positionCount, mode)};
}

bool isIncompleteTableFile(const std::string& path, std::uint64_t positionCount, TableMode mode) {
    const StoredPayload file(path);
    // failure() is asked after the reads of hasAllChunks(), and it covers them because the chunk
    // stream shares the open file.
    return !hasAllChunks(chunkStreamOf(file, positionCount), tableBytes(positionCount, mode),
                         StoredPayload(indexPath(path))) &&
           file.failure().empty();
}

std::uint64_t mtcContentSize(const MtcMap& map) {
    // Two bytes hold the number of lists. Lists of 3 and 1 indices make 2 + (6 + 24) + (6 + 8) =
    // 46 bytes.
    std::uint64_t size = 2;
    for (const auto& [key, indices] : map)
        size += 2 + 4 + 8 * indices.size();
    return size;
}

bool encodeMtc(const MtcMap& map, const ByteSink& out) {
    if (!fitsMtcContent(map))
        return false;
    BlockEncoder encoder(mtcContentSize(map), out);
    Bytes piece(std::min(mtcContentSize(map), MTC_PIECE_BYTES));
    std::size_t size = 0;
    // Collects numbers in the piece and passes it on when the next one would not fit, so no number
    // is split between two pieces. The type of the argument decides how many bytes are written,
    // which is why the calls below cast.
    const auto put = [&](auto number) {
        if (size + sizeof number > piece.size())
            encoder.add({piece.data(), std::exchange(size, 0)});
        storeNumber(piece.data() + size, number);
        size += sizeof number;
    };
    put(static_cast<std::uint16_t>(map.size()));
    for (const auto& [key, indices] : map) {
        put(static_cast<std::uint16_t>(key));
        put(static_cast<std::uint32_t>(indices.size()));
        indices.forEach(put);
    }
    // Passes on what the last round of put() left in the piece.
    encoder.add({piece.data(), size});
    return true;
}

DecodedMtc decodeMtc(const StoredPayload& payload) {
    // The decoded size is not stored. No two indices are equal, so they cannot shrink fourfold.
    BlockDecoder content(payload, 4 * payload.size() + 65536);
    // A number that cannot be read counts as no lists, and the empty map then leads to the empty
    // result.
    const unsigned listCount = readNumber<std::uint16_t>(content).value_or(0);
    MtcMap map = readLists(content, listCount);
    const std::optional<std::uint64_t> size = content.finish();
    if (!size || map.empty())
        return {};
    // A missing list or a repeated key shows in the first comparison, a dropped index or bytes
    // after the last list in the second.
    const bool whole = map.size() == listCount && mtcContentSize(map) == size;
    return {std::move(map), whole};
}

}  // namespace kavro
