#pragma once

#include <cstdint>

#include "storage/bytes.h"
#include "storage/wdl_value.h"

namespace kavro {

/// 0: no value. 1: a draw. Otherwise the game ends after byte - 2 plies of best play.
using DtwByte = std::uint8_t;

/// One byte for each position; empty when there is no table.
using DtwTable = Bytes;

inline constexpr DtwByte DTW_UNKNOWN = 0;
inline constexpr DtwByte DTW_DRAW = 1;
inline constexpr DtwByte DTW_GAME_OVER = 2;
inline constexpr std::uint16_t MAX_DTW_DISTANCE = 253;

constexpr std::uint64_t dtwTableBytes(std::uint64_t positions) {
    return positions;
}

/// 0 for a position that is not decided.
constexpr std::uint16_t dtwDistanceOf(DtwByte byte) {
    return byte < DTW_GAME_OVER ? 0 : byte - DTW_GAME_OVER;
}

/// The side that is out of moves at the end loses, or wins under giveaway rules; the parity of the
/// distance tells which side that is.
constexpr WdlValue dtwResultOf(DtwByte byte, bool giveaway) {
    if (byte < DTW_GAME_OVER)
        return byte == DTW_DRAW ? WdlValue::Draw : WdlValue::Unknown;
    return (byte % 2 != 0) == giveaway ? WdlValue::Loss : WdlValue::Win;
}

/// A distance too long for the byte is shortened by an even number of plies, to keep the result.
constexpr DtwByte dtwByteOf(std::uint16_t distance) {
    if (distance > MAX_DTW_DISTANCE)
        distance = distance % 2 == 0 ? MAX_DTW_DISTANCE - 1 : MAX_DTW_DISTANCE;
    return static_cast<DtwByte>(DTW_GAME_OVER + distance);
}

}  // namespace kavro
