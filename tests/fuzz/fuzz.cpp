// Feeds arbitrary bytes to everything that reads outside input. The environment variable
// FUZZ_TARGET names the reader; see scripts/fuzz.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "core/json.h"
#include "dll/argument_list.h"
#include "generator/ramreq_main.h"
#include "probe/game.h"
#include "probe/pattern_search.h"
#include "storage/block_codec.h"
#include "storage/probe_table_store.h"

namespace kavro {
namespace {

// Aborting makes the fuzzer record the input as a crash, and unlike assert it works in every
// build.
void require(bool holds) {
    if (!holds)
        std::abort();
}

std::string_view textOf(ByteSpan input) {
    // The view does not own the bytes, so the input has to outlive it.
    return {reinterpret_cast<const char*>(input.data()), input.size()};
}

/// Refusing the input is fine, as long as it is done with the documented exceptions.
void mayRefuse(auto read) {
    // std::invalid_argument and std::out_of_range are both logic errors. Whatever else is thrown
    // escapes and ends the run as a finding.
    try {
        read();
    } catch (const std::logic_error& refusal) {
        // Messages can repeat pieces of the input, so quoting them feeds arbitrary bytes to
        // jsonQuote() too.
        jsonQuote(refusal.what());
    }
}

/// The name of a file that holds the input, until the next call.
const std::string& inFile(ByteSpan input) {
    // There is one file per process, told apart by the process id so that parallel fuzzers do not
    // overwrite each other's. It is deleted at exit.
    static const struct Scratch {
        std::string path =
            (std::filesystem::temp_directory_path() / concat("kavro-fuzz-", getpid())).string();
        ~Scratch() { std::remove(path.c_str()); }
    } scratch;
    // Removing the old file first makes the next line create a new one instead of truncating a
    // file that may still be open.
    std::remove(scratch.path.c_str());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // anyone reads the path.
    std::ofstream(scratch.path, std::ios::binary) << textOf(input);
    return scratch.path;
}

Bytes compressedInPieces(ByteSpan source, std::size_t step) {
    Bytes block;
    BlockEncoder encoder(source.size(), appendingTo(block));
    // The step must not be zero unless the source is empty, or the loop would never end. With 50
    // bytes and a step of 23 the pieces are 23, 23 and, after the loop, 4.
    for (; source.size() > step; source = source.subspan(step))
        encoder.add(source.first(step));
    encoder.add(source);
    return block;
}

void fuzzBlock(ByteSpan input) {
    // Between 1 and 23 and fixed by the input, so a finding can be reproduced: 50 bytes give 1 + 4
    // = 5.
    const std::size_t step = 1 + input.size() % 23;
    Bytes out(40 * input.size());
    const std::optional<std::size_t> size = decompressBlock(input, out);
    // The size is missing if the block was refused. Measuring under the same limit has to agree in
    // both cases.
    require(size.value_or(0) <= out.size() && measureBlock(input, out.size()) == size);
    BlockDecoder decoder(StoredPayload(inFile(input)), out.size(), step);
    const ByteSpan decoded = ByteSpan(out).first(size.value_or(0));
    // For a refused block this takes zero bytes, and finish() must then report the refusal as
    // well.
    require(std::ranges::equal(decoder.take(decoded.size()).value(), decoded));
    require(decoder.finish() == size);

    // From here on the input serves as plain data. How it is cut into pieces must not change the
    // block, and decoding has to restore it exactly.
    const Bytes block = compressedInPieces(input, input.size());
    require(block == compressedInPieces(input, step));
    out.resize(input.size());
    require(decompressBlock(block, out) == input.size() && std::ranges::equal(out, input));
}

void fuzzChunks(ByteSpan input) {
    // The file's own first eight bytes serve as the expected count; with fewer bytes it is 0.
    const std::uint64_t count = ByteReader(input).read<std::uint64_t>().value_or(0);
    const std::string& path = inFile(input);
    const StoredPayload file(path);
    const DtwTable table = decodeDtw(file, count);
    // An empty table means a refusal. Otherwise it must have exactly the promised size, and the
    // quick check for incomplete files must not contradict it.
    require(table.empty() ||
            (table.size() == count && !isIncompleteTableFile(path, count, TableMode::Dtw)));

    ChunkedBytes onDemand = openTable(file, count, TableMode::Dtw);
    Bytes scanned;
    onDemand.scan(appendingTo(scanned));
    // Reading in chunks has to agree with decoding at once, down to an empty result for a refused
    // file. The table is known to be non-empty before count - 1 is used.
    require(scanned == table && (table.empty() || onDemand[count - 1] == table.back()));
    // The result does not matter here; the call only has to cope with lengths of 0 to 3 chunks.
    static_cast<void>(hasAllChunks(file, (count & 3) * CHUNK_SIZE, file.part(8)));
}

void fuzzMtc(ByteSpan input) {
    // Arbitrary bytes are rarely a valid block. Compressing them first gives a payload that
    // decompresses, so they also reach the code that reads the content.
    const Bytes asContent = compressedInPieces(input, input.size());
    for (const ByteSpan payload : {input, ByteSpan(asContent)})
        for (const auto& entry : decodeMtc(StoredPayload(inFile(payload))).map)
            entry.second.forEach(
                [&](std::uint64_t index) { require(entry.second.contains(index)); });
}

void fuzzPack(ByteSpan input) {
    static const SubdivContainer container(32, 4, 2);
    const std::string& path = inFile(input);
    ProbeTableStore store(container, "", ".rus");
    // The same bytes are offered as both kinds of pack.
    store.loadMainPack(path);
    store.loadDtwPack(path);
    for (const Subdiv& subdiv : container.subdivisions()) {
        // The last index reaches furthest into a table, where data that is too short would show.
        // The values themselves are not judged.
        store.wdlValue(subdiv, subdiv.count() - 1);
        store.dtwDistance(subdiv, subdiv.count() - 1);
        store.mtcValue(subdiv, 0);
    }
}

void fuzzPosition(ByteSpan input) {
    static const std::array containers = {SubdivContainer(32, 4, 10), SubdivContainer(50, 5, 10)};
    for (const SubdivContainer& container : containers) {
        const Game game(container.fieldSize == 32 ? RuleVariant::Russian
                                                  : RuleVariant::International);
        mayRefuse([&] { parsePattern(game.notation(), textOf(input)); });
        mayRefuse([&] {
            const GamePosition position = parseFen(game.notation(), textOf(input));
            // Returns from the lambda only, so the other board still gets its turn. Only positions
            // without an objection must survive being written and read again.
            if (!game.objectionTo(position.pieces).empty())
                return;
            require(parseFen(game.notation(), formatPosition(game.notation(), position)) ==
                    position);
            // Positions that no subdivision covers, such as those without black pieces, end here.
            if (const Subdiv* subdiv = container.findSubdiv(position.pieces)) {
                const std::uint64_t index = subdiv->bitmaskToIndex(position.pieces);
                require(index < subdiv->count());
                MoveList moves;
                game.legalMoves(position, moves);
            }
        });
    }
}

void fuzzName(ByteSpan input) {
    static const SubdivContainer container(50, 5, 4);
    // Stands outside mayRefuse(): this check must answer for any text and never throw.
    isValidSubdivName(textOf(input));
    mayRefuse([&] {
        const Subdiv subdiv(parseSubdivName(textOf(input)), &container);
        subdiv.count();
        subdiv.mirror();
    });
}

void fuzzArguments(ByteSpan input) {
    for (const std::string& argument : splitArgs(textOf(input)))
        require(!argument.empty());
}

}  // namespace
}  // namespace kavro

// NOLINTNEXTLINE(readability-identifier-naming): the fuzzer calls it by this name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kavro;
    // Looked up once, at the first input, and kept. FUZZ_TARGET must be set to one of these names;
    // at() throws for an unknown one.
    static const auto target =
        std::map<std::string, void (*)(ByteSpan)>{
            {"block", fuzzBlock},         {"chunks", fuzzChunks},     {"mtc", fuzzMtc},
            {"pack", fuzzPack},           {"position", fuzzPosition}, {"name", fuzzName},
            {"arguments", fuzzArguments},
        }
            .at(std::getenv("FUZZ_TARGET"));
    target({data, size});
    return 0;
}
