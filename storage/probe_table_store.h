#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/subdiv_container.h"
#include "storage/pack.h"
#include "storage/table_names.h"
#include "storage/table_payload.h"

namespace kavro {

/// The tables of one rule set, for reading. Opening a pack reads only its headers; a table is
/// fetched and decoded when it is first asked for. Whatever is missing or damaged is absent.
///
/// For one thread. An index must be below its subdivision's position count.
class ProbeTableStore {
public:
    const SubdivContainer& container;

    ProbeTableStore(const SubdivContainer& container, std::string dir, std::string suffix);

    /// Opens every pack of the rule set. Of two entries for one table the first opened counts.
    void loadPacks();
    /// Both return the number of tables they gained, MTC maps aside.
    std::uint64_t loadMainPack(const std::string& path);
    std::uint64_t loadDtwPack(const std::string& path);

    /// Like hasWdl() and hasDtw(), but they turn to the table file if no pack has the table.
    [[nodiscard]] bool loadWdl(const Subdiv& subdiv);
    [[nodiscard]] bool loadDtw(const Subdiv& subdiv);

    // An absent table is empty. A reference holds until release().
    const WdlTable& wdlTable(const Subdiv& subdiv);
    const DtwTable& dtwBytes(const Subdiv& subdiv);
    const MtcMap& mtcMap(const Subdiv& subdiv);
    bool hasWdl(const Subdiv& subdiv) { return !wdlTable(subdiv).empty(); }
    bool hasDtw(const Subdiv& subdiv) { return !dtwBytes(subdiv).empty(); }
    bool hasMtc(const Subdiv& subdiv) { return !mtcMap(subdiv).empty(); }

    /// Unknown, or 0, without a table.
    WdlValue wdlValue(const Subdiv& subdiv, std::uint64_t index);
    WdlValue dtwResult(const Subdiv& subdiv, std::uint64_t index, bool giveaway);
    std::uint16_t dtwDistance(const Subdiv& subdiv, std::uint64_t index);
    std::int32_t mtcValue(const Subdiv& subdiv, std::uint64_t index);

    /// Those with a WDL or DTW table, in order of name. Nothing is decoded to find out.
    std::vector<const Subdiv*> subdivisionsWithData() const;

    /// Frees a subdivision's decoded tables. Those from packs come back when asked for.
    void release(const Subdiv& subdiv);

private:
    template <class Table>
    struct Slot {
        std::optional<StoredPayload> payload;  ///< dropped if it does not decode
        Table table;

        bool hasData() const { return payload || !table.empty(); }
        bool offer(const StoredPayload& candidate);
        const Table& decoded(auto decode);
    };

    struct Tables {
        Slot<WdlTable> wdl;
        Slot<MtcMap> mtc;
        Slot<DtwTable> dtw;
    };

    template <class Table>
    std::uint64_t takePayloads(const PackDirectory& pack, TableKind kind, Slot<Table> Tables::*slot);
    Bytes readTableFile(const Subdiv& subdiv, TableKind kind) const;
    DtwByte dtwByte(const Subdiv& subdiv, std::uint64_t index);

    std::string dir_;
    std::string suffix_;
    std::unordered_map<const Subdiv*, Tables> tables_;  ///< few of the container's have any
};

}  // namespace kavro
