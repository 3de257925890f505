#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "probe/game.h"
#include "probe/search_table.h"
#include "storage/probe_table_store.h"

namespace kavro {

/// For the side to move; each ply back takes it one step towards 0, which means "nothing found".
using Score = std::int32_t;

inline constexpr Score GAME_END_SCORE = 2000;
inline constexpr Score CONVERSION_SCORE = 1000;  ///< plus the balance of material after it
inline constexpr Score HORIZON_SCORE = 100;      ///< still won when the depth ran out
inline constexpr Score LEAST_GAME_END_SCORE = 1501;
inline constexpr int MAX_SEARCH_DEPTH = 200;

constexpr bool endsGame(Score score) {
    return score >= LEAST_GAME_END_SCORE || score <= -LEAST_GAME_END_SCORE;
}

/// Whether a change of material, or the end of the game, has been found.
constexpr bool isSettled(Score score) {
    return score > HORIZON_SCORE || score < -HORIZON_SCORE;
}

/// How much each of the searches may do in all.
struct SearchAllowance {
    double seconds;  ///< for terminalSearch()
    double lookups;  ///< for conversionSearch(): a count, so that it ends alike on every machine
};

/// The two searches of one probe and the table they share. Each gives nothing once it has used up
/// its allowance. `depth` is at most MAX_SEARCH_DEPTH.
class GameSearch {
public:
    /// A conversion is a change from the number of pieces, or of kings, in `root`.
    GameSearch(ProbeTableStore& store, const Game& game, const PieceSets& root,
               SearchAllowance allowance);

    double secondsUsed() const;

    /// Looks for a forced end of the game.
    std::optional<Score> terminalSearch(const GamePosition& position, int depth);

    /// Looks for the first conversion, following only moves into won or lost positions.
    std::optional<Score> conversionSearch(const GamePosition& position, int depth);

    /// The best line that the table holds, as text.
    std::string buildPrincipalVariation(GamePosition position, int maxMoves) const;

private:
    struct AllowanceSpent {};

    struct OpenTable {
        SubdivLayout layout;
        ChunkedBytes& values;
    };

    Score searchForEnd(const GamePosition& position, int depth);
    Score searchForConversion(const GamePosition& position, int depth);
    Score scoreConversion(GamePosition position);
    std::optional<Score> bestOfMoves(const GamePosition& position, int depth, auto scoreOfChild);

    bool isConverted(const PieceSets& pieces) const;
    WdlValue storedValue(const GamePosition& position);
    const Move& principalMove(const MoveList& moves) const;

    ProbeTableStore& store_;
    const Game& game_;
    PieceSets root_;
    Score outOfMovesScore_;
    SearchTable table_;
    std::vector<MoveList> movesAtDepth_;
    std::map<const Subdiv*, OpenTable> openTables_;

    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    SearchAllowance allowance_;
    std::uint64_t nodes_ = 0;
    std::uint64_t lookups_ = 0;
};

}  // namespace kavro
