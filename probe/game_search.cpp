/*
 * Searches forward from a position for a forced end of the game or for the first change of
 * material. Both searches are depth-limited recursions that share bestOfMoves(), which negates a
 * child's score and moves it a step towards 0, and both leave results in one table. Terminal
 * searches have to come first, because they accept an entry of whatever depth, while conversion
 * searches also store scores that are no game end. The principal variation is read back from the
 * same table.
 */
#include "probe/game_search.h"

#include <algorithm>

#include "core/text.h"

namespace kavro {
namespace {

constexpr std::uint64_t NODES_BETWEEN_CLOCK_READS = 1024;

/// Two kings that each have only one move could go back and forth for ever.
constexpr int MAX_FORCED_PLIES = 200;

// The sign turns with the side to move, and the lost step makes quick wins and late losses score
// higher: a child's -2000 becomes 1999, and its 2000 becomes -1999.
constexpr Score carriedBack(Score child) {
    if (child == 0)
        return 0;
    return child > 0 ? 1 - child : -child - 1;
}

Score materialOf(const PieceSets& pieces, Side side) {
    return static_cast<Score>(100 * popCount(pieces.kingsOf(side)) +
                              50 * popCount(pieces.menOf(side)));
}

}  // namespace

// Having no move loses, except in giveaway, where it wins. The buffers are indexed by remaining
// depth, 0 to MAX_SEARCH_DEPTH, hence the one extra. The clock behind secondsUsed() starts with
// the object.
GameSearch::GameSearch(ProbeTableStore& store, const Game& game, const PieceSets& root,
                       SearchAllowance allowance)
    : store_(store),
      game_(game),
      root_(root),
      outOfMovesScore_(game.giveaway() ? GAME_END_SCORE : -GAME_END_SCORE),
      movesAtDepth_(MAX_SEARCH_DEPTH + 1),
      allowance_(allowance) {}

double GameSearch::secondsUsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::optional<Score> GameSearch::terminalSearch(const GamePosition& position, int depth) {
    try {
        return searchForEnd(position, depth);
    } catch (const AllowanceSpent&) {
        // The exception leaves the whole recursion at once. Scores stored before it stay in the
        // table.
        return std::nullopt;
    }
}

std::optional<Score> GameSearch::conversionSearch(const GamePosition& position, int depth) {
    try {
        return searchForConversion(position, depth);
    } catch (const AllowanceSpent&) {
        return std::nullopt;
    }
}

/// The best score over the moves to whose position `scoreOfChild` gives one.
std::optional<Score> GameSearch::bestOfMoves(const GamePosition& position, int depth,
                                             auto scoreOfChild) {
    // Each depth has its own buffer, because the loop below still walks this one while the
    // children at depth - 1 fill theirs.
    MoveList& moves = movesAtDepth_.at(static_cast<std::size_t>(depth));
    game_.legalMoves(position, moves);
    if (moves.empty())
        return outOfMovesScore_;
    std::optional<Score> best;
    for (const Move& move : moves) {
        // The opponent would be left without pieces and so without moves, hence the negated score.
        // It is not carried back: taking the last piece counts 2000, blocking the opponent 1999.
        if (move.eliminates())
            best = std::max<std::optional<Score>>(best, -outOfMovesScore_);
        else if (const std::optional<Score> child = scoreOfChild(move.after))
            best = std::max<std::optional<Score>>(best, carriedBack(*child));
    }
    return best;
}

Score GameSearch::searchForEnd(const GamePosition& position, int depth) {
    // A child cut off here counts as 0, so a loss comes out only if every move has been shown to
    // lose.
    if (depth == 0)
        return 0;
    if (++nodes_ % NODES_BETWEEN_CLOCK_READS == 0 && secondsUsed() >= allowance_.seconds)
        throw AllowanceSpent();
    if (const auto known = table_.find(position); known != table_.end())
        return known->second.score;

    const Score best = bestOfMoves(position, depth, [&](const GamePosition& child) {
                           return searchForEnd(child, depth - 1);
                       }).value_or(0);
    // A 0 may change at greater depth and is not kept. The depth of 0 stops searchForConversion()
    // from reusing the entry, since it asks for at least its own remaining depth of 1 or more.
    if (endsGame(best))
        table_[position] = {best, 0};
    return best;
}

Score GameSearch::searchForConversion(const GamePosition& position, int depth) {
    // Tested before the depth, so that a conversion on the last ply is still scored as one.
    if (isConverted(position.pieces))
        return scoreConversion(position);
    if (depth == 0) {
        const WdlValue value = storedValue(position);
        if (!isDecided(value))
            return 0;
        return value == WdlValue::Win ? HORIZON_SCORE : -HORIZON_SCORE;
    }
    if (const auto known = table_.find(position);
        known != table_.end() && known->second.depth >= depth)
        return known->second.score;

    // Drawn or unknown children, and those where nothing was found, are left out rather than
    // counted as 0; otherwise a 0 would beat the negative scores of a side that is losing.
    const auto scoreOfChild = [&](const GamePosition& child) -> std::optional<Score> {
        const Score score =
            isDecided(storedValue(child)) ? searchForConversion(child, depth - 1) : 0;
        return score != 0 ? std::optional(score) : std::nullopt;
    };
    const Score best = bestOfMoves(position, depth, scoreOfChild).value_or(0);
    table_[position] = {best, depth};
    return best;
}

/// Plays out captures and only moves, always the first, and then counts the material.
Score GameSearch::scoreConversion(GamePosition position) {
    const Side side = position.toMove;
    // Buffer 0 is free, since both searches return before they list moves at depth 0.
    MoveList& moves = movesAtDepth_.front();
    for (int ply = 0; ply < MAX_FORCED_PLIES; ++ply) {
        // Scores are for the side to move on entry, whoever is to move at this ply.
        const Score sign = position.toMove == side ? 1 : -1;
        game_.legalMoves(position, moves);
        if (moves.empty())
            return sign * outOfMovesScore_;
        if (moves.front().eliminates())
            return -sign * outOfMovesScore_;
        // A quiet position with a choice of moves ends the play-out. Captures go on even when
        // there are several.
        if (!moves.front().capture && moves.size() > 1)
            break;
        position = moves.front().after;
    }
    // A king against a man gives 100 - 50 = 50 and so 1050, or -1050 for the other side. Level
    // material gives 1000.
    const Score balance =
        materialOf(position.pieces, side) - materialOf(position.pieces, opponentOf(side));
    return balance >= 0 ? balance + CONVERSION_SCORE : balance - CONVERSION_SCORE;
}

bool GameSearch::isConverted(const PieceSets& pieces) const {
    return popCount(pieces.occupied()) != popCount(root_.occupied()) ||
           popCount(pieces.whiteKings | pieces.blackKings) !=
               popCount(root_.whiteKings | root_.blackKings);
}

WdlValue GameSearch::storedValue(const GamePosition& position) {
    // Counted before the lookup, so positions without a table use up the allowance too.
    if (static_cast<double>(++lookups_) > allowance_.lookups)
        throw AllowanceSpent();
    const PieceSets pieces = position.normalised(store_.container.fieldSize);
    const Subdiv* subdiv = store_.container.findSubdiv(pieces);
    if (subdiv == nullptr)
        return WdlValue::Unknown;
    // The layout is built once per subdivision. The entry refers to the store's bytes instead of
    // owning them, so the store must outlive the search.
    auto open = openTables_.find(subdiv);
    if (open == openTables_.end())
        open = openTables_.emplace(subdiv, OpenTable{subdiv->layout(), store_.wdlTable(*subdiv)})
                   .first;
    const auto& [layout, values] = open->second;
    return values.empty() ? WdlValue::Unknown : readPacked(values, layout.bitmaskToIndex(pieces));
}

std::string GameSearch::buildPrincipalVariation(GamePosition position, int maxMoves) const {
    std::string line;
    MoveList moves;
    for (int played = 0; played < maxMoves; ++played) {
        if (isConverted(position.pieces))
            return line + " [conv]";
        const auto entry = table_.find(position);
        if (entry == table_.end())
            break;
        game_.legalMoves(position, moves);
        if (moves.empty())
            return line + " [stalemate]";
        const Move& move = principalMove(moves);
        // The score printed is that of the position before the move, for the side making it.
        line +=
            concat(line.empty() ? "" : " ", game_.formatMove(move), "(", entry->second.score, ")");
        // `move` refers into `moves`, so the position is copied out before the next round refills
        // the list.
        position = move.after;
    }
    return line;
}

/// The first of the moves that look best. Conversions are not in the table and get a fixed score.
const Move& GameSearch::principalMove(const MoveList& moves) const {
    const auto scoreOf = [this](const Move& move) -> std::optional<Score> {
        if (move.eliminates())
            return GAME_END_SCORE;
        if (const auto entry = table_.find(move.after); entry != table_.end())
            return -entry->second.score;
        return isConverted(move.after.pieces) ? std::optional(CONVERSION_SCORE + 200)
                                              : std::nullopt;
    };
    // `moves` must not be empty, as the result is dereferenced. Moves without a score compare
    // lowest, and of equal ones the first is taken.
    return *std::max_element(moves.begin(), moves.end(), [&scoreOf](const Move& a, const Move& b) {
        return scoreOf(a) < scoreOf(b);
    });
}

}  // namespace kavro
