#pragma once

#include <cstdint>

#include "core/bits.h"

namespace kavro {

enum class Side : std::uint8_t { White, Black };

constexpr Side opponentOf(Side side) {
    return side == Side::White ? Side::Black : Side::White;
}

/// A position as its four kinds of piece, each square in at most one of them.
struct PieceSets {
    SquareSet whiteMen = 0;
    SquareSet whiteKings = 0;
    SquareSet blackMen = 0;
    SquareSet blackKings = 0;

    constexpr SquareSet menOf(Side side) const { return side == Side::White ? whiteMen : blackMen; }
    constexpr SquareSet kingsOf(Side side) const {
        return side == Side::White ? whiteKings : blackKings;
    }
    constexpr SquareSet piecesOf(Side side) const { return menOf(side) | kingsOf(side); }
    constexpr SquareSet occupied() const { return whiteMen | whiteKings | blackMen | blackKings; }
    constexpr bool operator==(const PieceSets&) const = default;
};

/// A position as move generation sees it. A king is also in its colour's word.
template <class Bits>
struct BoardPosition {
    Bits white;
    Bits black;
    Bits kings;

    static constexpr BoardPosition of(const PieceSets& pieces) {
        return {static_cast<Bits>(pieces.whiteMen | pieces.whiteKings),
                static_cast<Bits>(pieces.blackMen | pieces.blackKings),
                static_cast<Bits>(pieces.whiteKings | pieces.blackKings)};
    }

    /// The position in which `side` has the pieces `own` and its opponent the pieces `opp`.
    static constexpr BoardPosition seenBy(Side side, Bits own, Bits opp, Bits kings) {
        return side == Side::White ? BoardPosition{own, opp, kings}
                                   : BoardPosition{opp, own, kings};
    }

    constexpr PieceSets pieceSets() const {
        return {white & ~kings, white & kings, black & ~kings, black & kings};
    }

    constexpr Bits piecesOf(Side side) const { return side == Side::White ? white : black; }
    constexpr Bits occupied() const { return white | black; }
    constexpr bool operator==(const BoardPosition&) const = default;
};

/// The same position seen by the other player: the board turned and the colours exchanged.
constexpr PieceSets flipPosition(const PieceSets& pieces, std::uint64_t fieldSize) {
    return {reverseBits(pieces.blackMen, fieldSize), reverseBits(pieces.blackKings, fieldSize),
            reverseBits(pieces.whiteMen, fieldSize), reverseBits(pieces.whiteKings, fieldSize)};
}

/// A position on the unturned board, with either side to move.
struct GamePosition {
    Side toMove = Side::White;
    PieceSets pieces;

    /// As the tables hold it: with the side to move as white.
    constexpr PieceSets normalised(std::uint64_t fieldSize) const {
        return toMove == Side::White ? pieces : flipPosition(pieces, fieldSize);
    }

    constexpr bool operator==(const GamePosition&) const = default;
};

}  // namespace kavro
