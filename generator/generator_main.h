#pragma once

#include <string_view>

#include "generator/generator_options.h"

namespace kavro {

inline constexpr std::string_view GENERATOR_NAME = "Kavro Endgame Database Generator";

/// The program "solver". It works in the current directory.
int generatorMain(int argc, const char* const* argv);

/// The same, with `options` in place of the defaults.
int generatorMainFrom(GeneratorOptions options, int argc, const char* const* argv);

}  // namespace kavro
