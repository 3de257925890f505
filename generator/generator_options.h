#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/rule_variant.h"

namespace kavro {

struct GeneratorOptions {
    RuleVariant variant = RuleVariant::None;
    std::uint64_t pieces = 0;  ///< 0: as many as `subdiv` has
    std::string subdiv;
    bool force = false;
    bool disableParallel = false;
    bool disableQuick = false;
    bool disableRefineParallel = false;
    bool disableRefineQuick = false;
    bool dtw = false;
    bool noDots = false;
    std::uint64_t cores = 0;  ///< 0: one thread for each processor

    // No command line sets these.

    std::string dir = ".";
    /// Tests lower the pack limit, and the section threshold with it, so that a few pieces are
    /// handled as many would be. No other program can read the resulting tables.
    std::optional<std::uint64_t> packLimit;
};

}  // namespace kavro
