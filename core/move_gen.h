#pragma once

#include <cstddef>

#include "core/board_position.h"
#include "core/capture_context.h"
#include "core/rules.h"

namespace kavro {

/// The moves of one side under one rule set. Nothing here allocates or keeps state.
///
/// Moves come in a fixed order: men before kings, each by ascending square, then by direction,
/// nearer squares first. Two captures that end in the same position give two equal records.
template <class Rules, Side side>
class SideMoveGen {
public:
    using Bits = typename Rules::Bits;
    using Position = BoardPosition<Bits>;

    /// The captures if there are any, else the quiet moves.
    static std::size_t legalMoves(const Position& position, MoveBuffer<Bits>& out,
                                  CaptureOrigins* origins = nullptr) {
        const std::size_t count = captures(position, out, origins);
        return count != 0 ? count : quietMoves(position, out);
    }

    /// Throws std::length_error if more than MAX_MOVES captures are legal.
    static std::size_t captures(const Position& position, MoveBuffer<Bits>& out,
                                CaptureOrigins* origins = nullptr) {
        const Bits movers = capturers(position);
        if (movers == 0)
            return 0;
        CaptureContext<Rules, side> context(position, out, origins);
        for (Square from : squaresOf<Bits>(movers & ~position.kings))
            context.searchFrom(from);
        for (Square from : squaresOf<Bits>(movers & position.kings))
            context.searchFrom(from);
        return context.count();
    }

    /// These always fit: an empty square can be reached from four sides at most.
    static std::size_t quietMoves(const Position& position, MoveBuffer<Bits>& out) {
        return steps<FORWARD>(position, out);
    }

    /// The positions from which a quiet move leads here. No crowning is undone, and whether the
    /// side had a capture there is not looked at.
    static std::size_t quietUnmoves(const Position& position, MoveBuffer<Bits>& out) {
        return steps<BACKWARD>(position, out);
    }

    /// The pieces that can start a capture.
    static Bits capturers(const Position& position) {
        const Bits own = position.piecesOf(side);
        const Bits occupied = position.occupied();
        std::array<Bits, DIRECTION_COUNT> jumpable{};
        Bits found = 0;
        for (Direction direction = 0; direction < DIRECTION_COUNT; ++direction) {
            const Direction back = opposite(direction);
            jumpable[direction] = (occupied ^ own) & Rules::step(~occupied, back);
            found |= own & Rules::step(jumpable[direction], back);
        }
        for (Square king : squaresOf<Bits>(own & position.kings)) {
            bool captures = false;
            for (Direction direction = 0; direction < DIRECTION_COUNT; ++direction)
                captures |= Rules::meetsFirst(king, direction, occupied, jumpable[direction]);
            found |= Bits{captures} << king;
        }
        return found;
    }

    /// The squares that a king on `from` can move to.
    static Bits kingReach(Square from, Bits occupied) {
        Bits reach = 0;
        for (Direction direction = 0; direction < DIRECTION_COUNT; ++direction)
            reach |= Rules::slide(from, direction, occupied);
        return reach;
    }

    /// Calls `visit` with the two squares, as board words, of each quiet move of a man, for as long
    /// as it returns true.
    static void forEachManMove(Bits men, Bits occupied, auto visit) {
        forEachManStep<FORWARD>(men, occupied, visit);
    }

private:
    // The first of the two directions in which a man moves, or came from.
    static constexpr Direction FORWARD = side == Side::White ? 0 : 2;
    static constexpr Direction BACKWARD = 2 - FORWARD;

    static Position moved(const Position& position, Bits fromAndTo, Bits kings) {
        return Position::seenBy(side, position.piecesOf(side) ^ fromAndTo,
                                position.piecesOf(opponentOf(side)), kings);
    }

    template <Direction first>
    static void forEachManStep(Bits men, Bits occupied, auto visit) {
        for (Square from : squaresOf(men)) {
            const auto goesOn = [&](Direction direction) {
                const Bits to = Rules::neighbourBit(from, direction) & ~occupied;
                return to == 0 || visit(squareBit<Bits>(from), to);
            };
            if (!goesOn(first) || !goesOn(first + 1))
                return;
        }
    }

    template <Direction manDirection>
    static std::size_t steps(const Position& position, MoveBuffer<Bits>& out) {
        std::size_t count = 0;
        const Bits men = position.piecesOf(side) & ~position.kings;
        forEachManStep<manDirection>(men, position.occupied(), [&](Bits from, Bits to) {
            out[count++] =
                moved(position, from | to, position.kings | (to & crowningRow<Rules>(side)));
            return true;
        });
        for (Square from : squaresOf<Bits>(position.piecesOf(side) & position.kings))
            forEachDirection([&](Direction direction) {
                const Bits line = Rules::slide(from, direction, position.occupied());
                Rules::walk(line, direction, [&](Square to) {
                    const Bits fromAndTo = squareBit<Bits>(from) | squareBit<Bits>(to);
                    out[count++] = moved(position, fromAndTo, position.kings ^ fromAndTo);
                });
            });
        return count;
    }
};

/// White's moves: its men go towards the higher squares.
template <class Rules>
using MoveGen = SideMoveGen<Rules, Side::White>;

/// Black's moves on the unturned board.
template <class Rules>
using BlackMoveGen = SideMoveGen<Rules, Side::Black>;

}  // namespace kavro
