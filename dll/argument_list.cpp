/*
 * Turns one line of text into the argc and argv of a program's main, with both the splitting and
 * the call inside reportingFailures().
 */
#include "dll/argument_list.h"

namespace kavro {

std::vector<std::string> splitArgs(std::string_view line) {
    std::vector<std::string> arguments(1);
    char openQuote = '\0';
    // Quotes are dropped without ending an argument: a"b c"d becomes ab cd. An unclosed quote
    // lasts to the end of the line.
    for (const char character : line) {
        const bool quoted = openQuote != '\0';
        if (quoted && character == openQuote)
            openQuote = '\0';
        else if (!quoted && (character == '"' || character == '\''))
            openQuote = character;
        else if (quoted || (character != ' ' && character != '\t'))
            arguments.back() += character;
        else if (!arguments.back().empty())
            arguments.emplace_back();
    }
    if (arguments.back().empty())
        arguments.pop_back();
    return arguments;
}

int runProgram(ProgramMain main, const char* programName, std::string_view line) {
    return reportingFailures([&] {
        const std::vector<std::string> arguments = splitArgs(line);
        std::vector<const char*> argv{programName};
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        // The null is not counted in argc. The other pointers borrow from `arguments`, which must
        // outlive the call.
        argv.push_back(nullptr);
        return main(static_cast<int>(argv.size() - 1), argv.data());
    });
}

}  // namespace kavro
