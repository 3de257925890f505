/*
 * Describes a subdivision as a row of piece groups, each with its squares and its number of
 * placements, and numbers positions by them. The constructor adds white's men by section, then
 * black's men, white's kings and black's kings. This order is fixed: a group's free squares depend
 * on the groups before it, and blockOf() weighs the men's groups in the same order.
 */
#include "core/subdiv_layout.h"

namespace kavro {

// The upper bound is exclusive. On 8x8 with two sections the bounds are 0 to 4, 4 to 16 and 16 to
// 28; the last range, the rest, always ends at the crowning row. Without sections, section 0 is
// itself the rest.
SquareBounds whiteSectionBounds(std::uint64_t section, std::uint64_t sectionCount,
                                std::uint64_t fieldSize, std::uint64_t rowSize) {
    const std::uint64_t crowningRow = fieldSize - rowSize;
    if (section == 0)
        return {0, sectionCount == 0 ? crowningRow : rowSize};
    const std::uint64_t chunkSize = (crowningRow - rowSize) / sectionCount;
    const std::uint64_t lower = rowSize + (section - 1) * chunkSize;
    return {lower, section == sectionCount ? crowningRow : lower + chunkSize};
}

SubdivLayout::SubdivLayout(const SubdivBase& material, std::uint64_t fieldSize,
                           std::uint64_t rowSize)
    : fieldSize_(fieldSize) {
    const std::uint64_t sectionCount = material.sections.size();
    for (std::uint64_t section = 0; section <= sectionCount; ++section) {
        const auto [lower, upper] = whiteSectionBounds(section, sectionCount, fieldSize, rowSize);
        addGroup(material.menIn(section).white, lower, upper, Order::Forward);
    }
    // The end marks are taken as the groups are added, because a group without pieces is left out
    // and the positions vary.
    whiteMenEnd_ = numGens_;
    for (std::uint64_t section = 0; section <= sectionCount; ++section) {
        const auto [lower, upper] = whiteSectionBounds(section, sectionCount, fieldSize, rowSize);
        addGroup(material.menIn(section).black, fieldSize - upper, fieldSize - lower,
                 Order::Reversed);
    }
    menEnd_ = numGens_;
    addGroup(material.whiteKings, 0, fieldSize, Order::Forward);
    whiteKingsEnd_ = numGens_;
    addGroup(material.blackKings, 0, fieldSize, Order::Reversed);

    // For one placement of the men, the king groups together give a block of this many positions.
    for (const MaskGroup& kings : groups().subspan(menEnd_))
        blockSize_ *= kings.radix;
    // Without black kings the last group is of another kind, and its radix is not the length
    // wanted here.
    if (material.blackKings != 0)
        rowLength_ = groups().back().radix;
}

void SubdivLayout::addGroup(std::uint64_t count, std::uint64_t lowerBound, std::uint64_t upperBound,
                            Order order) {
    if (count == 0)
        return;
    // An earlier group lies wholly inside this range or wholly outside it.
    const SquareSet region = squareRange(lowerBound, upperBound);
    // Men of both colours need at least one section: without any, white's 0 to 28 and black's 4 to
    // 32 would overlap only in part. For example, 3 white men already in a chunk of 12 squares
    // leave 9 for 2 black men, which makes 36 placements.
    std::uint64_t free = upperBound - lowerBound;
    for (const MaskGroup& earlier : groups())
        if ((earlier.regionMask & region) != 0)
            free -= earlier.count;

    const std::uint64_t radix = choose(free, count);
    count_ *= radix;
    groups_.at(numGens_++) = {region,
                              count,
                              radix,
                              static_cast<std::uint8_t>(lowerBound),
                              static_cast<std::uint8_t>(upperBound),
                              order};
}

std::unique_ptr<CombinationGenerator> SubdivLayout::makeGenerator() const {
    auto generator = std::make_unique<CombinationGenerator>(fieldSize_);
    for (const MaskGroup& group : groups()) {
        if (group.order == Order::Forward)
            generator->addGenerator(group.count, group.lowerBound, group.upperBound);
        else
            generator->addReversedGenerator(group.count, group.lowerBound, group.upperBound);
    }
    return generator;
}

// Builds a mixed-radix number of the blocks that come after this one, and subtracts from the last
// index. With men radices 4 and 3 and blocks of 10 there are 120 positions; 1 and 2 placements
// after give 1 * 3 + 2 = 5 blocks, and 119 - 50 = 69 is the last index of this block.
KingBlock SubdivLayout::blockOf(SquareSet whiteMen, SquareSet blackMen) const {
    std::uint64_t blocksAfter = 0;
    for (const MaskGroup& group : groups().first(whiteMenEnd_))
        blocksAfter = blocksAfter * group.radix + placementsAfter(whiteMen & group.regionMask,
                                                                  group.regionMask, Order::Forward);
    // White's men are taken off the squares first, in line with the free squares that addGroup()
    // counted for black.
    for (const MaskGroup& group : groups().first(menEnd_).subspan(whiteMenEnd_))
        blocksAfter = blocksAfter * group.radix + placementsAfter(blackMen & group.regionMask,
                                                                  group.regionMask & ~whiteMen,
                                                                  Order::Reversed);
    return {count_ - 1 - blocksAfter * blockSize_, rowLength_};
}

std::uint64_t SubdivLayout::bitmaskToIndex(const PieceSets& pieces) const {
    return blockOf(pieces.whiteMen, pieces.blackMen)
        .indexOf<Side::White>(pieces, squareRange(0, fieldSize_));
}

}  // namespace kavro
