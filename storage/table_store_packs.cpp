// The store's tables in packs.

#include <algorithm>
#include <atomic>

#include "core/text.h"
#include "storage/table_store.h"

namespace kavro {
namespace {

/// An entry's length comes first in the pack, so its payload is collected whole.
PackEntry entryOf(std::string name, std::uint64_t rawBytes, auto encode) {
    // The lambda owns copies of the size and the encoder, because it is called after entryOf has
    // returned. An encoder that reports failure yields no payload instead of a partial one.
    const auto data = [rawBytes, encode]() -> std::optional<Bytes> {
        Bytes payload;
        payload.reserve(rawBytes);  // only the pages used take up memory
        if (!encode(appendingTo(payload)))
            return std::nullopt;
        return payload;
    };
    return {std::move(name), data, rawBytes};
}

}  // namespace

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
        ChunkLengths chunkLengths;
    };
    // The encoders below keep references to these elements, so the vector must be complete before
    // the first entry is made and must not grow afterwards.
    std::vector<Member> present;
    for (const Subdiv* subdiv : members)
        if (hasTable(*subdiv, mode))
            present.push_back({subdiv, {}});
    if (present.empty())
        return {path, "there is no table to put in it"};

    std::vector<PackEntry> entries;
    // This has to come before writePack, which replaces the file that the foreign entries are read
    // from.
    if (WriteResult result = addForeignEntries(path, entries); !result)
        return result;
    for (Member& member : present) {
        const Subdiv& subdiv = *member.subdiv;
        // This runs inside writePack, not here. Each encoder stores the chunk lengths in its own
        // member, so encoders running side by side do not share a result.
        const auto encode = [this, &member, mode](const ByteSink& out) {
            WorkerPool oneThread;  // the entries are made side by side already
            member.chunkLengths = encodeTable(*member.subdiv, mode, out, oneThread);
            return true;
        };
        entries.push_back(entryOf(tableFileName(subdiv.name, suffix, valueKind(mode)),
                                  tableBytes(subdiv.count(), mode), encode));

        if (mode == TableMode::Dtw)
            continue;
        const std::string mtcName = tableFileName(subdiv.name, suffix, TableKind::Mtc);
        // Lists that could not be decoded are written back as the raw bytes that installMtc kept,
        // so rewriting a pack does not lose them. An empty map gets no entry, which installMtc
        // reads as having no lists.
        if (hasDamagedMtc(subdiv))
            entries.push_back({mtcName, [this, &subdiv] { return damagedMtc_[subdiv.ordinal]; }});
        else if (const MtcMap& map = mtcMap(subdiv); !map.empty())
            entries.push_back(entryOf(mtcName, mtcContentSize(map),
                                      [&map](const ByteSink& out) { return encodeMtc(map, out); }));
    }

    WriteResult result = writePack(path, std::move(entries), workers);
    // The chunk lengths are filled in while the pack is written, so the statistics can only be
    // logged now, and only for a pack that was written.
    if (result)
        for (const Member& member : present)
            logTableStats(*member.subdiv, mode, member.chunkLengths);
    return result;
}

/// They are read at once, because an open file cannot be replaced on Windows. There are few: only
/// the smallest pack spans more than one piece total.
WriteResult TableStore::addForeignEntries(const std::string& path,
                                          std::vector<PackEntry>& entries) const {
    static constexpr std::array KINDS = {TableKind::Wdl, TableKind::Mtc, TableKind::Dtw};
    const StoredPayload file(path);
    for (const auto& [name, payload] : readPack(file)) {
        const auto isOurs = [&, &fileName = name](TableKind kind) {
            return subdivOfFileName(container, fileName, suffix, kind) != nullptr;
        };
        // An entry is foreign if its name fits no subdivision of this container under any of the
        // three kinds. Our own entries are not copied, whatever the mode: what the new pack holds
        // of them comes from memory.
        if (std::none_of(KINDS.begin(), KINDS.end(), isOurs))
            entries.push_back({name, [kept = payload.fetch()] { return kept; }});
    }
    // The caller returns this failure before it writes, so a pack that cannot be read is not
    // replaced.
    if (!file.failure().empty())
        return {path, "the pack that it would replace cannot be read: " + file.failure()};
    return {};
}

// Returns how many tables were installed, not counting lists. If a pack has ten tables of the
// mode, three are in memory already and one fails to install, the result is 6.
std::uint64_t TableStore::loadPack(const std::string& path, TableMode mode) {
    const StoredPayload file(path);
    const PackDirectory pack = readPack(file);
    std::vector<std::pair<const Subdiv*, StoredPayload>> absent;
    for (const auto& [name, payload] : pack) {
        const Subdiv* subdiv = subdivOfFileName(container, name, suffix, valueKind(mode));
        // Tables in memory are left as they are, so loading the same pack again adds just what is
        // absent.
        if (subdiv != nullptr && !hasTable(*subdiv, mode))
            absent.emplace_back(subdiv, payload);
    }

    std::atomic<std::uint64_t> installed = 0;
    workers.run(absent.size(), [&](std::size_t, std::uint64_t entry) {
        const auto& [subdiv, payload] = absent[entry];
        // A table that fails to install is not counted, and its lists are not looked at either.
        if (!installTable(*subdiv, mode, payload))
            return;
        ++installed;
        if (mode == TableMode::Wdl)
            installMtc(*subdiv, pack);
    });
    // The check follows the run, so no worker is still reading when this throws. Tables installed
    // by then stay in the store.
    if (!file.failure().empty())
        throw std::runtime_error(concat("could not read ", path, ": ", file.failure()));
    return installed;
}

void TableStore::installMtc(const Subdiv& subdiv, const PackDirectory& pack) {
    const auto entry = pack.find(tableFileName(subdiv.name, suffix, TableKind::Mtc));
    if (entry == pack.end())
        return;  // many subdivisions have no lists
    DecodedMtc decoded = decodeMtc(entry->second);
    // A partly decoded map is dropped and the raw payload kept in its place, so that hasDamagedMtc
    // can lead writeTablePack to it.
    if (decoded.whole)
        mtcMap(subdiv) = std::move(decoded.map);
    else
        damagedMtc_[subdiv.ordinal] = entry->second.fetch();
}

}  // namespace kavro
