#pragma once

// Placements of identical pieces on a set of free squares, in lexicographic order.
//
// Ranks are counted back from the last placement: that way a rank is a plain sum with one binomial
// for each piece, taken from the number of free squares beyond it.

#include <array>
#include <cstdint>

#include "core/bits.h"

namespace kavro {

/// The end of its range from which a group of pieces is placed and counted.
enum class Order : std::uint8_t { Forward, Reversed };

inline constexpr std::uint64_t MAX_FIELD_SIZE = 64;

/// Entry [k][n] is n choose k, which is 0 when k > n.
inline constexpr auto BINOMIAL = [] {
    std::array<std::array<std::uint64_t, MAX_FIELD_SIZE + 1>, MAX_FIELD_SIZE + 1> table{};
    table[0].fill(1);
    for (std::size_t k = 1; k <= MAX_FIELD_SIZE; ++k)
        for (std::size_t n = 1; n <= MAX_FIELD_SIZE; ++n)
            table[k][n] = table[k][n - 1] + table[k - 1][n - 1];
    return table;
}();

constexpr std::uint64_t choose(std::uint64_t n, std::uint64_t k) {
    return k > n || n > MAX_FIELD_SIZE ? 0 : BINOMIAL[k][n];
}

/// How many placements of as many pieces on `free` come after `pieces`.
constexpr std::uint64_t placementsAfter(SquareSet pieces, SquareSet free, Order order) {
    std::uint64_t after = 0;
    if (order == Order::Forward) {
        for (std::uint64_t k = popCount(pieces); pieces != 0; pieces &= pieces - 1)
            after += BINOMIAL[k--][popCount(free & ~(pieces ^ (pieces - 1)))];
    } else {
        for (std::uint64_t k = 1; pieces != 0; pieces &= pieces - 1)
            after += BINOMIAL[k++][popCount(free & ~pieces & (pieces - 1))];
    }
    return after;
}

/// The free square that has `beyond` free squares after it in `order`.
constexpr SquareSet squareBefore(std::uint64_t beyond, SquareSet free, Order order) {
    return squareBit(nthSquare(free, order == Order::Forward ? popCount(free) - 1 - beyond : beyond));
}

/// The largest n for which n choose k does not exceed `limit`.
constexpr std::uint64_t largestRowWithin(std::uint64_t limit, std::uint64_t k) {
    std::uint64_t n = 0;
    for (std::uint64_t stride = MAX_FIELD_SIZE / 2; stride != 0; stride /= 2)
        n += BINOMIAL[k][n + stride] <= limit ? stride : 0;
    return n;
}

}  // namespace kavro
