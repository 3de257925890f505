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

/// How many of `squares` lie beyond the lowest of `pieces`.
constexpr std::uint64_t countBeyond(SquareSet pieces, SquareSet squares, Order order) {
    return popCount(squares &
                    (order == Order::Forward ? aboveLowest(pieces) : ~pieces & (pieces - 1)));
}

/// How many placements of as many pieces on `free` come after `pieces`.
constexpr std::uint64_t placementsAfter(SquareSet pieces, SquareSet free, Order order) {
    if (std::has_single_bit(pieces))
        return countBeyond(pieces, free, order);
    const bool forward = order == Order::Forward;
    std::uint64_t after = 0;
    for (std::uint64_t k = forward ? popCount(pieces) : 1; pieces != 0; pieces &= pieces - 1)
        after += BINOMIAL[forward ? k-- : k++][countBeyond(pieces, free, order)];
    return after;
}

/// placementsAfter(), forward, for some fixed pieces and one more, wherever that one stands. All
/// that it changes for the others is whether it lies beyond them, so their share is tabulated.
class MovingPieceRanks {
public:
    MovingPieceRanks(SquareSet fixed, SquareSet free) : fixed_(fixed), free_(free) {
        std::uint64_t k = popCount(fixed);
        cases_[k] = {0, BINOMIAL[k + 1].data()};
        for (; fixed != 0; fixed &= fixed - 1, --k) {
            const std::uint64_t beyond = countBeyond(fixed, free, Order::Forward);
            least_ += BINOMIAL[k][beyond];
            cases_[k - 1] = {cases_[k].surplus + BINOMIAL[k + 1][beyond] - BINOMIAL[k][beyond],
                             BINOMIAL[k].data()};
        }
    }

    /// With the moving piece on the lowest of `squares`.
    std::uint64_t placementsAfter(SquareSet squares) const {
        const Case& here = cases_[countBeyond(squares, fixed_, Order::Forward)];
        return least_ + here.surplus + here.binomials[countBeyond(squares, free_, Order::Forward)];
    }

private:
    struct Case {
        std::uint64_t surplus;           ///< of the fixed pieces over `least_`, modulo 2^64
        const std::uint64_t* binomials;  ///< of the moving piece
    };

    SquareSet fixed_;
    SquareSet free_;
    std::uint64_t least_ = 0;  ///< the share of the fixed pieces if all lie beyond the moving one
    std::array<Case, MAX_FIELD_SIZE> cases_;  ///< by the number that do; the rest is not cleared
};

/// The free square that has `beyond` free squares after it in `order`.
constexpr SquareSet squareBefore(std::uint64_t beyond, const SquarePicker& free, Order order) {
    return squareBit(free.nth(order == Order::Forward ? free.size() - 1 - beyond : beyond));
}

/// The largest n for which n choose k does not exceed `limit`.
constexpr std::uint64_t largestRowWithin(std::uint64_t limit, std::uint64_t k) {
    std::uint64_t n = 0;
    for (std::uint64_t stride = MAX_FIELD_SIZE / 2; stride != 0; stride /= 2)
        n += BINOMIAL[k][n + stride] <= limit ? stride : 0;
    return n;
}

}  // namespace kavro
