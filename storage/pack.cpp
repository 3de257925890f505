#include "storage/pack.h"

#include <algorithm>
#include <utility>

#include "core/text.h"

namespace kavro {
namespace {

constexpr std::uint32_t MAGIC = 0x4b504745;  // "EGPK"
constexpr std::uint32_t FORMAT_VERSION = 1;

/// The memory that the payloads made side by side may take together.
constexpr std::uint64_t BATCH_BYTES = std::uint64_t{384} << 20;

std::size_t batchSize(std::span<const PackEntry> entries) {
    std::size_t size = 1;
    for (std::uint64_t bytes = entries.front().workingBytes; size < entries.size(); ++size) {
        bytes += entries[size].workingBytes;
        if (bytes > BATCH_BYTES)
            break;
    }
    return size;
}

void writeEntry(PendingFile& file, const std::string& name, const std::optional<Bytes>& payload) {
    if (!payload || !std::in_range<std::uint16_t>(name.size()) ||
        !std::in_range<std::uint32_t>(payload->size())) {
        file.fail(concat("entry ", name, " does not fit the pack format"));
        return;
    }
    Bytes header;
    appendNumber(header, static_cast<std::uint16_t>(name.size()));
    header.insert(header.end(), name.begin(), name.end());
    appendNumber(header, static_cast<std::uint32_t>(payload->size()));
    file.write(header);
    file.write(*payload);
}

/// Walks a pack from header to header.
class HeaderReader {
public:
    explicit HeaderReader(const std::string& path) : file_(std::make_shared<InputFile>(path)) {}

    template <class Number>
    std::optional<Number> read() {
        return ByteReader(take(sizeof(Number)).value_or(Bytes())).read<Number>();
    }

    bool readEntryInto(PackDirectory& directory) {
        const auto nameSize = read<std::uint16_t>();
        const auto name = take(nameSize.value_or(0));
        const auto payloadSize = read<std::uint32_t>();
        if (!nameSize || !name || !payloadSize || *payloadSize > file_->size() - offset_)
            return false;
        directory.insert_or_assign(std::string(name->begin(), name->end()),
                                   StoredPayload(file_, offset_, *payloadSize));
        offset_ += *payloadSize;
        return true;
    }

private:
    std::optional<Bytes> take(std::uint64_t size) {
        return file_->read(std::exchange(offset_, offset_ + size), size);
    }

    std::shared_ptr<InputFile> file_;
    std::uint64_t offset_ = 0;
};

}  // namespace

WriteResult writePack(const std::string& path, std::vector<PackEntry> entries, WorkerPool& workers) {
    std::sort(entries.begin(), entries.end(),
              [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });

    PendingFile file(path);
    Bytes header;
    appendNumber(header, MAGIC);
    appendNumber(header, FORMAT_VERSION);
    appendNumber(header, static_cast<std::uint32_t>(entries.size()));
    file.write(header);

    for (std::span<const PackEntry> rest = entries; !rest.empty() && !file.failed();) {
        std::vector<std::optional<Bytes>> payloads(batchSize(rest));
        workers.run(payloads.size(),
                    [&](std::size_t, std::uint64_t entry) { payloads[entry] = rest[entry].data(); });
        for (std::size_t entry = 0; entry < payloads.size(); ++entry)
            writeEntry(file, rest[entry].name, payloads[entry]);
        rest = rest.subspan(payloads.size());
    }
    return file.commit();
}

PackDirectory readPack(const std::string& path) {
    HeaderReader input(path);
    if (input.read<std::uint32_t>() != MAGIC || input.read<std::uint32_t>() != FORMAT_VERSION)
        return {};
    PackDirectory directory;
    for (std::uint32_t left = input.read<std::uint32_t>().value_or(0); left != 0; --left)
        if (!input.readEntryInto(directory))
            return {};
    return directory;
}

}  // namespace kavro
