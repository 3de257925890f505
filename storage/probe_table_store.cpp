/*
 * Looks up single positions in tables that are opened when first asked for. table() and mtcMap()
 * keep what they open in `tables_`, one record for each subdivision, and get the bytes from
 * packedPayload(), which searches the packs registered by addPack(). A table that was not found is
 * kept too, as an empty one, and addPack() does not reset it; packs should therefore be added
 * before the first lookup. loadTable() is the way to fill such an empty slot from a file of its
 * own.
 */
#include "storage/probe_table_store.h"

namespace kavro {

ProbeTableStore::ProbeTableStore(const SubdivContainer& container, std::string dir,
                                 std::string suffix)
    : container(container), dir_(std::move(dir)), suffix_(std::move(suffix)) {}

void ProbeTableStore::loadPacks() {
    for (const std::string& key : packKeysOf(container)) {
        loadMainPack(packPath(dir_, key, suffix_, TableMode::Wdl));
        loadDtwPack(packPath(dir_, key, suffix_, TableMode::Dtw));
    }
}

void ProbeTableStore::addPack(const std::string& path, TableMode mode) {
    // Only the first name is read here, and a file that yields none is not registered. The
    // directory waits until directory() is called.
    if (std::optional<std::string> firstEntry = firstEntryName(StoredPayload(path)))
        packs_.push_back({path, mode, std::move(*firstEntry), std::nullopt});
}

const PackDirectory& ProbeTableStore::Pack::directory() {
    // An unset optional means not read yet, while an empty directory means read without result, so
    // a bad pack is not read again each time.
    if (!entries)
        entries = readPack(StoredPayload(path));
    return *entries;
}

StoredPayload ProbeTableStore::packedPayload(const Subdiv& subdiv, TableKind kind) {
    const TableMode mode = kind == TableKind::Dtw ? TableMode::Dtw : TableMode::Wdl;
    const std::string name = tableFileName(subdiv.name, suffix_, kind);
    const std::string home =
        packPath(dir_, packKey(container.fieldSize, subdiv.name), suffix_, mode);
    // The packs are tried in the order they were added and the first with data wins; an empty
    // payload counts as missing and the search goes on.
    for (Pack& pack : packs_) {
        // Entries are in order of name, which rules out the packs of larger totals unread.
        if (pack.mode != mode || (name < pack.firstEntry && pack.path != home))
            continue;
        const auto entry = pack.directory().find(name);
        if (entry != pack.directory().end() && !entry->second.empty())
            return entry->second;
    }
    return {};
}

ChunkedBytes& ProbeTableStore::table(const Subdiv& subdiv, TableMode mode) {
    // The key is the address, so callers must pass the same Subdiv object each time, not a copy.
    Tables& tables = tables_[&subdiv];
    std::optional<ChunkedBytes>& bytes = mode == TableMode::Dtw ? tables.dtw : tables.wdl;
    if (!bytes)
        bytes = openTable(packedPayload(subdiv, valueKind(mode)), subdiv.count(), mode);
    return *bytes;
}

bool ProbeTableStore::loadTable(const Subdiv& subdiv, TableMode mode) {
    // A reference to the kept slot, so the assignment below also serves later lookups. The file is
    // tried only when the packs have nothing, and tried again on the next call if it gave nothing
    // either.
    ChunkedBytes& bytes = table(subdiv, mode);
    if (bytes.empty()) {
        const StoredPayload file(tablePath(dir_, subdiv.name, suffix_, valueKind(mode)));
        bytes = openTable(file, subdiv.count(), mode);
    }
    return !bytes.empty();
}

const MtcMap& ProbeTableStore::mtcMap(const Subdiv& subdiv) {
    std::optional<MtcMap>& map = tables_[&subdiv].mtc;
    if (!map)
        map = decodeMtc(packedPayload(subdiv, TableKind::Mtc)).map;
    return *map;
}

WdlValue ProbeTableStore::wdlValue(const Subdiv& subdiv, std::uint64_t index) {
    ChunkedBytes& bytes = wdlTable(subdiv);
    // An empty table has no groups to index, so it must be caught before the access.
    return bytes.empty() ? WdlValue::Unknown : readPacked(bytes, index);
}

DtwByte ProbeTableStore::dtwByte(const Subdiv& subdiv, std::uint64_t index) {
    ChunkedBytes& bytes = dtwBytes(subdiv);
    return bytes.empty() ? DTW_UNKNOWN : bytes[index];
}

WdlValue ProbeTableStore::dtwResult(const Subdiv& subdiv, std::uint64_t index, bool giveaway) {
    // Without giveaway rules byte 5 is a win, as 5 is odd, and dtwDistance() gives 5 - 2 = 3 plies
    // for it.
    return dtwResultOf(dtwByte(subdiv, index), giveaway);
}

std::uint16_t ProbeTableStore::dtwDistance(const Subdiv& subdiv, std::uint64_t index) {
    // 0 can mean unknown, a draw or a game already over; dtwResult() tells these apart.
    return dtwDistanceOf(dtwByte(subdiv, index));
}

std::int32_t ProbeTableStore::mtcValue(const Subdiv& subdiv, std::uint64_t index) {
    return mtcValueOf(mtcMap(subdiv), index);
}

std::set<const Subdiv*> ProbeTableStore::packedSubdivs(TableMode mode) {
    std::set<const Subdiv*> found;
    // Needs the full directory of each pack, so the first call reads those that no lookup has read
    // so far.
    for (Pack& pack : packs_)
        for (const auto& [name, payload] : pack.directory())
            if (pack.mode == mode && !payload.empty())
                found.insert(subdivOfFileName(container, name, suffix_, valueKind(mode)));
    // All names that led to no subdivision have merged into a single null in the set, so one erase
    // is enough.
    found.erase(nullptr);
    return found;
}

std::vector<const Subdiv*> ProbeTableStore::subdivisionsWithData() {
    std::set<const Subdiv*> found = packedSubdivs(TableMode::Wdl);
    found.merge(packedSubdivs(TableMode::Dtw));
    // The set orders by address, so the order of the result may differ from run to run.
    return {found.begin(), found.end()};
}

}  // namespace kavro
