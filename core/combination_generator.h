#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/combination.h"

namespace kavro {

/// Places ordered groups of identical pieces on ranges of squares, no two on one square.
///
/// Placements are numbered in mixed radix, one digit for each group and the last group changing
/// fastest. The numbering is dense when the room left to a group does not depend on where the
/// earlier groups stand, as in every subdivision. For other layouts only count() is exact.
///
/// Add all groups first. A generator belongs to one thread.
class CombinationGenerator {
public:
    /// `fieldSize` is at most MAX_FIELD_SIZE.
    explicit CombinationGenerator(std::uint64_t fieldSize);

    /// Adds a group on [lowerBound, upperBound) and returns its number; an upperBound of 0 stands
    /// for the end of the board. Throws std::invalid_argument if the range cannot hold it.
    std::uint64_t addGenerator(std::uint64_t pieces, std::uint64_t lowerBound = 0,
                               std::uint64_t upperBound = 0);
    /// The same for a group that fills its range from the top.
    std::uint64_t addReversedGenerator(std::uint64_t pieces, std::uint64_t lowerBound = 0,
                                       std::uint64_t upperBound = 0);

    /// Goes to the first placement; isValid() tells whether there is one.
    void reset();
    /// Goes to the next placement, or becomes invalid and returns false.
    bool next();
    bool isValid() const { return valid_; }

    std::uint64_t count() const;
    /// The number of the current placement; 0 when there is none.
    std::uint64_t index() const;

    /// Goes to the placement with that number; throws std::out_of_range if there is none. Only the
    /// digits that change are decoded, so nearby indices are cheap.
    void setIndex(std::uint64_t index) {
        if (run_.lastIndex - index >= run_.length)
            startRun(index);
        if (run_.length != 0)
            taken_.back() =
                run_.fixed | squareBefore(run_.lastIndex - index, run_.free, run_.order);
    }

    /// The squares of a group, in the order it fills its range.
    std::vector<std::uint64_t> positions(std::uint64_t group) const;
    void setPositions(std::uint64_t group, std::span<const std::uint64_t> squares);

    /// The squares of all groups before `group`, which may be groupCount().
    SquareSet occupiedBefore(std::uint64_t group) const { return taken_[group]; }

    std::uint64_t groupCount() const { return groups_.size(); }
    std::uint64_t pieces(std::uint64_t group) const { return groupAt(group).pieces; }
    std::uint64_t totalPieces() const;

private:
    struct Generator {
        std::uint64_t pieces;
        Order order;
        std::uint64_t lowerBound;
        std::uint64_t upperBound;
        SquareSet range;
        std::uint64_t radix;           ///< placements of this group
        std::uint64_t multiplier = 1;  ///< placements of the later groups
        std::uint64_t lastIndex = 0;   ///< the last index that keeps this group where it stands
    };

    /// The last piece of a group while it is being decoded.
    struct LastPiece {
        SquarePicker free;      ///< the group's free squares
        std::uint64_t beyond;   ///< how many of them lie beyond the piece
        std::uint64_t choices;  ///< how many lie beyond the piece before it; 0 in an empty group
    };

    /// A stretch of indices over which only the very last piece moves.
    struct Run {
        std::uint64_t lastIndex = 0;
        std::uint64_t length = 0;
        SquareSet fixed = 0;
        SquarePicker free;
        Order order = Order::Forward;
    };

    std::uint64_t addGroup(std::uint64_t pieces, std::uint64_t lowerBound, std::uint64_t upperBound,
                           Order order);
    const Generator& groupAt(std::uint64_t group) const;
    SquareSet squaresOfGroup(std::size_t group) const { return taken_[group + 1] ^ taken_[group]; }
    SquareSet freeFor(std::size_t group) const { return groups_[group].range & ~taken_[group]; }

    bool advance(std::size_t group);
    bool placeFirstFrom(std::size_t group);
    void startRun(std::uint64_t index);
    LastPiece placeAllButLast(std::size_t group, std::uint64_t after);
    void forgetDecoding();

    std::uint64_t fieldSize_;
    std::vector<Generator> groups_;
    std::vector<SquareSet> taken_{0};  ///< entry g: the squares of the groups before g
    SquareSet takenAtFirst_ = 0;       ///< with every group on its lowest free squares
    std::uint64_t indexCount_ = 1;
    bool valid_ = false;
    std::size_t decodedGroups_ = 0;  ///< leading groups whose lastIndex is up to date
    Run run_;
};

}  // namespace kavro
