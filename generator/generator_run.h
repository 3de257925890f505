#pragma once

#include "generator/generator_options.h"

namespace kavro {

/// Generates the database, or the one subdivision, that the options ask for, skipping what is
/// already in their directory. Every failure is thrown; what was complete by then stays on disk.
void runGenerator(const GeneratorOptions& options);

}  // namespace kavro
