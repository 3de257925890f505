#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/subdiv_container.h"
#include "solver/table_access.h"

namespace kavro {

/// Finds positions with black to move in the tables, which hold them turned round.
///
/// Finding the subdivision and ranking the men is most of that work, and thousands of neighbouring
/// positions differ only in their kings. So the answer for each set of men is remembered.
template <class Rules>
class BlockFinder {
public:
    struct Block {
        KingBlock kings;
        TableView table;

        std::uint64_t indexOf(const PieceSets& position) const {
            return kings.template indexOf<Side::Black>(position, Rules::ALL_SQUARES);
        }
    };

    /// `layouts` has the layout of each of the container's subdivisions.
    BlockFinder(const SubdivContainer& container, std::span<const SubdivLayout> layouts)
        : container_(container), layouts_(layouts) {}

    /// `tableOf` gives the table of a subdivision and is asked only for a block that is not
    /// remembered. The result holds until the next call.
    const Block& find(const PieceSets& position, auto tableOf) {
        // No board reaches the top byte of a word.
        const std::uint64_t whiteKey = position.whiteMen | popCount(position.whiteKings) << 56;
        const std::uint64_t blackKey = position.blackMen | popCount(position.blackKings) << 56;
        Entry& entry = entries_[(whiteKey * 0x9e3779b97f4a7c15 + blackKey * 0xc2b2ae3d27d4eb4f) >>
                                (64 - ENTRY_BITS)];
        if (entry.whiteKey != whiteKey || entry.blackKey != blackKey) [[unlikely]]
            entry = {whiteKey, blackKey, locate(position, tableOf)};
        return entry.block;
    }

private:
    static constexpr int ENTRY_BITS = 8;

    /// Keys of 0 mark an unused entry: there is no position without pieces.
    struct Entry {
        std::uint64_t whiteKey = 0;
        std::uint64_t blackKey = 0;
        Block block{};
    };

    [[gnu::noinline]] Block locate(PieceSets position, auto tableOf) const {
        const PieceSets turned = flipPosition(position, Rules::FIELD_SIZE);
        const Subdiv* subdiv = container_.findSubdiv(turned);
        if (subdiv == nullptr)
            return {};
        return {layouts_[subdiv->ordinal].blockOf(turned.whiteMen, turned.blackMen),
                tableOf(*subdiv)};
    }

    const SubdivContainer& container_;
    std::span<const SubdivLayout> layouts_;
    std::array<Entry, 1 << ENTRY_BITS> entries_{};
};

}  // namespace kavro
