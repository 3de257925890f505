#pragma once

// The reports of the memory estimator, on the standard output.

#include <cstdint>
#include <string>

#include "core/rule_variant.h"
#include "core/subdiv_container.h"

namespace kavro {

struct RamreqOptions {
    RuleVariant variant = RuleVariant::None;
    std::uint64_t pieces = 10;
    bool attackTracking = true;  ///< shown in the header, and nothing else
    bool dependencies = true;
    bool verbose = false;
    std::string subdiv;
    bool json = false;
};

void printRamHeader(const RamreqOptions& options);

/// The needs of every piece total of the container, as text or JSON.
void printDatabaseAnalysis(const SubdivContainer& container, const RamreqOptions& options);

/// The needs of one subdivision, with the tables it depends on. Throws if there is no such
/// subdivision.
void printSubdivAnalysis(const Subdiv& subdiv, bool verbose);

}  // namespace kavro
