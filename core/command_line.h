#pragma once

// What the three programs have in common.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/text.h"

namespace kavro {

inline constexpr std::string_view VERSION = "3.21";

/// The main of a program. It reports its own failures and throws nothing.
using ProgramMain = int (*)(int argc, const char* const* argv);

enum class ParseOutcome { Parsed, UnknownOption, Help, Version };

/// An option without a value that sets one field of a program's options.
template <class Options>
struct Flag {
    std::string_view option;
    bool Options::*field;
    bool value = true;
};

/// Walks the arguments after the program name.
class ArgumentReader {
public:
    ArgumentReader(int argc, const char* const* argv);

    /// Moves to the next argument, if there is one.
    bool next();
    std::string_view current() const { return arguments_[position_]; }
    bool is(std::string_view option) const { return current() == option; }

    /// Whether the argument is `option` and has a value after it. If so, moves on to the value.
    bool takeValueOf(std::string_view option);

    /// Applies the argument to `options` if it is one of `flags`.
    bool setFlag(const auto& flags, auto& options) const {
        const auto flag = std::find_if(flags.begin(), flags.end(),
                                       [this](const auto& known) { return is(known.option); });
        if (flag != flags.end())
            options.*flag->field = flag->value;
        return flag != flags.end();
    }

    /// The value just taken, read by `parse`. A failure is rethrown with the option's name.
    auto number(auto parse) const {
        try {
            return parse(current());
        } catch (const std::logic_error&) {
            throw std::invalid_argument(
                concat("invalid value for ", arguments_[position_ - 1], ": ", current()));
        }
    }

    /// The value just taken as a 32-bit count; a negative one is a failure.
    std::uint32_t count() const;

    /// For an argument that is none of the program's own: "--version", "--help", or an unknown
    /// option, which is reported.
    ParseOutcome stop() const;

private:
    std::span<const char* const> arguments_;
    std::size_t position_ = 0;
};

/// Ends a program whose command line asked for no work: prints the version if that was asked for
/// and returns the exit code.
int finishEarly(ParseOutcome outcome, std::string_view programName);

/// Writes "Error: " and the message as one line to the standard error stream.
void reportError(std::string_view message);

/// What to tell the user about an exception.
std::string_view describeFailure(const std::exception& failure);

/// Throws if anything written to the standard output was lost, for lack of disk or of memory.
void requireOutputWritten();

/// For each thread to call as it starts. In a loaded library, the runtime allocates a thread's
/// exception state on first use and ends the process if it cannot. So that first use must not be
/// the exception which says that memory has run out.
inline void reserveExceptionState() {
    static_cast<void>(std::current_exception());
}

/// Runs the body of a program and returns its exit code. An exception is reported and makes that 1.
int reportingFailures(auto body, void (*report)(std::string_view) = reportError) {
    reserveExceptionState();
    try {
        return body();
    } catch (const std::exception& failure) {
        report(describeFailure(failure));
        return 1;
    }
}

}  // namespace kavro
