#pragma once

#include "probe/probe_options.h"
#include "storage/probe_table_store.h"

namespace kavro {

/// Prints the value of the position `options.fen` and of each of its moves: one report from the DTW
/// table and one from the WDL table, as far as they exist. Every failure is thrown.
void probePosition(ProbeTableStore& store, const ProbeOptions& options);

}  // namespace kavro
