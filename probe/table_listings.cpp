/*
 * Lists subdivisions, prints histograms of their metrics and finds the positions with a given
 * metric value. MTC values come from a map of keys to position indexes, DTW values from one byte
 * per position read in chunks; both are turned either into counts by value or into one flag per
 * position. The flags are then walked in index order and decoded to positions until the limit is
 * reached. In MTC data, a position that no key lists counts as 0 throughout.
 */
#include "probe/table_listings.h"

#include <algorithm>
#include <array>
#include <iostream>
#include <map>

#include "core/position_text.h"
#include "probe/probe_output.h"

namespace kavro {
namespace {

using Histogram = std::map<std::int32_t, std::uint64_t>;

// Being negative, it cannot be mistaken for a distance, and the ordered map puts draws first.
constexpr std::int32_t DRAW_KEY = -1;

const Subdiv& requireSubdiv(const ProbeTableStore& store, const std::string& name) {
    const Subdiv* subdiv = store.container.findByName(name);
    if (subdiv == nullptr)
        throw std::invalid_argument("Subdivision not found: " + name);
    return *subdiv;
}

/// Visits each listed position once, with its MTC value: the smallest key that lists it.
void forEachListed(const MtcMap& map, std::uint64_t positionCount, auto visit) {
    // If index 5 stands under the keys 2 and 4, it is visited once, with 2.
    std::vector<bool> seen(positionCount);
    for (const auto& entry : map)
        entry.second.forEach([&](std::uint64_t index) {
            // The range check must come first: a larger index would reach past `seen`, and past
            // the flags that metricMatches keeps.
            if (index < positionCount && !seen[index]) {
                seen[index] = true;
                visit(index, entry.first);
            }
        });
}

Histogram mtcHistogram(const MtcMap& map, std::uint64_t positionCount) {
    Histogram histogram;
    // Cannot fall below zero, since each index in range is visited at most once. Of 100 positions
    // with 30 listed, the other 70 go to key 0.
    std::uint64_t unlisted = positionCount;
    forEachListed(map, positionCount, [&](std::uint64_t, std::int32_t value) {
        ++histogram[value];
        --unlisted;
    });
    // Adds instead of assigning, as key 0 may already hold listed positions. The test avoids an
    // empty entry for 0.
    if (unlisted != 0)
        histogram[0] += unlisted;
    return histogram;
}

Histogram dtwHistogram(const ChunkedBytes& table) {
    // Counting raw bytes first means that a distance is worked out once for each byte value in
    // use, not for each position.
    std::array<std::uint64_t, 256> counts{};
    table.scan([&counts](ByteSpan chunk) {
        for (const DtwByte byte : chunk)
            ++counts[byte];
    });
    Histogram histogram;
    // All bytes below DTW_GAME_OVER fall under the one draw key, so their counts must be added up.
    for (std::size_t byte = 0; byte < counts.size(); ++byte)
        if (counts[byte] != 0)
            histogram[byte < DTW_GAME_OVER ? DRAW_KEY : dtwDistanceOf(DtwByte(byte))] +=
                counts[byte];
    return histogram;
}

void printHistogram(const Subdiv& subdiv, std::string_view title, std::string_view type,
                    const Histogram& histogram, bool json) {
    if (json) {
        JsonObject counts;
        // JSON keeps the number as the key, so draws appear under "-1"; the text form below writes
        // "draw".
        for (const auto& [key, count] : histogram)
            counts.add(std::to_string(key), count);
        JsonObject report;
        report.add("subdiv", subdiv.name).add("type", type).add("count", subdiv.count());
        std::cout << report.add("histogram", counts).text() + "\n";
        return;
    }
    std::cout << concat(title, " histogram for ", subdiv.name, " (", subdiv.count(),
                        " positions):\n");
    for (const auto& [key, count] : histogram)
        std::cout << concat("  ", key == DRAW_KEY ? "draw" : concat(type, "=", key), ": ", count,
                            "\n");
}

/// Returns whether there was anything to print.
bool printHistograms(ProbeTableStore& store, const Subdiv& subdiv, bool json) {
    const MtcMap& mtc = store.mtcMap(subdiv);
    if (!mtc.empty())
        printHistogram(subdiv, "MTC", "mtc", mtcHistogram(mtc, subdiv.count()), json);
    const ChunkedBytes& dtw = store.dtwBytes(subdiv);
    if (!dtw.empty())
        printHistogram(subdiv, "DTW", "dtw", dtwHistogram(dtw), json);
    // An empty map or table counts as no data; metricInfo makes an error of it for a subdivision
    // asked for by name.
    return !mtc.empty() || !dtw.empty();
}

/// For each position, whether it has either of the values asked for; empty if no table can tell.
std::vector<bool> metricMatches(ProbeTableStore& store, const Subdiv& subdiv,
                                const ProbeOptions& options) {
    std::vector<bool> matches;
    if (options.mtc >= 0 && store.hasMtc(subdiv)) {
        // The initial flag stands for the unlisted positions, whose value is 0. Asked for 0, they
        // start as matches and a listed position with value 3 is cleared; asked for 3, it is the
        // other way round.
        matches.resize(subdiv.count(), options.mtc == 0);
        forEachListed(store.mtcMap(subdiv), subdiv.count(),
                      [&](std::uint64_t index, std::int32_t value) {
                          matches[index] = value == options.mtc;
                      });
    }
    if (options.dtw >= 0 && store.hasDtw(subdiv)) {
        // If the MTC part has already sized the vector, this keeps its flags. The scan below only
        // sets flags, so a match on either value is enough.
        matches.resize(subdiv.count());
        std::uint64_t first = 0;
        store.dtwBytes(subdiv).scan([&](ByteSpan chunk) {
            for (std::size_t i = 0; i < chunk.size(); ++i)
                if (dtwDistanceOf(chunk[i]) == options.dtw)
                    matches[first + i] = true;
            // Chunks follow one another without gaps: after a first chunk of 1000 bytes, byte 0 of
            // the next belongs to index 1000.
            first += chunk.size();
        });
    }
    return matches;
}

}  // namespace

void listSubdivisions(ProbeTableStore& store, const ProbeOptions& options) {
    ListPrinter list(options.json);
    for (const Subdiv* subdiv : store.subdivisionsWithData()) {
        if (!options.sizes)
            list.print(options.json ? jsonQuote(subdiv->name) : subdiv->name);
        else if (options.json)
            list.print(JsonObject().add("name", subdiv->name).add("count", subdiv->count()).text());
        else
            list.print(concat(subdiv->name, " ", subdiv->count()));
    }
    list.finish();
}

void metricInfo(ProbeTableStore& store, const ProbeOptions& options) {
    const std::string& wanted = options.metricSubdiv;
    // A plain name must exist and have data, or an error is thrown. With a "*", subdivisions
    // without histograms are passed over silently, and so is a pattern that fits nothing.
    if (wanted.find('*') == std::string::npos) {
        if (!printHistograms(store, requireSubdiv(store, wanted), options.json))
            throw std::runtime_error("No MTC or DTW data for " + wanted);
        return;
    }
    for (const Subdiv* subdiv : store.subdivisionsWithData())
        if (globMatch(wanted, subdiv->name)) {
            printHistograms(store, *subdiv, options.json);
            // Released before the next one is read, so that a broad pattern does not pile up
            // tables.
            store.release(*subdiv);
        }
}

void printMetricPositions(ProbeTableStore& store, const ProbeOptions& options) {
    const Subdiv& subdiv = requireSubdiv(store, options.metricSubdiv);
    const std::vector<bool> matches = metricMatches(store, subdiv, options);
    PositionDecoder decode(subdiv.layout());
    ListPrinter list(options.json);
    // The limit applies to printed positions, not to indexes looked at; a limit of 0 gives an
    // empty list.
    for (std::uint64_t index = 0; index < matches.size() && list.size() < options.limit; ++index) {
        if (!matches[index])
            continue;
        // Indexes stand for normalised positions, hence White to move.
        const std::string fen =
            formatPosition(notationOf(subdiv.fieldSize()), {Side::White, decode(index)});
        list.print(options.json ? JsonObject().add("fen", fen).add("index", index).text()
                                : concat(fen, " (index=", index, ")"));
    }
    list.finish();
}

bool globMatch(std::string_view pattern, std::string_view name) {
    // "a*b*c" gives the runs a, b and c: the first must start the name, the last must end it, and
    // the inner ones must occur in order between them. A single run means there is no "*", so the
    // names must be equal.
    const std::vector<std::string_view> runs = split(pattern, '*');
    if (runs.size() == 1)
        return name == pattern;
    if (!name.starts_with(runs.front()))
        return false;
    // Matched text is cut off so that no run can use it again: "ab*ba" does not fit "aba", because
    // only "a" is left for the last run.
    name.remove_prefix(runs.front().size());
    // Matching each inner run as early as possible leaves the most room for the others.
    for (const std::string_view run : std::span(runs).subspan(1, runs.size() - 2)) {
        const std::size_t start = name.find(run);
        if (start == std::string_view::npos)
            return false;
        name.remove_prefix(start + run.size());
    }
    return name.ends_with(runs.back());
}

}  // namespace kavro
