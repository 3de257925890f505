/*
 * Walks, counts, ranks and decodes placements of several groups of identical pieces, each group on
 * squares of its range that earlier groups leave free. Entry g of taken_ holds the squares of the
 * groups before g, so moving one group affects every later entry. Both next() and index() order
 * placements like an odometer whose last group turns fastest. A placement comes from reset(),
 * startRun() or setPositions(), and next() goes on from there.
 */
#include "core/combination_generator.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace kavro {
namespace {

SquareSet firstOf(SquareSet squares, Order order) {
    return order == Order::Forward ? lowestBit(squares) : std::bit_floor(squares);
}

SquareSet lastOf(SquareSet squares, Order order) {
    return order == Order::Forward ? std::bit_floor(squares) : lowestBit(squares);
}

/// The first `count` of `squares`, or all of them if there are fewer.
SquareSet firstSquares(SquareSet squares, std::uint64_t count, Order order) {
    SquareSet first = 0;
    for (; count != 0; --count)
        first |= firstOf(squares & ~first, order);
    return first;
}

// Takes a single square. The result can reach past the board, so the caller masks it: for square
// 3, forward gives 4 to 63 and reversed gives 0 to 2.
SquareSet squaresBeyond(SquareSet square, Order order) {
    return order == Order::Forward ? ~(square | (square - 1)) : square - 1;
}

/// Counts placements by cutting the board at every range bound: the squares of one segment are
/// interchangeable for every group, so only the number of pieces put into each matters.
class PlacementCounter {
public:
    struct Demand {
        std::uint64_t pieces;
        std::uint64_t lowerBound;
        std::uint64_t upperBound;
    };

    explicit PlacementCounter(std::vector<Demand> demands) : demands_(std::move(demands)) {
        for (const Demand& demand : demands_)
            bounds_.insert(bounds_.end(), {demand.lowerBound, demand.upperBound});
        std::sort(bounds_.begin(), bounds_.end());
        bounds_.erase(std::unique(bounds_.begin(), bounds_.end()), bounds_.end());
        for (std::size_t segment = 0; segment + 1 < bounds_.size(); ++segment)
            capacities_.push_back(bounds_[segment + 1] - bounds_[segment]);
    }

    // Counts the ways to place this group and the later ones on what capacities_ still holds. Past
    // the last group the span is empty, so the product of 1 ends the recursion.
    std::uint64_t waysFrom(std::size_t group) {
        const std::span<const Demand> remaining = std::span(demands_).subspan(group);
        if (std::all_of(remaining.begin(), remaining.end(),
                        [this](const Demand& demand) { return coversAllSegments(demand); }))
            return waysAnywhere(remaining);
        const auto first = std::find(bounds_.begin(), bounds_.end(), demands_[group].lowerBound);
        return distribute(group, demands_[group].pieces,
                          static_cast<std::size_t>(first - bounds_.begin()));
    }

private:
    bool coversAllSegments(const Demand& demand) const {
        return demand.lowerBound == bounds_.front() && demand.upperBound == bounds_.back();
    }

    /// For groups that may stand anywhere, as kings do, the segments make no difference.
    std::uint64_t waysAnywhere(std::span<const Demand> demands) const {
        std::uint64_t free =
            std::accumulate(capacities_.begin(), capacities_.end(), std::uint64_t{0});
        std::uint64_t ways = 1;
        for (const Demand& demand : demands) {
            // Once the pieces outnumber the squares this factor is 0, so it does not matter that
            // free then wraps around.
            ways *= choose(free, demand.pieces);
            free -= demand.pieces;
        }
        return ways;
    }

    // Tries each split of the pieces between this segment and later ones. With one piece on 0 to 4
    // and one on 2 to 6 (ends not included), the first has 2 squares that leave the second 4, and
    // 2 that leave it 3: 2 * 4 + 2 * 3 = 14.
    std::uint64_t distribute(std::size_t group, std::uint64_t pieces, std::size_t segment) {
        if (bounds_[segment] == demands_[group].upperBound)
            return pieces == 0 ? waysFrom(group + 1) : 0;
        const std::uint64_t capacity = capacities_[segment];
        std::uint64_t ways = 0;
        for (std::uint64_t here = 0; here <= std::min(pieces, capacity); ++here) {
            // Later groups are counted inside the recursive call, so they must see these squares
            // as used; the old value is put back after the loop.
            capacities_[segment] = capacity - here;
            ways += choose(capacity, here) * distribute(group, pieces - here, segment + 1);
        }
        capacities_[segment] = capacity;
        return ways;
    }

    std::vector<Demand> demands_;
    std::vector<std::uint64_t> bounds_;
    std::vector<std::uint64_t> capacities_;
};

}  // namespace

