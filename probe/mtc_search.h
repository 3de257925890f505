#pragma once

#include <span>

#include "probe/game.h"
#include "probe/probe_move.h"
#include "probe/probe_options.h"
#include "storage/probe_table_store.h"

namespace kavro {

struct SearchRoot {
    GamePosition position;
    WdlValue result;
    const MoveList& moves;
};

/// Separates the best moves by search when several are too near a conversion to have an MTC value.
/// Sets their scores and moves the `bestMtc` marks accordingly. `records` has one entry for each of
/// the root's moves.
///
/// With `options.trace` the moves marked `bestDtw` are followed on the process's own standard
/// error, which a host does not capture.
void runMtcSearch(ProbeTableStore& store, const ProbeOptions& options, const SearchRoot& root,
                  std::span<ProbeMove> records);

}  // namespace kavro
