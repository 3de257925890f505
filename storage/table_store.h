#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/subdiv_container.h"
#include "storage/files.h"
#include "storage/pack.h"
#include "storage/run_log.h"
#include "storage/table_names.h"
#include "storage/table_payload.h"
#include "storage/worker_pool.h"

namespace kavro {

/// A solve needs a table that does not exist. The messages have already been written.
class MissingDependency : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The generator's tables of one rule set: in memory, in table files and in packs.
///
/// It belongs to one thread, but the workers of a pass may look up tables in memory and call
/// noteMissing(). Every subdivision passed in must be one of the container's own.
class TableStore : public RunLog {
public:
    const SubdivContainer& container;
    std::string dir = ".";
    std::string suffix;
    bool force = false;  ///< go on without the dependencies that do not exist
    WorkerPool workers;

    explicit TableStore(const SubdivContainer& container);

    // Tables in memory. An absent one is empty.

    WdlTable& wdlTable(const Subdiv& subdiv) { return wdlTables_[subdiv.ordinal]; }
    MtcMap& mtcMap(const Subdiv& subdiv) { return mtcMaps_[subdiv.ordinal]; }
    DtwTable& dtwBytes(const Subdiv& subdiv) { return dtwTables_[subdiv.ordinal]; }
    bool hasWdl(const Subdiv& subdiv) const { return !wdlTables_[subdiv.ordinal].empty(); }
    bool hasDtw(const Subdiv& subdiv) const { return !dtwTables_[subdiv.ordinal].empty(); }
    bool hasTable(const Subdiv& subdiv, TableMode mode) const;

    /// Whether the WDL table came from a pack with an MTC entry that does not decode. Only a new
    /// solve brings the lists back. Until its clearMtc() the entry is written as it was found, so
    /// that a later run sees the damage too.
    bool hasDamagedMtc(const Subdiv& subdiv) const {
        return damagedMtc_[subdiv.ordinal].has_value();
    }
    void clearMtc(const Subdiv& subdiv);

    /// Unknown, or 0, without a table.
    WdlValue wdlValue(const Subdiv& subdiv, std::uint64_t index) const;
    WdlValue dtwResult(const Subdiv& subdiv, std::uint64_t index, bool giveaway) const;
    std::uint16_t dtwDistance(const Subdiv& subdiv, std::uint64_t index) const;

    // Table files. Saving an absent table succeeds and writes nothing.

    WriteResult saveWdl(const Subdiv& subdiv);
    WriteResult saveDtw(const Subdiv& subdiv);
    WriteResult saveMtc(const Subdiv& subdiv);
    /// Whether the table is in memory afterwards. One that already is there is not read again.
    [[nodiscard]] bool loadWdl(const Subdiv& subdiv) { return loadTable(subdiv, TableMode::Wdl); }
    [[nodiscard]] bool loadDtw(const Subdiv& subdiv) { return loadTable(subdiv, TableMode::Dtw); }
    [[nodiscard]] bool loadTable(const Subdiv& subdiv, TableMode mode);

    // Packs.

    /// Writes those of `members` that have a table, and fails if none has. The entries of an
    /// existing pack that lie outside the container are kept, so it fails if that cannot be read.
    WriteResult writeMainPack(const std::string& path, std::span<const Subdiv* const> members);
    WriteResult writeDtwPack(const std::string& path, std::span<const Subdiv* const> members);
    /// Installs the tables that are not in memory yet and returns their number, MTC maps aside.
    /// Throws if the pack exists but cannot be read.
    std::uint64_t loadMainPack(const std::string& path) { return loadPack(path, TableMode::Wdl); }
    std::uint64_t loadDtwPack(const std::string& path) { return loadPack(path, TableMode::Dtw); }

    // Dependencies: the tables above the pack limit that the solve of a subdivision and its
    // mirror reads. Capture dependencies cover the capture of one or two pieces.

    NameSet quietDependencies(const Subdiv& subdiv) const;
    NameSet captureDependencies(const Subdiv& subdiv) const;
    NameSet allDependencies(const Subdiv& subdiv) const;
    /// A table that does not load is passed over: it may never be needed. The first two make room
    /// beforehand, by evicting large tables that their phase does not read.
    void loadQuietDependencies(const Subdiv& subdiv, TableMode mode);
    void loadCaptureDependencies(const Subdiv& subdiv, TableMode mode);
    void loadAllDependencies(const Subdiv& subdiv, TableMode mode);
    /// The memory of a solve that holds its capture and quiet dependencies one after the other.
    std::uint64_t estimateRam(const Subdiv& subdiv, TableMode mode) const;
    /// The same if it held them all at once.
    std::uint64_t estimateRamAll(const Subdiv& subdiv, TableMode mode) const;
    /// Releases every table of more than `threshold` pieces but those of `kept` and its mirror.
    void evictLarge(const Subdiv& kept, std::uint64_t threshold);

    /// Records that a pass needed a table that is not in memory.
    void noteMissing(const std::string& name);
    /// Reports the tables noted since the last call and loads them. Returns whether any was loaded,
    /// in which case the pass has to be repeated. One that does not load throws MissingDependency;
    /// with `force` it is accepted and never noted again.
    [[nodiscard]] bool resolveMissing(const std::string& solveName, TableMode mode);

private:
    DtwByte dtwByte(const Subdiv& subdiv, std::uint64_t index) const;
    ChunkLengths encodeTable(const Subdiv& subdiv, TableMode mode, const ByteSink& out,
                             WorkerPool& pool) const;
    bool installTable(const Subdiv& subdiv, TableMode mode, const StoredPayload& payload);
    void logTableStats(const Subdiv& subdiv, TableMode mode, const ChunkLengths& lengths);
    WriteResult saveTable(const Subdiv& subdiv, TableMode mode);

    WriteResult writeTablePack(const std::string& path, std::span<const Subdiv* const> members,
                               TableMode mode);
    WriteResult addForeignEntries(const std::string& path, std::vector<PackEntry>& entries) const;
    std::uint64_t loadPack(const std::string& path, TableMode mode);
    void installMtc(const Subdiv& subdiv, const PackDirectory& pack);

    void loadEach(const NameSet& names, TableMode mode);
    std::uint64_t loadedSize(const NameSet& names, TableMode mode) const;
    void appendToErrorLog(const std::string& line) const;

    std::vector<WdlTable> wdlTables_;  // all four by ordinal
    std::vector<MtcMap> mtcMaps_;
    std::vector<std::optional<Bytes>> damagedMtc_;
    std::vector<DtwTable> dtwTables_;

    std::mutex mutex_;  ///< guards the two sets while a pass runs
    NameSet missing_;
    NameSet acceptedMissing_;
};

/// A subdivision and, unless it is its own, its mirror.
std::vector<const Subdiv*> halvesOf(const Subdiv& subdiv);

}  // namespace kavro
