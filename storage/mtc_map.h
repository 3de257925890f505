#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "storage/bytes.h"

namespace kavro {

/// A set of position indices, held as the gaps between them. That takes little more than a byte
/// for each; at eight bytes the lists of a large database would outgrow its tables.
class IndexList {
public:
    IndexList() = default;
    /// `indices` must be strictly ascending.
    explicit IndexList(std::span<const std::uint64_t> indices);

    /// Adds indices for as long as each is above all before it, and returns those that are left.
    std::span<const std::uint64_t> append(std::span<const std::uint64_t> indices);
    void shrinkToFit() { gaps_.shrink_to_fit(); }

    std::uint64_t size() const { return size_; }
    bool contains(std::uint64_t index) const;

    /// Visits the indices in ascending order.
    void forEach(auto visit) const {
        const std::uint8_t* next = gaps_.data();
        std::uint64_t index = 0;
        for (std::uint64_t left = size_; left != 0; --left)
            visit(index += readGap(next));
    }

private:
    /// Where a search may start: an index of the list and the gaps that follow it.
    struct Landmark {
        std::uint64_t index;
        std::uint64_t nextGap;
    };

    /// Seven bits to a byte, lowest first; the high bit says that more follow.
    static std::uint64_t readGap(const std::uint8_t*& next) {
        std::uint64_t gap = 0;
        for (int shift = 0;; shift += 7) {
            const std::uint64_t byte = *next++;
            gap |= (byte & 0x7f) << shift;
            if (byte < 0x80)
                return gap;
        }
    }

    std::uint64_t size_ = 0;
    std::uint64_t last_ = 0;
    Bytes gaps_;
    std::vector<Landmark> landmarks_;
};

/// For each MTC value, the positions of a subdivision that the pass of that number decided.
using MtcMap = std::map<std::int32_t, IndexList>;

/// The smallest key that lists the position, or 0.
std::int32_t mtcValueOf(const MtcMap& map, std::uint64_t index);

}  // namespace kavro
