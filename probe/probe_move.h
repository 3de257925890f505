#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "storage/wdl_value.h"

namespace kavro {

inline constexpr std::int32_t NO_MTC_TABLE = -1;

/// What is known about one legal move. The results and the score are for the side that plays it;
/// `mtc` and `dtw` are those stored for the position after it.
struct ProbeMove {
    std::string move;
    std::string fen;
    std::string subdiv;  ///< of the position after the move, seen by the side to move there
    WdlValue result = WdlValue::Unknown;
    std::int32_t mtc = NO_MTC_TABLE;
    std::int32_t score = 0;  ///< from the search; 0 if that decided nothing
    WdlValue dtwResult = WdlValue::Unknown;
    std::uint16_t dtw = 0;
    bool conversion = false;  ///< it captures, crowns or takes a man into another section
    bool bestDtw = false;
    bool bestMtc = false;
    std::int32_t rank = 0;  ///< 1 for the best
};

/// A move of unknown value is ranked with the losing ones.
enum class ResultClass : std::uint8_t { Losing, Drawing, Winning };

constexpr ResultClass resultClass(WdlValue value) {
    if (value == WdlValue::Win)
        return ResultClass::Winning;
    return value == WdlValue::Draw ? ResultClass::Drawing : ResultClass::Losing;
}

ResultClass bestClassOf(std::span<const ProbeMove> moves);

/// The quicker win, any draw, the slower loss.
bool moveRankLess(const ProbeMove& a, const ProbeMove& b);

/// Equal moves are ranked in the order given.
void assignMoveRanks(std::span<ProbeMove> moves);

// A mark that would be on every move says nothing, and is left off.

void markBestDtw(std::span<ProbeMove> moves);
void markBestMtc(std::span<ProbeMove> moves, WdlValue rootResult);

}  // namespace kavro
