/*
 * Goes through stored tables and reports the positions that fit a pattern of pieces and empty
 * squares. PatternScan loads one subdivision at a time, decodes each index and hands matches to a
 * callback, which either prints them up to a limit or counts them by result. The pattern is parsed
 * when the scan is constructed, so a malformed one fails before anything is printed.
 */
#include "probe/pattern_search.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "probe/probe_output.h"

namespace kavro {
namespace {

class PatternScan {
public:
    // `names_` holds views, so the options they come from have to outlive the scan.
    PatternScan(ProbeTableStore& store, const ProbeOptions& options)
        : store_(store),
          pattern_(parsePattern(notationOf(store.container.fieldSize), options.pattern)),
          restricted_(!options.subdivs.empty()),
          names_(listItems(options.subdivs)) {}

    /// Visits the matching positions of one subdivision for as long as `visit` returns true. Only
    /// that subdivision's table is in memory meanwhile.
    void forEachMatch(const Subdiv& subdiv, auto visit) {
        // Selection is tested first, so that tables nobody asked for are not loaded. A subdivision
        // whose table does not load is passed over without a message.
        if (!isSelected(subdiv) || !store_.loadWdl(subdiv))
            return;
        ChunkedBytes& table = store_.wdlTable(subdiv);
        PositionDecoder decode(subdiv.layout());
        for (std::uint64_t index = 0, count = subdiv.count(); index < count; ++index) {
            const PieceSets position = decode(index);
            // The value is read only for positions that match. The loop is left with break rather
            // than return, so that the table is released below even when the visitor wants no
            // more.
            if (pattern_.matches(position) && !visit(position, readPacked(table, index)))
                break;
        }
        store_.release(subdiv);
    }

private:
    bool isSelected(const Subdiv& subdiv) const {
        // Being restricted is kept apart from the names: an option that is given but yields no
        // names selects nothing, not everything.
        return !restricted_ || std::ranges::find(names_, subdiv.name) != names_.end();
    }

    ProbeTableStore& store_;
    Pattern pattern_;
    bool restricted_;
    std::vector<std::string_view> names_;
};

// A word that is none of the three gives an empty result, which listMatches() takes as no filter.
std::optional<WdlValue> valueOfWord(std::string_view word) {
    for (const WdlValue value : {WdlValue::Win, WdlValue::Draw, WdlValue::Loss})
        if (word == resultWord(value))
            return value;
    return std::nullopt;
}

std::string describeMatch(const Subdiv& subdiv, const PieceSets& position, WdlValue value,
                          bool json) {
    // The decoded pieces carry no side to move, so the text always gives White.
    const std::string fen = formatPosition(notationOf(subdiv.fieldSize()), {Side::White, position});
    if (!json)
        return concat(fen, " ", resultWord(value), " [", subdiv.name, "]");
    JsonObject match;
    return match.add("fen", fen).add("subdiv", subdiv.name).add("result", resultWord(value)).text();
}

void listMatches(PatternScan& scan, const SubdivContainer& container, const ProbeOptions& options) {
    const std::optional<WdlValue> wanted = valueOfWord(options.wdl);
    ListPrinter list(options.json);
    for (const Subdiv& subdiv : container.subdivisions()) {
        // Saves loading a further table once the list is full, and makes a limit of 0 print
        // nothing, as the visitor checks only after a match.
        if (list.size() == options.limit)
            break;
        scan.forEachMatch(subdiv, [&](const PieceSets& position, WdlValue value) {
            if (!wanted || value == wanted)
                list.print(describeMatch(subdiv, position, value, options.json));
            // Matches with an unwanted result are not printed and do not use up the limit.
            return list.size() < options.limit;
        });
    }
    list.finish();
}

std::string countsLine(std::string_view name, const ResultCounts& counts) {
    return concat(name, ": wins=", counts.wins, " draws=", counts.draws, " losses=", counts.losses,
                  " total=", counts.total(), "\n");
}

// Takes the object by value, so the counts can follow a subdivision's name or start from an empty
// object for the total.
JsonObject withCounts(JsonObject object, const ResultCounts& counts) {
    return object.add("wins", counts.wins)
        .add("draws", counts.draws)
        .add("losses", counts.losses)
        .add("total", counts.total());
}

// Visits every match, so neither the limit nor the wanted result applies here. Output is collected
// and written only after the last table, which lets the JSON form be one object.
void countMatches(PatternScan& scan, const SubdivContainer& container, bool json) {
    ResultCounts total;
    std::string lines;
    JsonArray objects;
    for (const Subdiv& subdiv : container.subdivisions()) {
        ResultCounts counts;
        scan.forEachMatch(subdiv, [&counts](const PieceSets&, WdlValue value) {
            counts.countResult(value);
            return true;
        });
        // Also drops subdivisions that were not selected or did not load, since their counts stay
        // at 0.
        if (counts.total() == 0)
            continue;
        total += counts;
        lines += countsLine(subdiv.name, counts);
        objects.add(withCounts(JsonObject().add("subdiv", subdiv.name), counts));
    }
    if (json)
        std::cout << JsonObject().add("subdivs", objects).add("total", withCounts({}, total)).text()
                  << "\n";
    else
        std::cout << lines << countsLine("TOTAL", total);
}

}  // namespace

Pattern parsePattern(Notation notation, std::string_view text) {
    const std::vector<std::string_view> lists = split(text, ':');
    // Checked outside the try block, so this message does not get the prefix added below.
    if (lists.size() != 3)
        throw std::invalid_argument("Pattern must have 3 sections: w:b:empty");
    try {
        const PieceList white = parsePieceList(notation, lists[0]);
        const PieceList black = parsePieceList(notation, lists[1]);
        return {{white.men, white.kings, black.men, black.kings},
                parseSquareList(notation, lists[2])};
    } catch (const std::logic_error& failure) {
        // std::invalid_argument and std::out_of_range both derive from std::logic_error, so either
        // comes out as one kind of error that names the pattern as its cause.
        throw std::invalid_argument(concat("Bad pattern: ", failure.what()));
    }
}

void patternSearch(ProbeTableStore& store, const ProbeOptions& options) {
    PatternScan scan(store, options);
    if (options.stats)
        countMatches(scan, store.container, options.json);
    else
        listMatches(scan, store.container, options);
}

}  // namespace kavro
