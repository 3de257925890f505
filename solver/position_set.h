#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "solver/table_access.h"

namespace kavro {

/// A set of a table's positions that many threads may add to. As a bitmap it is in order and free
/// of duplicates without sorting; a flag for each stretch lets a sweep pass over the empty ones.
class PositionSet {
public:
    static constexpr std::uint64_t STRETCH = 16 * MASK_WIDTH;

    explicit PositionSet(std::uint64_t positionCount)
        : words_(divideRoundingUp(positionCount, MASK_WIDTH)),
          stretchUsed_(divideRoundingUp(positionCount, STRETCH)) {}

    /// Returns whether the position is new to the set.
    bool insert(std::uint64_t index) {
        std::atomic<PositionMask>& word = words_[index / MASK_WIDTH];
        const PositionMask bit = PositionMask{1} << (index % MASK_WIDTH);
        const PositionMask before = word.load(RELAXED);
        if ((before & bit) != 0)
            return false;
        if (before == 0 && !stretchUsed_[index / STRETCH].load(RELAXED))
            stretchUsed_[index / STRETCH].store(true, RELAXED);
        return (word.fetch_or(bit, RELAXED) & bit) == 0;
    }

    // Taking empties the set for the next pass. It must not overlap with inserting, and each
    // stretch belongs to one thread.

    /// Whether the stretch that begins at `first` holds anything; its masks must then be taken.
    bool takeStretch(std::uint64_t first) { return take(stretchUsed_[first / STRETCH]); }
    PositionMask takeMask(std::uint64_t first) { return take(words_[first / MASK_WIDTH]); }

private:
    // The end of a dispatch orders everything that matters.
    static constexpr std::memory_order RELAXED = std::memory_order_relaxed;

    template <class Value>
    static Value take(std::atomic<Value>& cell) {
        const Value value = cell.load(RELAXED);
        if (value != Value{})
            cell.store(Value{}, RELAXED);
        return value;
    }

    std::vector<std::atomic<PositionMask>> words_;
    std::vector<std::atomic<bool>> stretchUsed_;
};

}  // namespace kavro
