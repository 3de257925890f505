#pragma once

#include <string>
#include <vector>

#include "core/board_position.h"
#include "core/position_text.h"
#include "core/rule_variant.h"

namespace kavro {

struct Move {
    Square from;
    Square to;  ///< the same as `from` for a capture that goes round in a circle
    bool capture;
    GamePosition after;

    /// Whether it takes the opponent's last piece.
    bool eliminates() const { return after.pieces.piecesOf(after.toMove) == 0; }
};

using MoveList = std::vector<Move>;

/// The rules of a variant, chosen at run time, for either side on the unturned board.
class Game {
public:
    explicit Game(RuleVariant variant) : variant_(variant), board_(boardSizeOf(variant)) {}

    bool giveaway() const { return variantInfo(variant_).giveaway; }
    Notation notation() const { return notationOf(board_.fieldSize); }

    /// Replaces `moves` by the legal moves, in generation order.
    void legalMoves(const GamePosition& position, MoveList& moves) const;

    /// Why the position cannot occur in a game; empty if it can.
    std::string objectionTo(const PieceSets& pieces) const;

    /// "c3-d4" or "19x30".
    std::string formatMove(const Move& move) const;

private:
    RuleVariant variant_;
    BoardSize board_;
};

}  // namespace kavro