CombinationGenerator::CombinationGenerator(std::uint64_t fieldSize) : fieldSize_(fieldSize) {
    if (fieldSize > MAX_FIELD_SIZE)
        throw std::invalid_argument("fieldSize exceeds the board word");
}

std::uint64_t CombinationGenerator::addGenerator(std::uint64_t pieces, std::uint64_t lowerBound,
                                                 std::uint64_t upperBound) {
    return addGroup(pieces, lowerBound, upperBound, Order::Forward);
}

std::uint64_t CombinationGenerator::addReversedGenerator(std::uint64_t pieces,
                                                         std::uint64_t lowerBound,
                                                         std::uint64_t upperBound) {
    return addGroup(pieces, lowerBound, upperBound, Order::Reversed);
}

std::uint64_t CombinationGenerator::addGroup(std::uint64_t pieces, std::uint64_t lowerBound,
                                             std::uint64_t upperBound, Order order) {
    // Zero stands for the end of the board, so it must be replaced before the checks.
    if (upperBound == 0)
        upperBound = fieldSize_;
    if (lowerBound >= upperBound)
        throw std::invalid_argument("lowerBound >= upperBound");
    if (upperBound > fieldSize_)
        throw std::invalid_argument("upperBound exceeds fieldSize");
    if (pieces > upperBound - lowerBound)
        throw std::invalid_argument("pieces exceeds available positions");

    const SquareSet range = squareRange(lowerBound, upperBound);
    const SquareSet free = range & ~takenAtFirst_;
    // Zero if earlier groups leave too few squares; indexCount_ then becomes 0 and startRun()
    // refuses every index.
    const std::uint64_t radix = choose(popCount(free), pieces);
    takenAtFirst_ |= firstSquares(free, pieces, Order::Forward);
    indexCount_ *= radix;
    for (Generator& earlier : groups_)
        earlier.multiplier *= radix;
    groups_.push_back({pieces, order, lowerBound, upperBound, range, radix});
    taken_.push_back(taken_.back());
    forgetDecoding();
    return groups_.size() - 1;
}

void CombinationGenerator::reset() {
    if (totalPieces() > fieldSize_)
        throw std::invalid_argument("Total pieces exceeds fieldSize");
    forgetDecoding();
    valid_ = placeFirstFrom(0);
}

bool CombinationGenerator::next() {
    if (!valid_)
        return false;
    forgetDecoding();
    std::size_t group = groups_.size();
    // Looks for the last group that can still move; those after it start again from their first
    // placement.
    while (group != 0 && !advance(group - 1))
        --group;
    valid_ = group != 0 && placeFirstFrom(group);
    return valid_;
}

// Later entries of taken_ are out of date after this, so the caller must place those groups anew.
// Pieces are lifted from the last one back until all lifted ones fit beyond the square just
// vacated: on squares 0 to 4, pieces on 1, 3, 4 go to 2, 3, 4.
bool CombinationGenerator::advance(std::size_t group) {
    const Order order = groups_[group].order;
    SquareSet staying = squaresOfGroup(group);
    for (std::uint64_t lifted = 1; staying != 0; ++lifted) {
        const SquareSet piece = lastOf(staying, order);
        staying ^= piece;
        const SquareSet ahead = freeFor(group) & squaresBeyond(piece, order);
        if (popCount(ahead) >= lifted) {
            taken_[group + 1] = taken_[group] | staying | firstSquares(ahead, lifted, order);
            return true;
        }
    }
    return false;
}

bool CombinationGenerator::placeFirstFrom(std::size_t group) {
    for (; group < groups_.size(); ++group) {
        const Generator& generator = groups_[group];
        if (popCount(freeFor(group)) < generator.pieces)
            return false;
        taken_[group + 1] =
            taken_[group] | firstSquares(freeFor(group), generator.pieces, generator.order);
    }
    return true;
}

std::uint64_t CombinationGenerator::count() const {
    std::vector<PlacementCounter::Demand> demands;
    demands.reserve(groups_.size());
    for (const Generator& group : groups_)
        demands.push_back({group.pieces, group.lowerBound, group.upperBound});
    return PlacementCounter(std::move(demands)).waysFrom(0);
}

std::uint64_t CombinationGenerator::index() const {
    if (!valid_)
        return 0;
    std::uint64_t index = 0;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const Generator& group = groups_[g];
        // Ranks count from the end, so they are subtracted from the last one. Forward, pieces on 0
        // and 2 of the free squares 0 to 3 have 3 + 1 = 4 placements after them, which gives 5 - 4
        // = 1.
        const std::uint64_t lastRank = choose(popCount(freeFor(g)), group.pieces) - 1;
        const std::uint64_t after = placementsAfter(squaresOfGroup(g), freeFor(g), group.order);
        index += (lastRank - after) * group.multiplier;
    }
    return index;
}

