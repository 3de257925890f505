#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "storage/wdl_value.h"

namespace kavro {

/// The values written in one pass.
using IterationStats = ResultCounts;

/// The positions decided in one pass, in ascending order, unless there were too many to be of use.
struct BoundedIndices {
    static constexpr std::uint64_t NO_LIMIT = std::numeric_limits<std::uint64_t>::max();

    std::vector<std::uint64_t> indices;
    std::uint64_t limit = NO_LIMIT;
    bool overflowed = false;  ///< then the list is empty and stays so

    void push(std::uint64_t index) {
        if (indices.size() == limit)
            overflow();
        if (!overflowed)
            indices.push_back(index);
    }

    void overflow() {
        overflowed = true;
        indices = std::vector<std::uint64_t>();
    }

    bool hasFewerThan(std::uint64_t size) const { return !overflowed && indices.size() < size; }
};

struct PassResult {
    IterationStats stats;
    BoundedIndices decided;

    /// The results of consecutive stretches of a table as one, its list bounded by `limit`.
    static PassResult join(std::span<PassResult> stretches, std::uint64_t limit) {
        PassResult whole{{}, {{}, limit}};
        for (const PassResult& stretch : stretches)
            whole.stats += stretch.stats;
        if (whole.stats.decided() > limit) {
            whole.decided.overflow();
            return whole;
        }
        std::vector<std::uint64_t>& indices = whole.decided.indices;
        indices.reserve(whole.stats.decided());
        for (PassResult& stretch : stretches) {
            indices.insert(indices.end(), stretch.decided.indices.begin(),
                           stretch.decided.indices.end());
            stretch = PassResult();
        }
        return whole;
    }
};

}  // namespace kavro
