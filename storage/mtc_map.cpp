/*
 * Packs ascending indices into gaps of varying length and finds one again by adding up gaps from a
 * landmark nearby. append() sets a landmark at the start of each run of at most 512 indices, so
 * contains() does a binary search and then reads no more than 512 gaps. The gap that leads to a
 * landmark is stored too, so the gaps alone give the whole list.
 */
#include "storage/mtc_map.h"

#include <algorithm>
#include <array>

namespace kavro {
namespace {

/// The inverse of readGap(); returns the end of what it has written, and may touch one byte more.
std::uint8_t* putGap(std::uint8_t* out, std::uint64_t gap) {
    // Ends once the rest fits into 14 bits, which the two bytes below can hold.
    for (; gap >= 0x4000; gap >>= 7)
        *out++ = static_cast<std::uint8_t>(gap | 0x80);
    // Gaps of one byte and of two follow each other too irregularly for a branch.
    const std::uint64_t twoBytes = gap >= 0x80 ? 1 : 0;
    // A gap of 300 gives 0xAC (its low seven bits, 44, and the high bit) and then 300 >> 7 = 2;
    // read back, 44 + 2 * 128 = 300.
    out[0] = static_cast<std::uint8_t>(gap | twoBytes << 7);
    out[1] = static_cast<std::uint8_t>(gap >> 7);
    return out + 1 + twoBytes;
}

}  // namespace

IndexList::IndexList(std::span<const std::uint64_t> indices) {
    gaps_.reserve(indices.size() + indices.size() / 2);
    append(indices);
    shrinkToFit();
}

std::span<const std::uint64_t> IndexList::append(std::span<const std::uint64_t> indices) {
    constexpr std::size_t LANDMARK_SPACING = 512;
    constexpr std::size_t LONGEST_GAP = 10;
    // With an empty list the first index may be 0, which is not above `last_` and is stored as a
    // gap of 0.
    while (!indices.empty() && (size_ == 0 || indices[0] > last_)) {
        std::array<std::uint8_t, LANDMARK_SPACING * LONGEST_GAP> gaps;
        std::uint8_t* end = putGap(gaps.data(), indices[0] - last_);
        // `nextGap` points behind the gap just written, because the landmark's own index already
        // includes it.
        landmarks_.push_back({indices[0], gaps_.size() + std::size_t(end - gaps.data())});

        const std::size_t most = std::min(indices.size(), LANDMARK_SPACING);
        std::size_t count = 1;
        // A run also ends at an index that does not ascend, and the outer loop then stops there:
        // of 5, 9, 7 the first two are stored and 7 is returned.
        for (; count < most && indices[count] > indices[count - 1]; ++count)
            end = putGap(end, indices[count] - indices[count - 1]);
        gaps_.insert(gaps_.end(), gaps.data(), end);
        size_ += count;
        last_ = indices[count - 1];
        indices = indices.subspan(count);
    }
    return indices;
}

bool IndexList::contains(std::uint64_t index) const {
    const auto beyond =
        std::partition_point(landmarks_.begin(), landmarks_.end(),
                             [index](const Landmark& landmark) { return landmark.index <= index; });
    if (beyond == landmarks_.begin())
        return false;

    std::uint64_t reached = std::prev(beyond)->index;
    const std::uint8_t* next = gaps_.data() + std::prev(beyond)->nextGap;
    // The second condition matters for an index above the last one, where the gaps run out first.
    while (reached < index && next != gaps_.data() + gaps_.size())
        reached += readGap(next);
    return reached == index;
}

std::int32_t mtcValueOf(const MtcMap& map, std::uint64_t index) {
    // The map goes through its keys in ascending order, so the first hit has the smallest.
    for (const auto& [key, indices] : map)
        if (indices.contains(index))
            return key;
    return 0;
}

}  // namespace kavro
