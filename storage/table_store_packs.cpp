// The store's tables in packs.

#include <algorithm>

#include "storage/table_store.h"

namespace kavro {

WriteResult TableStore::writeMainPack(const std::string& path,
                                      std::span<const Subdiv* const> members) {
    return writeTablePack(path, members, TableMode::Wdl);
}

WriteResult TableStore::writeDtwPack(const std::string& path,
                                     std::span<const Subdiv* const> members) {
    return writeTablePack(path, members, TableMode::Dtw);
}

WriteResult TableStore::writeTablePack(const std::string& path,
                                       std::span<const Subdiv* const> members, TableMode mode) {
    struct Member {
        const Subdiv* subdiv;
        std::uint64_t streamSize;
    };
    std::vector<Member> present;
    for (const Subdiv* subdiv : members)
        if (hasTable(*subdiv, mode))
            present.push_back({subdiv, 0});
    if (present.empty())
        return {path, "there is no table to put in it"};

    std::vector<PackEntry> entries;
    if (WriteResult result = addForeignEntries(path, entries); !result)
        return result;
    for (Member& member : present) {
        const Subdiv& subdiv = *member.subdiv;
        const auto encode = [this, &member, mode] {
            WorkerPool oneThread;  // the entries are made side by side already
            TablePayload payload = encodeTable(*member.subdiv, mode, oneThread);
            member.streamSize = payload.streamSize();
            return std::move(payload.bytes);
        };
        entries.push_back({tableFileName(subdiv.name, suffix, valueKind(mode)), encode,
                           tableBytes(subdiv.count(), mode)});

        const MtcMap& map = mtcMap(subdiv);
        if (mode == TableMode::Wdl && !map.empty())
            entries.push_back({tableFileName(subdiv.name, suffix, TableKind::Mtc),
                               [&map] { return encodeMtc(map); }, mtcContentSize(map) * 3 / 2});
    }

    WriteResult result = writePack(path, std::move(entries), workers);
    if (result)
        for (const Member& member : present)
            logTableStats(*member.subdiv, mode, member.streamSize);
    return result;
}

/// They are read at once, because an open file cannot be replaced on Windows. There are few: only
/// the smallest pack spans more than one piece total.
WriteResult TableStore::addForeignEntries(const std::string& path,
                                          std::vector<PackEntry>& entries) const {
    static constexpr std::array KINDS = {TableKind::Wdl, TableKind::Mtc, TableKind::Dtw};
    for (const auto& [name, payload] : readPack(path)) {
        const auto isOurs = [&, &fileName = name](TableKind kind) {
            return subdivOfFileName(container, fileName, suffix, kind) != nullptr;
        };
        if (std::any_of(KINDS.begin(), KINDS.end(), isOurs))
            continue;
        Bytes bytes = payload.fetch();
        if (bytes.empty() && !payload.empty())
            return {path, "cannot read its entry " + name};
        entries.push_back({name, [kept = std::move(bytes)] { return kept; }});
    }
    return {};
}

std::uint64_t TableStore::loadMainPack(const std::string& path) {
    const PackDirectory pack = readPack(path);
    for (const auto& [name, payload] : pack) {
        const Subdiv* subdiv = subdivOfFileName(container, name, suffix, TableKind::Mtc);
        if (subdiv != nullptr && mtcMap(*subdiv).empty())
            mtcMap(*subdiv) = decodeMtc(payload.fetch());
    }
    return installPackTables(pack, TableMode::Wdl);
}

std::uint64_t TableStore::loadDtwPack(const std::string& path) {
    return installPackTables(readPack(path), TableMode::Dtw);
}

std::uint64_t TableStore::installPackTables(const PackDirectory& pack, TableMode mode) {
    std::uint64_t installed = 0;
    for (const auto& [name, payload] : pack) {
        const Subdiv* subdiv = subdivOfFileName(container, name, suffix, valueKind(mode));
        if (subdiv != nullptr && !hasTable(*subdiv, mode) &&
            installTable(*subdiv, mode, payload.fetch()))
            ++installed;
    }
    return installed;
}

}  // namespace kavro
