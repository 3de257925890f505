#pragma once

#include <cstdint>
#include <vector>

#include "core/subdiv_container.h"

namespace kavro {

/// Subdivisions in the order they are to be solved. Of a subdivision and its mirror only one is
/// listed, since they are solved together.
using WorkList = std::vector<const Subdiv*>;

/// Falls whenever a man advances into another section.
std::uint64_t subdivOrderKey(const Subdiv& subdiv);

/// Each subdivision comes after all that its moves lead to.
WorkList buildWorkList(const SubdivContainer& container);

/// The entries that have to be solved before `goal`, then `goal` itself.
WorkList restrictWorkList(WorkList all, const Subdiv& goal);

}  // namespace kavro
