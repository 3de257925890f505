#pragma once

#include <cstdint>

#include "core/board.h"

namespace kavro {

/// A rule set: a board and the two points on which its capture rules may differ from another's.
template <class Bits, int squaresPerRow, int rows, bool crownMidCapture, bool majorityCapture>
struct RuleSet : Board<Bits, squaresPerRow, rows> {
    /// A man that jumps onto the crowning row goes on capturing as a king.
    static constexpr bool CROWN_MID_CAPTURE = crownMidCapture;
    /// Only the captures that take the most pieces are legal.
    static constexpr bool MAJORITY_CAPTURE = majorityCapture;
};

using RussianRules = RuleSet<std::uint32_t, 4, 8, true, false>;
using BrazilianRules = RuleSet<std::uint32_t, 4, 8, false, true>;
using InternationalRules = RuleSet<std::uint64_t, 5, 10, false, true>;
/// Russian rules on 6x6. No variant selects it.
using SmallBoardRules = RuleSet<std::uint32_t, 3, 6, true, false>;

}  // namespace kavro
