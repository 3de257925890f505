/*
 * Walks a program's arguments and handles the ways a run ends early or fails. The reader starts on
 * the program name, so next() must return true before current() is an argument. finishEarly()
 * turns the outcome of stop() into an exit code.
 */
#include "core/command_line.h"

#include <iostream>
#include <new>

#include "core/numbers.h"

namespace kavro {

ArgumentReader::ArgumentReader(int argc, const char* const* argv)
    : arguments_(argv, static_cast<std::size_t>(argc)) {}

bool ArgumentReader::next() {
    if (position_ + 1 >= arguments_.size())
        return false;
    ++position_;
    return true;
}

// If the option is the last argument, this returns false and stays on it. After a success the
// option is one place back, where number() looks up its name for a failure.
bool ArgumentReader::takeValueOf(std::string_view option) {
    return is(option) && next();
}

std::uint32_t ArgumentReader::count() const {
    return number([](std::string_view text) {
        // Without this test "-1" would wrap to 4294967295. The exception is a logic_error, so
        // number() replaces it with one that names the option.
        if (hasMinusSign(text))
            throw std::out_of_range("negative");
        return parseUint32(text);
    });
}

ParseOutcome ArgumentReader::stop() const {
    if (is("--version"))
        return ParseOutcome::Version;
    if (is("--help"))
        return ParseOutcome::Help;
    std::cerr << concat("Unknown option: ", current(), "\n");
    return ParseOutcome::UnknownOption;
}

int finishEarly(ParseOutcome outcome, std::string_view programName) {
    if (outcome == ParseOutcome::Version)
        std::cout << concat(programName, " v", VERSION, "\n");
    requireOutputWritten();
    return outcome == ParseOutcome::UnknownOption ? 1 : 0;
}

void reportError(std::string_view message) {
    // In pieces, as there may be no memory left to join them.
    std::cerr << "Error: " << message << "\n";
}

std::string_view describeFailure(const std::exception& failure) {
    return dynamic_cast<const std::bad_alloc*>(&failure) != nullptr ? "out of memory"
                                                                    : failure.what();
}

void requireOutputWritten() {
    // A failed write leaves its mark on the stream, so this one test also finds earlier losses.
    if (!std::cout.flush())
        throw std::runtime_error("could not write the output");
}

}  // namespace kavro
