#pragma once

// Squares, piece lists and positions as text: "w:a1,kc3:b8" on 8x8, "b:46,k50:1-3" on 10x10.
//
// The readers throw std::invalid_argument, or what parseUint32() throws. They do not check that
// the pieces make a possible position.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/board_position.h"

namespace kavro {

enum class Notation : std::uint8_t {
    Board8x8,    ///< writes "a1"; also reads the numbers 1 to 32
    Board10x10,  ///< the numbers 1 to 50
};

constexpr Notation notationOf(std::uint64_t fieldSize) {
    return fieldSize <= 32 ? Notation::Board8x8 : Notation::Board10x10;
}

/// The pieces of one colour.
struct PieceList {
    SquareSet men = 0;
    SquareSet kings = 0;
};

Square parseSquare(Notation notation, std::string_view text);
std::string formatSquare(Notation notation, Square square);

/// The lists of a pattern. They have no ranges, mark a king with "k" or "K", and on 10x10 pass over
/// a number that is no square.
SquareSet parseSquareList(Notation notation, std::string_view list);
PieceList parsePieceList(Notation notation, std::string_view list);

/// One colour's list in a position. It may hold ranges, and marks a king with "k".
PieceList parseFenPieceList(Notation notation, std::string_view list);
GamePosition parseFen(Notation notation, std::string_view text);

/// Adds squares, lowest first, to a comma-separated list.
void appendSquares(Notation notation, std::string& list, SquareSet squares, bool kings);
std::string formatPosition(Notation notation, const GamePosition& position);

}  // namespace kavro
