/*
 * Reads the generator's command line into GeneratorOptions, checks it and starts the run.
 * generatorMain() begins with default options, while generatorMainFrom() lets a caller supply
 * others, which the arguments then override. Parsing, checking and running all happen inside
 * reportingFailures(), so what they throw ends up there, except MissingDependency, which is turned
 * into exit code 1 before that.
 */
#include "generator/generator_main.h"

#include <algorithm>
#include <array>

#include "core/command_line.h"
#include "generator/generator_run.h"
#include "storage/table_store.h"

namespace kavro {
namespace {

constexpr auto FLAGS = std::to_array<Flag<GeneratorOptions>>({
    {"--force", &GeneratorOptions::force},
    {"--disable-parallel", &GeneratorOptions::disableParallel},
    {"--disable-quick", &GeneratorOptions::disableQuick},
    {"--disable-refine-parallel", &GeneratorOptions::disableRefineParallel},
    {"--disable-refine-quick", &GeneratorOptions::disableRefineQuick},
    {"--dtw", &GeneratorOptions::dtw},
    {"--no-dots", &GeneratorOptions::noDots},
});

// Each argument is tried as a variant, then as an option with a value, then as a flag; whatever is
// left ends the parsing through stop(). A repeated option overwrites the earlier one, so --pieces
// 4 --pieces 5 leaves 5.
ParseOutcome parseGeneratorArgs(ArgumentReader arguments, GeneratorOptions& options) {
    while (arguments.next()) {
        if (const RuleVariant variant = variantOfOption(arguments.current());
            variant != RuleVariant::None)
            options.variant = variant;
        else if (arguments.takeValueOf("--pieces"))
            options.pieces = arguments.count();
        else if (arguments.takeValueOf("--subdiv"))
            options.subdiv = arguments.current();
        else if (arguments.takeValueOf("--cores"))
            options.cores = arguments.count();
        else if (!arguments.setFlag(FLAGS, options))
            return arguments.stop();
    }
    return ParseOutcome::Parsed;
}

// A count of 0 means that --pieces was not given, so --pieces 0 alone is refused too. Giving both
// --pieces and --subdiv passes.
void checkOptions(const GeneratorOptions& options) {
    if (options.variant == RuleVariant::None)
        throw std::invalid_argument(
            "must specify variant (--rus, --intl, --braz, --rus-ga, --intl-ga, or --braz-ga)");
    if (options.pieces == 0 && options.subdiv.empty())
        throw std::invalid_argument("must specify --pieces N or --subdiv NAME");
}

}  // namespace

int generatorMain(int argc, const char* const* argv) {
    return generatorMainFrom({}, argc, argv);
}

int generatorMainFrom(GeneratorOptions options, int argc, const char* const* argv) {
    // Without arguments nothing is run or checked, whatever options the caller passed in.
    if (argc < 2)
        return 0;
    return reportingFailures([&] {
        const ParseOutcome outcome = parseGeneratorArgs({argc, argv}, options);
        if (outcome != ParseOutcome::Parsed)
            return finishEarly(outcome, GENERATOR_NAME);
        checkOptions(options);
        try {
            runGenerator(options);
            requireOutputWritten();
            return 0;
        } catch (const MissingDependency&) {
            return 1;  // it has been reported in its own words
        }
    });
}

}  // namespace kavro
