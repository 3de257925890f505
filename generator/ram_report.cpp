/*
 * Prints the memory estimates of RamAnalysis, either for a whole container or for a single
 * subdivision. For a container, DatabaseReport first goes through the subdivisions, printing
 * notable rows and recording the worst need overall and for each piece total. The summaries or the
 * JSON are then built from those records, so they must come after that pass. For a single
 * subdivision the output is a description, the tables it depends on and the needs of each pass.
 * Text output is laid out by Columns, and everything goes to the standard output.
 */
#include "generator/ram_report.h"

#include <algorithm>
#include <iostream>

#include "core/json.h"
#include "core/numbers.h"
#include "core/text.h"
#include "generator/ram_analysis.h"
#include "storage/table_names.h"
#include "storage/wdl_table.h"

namespace kavro {
namespace {

std::string bytesText(std::uint64_t bytes) {
    return formatBytes(bytes, ByteUnit::PB);
}

/// Right-aligned columns. One that outgrows its width still keeps a blank before it.
struct Columns {
    std::size_t firstWidth;
    std::size_t width;

    void printRow(const std::string& first, const auto&... cells) const {
        // Each cell after the first gets its blank before padding. With a width of 14, "123"
        // becomes " 123" and is preceded by 10 more blanks.
        std::cout << concat(padded(first, firstWidth), padded(concat(" ", cells), width)..., "\n");
    }

    void printHeading(const std::string& first, const auto&... titles) const {
        printRow(first, titles...);
        // The rule spans the full row: a first column of 20 and three titles of 14 give 62 dashes.
        std::cout << std::string(firstWidth + sizeof...(titles) * width, '-') + "\n";
    }

    static std::string padded(const std::string& text, std::size_t width) {
        // Without min() the unsigned subtraction would wrap around for a text longer than its
        // column and ask for an enormous string.
        return std::string(width - std::min(width, text.size()), ' ') + text;
    }
};

/// The first of the subdivisions that need the most.
struct Worst {
    std::uint64_t bytes = 0;
    std::string name;

    void consider(std::uint64_t need, const Subdiv& subdiv) {
        // Strictly greater, so on a tie the earlier subdivision stays. A need of 0 is never
        // recorded, which leaves the name empty.
        if (need > bytes)
            *this = {need, subdiv.name};
    }
};

// The modes are tracked apart, since the subdivision that needs the most for WDL need not be the
// one that needs the most for DTW.
struct WorstOfEachMode {
    Worst wdl;
    Worst dtw;

    void consider(ByteNeed need, const Subdiv& subdiv) {
        wdl.consider(need.wdl, subdiv);
        dtw.consider(need.dtw, subdiv);
    }
};

// Holds references to the container and the options, so both must outlive the report.
class DatabaseReport {
public:
    DatabaseReport(const SubdivContainer& container, const RamreqOptions& options)
        : container_(container),
          options_(options),
          analysis_(container),
          worstByPieces_(container.maxPieces + 1) {}

    void print() {
        if (!options_.json)
            printTableHeading();
        for (const Subdiv& subdiv : container_.subdivisions())
            if (subdiv.whitePieces() <= subdiv.blackPieces())
                estimate(subdiv);
        if (options_.json) {
            printJson();
        } else {
            printSummaryByPieces();
            printOverall();
        }
    }

private:
    static constexpr Columns TABLE{20, 14};
    static constexpr Columns SUMMARY{8, 16};

    void printTableHeading() const {
        if (options_.dependencies)
            TABLE.printHeading("Subdiv", "Self+Mirror", "Promo", "RowAdv", "N-1 deps", "N-2 deps",
                               "WDL RAM", "DTW RAM");
        else
            TABLE.printHeading("Subdiv", "Positions", "WDL", "DTW");
    }

    void estimate(const Subdiv& subdiv) {
        const SubdivRamInfo info = analysis_.analyzeDependencies(subdiv);
        // Without dependencies only the two tables being solved are charged; otherwise the larger
        // of the two passes is, along with everything loaded for it.
        const ByteNeed need = options_.dependencies ? info.peak() : info.ownTables();
        // The records are updated before the row is judged, so a new worst case is compared with
        // itself and passes the 85% test. They are also updated for subdivisions that get no row,
        // and in JSON mode.
        worst_.consider(need, subdiv);
        worstByPieces_[subdiv.totalPieces()].consider(need, subdiv);
        if (options_.json || !deservesRow(subdiv, need))
            return;
        if (options_.dependencies)
            TABLE.printRow(subdiv.name, info.self + info.mirror, info.promotion, info.rowAdvance,
                           info.captureN1, info.captureN2, bytesText(need.wdl),
                           bytesText(need.dtw));
        else
            TABLE.printRow(subdiv.name, info.self + info.mirror, bytesText(need.wdl),
                           bytesText(need.dtw));
    }

