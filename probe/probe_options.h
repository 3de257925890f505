#pragma once

#include <cstdint>
#include <string>

#include "core/command_line.h"
#include "core/rule_variant.h"

namespace kavro {

enum class ProbeMode : std::uint8_t { Position, List, MetricInfo, MetricPositions, Pattern };

struct ProbeOptions {
    RuleVariant variant = RuleVariant::None;
    ProbeMode mode = ProbeMode::Position;
    std::string dir;
    std::string fen;
    std::string metricSubdiv;  ///< a name or, for histograms, a pattern with "*"
    std::string pattern;
    std::int32_t mtc = -1;  ///< negative: not asked for
    std::int32_t dtw = -1;
    std::uint64_t limit = 100;
    std::string wdl;
    std::string subdivs;
    bool json = false;
    bool stats = false;
    bool trace = false;
    bool sizes = false;
    double searchTime = 0.05;  ///< seconds
};

/// Throws std::invalid_argument for a number that cannot be read.
ParseOutcome parseProbeArgs(int argc, const char* const* argv, ProbeOptions& options);

}  // namespace kavro
