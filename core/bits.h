#pragma once

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace kavro {

/// A playable square, numbered row by row from a1. Bit s of a board word stands for square s.
using Square = int;

/// A board word wide enough for every board.
using SquareSet = std::uint64_t;

template <std::unsigned_integral Bits = SquareSet>
constexpr Bits squareBit(Square square) {
    return Bits{1} << square;
}

/// The squares from `first` up to, but not including, `end`.
constexpr SquareSet squareRange(std::uint64_t first, std::uint64_t end) {
    const auto below = [](std::uint64_t n) {
        return n < 64 ? (SquareSet{1} << n) - 1 : ~SquareSet{0};
    };
    return below(end) & ~below(first);
}

template <std::unsigned_integral Bits>
constexpr std::uint64_t popCount(Bits squares) {
    return static_cast<std::uint64_t>(std::popcount(squares));
}

/// This and highestSquare() need a word that is not empty.
template <std::unsigned_integral Bits>
constexpr Square lowestSquare(Bits squares) {
    return std::countr_zero(squares);
}

template <std::unsigned_integral Bits>
constexpr Square highestSquare(Bits squares) {
    return (std::numeric_limits<Bits>::digits - 1) ^ std::countl_zero(squares);
}

/// The word that holds only the lowest square of `squares`; empty if they are.
template <std::unsigned_integral Bits>
constexpr Bits lowestBit(Bits squares) {
    return squares & (Bits{0} - squares);
}

/// Every square above the lowest of `squares`.
constexpr SquareSet aboveLowest(SquareSet squares) {
    return squares ^ (SquareSet{0} - squares);
}

/// The board turned half a turn: square i goes to square `fieldSize` - 1 - i.
constexpr SquareSet reverseBits(SquareSet squares, std::uint64_t fieldSize) {
    const auto swapRuns = [&squares](int width, SquareSet lower) {
        squares = ((squares >> width) & lower) | ((squares & lower) << width);
    };
    swapRuns(1, 0x5555555555555555);
    swapRuns(2, 0x3333333333333333);
    swapRuns(4, 0x0f0f0f0f0f0f0f0f);
    swapRuns(8, 0x00ff00ff00ff00ff);
    swapRuns(16, 0x0000ffff0000ffff);
    swapRuns(32, 0x00000000ffffffff);
    return squares >> (64 - fieldSize);
}

/// Entry [byte][n] is the position of the byte's n-th set bit.
inline constexpr auto NTH_BIT_OF_BYTE = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (unsigned byte = 0; byte < table.size(); ++byte)
        for (unsigned rest = byte, n = 0; rest != 0; rest &= rest - 1)
            table[byte][n++] = static_cast<std::uint8_t>(lowestSquare(rest));
    return table;
}();

/// Picks the squares of a set by their number in it, without a loop.
class SquarePicker {
public:
    constexpr explicit SquarePicker(SquareSet squares = 0) : squares_(squares) {
        std::uint64_t counts = squares - ((squares >> 1) & 0x5555555555555555);
        counts = (counts & 0x3333333333333333) + ((counts >> 2) & 0x3333333333333333);
        totals_ = ((counts + (counts >> 4)) & 0x0f0f0f0f0f0f0f0f) * LOW_BITS;
    }

    constexpr std::uint64_t size() const { return totals_ >> 56; }

    /// The square that has `n` others below it; `n` is less than size().
    constexpr Square nth(std::uint64_t n) const {
        const std::uint64_t bytesPassed = (((n * LOW_BITS) | HIGH_BITS) - totals_) & HIGH_BITS;
        const std::uint64_t shift = 8 * popCount(bytesPassed);
        const std::uint64_t squaresPassed = ((totals_ << 8) >> shift) & 0xff;
        return static_cast<Square>(shift) +
               NTH_BIT_OF_BYTE[(squares_ >> shift) & 0xff][n - squaresPassed];
    }

private:
    static constexpr std::uint64_t LOW_BITS = 0x0101010101010101;
    static constexpr std::uint64_t HIGH_BITS = 0x8080808080808080;

    SquareSet squares_;
    std::uint64_t totals_ = 0;  ///< byte i: the number of squares in bytes 0 to i
};

/// The squares of a board word as a range, lowest first.
template <std::unsigned_integral Bits>
class SquareSequence {
public:
    constexpr explicit SquareSequence(Bits squares) : rest_(squares) {}

    constexpr SquareSequence begin() const { return *this; }
    constexpr SquareSequence end() const { return SquareSequence(0); }
    constexpr Square operator*() const { return lowestSquare(rest_); }
    constexpr void operator++() { rest_ &= rest_ - 1; }
    constexpr bool operator==(const SquareSequence&) const = default;

private:
    Bits rest_;
};

template <std::unsigned_integral Bits>
constexpr SquareSequence<Bits> squaresOf(Bits squares) {
    return SquareSequence<Bits>(squares);
}

}  // namespace kavro
