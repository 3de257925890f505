/*
 * Runs the memory estimator from the command line: parse the options, check them, then print a
 * report for the whole container or for one subdivision. The checks come before any output, apart
 * from the form of the subdivision name, which printReport() tests itself. The exit code is 1 when
 * the name is malformed or its analysis fails.
 */
#include "generator/ramreq_main.h"

#include <algorithm>
#include <array>
#include <iostream>

#include "core/command_line.h"
#include "generator/ram_report.h"

namespace kavro {
namespace {

// An entry with false clears its member. Attack tracking and dependencies are on by default, so
// --attack and --deps restate the default.
constexpr auto FLAGS = std::to_array<Flag<RamreqOptions>>({
    {"--attack", &RamreqOptions::attackTracking},
    {"--noattack", &RamreqOptions::attackTracking, false},
    {"--deps", &RamreqOptions::dependencies},
    {"--nodeps", &RamreqOptions::dependencies, false},
    {"--verbose", &RamreqOptions::verbose},
    {"--json", &RamreqOptions::json},
});

ParseOutcome parseRamreqArgs(ArgumentReader arguments, RamreqOptions& options) {
    while (arguments.next()) {
        // Giveaway tables are the same size, so those forms have no option here.
        if (const RuleVariant variant = variantOfOption(arguments.current());
            variant != RuleVariant::None && !variantInfo(variant).giveaway)
            options.variant = variant;
        else if (arguments.takeValueOf("--pieces"))
            options.pieces = arguments.count();
        else if (arguments.takeValueOf("--subdiv"))
            options.subdiv = arguments.current();
        else if (!arguments.setFlag(FLAGS, options))
            return arguments.stop();
    }
    return ParseOutcome::Parsed;
}

void checkOptions(const RamreqOptions& options) {
    // The variant comes first, because the board size for the later checks depends on it.
    if (options.variant == RuleVariant::None)
        throw std::invalid_argument("variant required (--rus, --intl, or --braz)");
    const std::uint64_t fieldSize = boardSizeOf(options.variant).fieldSize;
    requireCountable(options.pieces, fieldSize);
    const std::string_view base = split(options.subdiv, '-').front();
    // Only a base of four characters has its total in a single base-36 digit: "8422" is checked
    // for 8 pieces. Testing the size before front() also keeps an empty base from being read.
    if (isValidSubdivName(options.subdiv) && base.size() == 4 && isBase36Digit(base.front()))
        requireCountable(parseBase36Digit(base.front()), fieldSize);
}

int printReport(const RamreqOptions& options) {
    // The header is text, so it is left out to keep the JSON output parseable.
    if (!options.json)
        printRamHeader(options);
    if (!options.subdiv.empty() && !isValidSubdivName(options.subdiv)) {
        reportError("Invalid subdivision name: " + options.subdiv);
        std::cerr << "Expected format: TWMB or TWMB-WB-WB... (e.g., 10522 or 10511-11)\n";
        return 1;
    }

    const BoardSize board = boardSizeOf(options.variant);
    // The container is sized by the piece option alone; naming a subdivision does not enlarge it.
    const SubdivContainer container(board.fieldSize, board.rowSize, options.pieces);
    if (options.subdiv.empty()) {
        printDatabaseAnalysis(container, options);
        return 0;
    }
    try {
        // The subdivision is built from its name and points to the local container, which
        // therefore has to live until the report is done. A mirror missing from the container
        // throws and ends in the handler below.
        printSubdivAnalysis(Subdiv(parseSubdivName(options.subdiv), &container), options.verbose);
        return 0;
    } catch (const std::exception& failure) {
        std::cerr << concat("Error creating subdivision: ", describeFailure(failure), "\n");
        return 1;
    }
}

}  // namespace

int ramreqMain(int argc, const char* const* argv) {
    return reportingFailures([&] {
        RamreqOptions options;
        const ParseOutcome outcome = parseRamreqArgs({argc, argv}, options);
        if (outcome != ParseOutcome::Parsed)
            return finishEarly(outcome, "ramreq");
        checkOptions(options);
        const int exitCode = printReport(options);
        // Checked after the report, so that output that could not be written does not pass for
        // success.
        requireOutputWritten();
        return exitCode;
    });
}

// Accepts one trailing dash, so "10511-" is judged like "10511".
bool isValidSubdivName(std::string_view name) {
    if (name.ends_with('-'))
        name.remove_suffix(1);
    const std::vector<std::string_view> parts = split(name, '-');
    std::string_view base = parts.front();
    if (base.size() < 4 || base.size() > 6)
        return false;

    // The total, and then the white pieces, may be written with two decimal digits.
    const auto takeNumber = [&base](bool twoDigits) {
        std::uint64_t value = 0;
        for (int digits = twoDigits ? 2 : 1; digits != 0; --digits, base.remove_prefix(1))
            value = 10 * value + static_cast<std::uint64_t>(base.front() - '0');
        return value;
    };
    // The length has to be taken before the first takeNumber(), which shortens base with each
    // digit it reads.
    const std::size_t length = base.size();
    // The order of these four calls is the order of the digits. "10522" has five characters, so it
    // reads as total 10, white 5, white men 2 and black men 2; with six, white takes two digits as
    // well.
    const std::uint64_t total = takeNumber(length >= 5);
    const std::uint64_t white = takeNumber(length == 6);
    const std::uint64_t whiteMen = takeNumber(false);
    const std::uint64_t blackMen = takeNumber(false);
    // Men cannot outnumber their side's pieces: with 10 in total and 5 white, each side may have
    // up to 5 men. The parts after the base are checked for their length of two only.
    return blackMen <= total - white && whiteMen <= white &&
           std::all_of(parts.begin() + 1, parts.end(),
                       [](std::string_view part) { return part.size() == 2; });
}

}  // namespace kavro