// Decodes all but the last piece of the last group; the squares open to that piece form a run of
// consecutive indices.
[[gnu::flatten]] void CombinationGenerator::startRun(std::uint64_t index) {
    if (index >= indexCount_)
        throw std::out_of_range("Placement index out of range");

    // An index above lastIndex wraps to a huge difference, so one comparison tests both ends: with
    // lastIndex 14 and multiplier 3, indices 12 to 14 keep the group as it stands.
    std::size_t g = decodedGroups_;
    while (g != 0 && groups_[g - 1].lastIndex - index >= groups_[g - 1].multiplier)
        --g;
    forgetDecoding();
    valid_ = false;
    std::uint64_t rest = (g == 0 ? indexCount_ - 1 : groups_[g - 1].lastIndex) - index;
    for (const std::size_t count = groups_.size(); g < count; ++g) {
        Generator& group = groups_[g];
        // Set before the group is placed, so that if placing it throws, only finished groups count
        // as decoded.
        decodedGroups_ = g;
        if (g + 1 == count) {
            const LastPiece last = placeAllButLast(g, rest);
            run_ = {index + last.beyond, last.choices, taken_[g + 1], last.free, group.order};
        } else {
            const LastPiece last = placeAllButLast(g, rest / group.multiplier);
            // A group without pieces must skip this, as squareBefore() would still name a square.
            if (last.choices != 0)
                taken_[g + 1] |= squareBefore(last.beyond, last.free, group.order);
            rest %= group.multiplier;
            group.lastIndex = index + rest;
        }
    }
    valid_ = true;
}

/// Begins to put a group on the placement that has `after` placements after it.
CombinationGenerator::LastPiece CombinationGenerator::placeAllButLast(std::size_t g,
                                                                      std::uint64_t after) {
    const Generator& group = groups_[g];
    const SquarePicker free(freeFor(g));
    std::uint64_t beyond = free.size();
    // The number of free squares can differ from that at the first placement, on which indexCount_
    // rests. A group that does not fit has a binomial of 0 and is refused here too.
    if (after >= BINOMIAL[group.pieces][beyond])
        throw std::out_of_range("Placement index out of range");

    SquareSet taken = taken_[g];
    // Each piece takes the largest binomial that fits. With 2 pieces on squares 0 to 3, forward,
    // and 4 placements after, 3 choose 2 = 3 puts the first on square 0 and leaves 1, so the last
    // goes to square 2.
    for (std::uint64_t k = group.pieces; k > 1; --k) {
        beyond = largestRowWithin(after, k);
        after -= BINOMIAL[k][beyond];
        taken |= squareBefore(beyond, free, group.order);
    }
    taken_[g + 1] = taken;
    // For a single piece, the placements after it equal the free squares beyond it, so the
    // remainder needs no conversion. Its choices are the squares beyond the piece before it, or
    // all free ones if it is alone.
    return {free, after, group.pieces != 0 ? beyond : 0};
}

// Has to accompany any other change to the groups or taken_, or startRun() would reuse groups that
// have since moved.
void CombinationGenerator::forgetDecoding() {
    decodedGroups_ = 0;
    run_.length = 0;
}

std::vector<std::uint64_t> CombinationGenerator::positions(std::uint64_t group) const {
    const Order order = groupAt(group).order;
    std::vector<std::uint64_t> squares;
    for (Square square : squaresOf(squaresOfGroup(group)))
        squares.push_back(static_cast<std::uint64_t>(square));
    if (order == Order::Reversed)
        std::reverse(squares.begin(), squares.end());
    return squares;
}

void CombinationGenerator::setPositions(std::uint64_t group,
                                        std::span<const std::uint64_t> squares) {
    if (squares.size() != groupAt(group).pieces)
        throw std::invalid_argument("Position count doesn't match generator pieces");
    SquareSet change = squaresOfGroup(group);
    // Squares in both the old and the new placement cancel out, so the given squares must be
    // distinct. A number past 63 yields an empty word here, where a plain shift would be
    // undefined.
    for (const std::uint64_t square : squares)
        change ^= squareRange(square, square + 1);
    // Toggling keeps each group's own squares apart even while two groups overlap for a moment.
    for (std::size_t later = group + 1; later < taken_.size(); ++later)
        taken_[later] ^= change;
    forgetDecoding();
    valid_ = true;
}

std::uint64_t CombinationGenerator::totalPieces() const {
    std::uint64_t total = 0;
    for (const Generator& group : groups_)
        total += group.pieces;
    return total;
}

const CombinationGenerator::Generator& CombinationGenerator::groupAt(std::uint64_t group) const {
    if (group >= groups_.size())
        throw std::out_of_range("Generator index out of range");
    return groups_[group];
}

}  // namespace kavro
