#pragma once

#include <string>
#include <string_view>

#include "core/command_line.h"

namespace kavro {

struct ToolResult {
    int exitCode;
    std::string text;  ///< the standard output or, after a failure, the error text if there is any
};

/// Runs a tool on the calling thread, after any other tool; beside a job it is refused.
ToolResult runTool(ProgramMain main, const char* programName, std::string_view arguments);

}  // namespace kavro
