#pragma once

// A payload is a table as it is stored: the whole of a table file, or one entry of a pack.
//
// The decoders take any bytes at all. What does not decode, or is not of the expected number of
// positions, gives an empty table.

#include <cstdint>
#include <optional>

#include "storage/chunk_stream.h"
#include "storage/dtw_table.h"
#include "storage/files.h"
#include "storage/mtc_map.h"
#include "storage/table_names.h"
#include "storage/wdl_table.h"

namespace kavro {

/// The size of a finished table before compression.
constexpr std::uint64_t tableBytes(std::uint64_t positions, TableMode mode) {
    return mode == TableMode::Dtw ? dtwTableBytes(positions) : wdlPackedBytes(positions);
}

/// The payload of a WDL or DTW table: its position count, then the chunk stream of its bytes.
struct TablePayload {
    Bytes bytes;
    ChunkLengths chunkLengths;

    std::uint64_t streamSize() const { return bytes.size() - sizeof(std::uint64_t); }
};

TablePayload encodeWdl(const WdlTable& table, WorkerPool& workers);
TablePayload encodeDtw(const DtwTable& table, WorkerPool& workers);
[[nodiscard]] WdlTable decodeWdl(ByteSpan payload, std::uint64_t positionCount);
[[nodiscard]] DtwTable decodeDtw(ByteSpan payload, std::uint64_t positionCount);

/// The payload in a table file; empty if the file is not of that many positions. However large
/// the file is, no more is read than such a table can take up.
[[nodiscard]] Bytes readTableFile(InputFile& file, std::uint64_t positionCount, TableMode mode);

/// The size of an MTC map before compression.
std::uint64_t mtcContentSize(const MtcMap& map);
/// Nothing if a key or a length does not fit its field.
[[nodiscard]] std::optional<Bytes> encodeMtc(const MtcMap& map);
[[nodiscard]] MtcMap decodeMtc(ByteSpan payload);
/// Content that is cut short keeps the lists before the cut. The indices are not checked against
/// any table's size.
[[nodiscard]] MtcMap readMtcContent(ByteSpan content);

}  // namespace kavro
