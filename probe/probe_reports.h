#pragma once

// The two reports on a position. Hosts parse them, so every character counts. The moves are
// printed in the order given, not by rank.

#include <cstdint>
#include <span>

#include "probe/probe_move.h"
#include "probe/probe_options.h"

namespace kavro {

void printDtwReport(const ProbeOptions& options, std::span<const ProbeMove> moves, WdlValue result,
                    std::uint16_t distance);

/// `mtc` is NO_MTC_TABLE if the position's subdivision has none.
void printMtcReport(const ProbeOptions& options, std::span<const ProbeMove> moves, WdlValue result,
                    std::int32_t mtc);

}  // namespace kavro
