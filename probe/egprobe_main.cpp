/*
 * Takes the command line through parsing and checking to one of the probe modes, and turns
 * failures into reports. Two error wrappers are nested: the outer one covers the arguments, the
 * inner one the probe itself. The store loads its packs before any mode runs.
 */
#include "probe/egprobe_main.h"

#include "probe/pattern_search.h"
#include "probe/position_probe.h"
#include "probe/probe_options.h"
#include "probe/probe_output.h"
#include "probe/table_listings.h"

namespace kavro {
namespace {

constexpr std::uint64_t MAX_PROBE_PIECES = 10;

void checkOptions(const ProbeOptions& options) {
    // The first omission found is the one reported, since each check throws.
    if (options.variant == RuleVariant::None)
        throw std::invalid_argument("Variant required (--rus, --intl, etc.)");
    if (options.dir.empty())
        throw std::invalid_argument("--dir required");
    if (options.mode == ProbeMode::Position && options.fen.empty())
        throw std::invalid_argument("--fen required for position probe");
}

void answer(const ProbeOptions& options) {
    const BoardSize board = boardSizeOf(options.variant);
    const SubdivContainer container(board.fieldSize, board.rowSize, MAX_PROBE_PIECES);
    ProbeTableStore store(container, options.dir, std::string(variantInfo(options.variant).suffix));
    store.loadPacks();

    switch (options.mode) {
        case ProbeMode::Position: return probePosition(store, options);
        case ProbeMode::List: return listSubdivisions(store, options);
        case ProbeMode::MetricInfo: return metricInfo(store, options);
        case ProbeMode::MetricPositions: return printMetricPositions(store, options);
        case ProbeMode::Pattern: return patternSearch(store, options);
    }
}

}  // namespace

int egprobeMain(int argc, const char* const* argv) {
    return reportingFailures([&] {
        ProbeOptions options;
        const ParseOutcome outcome = parseProbeArgs(argc, argv, options);
        // Leaves before checkOptions(), so a call that ends here needs neither a variant nor a
        // directory.
        if (outcome != ParseOutcome::Parsed)
            return finishEarly(outcome, "egprobe");
        checkOptions(options);
        // Mistakes in the command line are always plain text; from here on "--json" holds.
        return reportingFailures(
            [&options] {
                answer(options);
                // Has to follow the answer and stay inside the inner wrapper, so that a failure
                // here is reported in the same form as one from the probe.
                requireOutputWritten();
                return 0;
            },
            options.json ? reportJsonError : reportError);
    });
}

}  // namespace kavro
