#pragma once

#include <string_view>

namespace kavro {

/// The program "ramreq". It reads and writes no files.
int ramreqMain(int argc, const char* const* argv);

/// Whether a text has the rough shape of a subdivision name.
bool isValidSubdivName(std::string_view name);

}  // namespace kavro
