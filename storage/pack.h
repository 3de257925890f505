#pragma once

// A pack is one file of named payloads. Neither writing nor reading holds it in memory whole.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/files.h"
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

/// A payload in a pack, which stays open as long as one of these refers to it.
class StoredPayload {
public:
    StoredPayload(std::shared_ptr<InputFile> pack, std::uint64_t offset, std::uint32_t size)
        : pack_(std::move(pack)), offset_(offset), size_(size) {}

    bool empty() const { return size_ == 0; }
    /// Empty if the file can no longer be read.
    Bytes fetch() const { return pack_->read(offset_, size_).value_or(Bytes()); }

private:
    std::shared_ptr<InputFile> pack_;
    std::uint64_t offset_;
    std::uint32_t size_;
};

using PackDirectory = std::map<std::string, StoredPayload>;

/// Reads only the headers. A pack that is absent, foreign or cut short anywhere has no entries.
/// Of two entries with one name the later counts.
[[nodiscard]] PackDirectory readPack(const std::string& path);

/// Reads no further than that name, so the pack may still turn out to be cut short.
[[nodiscard]] std::optional<std::string> firstEntryName(const std::string& path);

}  // namespace kavro
