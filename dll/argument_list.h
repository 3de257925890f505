#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/command_line.h"

namespace kavro {

/// Splits a line at blanks and tabs outside quotes. No argument is ever empty.
std::vector<std::string> splitArgs(std::string_view line);

/// Calls the main of a program with its name and the arguments of `line`.
int runProgram(ProgramMain main, const char* programName, std::string_view line);

}  // namespace kavro
