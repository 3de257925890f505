/*
 * Checks the generator that places groups of pieces on a field by comparing its computed counts
 * and indices with placements that are enumerated or worked out by hand. It also covers the inputs
 * that the generator refuses.
 */
#include "core/combination_generator.h"

#include "tests/support/support.h"

namespace kavro {
namespace {

std::uint64_t placementsVisited(CombinationGenerator& generator) {
    std::uint64_t visited = 0;
    for (generator.reset(); generator.isValid(); generator.next())
        ++visited;
    return visited;
}

TEST(CombinationGenerator, CountsOverlappingRangesExactly) {
    CombinationGenerator generator(18);
    EXPECT_EQ(generator.count(), 1U);
    EXPECT_EQ(placementsVisited(generator), 1U);
    generator.addGenerator(2, 0, 10);
    generator.addGenerator(2, 5, 15);
    // Split by how many of the first pair lie in the shared squares 5 to 9: 10 * 45 + 25 * 36 + 10
    // * 28 = 1630.
    EXPECT_EQ(generator.count(), 1630U);
    EXPECT_EQ(placementsVisited(generator), 1630U);
}

TEST(CombinationGenerator, ReversedGroupsCountFromTheTop) {
    CombinationGenerator generator(32);
    generator.addReversedGenerator(2, 4, 28);
    generator.addGenerator(0);
    // Index 0 is 27, 26, so index 1 moves the lower piece down; 5, 4 comes last. The group of no
    // pieces adds no placements.
    generator.setIndex(1);
    EXPECT_THAT(generator.positions(0), ElementsAre(27, 25));
    generator.setPositions(0, std::vector<std::uint64_t>{5, 4});
    EXPECT_EQ(generator.index(), generator.count() - 1);
    EXPECT_FALSE(generator.next());
}

TEST(CombinationGenerator, RefusesWhatCannotBePlaced) {
    CombinationGenerator generator(8);
    EXPECT_EQ(failureOf([&] { generator.addGenerator(1, 8, 0); }), "lowerBound >= upperBound");
    EXPECT_EQ(failureOf([&] { generator.addGenerator(1, 0, 9); }), "upperBound exceeds fieldSize");
    EXPECT_EQ(failureOf([&] { generator.addGenerator(5, 0, 4); }),
              "pieces exceeds available positions");
    EXPECT_EQ(failureOf([&] { generator.positions(0); }), "Generator index out of range");

    generator.addGenerator(2, 0, 2);
    EXPECT_THROW(generator.setIndex(1), std::out_of_range);
    EXPECT_EQ(failureOf([&] { generator.setPositions(0, {}); }),
              "Position count doesn't match generator pieces");

    // The first group fills squares 0 and 1, so this piece has nowhere to go.
    generator.addGenerator(1, 1, 2);
    EXPECT_EQ(placementsVisited(generator), 0U);
    EXPECT_THROW(generator.setIndex(0), std::out_of_range);

    generator.addGenerator(6);
    EXPECT_EQ(failureOf([&] { generator.reset(); }), "Total pieces exceeds fieldSize");
}

}  // namespace
}  // namespace kavro