    bool deservesRow(const Subdiv& subdiv, ByteNeed need) const {
        // Compared with the worst WDL need so far, not the final one: if that is 100, a need of 90
        // gets a row and 80 does not. Rows printed early may therefore turn out far below the
        // worst case.
        const bool nearWorst =
            static_cast<double>(need.wdl) > 0.85 * static_cast<double>(worst_.wdl.bytes);
        // The position limit looks at this subdivision alone, without its mirror, and applies to
        // every piece total. The test for closeness applies only to the largest total.
        return options_.verbose || subdiv.count() > 10'000'000'000 ||
               (subdiv.totalPieces() == container_.maxPieces && nearWorst);
    }

    // Storage counts all positions of that piece total as finished tables, while the RAM columns
    // beside it describe a single subdivision.
    ByteNeed storageOf(std::uint64_t pieces) const {
        return ByteNeed::ofLoaded(analysis_.positionsWith(pieces));
    }

    bool outgrowsPacks() const { return container_.maxPieces > packLimit(container_); }

    // Call this only when outgrowsPacks() holds. The limit is then below maxPieces, and each total
    // up to it has a count; positionsWith() throws for a total out of range.
    ByteNeed packBytes() const {
        ByteNeed bytes;
        for (std::uint64_t pieces = 2; pieces <= packLimit(container_); ++pieces)
            bytes = bytes + storageOf(pieces);
        return bytes;
    }

    void printSummaryByPieces() const {
        std::cout << "\n=== Summary by piece count ===\n";
        SUMMARY.printHeading("Pieces", "WDL Storage", "DTW Storage", "WDL RAM", "DTW RAM",
                             "Worst Case");
        for (std::uint64_t pieces = 2; pieces <= container_.maxPieces; ++pieces) {
            const WorstOfEachMode& worst = worstByPieces_[pieces];
            // The name in the last column belongs to the WDL figure. The worst case for DTW may be
            // a different subdivision.
            SUMMARY.printRow(concat(pieces), bytesText(storageOf(pieces).wdl),
                             bytesText(storageOf(pieces).dtw), bytesText(worst.wdl.bytes),
                             bytesText(worst.dtw.bytes), worst.wdl.name);
        }
    }

    void printOverall() const {
        const auto& [wdl, dtw] = worst_;
        std::cout << "\n=== Overall ===\n"
                  << concat("WDL RAM: ", bytesText(wdl.bytes), " (", wdl.name, ")\n")
                  << concat("DTW RAM: ", bytesText(dtw.bytes), " (", dtw.name, ")\n");
        // When every total fits within the pack limit, the report ends with the two worst cases
        // and gives no totals with packs.
        if (!outgrowsPacks())
            return;
        const ByteNeed packs = packBytes();
        std::cout << concat("\nPack data (pieces <= ", packLimit(container_), "): WDL ",
                            bytesText(packs.wdl), ", DTW ", bytesText(packs.dtw), "\n")
                  << concat("Total WDL RAM needed: ", bytesText(wdl.bytes + packs.wdl),
                            " (packs + ", wdl.name, ")\n")
                  << concat("Total DTW RAM needed: ", bytesText(dtw.bytes + packs.dtw),
                            " (packs + ", dtw.name, ")\n");
    }

    // Gives the figures as plain byte counts, not formatted text, and with the name of the DTW
    // worst case only for the whole container.
    void printJson() const {
        JsonArray byPieces;
        for (std::uint64_t pieces = 2; pieces <= container_.maxPieces; ++pieces)
            byPieces.add(JsonObject()
                             .add("count", pieces)
                             .add("wdlStorage", storageOf(pieces).wdl)
                             .add("dtwStorage", storageOf(pieces).dtw)
                             .add("wdlRam", worstByPieces_[pieces].wdl.bytes)
                             .add("dtwRam", worstByPieces_[pieces].dtw.bytes)
                             .add("worstCase", worstByPieces_[pieces].wdl.name));
        JsonObject report;
        report.add("pieces", byPieces)
            .add("wdlRam", worst_.wdl.bytes)
            .add("wdlWorst", worst_.wdl.name)
            .add("dtwRam", worst_.dtw.bytes)
            .add("dtwWorst", worst_.dtw.name);
        // These four members are absent, not zero, when the container does not outgrow the packs,
        // so a reader of the JSON must allow for that.
        if (outgrowsPacks())
            report.add("wdlPackBytes", packBytes().wdl)
                .add("dtwPackBytes", packBytes().dtw)
                .add("wdlTotal", worst_.wdl.bytes + packBytes().wdl)
                .add("dtwTotal", worst_.dtw.bytes + packBytes().dtw);
        std::cout << report.text() + "\n";
    }

