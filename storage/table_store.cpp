// The tables in memory and their table files.

#include "storage/table_store.h"

#include <numeric>

#include "core/text.h"

namespace kavro {

std::vector<const Subdiv*> halvesOf(const Subdiv& subdiv) {
    if (subdiv.isSelfMirror())
        return {&subdiv};
    return {&subdiv, subdiv.mirror()};
}

// Every array gets one slot for each subdivision at once, so an ordinal is a valid index from the
// start. The container is held by reference and must outlive the store.
TableStore::TableStore(const SubdivContainer& container)
    : container(container),
      wdlTables_(container.subdivisions().size()),
      mtcMaps_(container.subdivisions().size()),
      damagedMtc_(container.subdivisions().size()),
      dtwTables_(container.subdivisions().size()) {}

bool TableStore::hasTable(const Subdiv& subdiv, TableMode mode) const {
    return mode == TableMode::Dtw ? hasDtw(subdiv) : hasWdl(subdiv);
}

// Both go together: a damaged entry that stayed behind would still be reported by hasDamagedMtc()
// after the lists were cleared.
void TableStore::clearMtc(const Subdiv& subdiv) {
    mtcMap(subdiv).clear();
    damagedMtc_[subdiv.ordinal].reset();
}

WdlValue TableStore::wdlValue(const Subdiv& subdiv, std::uint64_t index) const {
    return hasWdl(subdiv) ? wdlTables_[subdiv.ordinal].get(index) : WdlValue::Unknown;
}

WdlValue TableStore::dtwResult(const Subdiv& subdiv, std::uint64_t index, bool giveaway) const {
    return dtwResultOf(dtwByte(subdiv, index), giveaway);
}

std::uint16_t TableStore::dtwDistance(const Subdiv& subdiv, std::uint64_t index) const {
    return dtwDistanceOf(dtwByte(subdiv, index));
}

DtwByte TableStore::dtwByte(const Subdiv& subdiv, std::uint64_t index) const {
    return hasDtw(subdiv) ? dtwTables_[subdiv.ordinal][index] : DTW_UNKNOWN;
}

ChunkLengths TableStore::encodeTable(const Subdiv& subdiv, TableMode mode, const ByteSink& out,
                                     WorkerPool& pool) const {
    return mode == TableMode::Dtw ? encodeDtw(dtwTables_[subdiv.ordinal], out, pool)
                                  : encodeWdl(wdlTables_[subdiv.ordinal], out, pool);
}

// Replaces whatever is in memory, even by an empty table if the payload does not decode.
// loadTable() therefore asks hasTable() first.
bool TableStore::installTable(const Subdiv& subdiv, TableMode mode, const StoredPayload& payload) {
    if (mode == TableMode::Dtw)
        dtwBytes(subdiv) = decodeDtw(payload, subdiv.count());
    else
        wdlTable(subdiv) = decodeWdl(payload, subdiv.count());
    return hasTable(subdiv, mode);
}

void TableStore::logTableStats(const Subdiv& subdiv, TableMode mode, const ChunkLengths& lengths) {
    // Counts a 4-byte length for each chunk besides its data: chunks of 100 and 50 bytes make 8 +
    // 150 = 158. The 64-bit start value makes the sum 64 bits wide.
    const std::uint64_t streamSize = std::accumulate(
        lengths.begin(), lengths.end(), std::uint64_t{lengths.size() * sizeof(std::uint32_t)});
    const std::uint64_t rawBytes = tableBytes(subdiv.count(), mode);
    if (mode == TableMode::Dtw)
        logDtwStats(subdiv.name, subdiv.count(), rawBytes, streamSize);
    else
        logCompactStats(subdiv.name, subdiv.count(), rawBytes, streamSize);
}

WriteResult TableStore::saveWdl(const Subdiv& subdiv) {
    return saveTable(subdiv, TableMode::Wdl);
}

WriteResult TableStore::saveDtw(const Subdiv& subdiv) {
    return saveTable(subdiv, TableMode::Dtw);
}

WriteResult TableStore::saveTable(const Subdiv& subdiv, TableMode mode) {
    if (!hasTable(subdiv, mode))
        return {};
    const std::string path = tablePath(dir, subdiv.name, suffix, valueKind(mode));
    ensureTableDir(dir, subdiv.name);

    PendingFile table(path);
    const ChunkLengths lengths = encodeTable(subdiv, mode, table.sink(), workers);
    // The table has to be completely written before the index gets its name. If this or a later
    // step fails, the function returns before the table file is given its own name.
    if (WriteResult result = table.close(); !result)
        return result;

    // The table file marks the subdivision as done, so it is the last to get its name.
    PendingFile index(indexPath(path));
    // The index is built from the chunk lengths, which are known only once the table has been
    // encoded.
    index.write(buildChunkIndex(lengths));
    if (WriteResult result = index.commit(); !result)
        return result;
    if (WriteResult result = table.commit(); !result)
        return result;

    // Comes after both commits, so that the running totals leave out tables whose saving failed.
    logTableStats(subdiv, mode, lengths);
    return {};
}

WriteResult TableStore::saveMtc(const Subdiv& subdiv) {
    if (mtcMap(subdiv).empty())
        return {};
    ensureTableDir(dir, subdiv.name);
    PendingFile file(tablePath(dir, subdiv.name, suffix, TableKind::Mtc));
    // encodeMtc() writes nothing when it refuses a map. fail() passes that on to commit(), which
    // would otherwise not know why the file is empty.
    if (!encodeMtc(mtcMap(subdiv), file.sink()))
        file.fail("the MTC lists do not fit their format");
    return file.commit();
}

bool TableStore::loadTable(const Subdiv& subdiv, TableMode mode) {
    // Keeps a table that was just solved from being replaced by an older one on disk.
    if (hasTable(subdiv, mode))
        return true;
    const std::string path = tablePath(dir, subdiv.name, suffix, valueKind(mode));
    const StoredPayload file(path);
    // There is no separate test for a missing file: it opens as an empty payload, which does not
    // decode, and the result is false without a log line.
    if (!installTable(subdiv, mode, file))
        return false;
    log(concat("load ", path, " ", formatSize(file.size())));
    return true;
}

}  // namespace kavro
