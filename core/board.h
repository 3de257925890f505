#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "core/bits.h"

namespace kavro {

/// A diagonal direction: 0 up-right, 1 up-left, 2 down-right, 3 down-left, as white sees them.
using Direction = int;

inline constexpr int DIRECTION_COUNT = 4;
inline constexpr Square NO_SQUARE = -1;

constexpr Direction opposite(Direction direction) {
    return direction ^ 3;
}

constexpr bool leadsUp(Direction direction) {
    return direction < 2;
}

/// Unlike a loop, this is sure to be unrolled, so that each direction gets its own shifts.
[[gnu::always_inline]] constexpr void forEachDirection(auto visit) {
    visit(std::integral_constant<Direction, 0>());
    visit(std::integral_constant<Direction, 1>());
    visit(std::integral_constant<Direction, 2>());
    visit(std::integral_constant<Direction, 3>());
}

/// The geometry of a board: its neighbours and diagonals, worked out at compile time.
template <class BoardWord, int squaresPerRow, int rows>
class Board {
public:
    using Bits = BoardWord;
    static constexpr int ROW_SIZE = squaresPerRow;
    static constexpr int FIELD_SIZE = squaresPerRow * rows;
    static constexpr Bits ALL_SQUARES = static_cast<Bits>(squareRange(0, FIELD_SIZE));
    static constexpr Bits FIRST_ROW = static_cast<Bits>(squareRange(0, ROW_SIZE));
    static constexpr Bits LAST_ROW = FIRST_ROW << (FIELD_SIZE - ROW_SIZE);

    /// The adjacent square, or NO_SQUARE off the board.
    static constexpr Square neighbour(Square square, Direction direction) {
        return NEIGHBOURS[square][direction];
    }

    /// The adjacent square as a board word, empty off the board.
    static constexpr Bits neighbourBit(Square square, Direction direction) {
        return NEIGHBOUR_BITS[square][direction];
    }

    /// The squares from `square` (not included) to the edge.
    static constexpr Bits ray(Square square, Direction direction) {
        return RAYS[square][direction];
    }

    /// Every square of `squares` moved one step; those that would leave the board are dropped.
    static constexpr Bits step(Bits squares, Direction direction) {
        // A step is a whole row, or one square more or less, depending on the row's parity.
        const Bits straight = squares & STRAIGHT_STEPPERS[direction];
        const Bits skewed = squares & SKEWED_STEPPERS[direction];
        switch (direction) {
            case 0: return (straight << ROW_SIZE) | (skewed << (ROW_SIZE + 1));
            case 1: return (straight << ROW_SIZE) | (skewed << (ROW_SIZE - 1));
            case 2: return (straight >> ROW_SIZE) | (skewed >> (ROW_SIZE - 1));
            default: return (straight >> ROW_SIZE) | (skewed >> (ROW_SIZE + 1));
        }
    }

    /// The empty squares that a king on `square` passes before it meets a piece or the edge.
    static constexpr Bits slide(Square square, Direction direction, Bits occupied) {
        const Bits line = ray(square, direction);
        const Bits blockers = line & occupied;
        if (leadsUp(direction))
            return line & (blockers - 1) & ~occupied;
        return line & (~Bits{0} << highestSquare<Bits>(blockers | 1)) & ~occupied;
    }

    /// The square of a non-empty part of a diagonal that a piece going in `direction` meets first.
    static constexpr Square nearest(Bits squares, Direction direction) {
        return leadsUp(direction) ? lowestSquare(squares) : highestSquare(squares);
    }

    /// Visits the squares of a part of a diagonal in the order a piece going in `direction` would.
    static constexpr void walk(Bits squares, Direction direction, auto visit) {
        while (squares != 0) {
            const Square square = nearest(squares, direction);
            visit(square);
            squares ^= squareBit<Bits>(square);
        }
    }

    /// Whether the first piece that a king on `square` meets in `direction` is one of `targets`.
    static constexpr bool meetsFirst(Square square, Direction direction, Bits occupied,
                                     Bits targets) {
        const Bits blockers = ray(square, direction) & occupied;
        if (leadsUp(direction))
            return (lowestBit(blockers) & targets) != 0;
        return (blockers & targets) > (blockers & ~targets);
    }

private:
    template <class Entry>
    using Table = std::array<std::array<Entry, DIRECTION_COUNT>, FIELD_SIZE>;
    using NeighbourTable = Table<std::int8_t>;

    template <class Entry>
    static constexpr Table<Entry> tabulate(auto entryOf) {
        Table<Entry> table{};
        for (Square square = 0; square < FIELD_SIZE; ++square)
            for (Direction direction = 0; direction < DIRECTION_COUNT; ++direction)
                table[square][direction] = static_cast<Entry>(entryOf(square, direction));
        return table;
    }

    static constexpr Square findNeighbour(Square square, Direction direction) {
        const int row = square / ROW_SIZE;
        const int toRow = row + (leadsUp(direction) ? 1 : -1);
        const int toColumn = 2 * (square % ROW_SIZE) + row % 2 + (direction % 2 == 0 ? 1 : -1);
        if (toRow < 0 || toRow >= rows || toColumn < 0 || toColumn >= 2 * ROW_SIZE)
            return NO_SQUARE;
        return toRow * ROW_SIZE + toColumn / 2;
    }

    static constexpr Bits findNeighbourBit(Square square, Direction direction) {
        const Square next = findNeighbour(square, direction);
        return next == NO_SQUARE ? 0 : squareBit<Bits>(next);
    }

    static constexpr Bits findRay(Square square, Direction direction) {
        const Square next = findNeighbour(square, direction);
        return next == NO_SQUARE ? 0 : squareBit<Bits>(next) | findRay(next, direction);
    }

    static constexpr std::array<Bits, DIRECTION_COUNT> findSteppers(bool straight) {
        std::array<Bits, DIRECTION_COUNT> steppers{};
        for (Square square = 0; square < FIELD_SIZE; ++square)
            for (Direction direction = 0; direction < DIRECTION_COUNT; ++direction) {
                const Square next = findNeighbour(square, direction);
                if (next != NO_SQUARE && (next % ROW_SIZE == square % ROW_SIZE) == straight)
                    steppers[direction] |= squareBit<Bits>(square);
            }
        return steppers;
    }

    static constexpr NeighbourTable NEIGHBOURS = tabulate<std::int8_t>(findNeighbour);
    static constexpr Table<Bits> NEIGHBOUR_BITS = tabulate<Bits>(findNeighbourBit);
    static constexpr Table<Bits> RAYS = tabulate<Bits>(findRay);
    static constexpr auto STRAIGHT_STEPPERS = findSteppers(true);
    static constexpr auto SKEWED_STEPPERS = findSteppers(false);
};

}  // namespace kavro
