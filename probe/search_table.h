#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/board_position.h"

namespace kavro {

struct SearchEntry {
    std::int32_t score;  ///< for the side to move
    std::int32_t depth;  ///< how deep it was searched; 0 for a forced end of the game
};

/// Different positions can share a key, so it serves only to spread them.
struct PositionKey {
    std::size_t operator()(const GamePosition& position) const noexcept {
        const auto [white, black, kings] = BoardPosition<std::uint64_t>::of(position.pieces);
        return (black * 0x517cc1b727220a95) ^ (kings * 0x6c62272e07bb0142) ^
               (white * 0x9e3779b97f4a7c15) ^
               (position.toMove == Side::White ? 0xdeadbeefcafebabe : 0);
    }
};

using SearchTable = std::unordered_map<GamePosition, SearchEntry, PositionKey>;

}  // namespace kavro
