#pragma once

#include <atomic>
#include <span>

#include "solver/table_access.h"
#include "storage/table_store.h"

namespace kavro {

/// What the workers of one pass share. None of the tables they look into is written by the pass.
struct PassContext {
    TableStore& store;
    std::span<const SubdivLayout> layouts;  ///< by ordinal
    std::span<std::atomic<bool>> probed;    ///< by ordinal: some move has led there
    bool giveaway;

    const Subdiv& half;       ///< the half being written
    const Subdiv& otherHalf;  ///< its mirror, where the quiet moves of kings lead
    TableView otherTable;     ///< the mirror's table; a snapshot if the half is its own mirror
};

}  // namespace kavro
