/*
 * Looks up one position and each position a legal move leads to, and reports what the tables hold.
 * The input text is parsed and checked first, then root and children go through the same lookup; a
 * child's results are inverted, since they are for the other side. The move records are marked and
 * ranked from table values alone, before the search receives them, and are then printed in up to
 * two reports.
 */
#include "probe/position_probe.h"

#include <optional>
#include <stdexcept>

#include "probe/game.h"
#include "probe/mtc_search.h"
#include "probe/probe_move.h"
#include "probe/probe_reports.h"

namespace kavro {
namespace {

/// What the tables say about one position, for its side to move.
struct StoredValues {
    // Refers into the store's container, so these values must not outlive the store.
    const Subdiv& subdiv;
    bool hasWdl;
    bool hasDtw;
    WdlValue result;
    WdlValue dtwResult;
    std::uint16_t dtw;
    std::int32_t mtc;

    bool hasMtc() const { return mtc != NO_MTC_TABLE; }
};

/// Nothing if no subdivision holds the position.
std::optional<StoredValues> lookUp(ProbeTableStore& store, const Game& game,
                                   const GamePosition& position) {
    // Subdivision and index must both come from the normalised pieces, or the index would belong
    // to another position.
    const PieceSets pieces = position.normalised(store.container.fieldSize);
    const Subdiv* subdiv = store.container.findSubdiv(pieces);
    if (subdiv == nullptr)
        return std::nullopt;
    const std::uint64_t index = subdiv->bitmaskToIndex(pieces);
    const bool hasWdl = store.loadWdl(*subdiv);
    const bool hasDtw = store.loadDtw(*subdiv);
    const WdlValue dtwResult = store.dtwResult(*subdiv, index, game.giveaway());
    // Without a WDL table the result is taken from the DTW side, so marking and ranking can read
    // `result` in either case.
    return StoredValues{*subdiv,
                        hasWdl,
                        hasDtw,
                        hasWdl ? store.wdlValue(*subdiv, index) : dtwResult,
                        dtwResult,
                        store.dtwDistance(*subdiv, index),
                        store.hasMtc(*subdiv) ? store.mtcValue(*subdiv, index) : NO_MTC_TABLE};
}

GamePosition readPosition(const Game& game, const std::string& fen) {
    GamePosition position;
    try {
        position = parseFen(game.notation(), fen);
    } catch (const std::logic_error& failure) {
        // Both std::invalid_argument and std::out_of_range are logic errors, so either one reaches
        // the user as an invalid FEN.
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
    // The pieces are compared as they stand on the board. Normalised, they would be seen by
    // different sides before and after the move, and a quiet move could look like a change of
    // subdivision.
    record.conversion =
        store.container.findSubdiv(move.after.pieces) != store.container.findSubdiv(root.pieces);
    // A finished game needs no lookup, and its distance stays 0. If no subdivision holds the new
    // position, the defaults remain: unknown results, no MTC value and an empty subdivision name.
    if (move.eliminates()) {
        record.subdiv = "(eliminated)";
        record.result = record.dtwResult = invert(gameOverValue(game.giveaway()));
    } else if (const std::optional<StoredValues> child = lookUp(store, game, move.after)) {
        record.subdiv = child->subdiv.name;
        record.result = invert(child->result);
        record.dtwResult = invert(child->dtwResult);
        record.dtw = child->dtw;
        record.mtc = child->mtc;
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
    const std::optional<StoredValues> root = lookUp(store, game, position);
    if (!root)
        throw std::runtime_error("Subdivision not found for position");
    if (!root->hasWdl && !root->hasDtw && !root->hasMtc())
        throw std::runtime_error("No data for subdivision " + root->subdiv.name);

    MoveList moves;
    game.legalMoves(position, moves);
    // The records keep the order of `moves`, and the search below is given both lists.
    std::vector<ProbeMove> records = buildMoveRecords(store, game, position, moves);
    if (root->hasDtw)
        markBestDtw(records);
    markBestMtc(records, root->result);
    assignMoveRanks(records);

    if (root->hasDtw)
        printDtwReport(options, records, root->dtwResult, root->dtw);
    // Runs between the reports because the second one prints the scores of the search. Tracing
    // asks for it even where the root has no MTC table.
    if (root->hasMtc() || options.trace)
        runMtcSearch(store, options, {position, root->result, moves}, records);
    if (root->hasWdl)
        printMtcReport(options, records, root->result, root->mtc);
}

}  // namespace kavro
