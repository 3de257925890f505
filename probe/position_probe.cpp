#include "probe/position_probe.h"

#include <set>
#include <stdexcept>

#include "probe/game.h"
#include "probe/mtc_search.h"
#include "probe/probe_move.h"
#include "probe/probe_reports.h"

namespace kavro {
namespace {

/// What the tables say about one position, for its side to move.
struct StoredValues {
    bool hasWdl;
    bool hasDtw;
    WdlValue result;
    WdlValue dtwResult;
    std::uint16_t dtw;
    std::int32_t mtc;

    bool hasMtc() const { return mtc != NO_MTC_TABLE; }
};

StoredValues lookUp(ProbeTableStore& store, const Game& game, const Subdiv& subdiv,
                    const GamePosition& position) {
    const std::uint64_t index =
        subdiv.bitmaskToIndex(position.normalised(store.container.fieldSize));
    const bool hasWdl = store.loadWdl(subdiv);
    const bool hasDtw = store.loadDtw(subdiv);
    const WdlValue dtwResult = store.dtwResult(subdiv, index, game.giveaway());
    return {hasWdl,
            hasDtw,
            hasWdl ? store.wdlValue(subdiv, index) : dtwResult,
            dtwResult,
            store.dtwDistance(subdiv, index),
            store.hasMtc(subdiv) ? store.mtcValue(subdiv, index) : NO_MTC_TABLE};
}

/// Null if no subdivision holds the position.
const Subdiv* subdivOf(const ProbeTableStore& store, const GamePosition& position) {
    return store.container.findSubdiv(position.normalised(store.container.fieldSize));
}

std::set<const Subdiv*> subdivsAfter(const ProbeTableStore& store, const MoveList& moves) {
    std::set<const Subdiv*> subdivs;
    for (const Move& move : moves)
        subdivs.insert(subdivOf(store, move.after));
    subdivs.erase(nullptr);
    return subdivs;
}

GamePosition readPosition(const Game& game, const std::string& fen) {
    GamePosition position;
    try {
        position = parseFen(game.notation(), fen);
    } catch (const std::logic_error& failure) {
        throw std::invalid_argument(concat("Invalid FEN: ", failure.what()));
    }
    if (const std::string objection = game.objectionTo(position.pieces); !objection.empty())
        throw std::invalid_argument("Invalid position: " + objection);
    return position;
}

ProbeMove buildMoveRecord(ProbeTableStore& store, const Game& game, const GamePosition& root,
                          const Move& move) {
    ProbeMove record;
    record.move = game.formatMove(move);
    record.fen = formatPosition(game.notation(), move.after);
    record.conversion =
        store.container.findSubdiv(move.after.pieces) != store.container.findSubdiv(root.pieces);
    if (move.eliminates()) {
        record.subdiv = "(eliminated)";
        record.result = record.dtwResult = invert(gameOverValue(game.giveaway()));
    } else if (const Subdiv* subdiv = subdivOf(store, move.after)) {
        const StoredValues child = lookUp(store, game, *subdiv, move.after);
        record.subdiv = subdiv->name;
        record.result = invert(child.result);
        record.dtwResult = invert(child.dtwResult);
        record.dtw = child.dtw;
        record.mtc = child.mtc;
    }
    return record;
}

std::vector<ProbeMove> buildMoveRecords(ProbeTableStore& store, const Game& game,
                                        const GamePosition& root, const MoveList& moves) {
    std::vector<ProbeMove> records;
    for (const Move& move : moves)
        records.push_back(buildMoveRecord(store, game, root, move));
    return records;
}

}  // namespace

void probePosition(ProbeTableStore& store, const ProbeOptions& options) {
    const Game game(options.variant);
    const GamePosition position = readPosition(game, options.fen);
    const Subdiv* const subdiv = subdivOf(store, position);
    if (subdiv == nullptr)
        throw std::runtime_error("Subdivision not found for position");
    MoveList moves;
    game.legalMoves(position, moves);
    store.preload(*subdiv, subdivsAfter(store, moves));

    const StoredValues root = lookUp(store, game, *subdiv, position);
    if (!root.hasWdl && !root.hasDtw && !root.hasMtc())
        throw std::runtime_error("No data for subdivision " + subdiv->name);
    std::vector<ProbeMove> records = buildMoveRecords(store, game, position, moves);
    if (root.hasDtw)
        markBestDtw(records);
    markBestMtc(records, root.result);
    assignMoveRanks(records);

    if (root.hasDtw)
        printDtwReport(options, records, root.dtwResult, root.dtw);
    if (root.hasMtc() || options.trace)
        runMtcSearch(store, options, {position, root.result, moves}, records);
    if (root.hasWdl)
        printMtcReport(options, records, root.result, root.mtc);
}

}  // namespace kavro
