/*
 * Offers move generators that are compiled per rule set and side through one interface chosen at
 * run time. The generator yields the boards after each move, so the squares of a move are worked
 * out by comparing the boards before and after it. The rest rejects impossible placements and
 * writes moves as text.
 */
#include "probe/game.h"

#include "core/move_gen.h"
#include "core/text.h"

namespace kavro {
namespace {

template <class Rules, Side side>
void generateMoves(const PieceSets& pieces, MoveList& moves) {
    using Bits = typename Rules::Bits;
    const auto before = BoardPosition<Bits>::of(pieces);
    MoveBuffer<Bits> records;
    CaptureOrigins origins;
    const std::size_t count = SideMoveGen<Rules, side>::legalMoves(before, records, &origins);

    moves.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const BoardPosition<Bits>& after = records[i];
        const bool capture = popCount(after.occupied()) != popCount(before.occupied());
        // A capture may end where it began, and then the boards show no vacated square, so its
        // origin has to come from the generator.
        const Square from = capture
                                ? origins[i]
                                : lowestSquare<Bits>(before.piecesOf(side) & ~after.piecesOf(side));
        // Whatever is not among the unmoved pieces is the target. Going from {10, 12} to {12, 14}
        // gives `from` 10, staying {12} and target 14; a round trip from 10 gives 10 again.
        const Bits staying = before.piecesOf(side) & ~squareBit<Bits>(from);
        moves.push_back({from,
                         lowestSquare<Bits>(after.piecesOf(side) & ~staying),
                         capture,
                         {opponentOf(side), after.pieceSets()}});
    }
}

}  // namespace

void Game::legalMoves(const GamePosition& position, MoveList& moves) const {
    withRules(variant_, [&]<class Rules>(Rules) {
        if (position.toMove == Side::White)
            generateMoves<Rules, Side::White>(position.pieces, moves);
        else
            generateMoves<Rules, Side::Black>(position.pieces, moves);
    });
}

std::string Game::objectionTo(const PieceSets& pieces) const {
    const SquareSet firstRow = squareRange(0, board_.rowSize);
    const SquareSet lastRow = reverseBits(firstRow, board_.fieldSize);
    if ((pieces.whiteMen & lastRow) != 0 || (pieces.blackMen & firstRow) != 0)
        return "man on promotion row";

    // The sets hold one bit per square, so an overlap means two pieces on that square; only the
    // lowest such square is named.
    const SquareSet shared = (pieces.piecesOf(Side::White) & pieces.piecesOf(Side::Black)) |
                             (pieces.whiteMen & pieces.whiteKings) |
                             (pieces.blackMen & pieces.blackKings);
    if (shared != 0)
        return "two pieces on square " + formatSquare(notation(), lowestSquare(shared));
    return "";
}

std::string Game::formatMove(const Move& move) const {
    return concat(formatSquare(notation(), move.from), move.capture ? "x" : "-",
                  formatSquare(notation(), move.to));
}

}  // namespace kavro
