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
        const Key white = keyOf(position.whiteMen, position.whiteKings);
        const Key black = keyOf(position.blackMen, position.blackKings);
        Entry& entry = entries_[slotOf(white, black)];
        if (entry.white != white || entry.black != black) [[unlikely]]
            entry = {white, black, locate(white, black, tableOf)};
        return entry.block;
    }

private:
    static constexpr int ENTRY_BITS = 8;

    /// A colour's men and, in the top byte, which no board reaches, the number of its kings.
    using Key = std::uint64_t;

    /// Keys of 0 mark an unused entry: there is no position without pieces.
    struct alignas(64) Entry {
        Key white = 0;
        Key black = 0;
        Block block{};
    };

    static Key keyOf(SquareSet men, SquareSet kings) { return men | popCount(kings) << 56; }
    static std::size_t slotOf(Key white, Key black) {
        return ((white + std::rotr(black, 13)) * 0x9e3779b97f4a7c15) >> (64 - ENTRY_BITS);
    }
    // Turning the board shifts the top byte out.
    static SquareSet turnedMen(Key key) { return reverseBits(key, Rules::FIELD_SIZE); }
    static SquareSet asManyKings(Key key) { return squareBit(Square(key >> 56)) - 1; }

    [[gnu::noinline]] Block locate(Key white, Key black, auto tableOf) const {
        const PieceSets turned{turnedMen(black), asManyKings(black), turnedMen(white),
                               asManyKings(white)};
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
