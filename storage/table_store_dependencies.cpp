// Which large tables a solve needs, and what happens when one is not there.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <utility>

#include "core/text.h"
#include "storage/table_store.h"

namespace kavro {
namespace {

/// After a move the other side is to move, so the table that is read is the target's mirror.
NameSet largeTablesBehind(const Subdiv& subdiv, auto targetsOf) {
    NameSet tables;
    // Both halves contribute, and a target reached from either enters the set once, so it is
    // neither loaded nor counted twice.
    for (const Subdiv* half : halvesOf(subdiv))
        for (const std::string& target : targetsOf(*half)) {
            const Subdiv* table = subdiv.container->findByName(mirrorSubdivName(target));
            // A target that the container does not have is passed over, so each name returned can
            // be looked up again without a null check, as loadEach and loadedSize do.
            if (table != nullptr && table->totalPieces() > packLimit(*subdiv.container))
                tables.insert(table->name);
        }
    return tables;
}

// A WDL table counts at its unpacked size here: ten positions take 3 bytes while solving, though
// the packed table takes 2.
std::uint64_t solvingSize(const Subdiv& subdiv, TableMode mode) {
    std::uint64_t size = 0;
    for (const Subdiv* half : halvesOf(subdiv))
        size +=
            mode == TableMode::Dtw ? dtwTableBytes(half->count()) : wdlSolveBytes(half->count());
    return size;
}

}  // namespace

NameSet TableStore::quietDependencies(const Subdiv& subdiv) const {
    return largeTablesBehind(subdiv, [](const Subdiv& half) { return half.quietTargets(); });
}

NameSet TableStore::captureDependencies(const Subdiv& subdiv) const {
    // The depth of 2 leaves out what a longer capture reaches; resolveMissing tries to load such
    // tables once they are noted.
    return largeTablesBehind(subdiv, [](const Subdiv& half) { return half.transitiveTargets(2); });
}

NameSet TableStore::allDependencies(const Subdiv& subdiv) const {
    NameSet names = quietDependencies(subdiv);
    names.merge(captureDependencies(subdiv));
    return names;
}

void TableStore::loadQuietDependencies(const Subdiv& subdiv, TableMode mode) {
    // Evicting comes first, so that the old large tables and the new ones are not in memory
    // together.
    evictLarge(subdiv, packLimit(container));
    loadEach(quietDependencies(subdiv), mode);
}

void TableStore::loadCaptureDependencies(const Subdiv& subdiv, TableMode mode) {
    // The pair solved last is still in memory, but no capture leads to as many pieces.
    evictLarge(subdiv, std::max(subdiv.totalPieces() - 1, packLimit(container)));
    loadEach(captureDependencies(subdiv), mode);
}

void TableStore::loadAllDependencies(const Subdiv& subdiv, TableMode mode) {
    loadEach(allDependencies(subdiv), mode);
}

// A load that fails is passed over without a message. The names must come from the container,
// because the lookup is dereferenced unchecked.
void TableStore::loadEach(const NameSet& names, TableMode mode) {
    for (const std::string& name : names)
        static_cast<void>(loadTable(*container.findByName(name), mode));
}

std::uint64_t TableStore::estimateRam(const Subdiv& subdiv, TableMode mode) const {
    // The larger set counts, not the sum, because loadQuietDependencies evicts the large capture
    // tables before it loads its own. With 10 for solving, 30 for captures and 20 for quiet moves
    // the estimate is 40.
    return solvingSize(subdiv, mode) + std::max(loadedSize(captureDependencies(subdiv), mode),
                                                loadedSize(quietDependencies(subdiv), mode));
}

std::uint64_t TableStore::estimateRamAll(const Subdiv& subdiv, TableMode mode) const {
    // loadAllDependencies evicts nothing, so both sets are in memory together; a table in both
    // counts once.
    return solvingSize(subdiv, mode) + loadedSize(allDependencies(subdiv), mode);
}

std::uint64_t TableStore::loadedSize(const NameSet& names, TableMode mode) const {
    std::uint64_t size = 0;
    for (const std::string& name : names)
        size += tableBytes(container.findByName(name)->count(), mode);
    return size;
}

// `kept` and its mirror are recognized by address, so `kept` must be the container's own object
// and not a copy.
void TableStore::evictLarge(const Subdiv& kept, std::uint64_t threshold) {
    const Subdiv* const keptMirror = kept.mirror();
    for (const Subdiv& subdiv : container.subdivisions()) {
        if (subdiv.totalPieces() <= threshold || &subdiv == &kept || &subdiv == keptMirror)
            continue;
        // No mode is passed in, so the tables of both modes go together.
        wdlTable(subdiv) = WdlTable();
        clearMtc(subdiv);
        dtwBytes(subdiv) = DtwTable();
    }
}

void TableStore::noteMissing(const std::string& name) {
    const std::lock_guard lock(mutex_);
    // A name accepted under `force` is not noted again, so later solves do not report it anew.
    if (!acceptedMissing_.contains(name))
        missing_.insert(name);
}

// Returns whether at least one table was newly loaded. It uses the sets without the mutex, so no
// thread may still be calling noteMissing.
bool TableStore::resolveMissing(const std::string& solveName, TableMode mode) {
    const NameSet missing = std::exchange(missing_, {});
    const std::string during = concat(" (during solve of ", solveName, ")\n");
    // Every name is reported before the first load, so the log is complete even if a load ends in
    // the exception below.
    for (const std::string& name : missing) {
        std::cerr << concat("ERROR: Missing dependency '", name, "' not loaded during solve of '",
                            solveName, "'\n");
        appendToErrorLog(concat("Missing dependency: ", name, during));
    }

    // Even with `force` the disk is tried first: a capture of three pieces leads past the tables
    // that were loaded beforehand, in a database that is complete.
    std::size_t loaded = 0;
    for (const std::string& name : missing) {
        if (loadTable(*container.findByName(name), mode)) {
            ++loaded;
        } else if (force) {
            acceptedMissing_.insert(name);
        } else {
            std::cerr << concat("FATAL: Could not load missing dependency '", name,
                                "' from disk — aborting\n");
            appendToErrorLog(concat("FATAL: Could not load missing dependency: ", name, during));
            throw MissingDependency(name);
        }
    }

    // Without `force` a failed load has already thrown, so a difference here means that names were
    // accepted.
    if (loaded != missing.size())
        std::cerr << "  --force: continuing with incomplete dependencies\n";
    if (loaded != 0)
        log(concat("loaded ", loaded, " missing dependencies from disk"));
    return loaded != 0;
}

void TableStore::appendToErrorLog(const std::string& line) const {
    // Without the "." an empty `dir` would put the log in the root directory.
    const std::filesystem::path path = concat(dir.empty() ? "." : dir, "/solver_errors.log");
    std::ofstream(path, std::ios::app) << line;
}

}  // namespace kavro
