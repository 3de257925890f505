#pragma once

// A pack is one file of named payloads. Neither writing nor reading holds it in memory whole.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "storage/stored_payload.h"
#include "storage/worker_pool.h"

namespace kavro {

/// A payload to be written, made only when its turn comes.
struct PackEntry {
    std::string name;
    /// May run on any thread. Gives nothing if the table does not fit its format.
    std::function<std::optional<Bytes>()> data;
    /// Roughly the memory that making it takes.
    std::uint64_t workingBytes = 0;
};

/// Writes the entries in order of name, making several at once on the workers.
WriteResult writePack(const std::string& path, std::vector<PackEntry> entries, WorkerPool& workers);

using PackDirectory = std::map<std::string, StoredPayload>;

/// Reads only the headers. A pack that is absent, foreign or cut short anywhere has no entries.
/// Nor has one that cannot be read, which `file.failure()` then tells. Of two entries with one name
/// the later counts.
[[nodiscard]] PackDirectory readPack(const StoredPayload& file);

/// Reads no further than that name, so the pack may still turn out to be cut short.
[[nodiscard]] std::optional<std::string> firstEntryName(const StoredPayload& file);

}  // namespace kavro
