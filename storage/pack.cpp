/*
 * Writes named payloads into one file and finds them again without loading them. After the magic
 * number, the version and the count, each entry has a 16-bit name length, the name, a 32-bit size
 * and the payload. The writer sorts the entries, makes them in batches that fit the memory limit
 * and writes each batch in order; a failure stays in the PendingFile, so that its commit() leaves
 * the final name alone. The reader hops from header to header and hands out parts of the file.
 */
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
    // Starts at 1, so that an entry above the limit is still made, alone. `entries` must not be
    // empty. Entries of 200, 150 and 100 MiB give a batch of two: 350 fits, 450 does not.
    std::size_t size = 1;
    for (std::uint64_t bytes = entries.front().workingBytes; size < entries.size(); ++size) {
        bytes += entries[size].workingBytes;
        if (bytes > BATCH_BYTES)
            break;
    }
    return size;
}

void writeEntry(PendingFile& file, const std::string& name, const std::optional<Bytes>& payload) {
    // A length cut to its field would make the reader lose its place in all that follows, so the
    // whole pack fails instead.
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

/// 0 for a file that is no pack.
std::uint32_t readEntryCount(PayloadReader& input) {
    const bool isPack =
        input.read<std::uint32_t>() == MAGIC && input.read<std::uint32_t>() == FORMAT_VERSION;
    return isPack ? input.read<std::uint32_t>().value_or(0) : 0;
}

std::optional<std::string> readName(PayloadReader& input) {
    const std::optional<std::uint16_t> size = input.read<std::uint16_t>();
    const std::optional<ByteSpan> name = size ? input.take(*size) : std::nullopt;
    if (!name)
        return std::nullopt;
    return std::string(name->begin(), name->end());
}

}  // namespace

WriteResult writePack(const std::string& path, std::vector<PackEntry> entries,
                      WorkerPool& workers) {
    // ProbeTableStore relies on this order: the first name in a pack is the smallest, so a smaller
    // one cannot be in it.
    std::sort(entries.begin(), entries.end(),
              [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });

    PendingFile file(path);
    Bytes header;
    appendNumber(header, MAGIC);
    appendNumber(header, FORMAT_VERSION);
    appendNumber(header, static_cast<std::uint32_t>(entries.size()));
    file.write(header);

    // A failed file ends the loop, which saves making payloads that would not be written.
    for (std::span<const PackEntry> rest = entries; !rest.empty() && !file.failed();) {
        // Declared inside the loop, so one batch is freed before the next is made.
        std::vector<std::optional<Bytes>> payloads(batchSize(rest));
        // Each task fills only its own slot, and the writing afterwards goes by slot, so the order
        // does not depend on the threads.
        workers.run(payloads.size(), [&](std::size_t, std::uint64_t entry) {
            payloads[entry] = rest[entry].data();
        });
        for (std::size_t entry = 0; entry < payloads.size(); ++entry)
            writeEntry(file, rest[entry].name, payloads[entry]);
        rest = rest.subspan(payloads.size());
    }
    return file.commit();
}

PackDirectory readPack(const StoredPayload& file) {
    PayloadReader input(file, PayloadReader::FOR_HEADERS);
    PackDirectory directory;
    for (std::uint32_t left = readEntryCount(input); left != 0; --left) {
        const std::optional<std::string> name = readName(input);
        const std::optional<std::uint32_t> size = input.read<std::uint32_t>();
        // One bad header discards the entries found so far as well, so a damaged pack is never
        // used in part.
        if (!name || !size || !input.skip(*size))
            return {};
        // The reader already stands behind the payload: at offset 1000 after a payload of 300
        // bytes, the part begins at 700.
        directory.insert_or_assign(*name, file.part(input.offset() - *size, *size));
    }
    return directory;
}

std::optional<std::string> firstEntryName(const StoredPayload& file) {
    PayloadReader input(file, PayloadReader::FOR_HEADERS);
    // The count must be read first, as that moves the reader to the first name.
    return readEntryCount(input) != 0 ? readName(input) : std::nullopt;
}

}  // namespace kavro
