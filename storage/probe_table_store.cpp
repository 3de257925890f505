#include "storage/probe_table_store.h"

#include <algorithm>

namespace kavro {

template <class Table>
bool ProbeTableStore::Slot<Table>::offer(const StoredPayload& candidate) {
    if (hasData() || candidate.empty())
        return false;
    payload = candidate;
    return true;
}

template <class Table>
const Table& ProbeTableStore::Slot<Table>::decoded(auto decode) {
    if (payload && table.empty()) {
        table = decode(payload->fetch());
        if (table.empty())
            payload.reset();
    }
    return table;
}

ProbeTableStore::ProbeTableStore(const SubdivContainer& container, std::string dir,
                                 std::string suffix)
    : container(container), dir_(std::move(dir)), suffix_(std::move(suffix)) {}

void ProbeTableStore::loadPacks() {
    for (const std::string& key : packKeysOf(container)) {
        loadMainPack(packPath(dir_, key, suffix_, TableMode::Wdl));
        loadDtwPack(packPath(dir_, key, suffix_, TableMode::Dtw));
    }
}

template <class Table>
std::uint64_t ProbeTableStore::takePayloads(const PackDirectory& pack, TableKind kind,
                                            Slot<Table> Tables::*slot) {
    std::uint64_t taken = 0;
    for (const auto& [name, payload] : pack) {
        const Subdiv* subdiv = subdivOfFileName(container, name, suffix_, kind);
        if (subdiv != nullptr && (tables_[subdiv].*slot).offer(payload))
            ++taken;
    }
    return taken;
}

std::uint64_t ProbeTableStore::loadMainPack(const std::string& path) {
    const PackDirectory pack = readPack(path);
    takePayloads(pack, TableKind::Mtc, &Tables::mtc);
    return takePayloads(pack, TableKind::Wdl, &Tables::wdl);
}

std::uint64_t ProbeTableStore::loadDtwPack(const std::string& path) {
    return takePayloads(readPack(path), TableKind::Dtw, &Tables::dtw);
}

Bytes ProbeTableStore::readTableFile(const Subdiv& subdiv, TableKind kind) const {
    return readWholeFile(tablePath(dir_, subdiv.name, suffix_, kind));
}

bool ProbeTableStore::loadWdl(const Subdiv& subdiv) {
    if (!hasWdl(subdiv))
        tables_[&subdiv].wdl.table =
            decodeWdl(readTableFile(subdiv, TableKind::Wdl), subdiv.count());
    return hasWdl(subdiv);
}

bool ProbeTableStore::loadDtw(const Subdiv& subdiv) {
    if (!hasDtw(subdiv))
        tables_[&subdiv].dtw.table =
            decodeDtw(readTableFile(subdiv, TableKind::Dtw), subdiv.count());
    return hasDtw(subdiv);
}

const WdlTable& ProbeTableStore::wdlTable(const Subdiv& subdiv) {
    return tables_[&subdiv].wdl.decoded(
        [&subdiv](ByteSpan payload) { return decodeWdl(payload, subdiv.count()); });
}

const DtwTable& ProbeTableStore::dtwBytes(const Subdiv& subdiv) {
    return tables_[&subdiv].dtw.decoded(
        [&subdiv](ByteSpan payload) { return decodeDtw(payload, subdiv.count()); });
}

const MtcMap& ProbeTableStore::mtcMap(const Subdiv& subdiv) {
    return tables_[&subdiv].mtc.decoded(decodeMtc);
}

WdlValue ProbeTableStore::wdlValue(const Subdiv& subdiv, std::uint64_t index) {
    const WdlTable& table = wdlTable(subdiv);
    return table.empty() ? WdlValue::Unknown : table.get(index);
}

DtwByte ProbeTableStore::dtwByte(const Subdiv& subdiv, std::uint64_t index) {
    const DtwTable& table = dtwBytes(subdiv);
    return table.empty() ? DTW_UNKNOWN : table[index];
}

WdlValue ProbeTableStore::dtwResult(const Subdiv& subdiv, std::uint64_t index, bool giveaway) {
    return dtwResultOf(dtwByte(subdiv, index), giveaway);
}

std::uint16_t ProbeTableStore::dtwDistance(const Subdiv& subdiv, std::uint64_t index) {
    return dtwDistanceOf(dtwByte(subdiv, index));
}

std::int32_t ProbeTableStore::mtcValue(const Subdiv& subdiv, std::uint64_t index) {
    return mtcValueOf(mtcMap(subdiv), index);
}

std::vector<const Subdiv*> ProbeTableStore::subdivisionsWithData() const {
    std::vector<const Subdiv*> subdivs;
    for (const auto& [subdiv, tables] : tables_)
        if (tables.wdl.hasData() || tables.dtw.hasData())
            subdivs.push_back(subdiv);
    std::sort(subdivs.begin(), subdivs.end(),
              [](const Subdiv* a, const Subdiv* b) { return a->ordinal < b->ordinal; });
    return subdivs;
}

void ProbeTableStore::release(const Subdiv& subdiv) {
    Tables& tables = tables_[&subdiv];
    tables.wdl.table = WdlTable();
    tables.mtc.table = MtcMap();
    tables.dtw.table = DtwTable();
}

}  // namespace kavro
