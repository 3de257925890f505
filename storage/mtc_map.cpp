#include "storage/mtc_map.h"

#include <algorithm>

namespace kavro {

IndexList::IndexList(std::span<const std::uint64_t> indices) : size_(indices.size()) {
    constexpr std::size_t LANDMARK_SPACING = 512;
    gaps_.reserve(indices.size() + indices.size() / 2);
    std::uint64_t previous = 0;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        std::uint64_t gap = indices[i] - previous;
        for (; gap >= 0x80; gap >>= 7)
            gaps_.push_back(static_cast<std::uint8_t>(gap | 0x80));
        gaps_.push_back(static_cast<std::uint8_t>(gap));
        previous = indices[i];
        if (i % LANDMARK_SPACING == 0)
            landmarks_.push_back({previous, gaps_.size()});
    }
    gaps_.shrink_to_fit();
}

bool IndexList::contains(std::uint64_t index) const {
    const auto beyond =
        std::partition_point(landmarks_.begin(), landmarks_.end(),
                             [index](const Landmark& landmark) { return landmark.index <= index; });
    if (beyond == landmarks_.begin())
        return false;

    std::uint64_t reached = std::prev(beyond)->index;
    const std::uint8_t* next = gaps_.data() + std::prev(beyond)->nextGap;
    while (reached < index && next != gaps_.data() + gaps_.size())
        reached += readGap(next);
    return reached == index;
}

std::int32_t mtcValueOf(const MtcMap& map, std::uint64_t index) {
    for (const auto& [key, indices] : map)
        if (indices.contains(index))
            return key;
    return 0;
}

}  // namespace kavro
