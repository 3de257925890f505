#pragma once

#include <cstdint>

#include "storage/wdl_value.h"

namespace kavro {

/// What a move is worth to the side that plays it, ordered so that a position is worth the maximum
/// over its moves:
///
///     quick loss < slow loss < draw < unknown < slow win < quick win
///
/// So one winning move decides a position, while a draw or a loss needs every move to be known.
enum class Merit : std::uint16_t { Worst = 0, Draw = 256, Unknown = 257, Best = 1024 };

/// `distance` is the number of plies until the game ends, the move itself included.
constexpr Merit meritOf(WdlValue value, std::uint16_t distance) {
    switch (value) {
        case WdlValue::Win: return static_cast<Merit>(std::uint16_t(Merit::Best) - distance);
        case WdlValue::Loss: return static_cast<Merit>(distance);
        case WdlValue::Draw: return Merit::Draw;
        default: return Merit::Unknown;
    }
}

constexpr bool isWin(Merit merit) {
    return merit > Merit::Unknown;
}

constexpr WdlValue valueOf(Merit merit) {
    if (merit == Merit::Unknown)
        return WdlValue::Unknown;
    if (merit == Merit::Draw)
        return WdlValue::Draw;
    return isWin(merit) ? WdlValue::Win : WdlValue::Loss;
}

/// For a win or a loss.
constexpr std::uint16_t distanceOf(Merit merit) {
    const auto code = static_cast<std::uint16_t>(merit);
    return isWin(merit) ? std::uint16_t(Merit::Best) - code : code;
}

}  // namespace kavro
