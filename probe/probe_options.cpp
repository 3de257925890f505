/*
 * Fills ProbeOptions by offering each argument to a chain of takers. The first that recognises it
 * consumes it, together with its value if it has one, and an argument that none takes ends the
 * parsing. Options are applied as they come, so where two set the same field or the mode, the
 * later one wins.
 */
#include "probe/probe_options.h"

#include <array>
#include <optional>

#include "core/numbers.h"

namespace kavro {
namespace {

constexpr auto FLAGS = std::to_array<Flag<ProbeOptions>>({
    {"--json", &ProbeOptions::json},
    {"--stats", &ProbeOptions::stats},
    {"--trace", &ProbeOptions::trace},
    {"--sizes", &ProbeOptions::sizes},
});

struct TextOption {
    std::string_view option;
    std::string ProbeOptions::*field;
    // Empty if the option leaves the mode alone.
    std::optional<ProbeMode> mode;
};

// The two metric options share a field, so the last one given decides both the name and the mode.
constexpr auto TEXT_OPTIONS = std::to_array<TextOption>({
    {"--dir", &ProbeOptions::dir, {}},
    {"--fen", &ProbeOptions::fen, ProbeMode::Position},
    {"--metric-info", &ProbeOptions::metricSubdiv, ProbeMode::MetricInfo},
    {"--metric-positions", &ProbeOptions::metricSubdiv, ProbeMode::MetricPositions},
    {"--pattern", &ProbeOptions::pattern, ProbeMode::Pattern},
    {"--wdl", &ProbeOptions::wdl, {}},
    {"--subdivs", &ProbeOptions::subdivs, {}},
});

bool takeText(ArgumentReader& arguments, ProbeOptions& options) {
    for (const TextOption& text : TEXT_OPTIONS)
        if (arguments.takeValueOf(text.option)) {
            options.*text.field = arguments.current();
            // In "--pattern P --dir D" the second option has no mode of its own, and the mode
            // stays Pattern.
            options.mode = text.mode.value_or(options.mode);
            return true;
        }
    return false;
}

bool takeNumber(ArgumentReader& arguments, ProbeOptions& options) {
    if (arguments.takeValueOf("--limit"))
        options.limit = arguments.number(parseUint32);
    else if (arguments.takeValueOf("--mtc"))
        options.mtc = arguments.number(parseInt32);
    else if (arguments.takeValueOf("--dtw"))
        options.dtw = arguments.number(parseInt32);
    else if (arguments.takeValueOf("--search-time"))
        options.searchTime = arguments.number(parseFiniteDouble);
    else
        return false;
    return true;
}

bool takeBarePosition(const ArgumentReader& arguments, ProbeOptions& options) {
    // Once a position is set, a second bare one is refused, which stops the parsing. A leading '-'
    // marks an option that no other taker knew.
    if (!options.fen.empty() || arguments.current().starts_with('-'))
        return false;
    options.fen = arguments.current();
    options.mode = ProbeMode::Position;
    return true;
}

}  // namespace

ParseOutcome parseProbeArgs(int argc, const char* const* argv, ProbeOptions& options) {
    for (ArgumentReader arguments(argc, argv); arguments.next();) {
        if (const RuleVariant variant = variantOfOption(arguments.current());
            variant != RuleVariant::None)
            options.variant = variant;
        else if (arguments.is("--list"))
            options.mode = ProbeMode::List;
        else if (!arguments.setFlag(FLAGS, options) && !takeText(arguments, options) &&
                 !takeNumber(arguments, options) && !takeBarePosition(arguments, options))
            return arguments.stop();
    }
    return ParseOutcome::Parsed;
}

}  // namespace kavro
