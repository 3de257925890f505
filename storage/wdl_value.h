#pragma once

#include <cstdint>

namespace kavro {

/// The value of a position for the side to move.
enum class WdlValue : std::uint8_t { Unknown, Win, Draw, Loss };

constexpr bool isDecided(WdlValue value) {
    return value == WdlValue::Win || value == WdlValue::Loss;
}

/// The same outcome, seen by the other player.
constexpr WdlValue invert(WdlValue value) {
    if (!isDecided(value))
        return value;
    return value == WdlValue::Win ? WdlValue::Loss : WdlValue::Win;
}

/// The value of a position in which the side to move has no move, or no piece.
constexpr WdlValue gameOverValue(bool giveaway) {
    return giveaway ? WdlValue::Win : WdlValue::Loss;
}

struct ResultCounts {
    std::uint64_t wins = 0;
    std::uint64_t draws = 0;
    std::uint64_t losses = 0;

    std::uint64_t decided() const { return wins + losses; }
    std::uint64_t total() const { return wins + draws + losses; }

    void countResult(WdlValue value) {
        wins += value == WdlValue::Win ? 1 : 0;
        draws += value == WdlValue::Draw ? 1 : 0;
        losses += value == WdlValue::Loss ? 1 : 0;
    }

    ResultCounts& operator+=(const ResultCounts& other) {
        wins += other.wins;
        draws += other.draws;
        losses += other.losses;
        return *this;
    }

    bool operator==(const ResultCounts&) const = default;
};

}  // namespace kavro
