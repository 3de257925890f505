/*
 * Runs a tool with both standard streams captured in memory, holding toolMutex from the busy check
 * to the end so that no job or other tool can start meanwhile.
 */
#include "dll/tool_runner.h"

#include <sstream>

#include "dll/argument_list.h"
#include "dll/console.h"

namespace kavro {
namespace {

struct OutputCapture {
    std::stringbuf capturedOut;
    std::stringbuf capturedErr;
    // Declared last and so destroyed first, which restores the streams while the buffers still
    // exist.
    StreamRedirection redirection{&capturedOut, &capturedErr};
};

}  // namespace

ToolResult runTool(ProgramMain main, const char* programName, std::string_view arguments) {
    const std::lock_guard turn(consoleTurns.toolMutex);
    if (consoleTurns.jobRunning)
        return {1, std::string(BUSY_MESSAGE)};

    OutputCapture capture;
    const int exitCode = runProgram(main, programName, arguments);
    if (exitCode != 0 && !capture.capturedErr.view().empty())
        return {exitCode, std::move(capture.capturedErr).str()};
    return {exitCode, std::move(capture.capturedOut).str()};
}

}  // namespace kavro
