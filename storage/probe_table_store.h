#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/subdiv_container.h"
#include "storage/pack.h"
#include "storage/table_names.h"
#include "storage/table_payload.h"

namespace kavro {

/// The tables of one rule set, for reading. A table is looked for and checked when it is first
/// asked for, and stays on disk, so a probe pays only for the packs it uses and holds only the
/// chunks it reads. Whatever is missing or damaged, anywhere, is absent. A file that there is no
/// descriptor or memory to open is not: that is thrown.
///
/// For one thread. An index must be below its subdivision's position count.
class ProbeTableStore {
public:
    const SubdivContainer& container;

    ProbeTableStore(const SubdivContainer& container, std::string dir, std::string suffix);

    /// Adds every pack of the rule set. Of two entries for one table the first added counts. Packs
    /// are added before any table is asked for.
    void loadPacks();
    void loadMainPack(const std::string& path) { addPack(path, TableMode::Wdl); }
    void loadDtwPack(const std::string& path) { addPack(path, TableMode::Dtw); }

    /// Like hasWdl() and hasDtw(), but they turn to the table file if no pack has the table.
    [[nodiscard]] bool loadWdl(const Subdiv& subdiv) { return loadTable(subdiv, TableMode::Wdl); }
    [[nodiscard]] bool loadDtw(const Subdiv& subdiv) { return loadTable(subdiv, TableMode::Dtw); }

    // An absent table is empty. A reference holds until release().
    ChunkedBytes& wdlTable(const Subdiv& subdiv) { return table(subdiv, TableMode::Wdl); }
    ChunkedBytes& dtwBytes(const Subdiv& subdiv) { return table(subdiv, TableMode::Dtw); }
    const MtcMap& mtcMap(const Subdiv& subdiv);
    bool hasWdl(const Subdiv& subdiv) { return !wdlTable(subdiv).empty(); }
    bool hasDtw(const Subdiv& subdiv) { return !dtwBytes(subdiv).empty(); }
    bool hasMtc(const Subdiv& subdiv) { return !mtcMap(subdiv).empty(); }

    /// Unknown, or 0, without a table.
    WdlValue wdlValue(const Subdiv& subdiv, std::uint64_t index);
    WdlValue dtwResult(const Subdiv& subdiv, std::uint64_t index, bool giveaway);
    std::uint16_t dtwDistance(const Subdiv& subdiv, std::uint64_t index);
    std::int32_t mtcValue(const Subdiv& subdiv, std::uint64_t index);

    /// Those for which a pack has a WDL or DTW entry, in order of name. Nothing is decoded.
    std::vector<const Subdiv*> subdivisionsWithData();
    bool hasAnyWdl() { return !packedSubdivs(TableMode::Wdl).empty(); }
    bool hasAnyDtw() { return !packedSubdivs(TableMode::Dtw).empty(); }

    /// Frees a subdivision's tables. Those from packs come back when asked for.
    void release(const Subdiv& subdiv) { tables_.erase(&subdiv); }

private:
    struct Pack {
        std::string path;
        TableMode mode;
        std::string firstEntry;
        std::optional<PackDirectory> entries;

        const PackDirectory& directory();
    };

    /// Each is unset until it has been looked for.
    struct Tables {
        std::optional<ChunkedBytes> wdl;
        std::optional<MtcMap> mtc;
        std::optional<ChunkedBytes> dtw;
    };

    void addPack(const std::string& path, TableMode mode);
    /// In order of name, which is their order in the container's array.
    std::set<const Subdiv*> packedSubdivs(TableMode mode);
    /// Empty if there is none.
    StoredPayload packedPayload(const Subdiv& subdiv, TableKind kind);
    ChunkedBytes& table(const Subdiv& subdiv, TableMode mode);
    bool loadTable(const Subdiv& subdiv, TableMode mode);
    DtwByte dtwByte(const Subdiv& subdiv, std::uint64_t index);

    std::string dir_;
    std::string suffix_;
    std::vector<Pack> packs_;
    std::unordered_map<const Subdiv*, Tables> tables_;
};

}  // namespace kavro
