#pragma once

// Reports on whole tables. They see the packs only, not the table files of large subdivisions.
// Every failure is thrown.

#include <string_view>

#include "probe/probe_options.h"
#include "storage/probe_table_store.h"

namespace kavro {

void listSubdivisions(ProbeTableStore& store, const ProbeOptions& options);

/// The MTC and DTW histograms of one subdivision, or of all that match a pattern.
void metricInfo(ProbeTableStore& store, const ProbeOptions& options);

/// The positions of a subdivision that have a given MTC value or a given distance.
void printMetricPositions(ProbeTableStore& store, const ProbeOptions& options);

/// "*" stands for any run of characters; the whole name must match.
bool globMatch(std::string_view pattern, std::string_view name);

}  // namespace kavro
