#pragma once

#include <cstdint>
#include <string>

#include "storage/dtw_table.h"
#include "storage/wdl_table.h"

namespace kavro {

struct TableSummary {
    std::uint64_t positions = 0;
    ResultCounts results;
    std::uint16_t maxDistance = 0;  ///< 0 for a WDL table

    /// "992 pos W=194 D=796 L=2 maxDist=3"
    std::string text() const;
};

TableSummary summarise(const WdlTable& table);
TableSummary summarise(const DtwTable& table, bool giveaway);

}  // namespace kavro
