#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "core/board_position.h"
#include "core/combination_generator.h"
#include "core/subdiv_base.h"

namespace kavro {

/// The pieces of one kind that stand on one range of squares: one digit of a position's index.
struct MaskGroup {
    SquareSet regionMask;
    std::uint64_t count;
    std::uint64_t radix;  ///< the number of its placements
    std::uint8_t lowerBound;
    std::uint8_t upperBound;
    Order order;  ///< white's groups are forward, black's reversed
};

/// The positions of a subdivision that have their men on the same squares. They lie side by side
/// in its tables, because the kings are the last two digits of an index.
struct KingBlock {
    std::uint64_t lastIndex;
    std::uint64_t rowLength;  ///< placements of the last digit, the waiting side's kings

    /// The last index of the row in which the side to move has its kings on `kings`.
    ///
    /// Tables hold positions with white to move. One with black to move is ranked as it stands,
    /// without turning the board: black's kings come first and are counted from the top.
    template <Side toMove>
    std::uint64_t rowEnd(SquareSet kings, SquareSet freeOfMen) const {
        return lastIndex - rowLength * placementsAfter(kings, freeOfMen, orderOf(toMove));
    }

    template <Side toMove>
    std::uint64_t indexOf(const PieceSets& pieces, SquareSet board) const {
        const SquareSet moving = pieces.kingsOf(toMove);
        const SquareSet waiting = pieces.kingsOf(opponentOf(toMove));
        const SquareSet free = board & ~(pieces.whiteMen | pieces.blackMen);
        return rowEnd<toMove>(moving, free) -
               placementsAfter(waiting, free & ~moving, orderOf(opponentOf(toMove)));
    }

    static constexpr Order orderOf(Side side) {
        return side == Side::White ? Order::Forward : Order::Reversed;
    }
};

/// The groups of a subdivision, in index order: white men by section, black men by section, white
/// kings, black kings; empty groups are left out. This fixes the numbering of every table.
class SubdivLayout {
public:
    static constexpr std::size_t MAX_GENS = 2 * MAX_SECTIONS + 4;

    SubdivLayout(const SubdivBase& material, std::uint64_t fieldSize, std::uint64_t rowSize);

    std::span<const MaskGroup> groups() const { return {groups_.data(), numGens_}; }

    /// The number of positions, for a material shaped as a container shapes it.
    std::uint64_t count() const { return count_; }

    /// Throws std::invalid_argument if a group does not fit its range.
    std::unique_ptr<CombinationGenerator> makeGenerator() const;

    /// The current position of a generator made by makeGenerator().
    PieceSets generatorToBitboards(const CombinationGenerator& generator) const {
        const SquareSet whiteMen = generator.occupiedBefore(whiteMenEnd_);
        const SquareSet men = generator.occupiedBefore(menEnd_);
        const SquareSet allButBlackKings = generator.occupiedBefore(whiteKingsEnd_);
        return {whiteMen, allButBlackKings ^ men, men ^ whiteMen,
                generator.occupiedBefore(numGens_) ^ allButBlackKings};
    }

    /// The men, like the position of bitmaskToIndex(), must belong to this subdivision.
    KingBlock blockOf(SquareSet whiteMen, SquareSet blackMen) const;
    std::uint64_t bitmaskToIndex(const PieceSets& pieces) const;

private:
    void addGroup(std::uint64_t count, std::uint64_t lowerBound, std::uint64_t upperBound,
                  Order order);

    std::uint64_t fieldSize_;
    std::uint64_t count_ = 1;
    std::uint64_t rowLength_ = 1;
    std::uint64_t blockSize_ = 1;
    std::size_t whiteMenEnd_ = 0;
    std::size_t menEnd_ = 0;
    std::size_t whiteKingsEnd_ = 0;
    std::size_t numGens_ = 0;
    std::array<MaskGroup, MAX_GENS> groups_;  ///< only the first numGens_ are set
};

/// Turns the indices of one subdivision into positions; fastest when they come in ascending order.
class PositionDecoder {
public:
    explicit PositionDecoder(const SubdivLayout& layout)
        : layout_(layout), generator_(std::move(*layout.makeGenerator())) {}

    PieceSets operator()(std::uint64_t index) {
        generator_.setIndex(index);
        return layout_.generatorToBitboards(generator_);
    }

private:
    SubdivLayout layout_;
    CombinationGenerator generator_;
};

struct SquareBounds {
    std::uint64_t lower;
    std::uint64_t upper;  ///< exclusive
};

/// Where white's men of a section stand, `sectionCount` being the rest; black's are opposite.
SquareBounds whiteSectionBounds(std::uint64_t section, std::uint64_t sectionCount,
                                std::uint64_t fieldSize, std::uint64_t rowSize);

}  // namespace kavro
