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

void require(bool holds) {
    if (!holds)
        std::abort();
}

std::string_view textOf(ByteSpan input) {
    return {reinterpret_cast<const char*>(input.data()), input.size()};
}

/// Refusing the input is fine, as long as it is done with the documented exceptions.
void mayRefuse(auto read) {
    try {
        read();
    } catch (const std::logic_error& refusal) {
        jsonQuote(refusal.what());
    }
}

void fuzzBlock(ByteSpan input) {
    Bytes out(3 * input.size());
    require(decompressBlock(input, out).value_or(0) <= out.size());

    Bytes block(compressedBound(input.size()));
    block.resize(lz4CompressBlock(input, block));
    out.resize(input.size());
    require(decompressBlock(block, out) == input.size() && std::ranges::equal(out, input));
}

void fuzzChunks(ByteSpan input) {
    const std::uint64_t count = ByteReader(input).read<std::uint64_t>().value_or(0);
    const DtwTable table = decodeDtw(input, count);
    require(table.empty() || table.size() == count);
}

void fuzzMtc(ByteSpan input) {
    for (const MtcMap& map : {readMtcContent(input), decodeMtc(input)})
        for (const auto& entry : map)
            entry.second.forEach(
                [&](std::uint64_t index) { require(entry.second.contains(index)); });
}

void fuzzPack(ByteSpan input) {
    static const SubdivContainer container(32, 4, 2);
    static const std::string path =
        (std::filesystem::temp_directory_path() / concat("kavro-fuzz-", getpid())).string();
    PendingFile file(path);
    file.write(input);
    require(static_cast<bool>(file.commit()));

    ProbeTableStore store(container, "", ".rus");
    store.loadMainPack(path);
    store.loadDtwPack(path);
    std::filesystem::remove(path);
    for (const Subdiv& subdiv : container.subdivisions()) {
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
            if (!game.objectionTo(position.pieces).empty())
                return;
            require(parseFen(game.notation(), formatPosition(game.notation(), position)) ==
                    position);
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