    const SubdivContainer& container_;
    const RamreqOptions& options_;
    RamAnalysis analysis_;
    WorstOfEachMode worst_;
    std::vector<WorstOfEachMode> worstByPieces_;
};

// Takes the set by value, so that sorting it leaves the caller's order alone.
void printTargetList(std::string_view title, SubdivSet tables, bool listAll) {
    if (tables.empty())
        return;
    std::cout << concat("\n", title, " (", tables.size(), "):\n");
    std::sort(tables.begin(), tables.end(), [](const Subdiv* a, const Subdiv* b) {
        // Largest first, and among equal counts by descending name, so the order does not depend
        // on where the subdivisions lie in memory.
        return a->count() != b->count() ? a->count() > b->count() : a->name > b->name;
    });
    // Unless all are wanted, the two largest are shown. For 7 tables the last line then reads "...
    // and 5 more".
    const std::size_t shown = listAll ? tables.size() : std::min<std::size_t>(tables.size(), 2);
    for (const Subdiv* table : std::span(tables).first(shown))
        std::cout << concat("  ", table->name, ": ", table->count(), " (",
                            bytesText(wdlPackedBytes(table->count())), ")\n");
    if (shown < tables.size())
        std::cout << concat("  ... and ", tables.size() - shown, " more\n");
}

void printDescription(const Subdiv& subdiv) {
    std::cout << concat("=== Analysis of ", subdiv.name, " ===\nSelf: ", subdiv.name, "\n");
    // The size shown is the one while solving, whereas printTargetList() gives the packed size of
    // finished tables.
    std::cout << concat("  Positions: ", subdiv.count(), " (",
                        bytesText(wdlSolveBytes(subdiv.count())), ")\n");
    std::cout << concat("  Pieces: wm=", subdiv.whiteMen, " wk=", subdiv.whiteKings,
                        " bm=", subdiv.blackMen, " bk=", subdiv.blackKings, "\n");
    if (!subdiv.sections.empty()) {
        std::cout << "  Splits: ";
        for (const Section& section : subdiv.sections)
            std::cout << concat(section.white, "/", section.black, " ");
        std::cout << "\n";
    }
    std::cout << concat("  Mirror: ", subdiv.mirrorName(),
                        subdiv.isSelfMirror() ? " (symmetric)" : "", "\n");
}

void printNeeds(const SubdivRamInfo& info) {
    const auto printNeed = [](const std::string& label, ByteNeed need) {
        Columns{16, 14}.printRow(label, bytesText(need.wdl), bytesText(need.dtw));
    };
    std::cout << "=== RAM (split-iteration) ===\n";
    Columns{20, 14}.printRow("", "WDL", "DTW");
    printNeed("  Self+Mirror:  ", info.ownTables());
    printNeed("  Promotion:    ", ByteNeed::ofLoaded(info.promotion));
    printNeed("  Row advance:  ", ByteNeed::ofLoaded(info.rowAdvance));
    printNeed("  N-1 captures: ", ByteNeed::ofLoaded(info.captureN1));
    printNeed("  N-2 captures: ", ByteNeed::ofLoaded(info.captureN2));
    printNeed("  Preloaded:    ", ByteNeed::ofLoaded(info.preloaded));
    // Two blanks and 42 dashes make 44 characters, the width of a label of 16 and two columns of
    // 14. Above the rule stand the parts and below it the passes. Each pass uses only some of the
    // parts, so the column does not add up to any single line below.
    std::cout << concat("  ", std::string(42, '-'), "\n");
    printNeed("  Attack pass:  ", info.attackPass());
    printNeed("  Quiet pass:   ", info.quietPass());
    printNeed("  PEAK:         ", info.peak());
}

}  // namespace

void printRamHeader(const RamreqOptions& options) {
    const std::uint64_t fieldSize = boardSizeOf(options.variant).fieldSize;
    // Worked out from the requested piece count and the standard threshold, since no container is
    // passed in.
    const bool sectioned = options.pieces >= standardSectionThreshold(fieldSize);
    std::cout << "=== Endgame Tablebase RAM Analysis ===\n"
              << concat("Variant: ", variantInfo(options.variant).boardName, " (", fieldSize,
                        " squares)\n")
              << concat("Pieces: ", options.pieces, "\n")
              << concat("Sections: ", sectioned ? concat(SECTION_COUNT) : "off", "\n")
              << concat("Dependencies: ", options.dependencies ? "yes" : "no",
                        ", attack tracking: ", options.attackTracking ? "+2/-2 rows" : "off",
                        "\n\n");
}

void printDatabaseAnalysis(const SubdivContainer& container, const RamreqOptions& options) {
    DatabaseReport(container, options).print();
}

void printSubdivAnalysis(const Subdiv& subdiv, bool verbose) {
    printDescription(subdiv);
    // The subdivision must point to its container, which is dereferenced here. If the mirror is
    // missing from it, the exception comes after the description has already been printed.
    RamAnalysis analysis(*subdiv.container);
    const Dependencies dependencies = analysis.dependenciesOf(subdiv);
    // Smaller subdivisions have no dependencies, so the lists and the blank line after them are
    // left out.
    if (subdiv.totalPieces() >= 3) {
        printTargetList("Promotion targets", dependencies.promotion, verbose);
        printTargetList("Row advancement targets", dependencies.rowAdvance, verbose);
        printTargetList("N-1 capture targets", dependencies.captureN1, verbose);
        printTargetList("N-2 capture targets", dependencies.captureN2, verbose);
        std::cout << "\n";
    }
    // The same analysis object is used again, so the capture targets found above come from its
    // cache.
    printNeeds(analysis.analyzeDependencies(subdiv));
}

}  // namespace kavro
