/*
 * Converts squares, piece lists and whole positions between text and square sets, for both board
 * sizes. parseFen() splits its text at the colons and hands each side's list to parsePieces(),
 * which sorts the items into men and kings and leaves the squares to the body parser it is given.
 * Square numbers pass through withRowsReversed() in both directions. Text that cannot be read ends
 * in an exception, not in a partial result.
 */
#include "core/position_text.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "core/numbers.h"
#include "core/text.h"

namespace kavro {
namespace {

// Only every other square of a row is playable, so this is half the board's width.
int rowSizeOf(Notation notation) {
    return notation == Notation::Board8x8 ? 4 : 5;
}

/// Numbers run from black's back row down, indices from white's up. This is its own inverse.
int withRowsReversed(int place, int rowSize) {
    // On the 8x8 board number 1 is place 0 and becomes 0 + 7 * 4 = 28, the square b8. Putting in
    // 28 gives 0 again.
    return place % rowSize + (2 * rowSize - 1 - place / rowSize) * rowSize;
}

std::optional<Square> squareOfNumber(Notation notation, std::uint32_t number) {
    const int rowSize = rowSizeOf(notation);
    // The test comes before the cast to int, while the number is still unsigned. So "-1", which
    // parseUint32() wraps to 4294967295, is simply too large. The upper limit is 32 or 50.
    if (number < 1 || number > static_cast<std::uint32_t>(2 * rowSize * rowSize))
        return std::nullopt;
    return withRowsReversed(static_cast<int>(number) - 1, rowSize);
}

bool startsWithDigit(std::string_view text) {
    return !text.empty() && isDigit(text.front());
}

Square parseAlgebraicSquare(std::string_view text) {
    if (text.size() == 2) {
        const int file = text[0] - 'a';
        const int rank = text[1] - '1';
        // Playable squares have file and rank both even or both odd, counted from 0. For c3 both
        // are 2, which gives 4 * 2 + 2 / 2 = 9; c4 is refused.
        if (file >= 0 && file < 8 && rank >= 0 && rank < 8 && file % 2 == rank % 2)
            return 4 * rank + file / 2;
    }
    throw std::invalid_argument(concat("Invalid square: ", text));
}

// The boards differ on a number that is off the board: 8x8 throws, while 10x10 yields an empty
// set, so the item adds nothing. Text without a number throws on both.
SquareSet parsePatternSquare(Notation notation, std::string_view text) {
    if (notation == Notation::Board8x8)
        return squareBit(parseSquare(notation, text));
    const std::optional<Square> square = squareOfNumber(notation, parseUint32(text));
    return square ? squareBit(*square) : 0;
}

SquareSet parseNumberRange(Notation notation, std::string_view first, std::string_view last) {
    const std::uint32_t from = parseUint32(first);
    const std::uint32_t to = parseUint32(last);
    SquareSet squares = 0;
    // The ends may come in either order, and the range may cross rows. parseSquare() throws at the
    // first number off the board, so a huge upper end neither runs long nor wraps the counter.
    for (std::uint32_t number = std::min(from, to); number <= std::max(from, to); ++number)
        squares |= squareBit(parseSquare(notation, std::to_string(number)));
    return squares;
}

SquareSet parseSquareOrRange(Notation notation, std::string_view body) {
    const std::size_t dash = body.find('-');
    if (dash == std::string_view::npos)
        return squareBit(parseSquare(notation, body));

    const std::string_view first = body.substr(0, dash);
    const std::string_view last = body.substr(dash + 1);
    // The first end decides the kind of range. Numbers work on both boards, square names only on
    // 8x8.
    if (startsWithDigit(first))
        return parseNumberRange(notation, first, last);
    if (notation == Notation::Board10x10)
        throw std::invalid_argument(concat("Invalid range: ", body));

    const auto from = static_cast<std::uint64_t>(parseSquare(notation, first));
    const auto to = static_cast<std::uint64_t>(parseSquare(notation, last));
    // Indices run along a row, so only within one row do the squares between two names form a
    // plain stretch. a1-g1 is 0 to 3, all in row 0; a1-b2 is 0 to 4 and is refused.
    if (from / 4 != to / 4)
        throw std::invalid_argument(concat("Range spans multiple rows: ", body));
    return squareRange(std::min(from, to), std::max(from, to) + 1);
}

// An item that starts with one of `kingMarks` is a king, and the mark is cut off before
// `parseBody` sees the rest. With no marks every item counts as a man, which parseSquareList()
// relies on.
PieceList parsePieces(Notation notation, std::string_view list, std::string_view kingMarks,
                      SquareSet (*parseBody)(Notation, std::string_view)) {
    PieceList pieces;
    for (const std::string_view item : listItems(list)) {
        if (kingMarks.find(item.front()) != std::string_view::npos)
            pieces.kings |= parseBody(notation, item.substr(1));
        else
            pieces.men |= parseBody(notation, item);
    }
    return pieces;
}

Side parseSide(char letter) {
    if (letter == 'w' || letter == 'W')
        return Side::White;
    if (letter == 'b' || letter == 'B')
        return Side::Black;
    throw std::invalid_argument("Side must be 'w' or 'b'");
}

std::string_view withoutColourLetter(std::string_view list, Side owner) {
    // Only capitals count as a colour letter, since a small b can begin a square such as b2. The
    // letter is optional, but the wrong one throws, as the order of the lists alone decides the
    // owner.
    if (!list.starts_with('W') && !list.starts_with('B'))
        return list;
    if (parseSide(list.front()) != owner)
        throw std::invalid_argument(concat("White's list must come first, then black's: ", list));
    return list.substr(1);
}

std::string formatPieceList(Notation notation, SquareSet men, SquareSet kings) {
    std::string list;
    appendSquares(notation, list, men, false);
    appendSquares(notation, list, kings, true);
    return list;
}

}  // namespace

Square parseSquare(Notation notation, std::string_view text) {
    // On 8x8 a leading digit selects the numbered form, so "12" and "c3" are both accepted there.
    if (notation == Notation::Board8x8 && !startsWithDigit(text))
        return parseAlgebraicSquare(text);
    if (const std::optional<Square> square = squareOfNumber(notation, parseUint32(text)))
        return *square;
    throw std::invalid_argument(concat("Invalid square number: ", text));
}

std::string formatSquare(Notation notation, Square square) {
    if (notation == Notation::Board10x10)
        return std::to_string(withRowsReversed(square, rowSizeOf(notation)) + 1);
    const int rank = square / 4;
    // Odd ranks start one file further right. Square 9 has rank 2 and column 1, so it is 'a' + 2
    // and '1' + 2, or c3.
    return {static_cast<char>('a' + 2 * (square % 4) + rank % 2), static_cast<char>('1' + rank)};
}

SquareSet parseSquareList(Notation notation, std::string_view list) {
    return parsePieces(notation, list, "", parsePatternSquare).men;
}

PieceList parsePieceList(Notation notation, std::string_view list) {
    return parsePieces(notation, list, "kK", parsePatternSquare);
}

PieceList parseFenPieceList(Notation notation, std::string_view list) {
    return parsePieces(notation, list, "k", parseSquareOrRange);
}

GamePosition parseFen(Notation notation, std::string_view text) {
    // For blank text find_last_not_of() gives npos, and npos + 1 is 0, so the text becomes empty
    // and fails at the colon test. The blanks must go first, or a full stop before them would be
    // missed.
    text = text.substr(0, text.find_last_not_of(WHITE_SPACE) + 1);
    if (text.ends_with('.'))
        text.remove_suffix(1);

    const std::size_t firstColon = text.find(':');
    // A colon at 0 is refused too, so there is a first letter for parseSide(). Other characters
    // before the colon are not looked at.
    if (firstColon == std::string_view::npos || firstColon == 0)
        throw std::invalid_argument("Missing side prefix in FEN");
    const Side toMove = parseSide(text.front());
    const std::string_view lists = text.substr(firstColon + 1);
    const std::size_t colon = lists.find(':');
    if (colon == std::string_view::npos)
        throw std::invalid_argument("Missing second ':' separator in FEN");

    const PieceList white =
        parseFenPieceList(notation, withoutColourLetter(lists.substr(0, colon), Side::White));
    const PieceList black =
        parseFenPieceList(notation, withoutColourLetter(lists.substr(colon + 1), Side::Black));
    return {toMove, {white.men, white.kings, black.men, black.kings}};
}

void appendSquares(Notation notation, std::string& list, SquareSet squares, bool kings) {
    // The comma depends on `list` as a whole, not on this call, so kings appended after men
    // continue the same list.
    for (Square square : squaresOf(squares))
        list += concat(list.empty() ? "" : ",", kings ? "k" : "", formatSquare(notation, square));
}

std::string formatPosition(Notation notation, const GamePosition& position) {
    const auto& [toMove, pieces] = position;
    return concat(toMove == Side::White ? "w:" : "b:",
                  formatPieceList(notation, pieces.whiteMen, pieces.whiteKings), ":",
                  formatPieceList(notation, pieces.blackMen, pieces.blackKings));
}

}  // namespace kavro
