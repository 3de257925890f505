/*
 * Tallies every entry of a table by result and writes the tally as one line of text. Both
 * overloads read the table from end to end, but only the DTW one tracks a greatest distance;
 * text() leaves that part out when it is 0.
 */
#include "generator/table_summary.h"

#include <algorithm>

#include "core/text.h"

namespace kavro {

std::string TableSummary::text() const {
    return concat(positions, " pos W=", results.wins, " D=", results.draws, " L=", results.losses,
                  maxDistance != 0 ? concat(" maxDist=", maxDistance) : "");
}

TableSummary summarise(const WdlTable& table) {
    TableSummary summary{table.positionCount, {}};
    for (std::uint64_t index = 0; index < table.positionCount; ++index)
        summary.results.countResult(table.get(index));
    return summary;
}

TableSummary summarise(const DtwTable& table, bool giveaway) {
    TableSummary summary{table.size(), {}};
    for (const DtwByte byte : table) {
        summary.results.countResult(dtwResultOf(byte, giveaway));
        summary.maxDistance = std::max(summary.maxDistance, dtwDistanceOf(byte));
    }
    return summary;
}

}  // namespace kavro
