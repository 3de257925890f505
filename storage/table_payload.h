#pragma once

// A payload is a table as it is stored: the whole of a table file, or one entry of a pack. That of
// a WDL or DTW table is its position count, then the chunk stream of its bytes.
//
// The decoders take any bytes at all. What does not decode, or is not of the expected number of
// positions, gives an empty table.

#include <cstdint>

#include "storage/chunk_stream.h"
#include "storage/dtw_table.h"
#include "storage/mtc_map.h"
#include "storage/table_names.h"
#include "storage/wdl_table.h"

namespace kavro {

/// The size of a finished table before compression.
constexpr std::uint64_t tableBytes(std::uint64_t positions, TableMode mode) {
    return mode == TableMode::Dtw ? dtwTableBytes(positions) : wdlPackedBytes(positions);
}

ChunkLengths encodeWdl(const WdlTable& table, const ByteSink& out, WorkerPool& workers);
ChunkLengths encodeDtw(const DtwTable& table, const ByteSink& out, WorkerPool& workers);
[[nodiscard]] WdlTable decodeWdl(const StoredPayload& payload, std::uint64_t positionCount);
[[nodiscard]] DtwTable decodeDtw(const StoredPayload& payload, std::uint64_t positionCount);

/// The bytes of a table without the memory that they take.
[[nodiscard]] ChunkedBytes openTable(const StoredPayload& payload, std::uint64_t positionCount,
                                     TableMode mode);

/// Whether a table file is seen, in a few small reads, to be of another count or cut short. One
/// that cannot be read is not.
[[nodiscard]] bool isIncompleteTableFile(const std::string& path, std::uint64_t positionCount,
                                         TableMode mode);

/// The size of an MTC map before compression.
std::uint64_t mtcContentSize(const MtcMap& map);
/// Fails, and writes nothing, if a key or a length does not fit its field.
[[nodiscard]] bool encodeMtc(const MtcMap& map, const ByteSink& out);

struct DecodedMtc {
    MtcMap map;          ///< of content that is cut short, the lists before the cut
    bool whole = false;  ///< there are lists, and nothing was left out
};

/// The indices are not checked against any table's size.
[[nodiscard]] DecodedMtc decodeMtc(const StoredPayload& payload);

}  // namespace kavro
