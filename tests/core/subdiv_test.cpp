/*
 * Checks the subdivision code from names up to moves. The name tests parse, rewrite and mirror
 * names; the container tests check counts, order, lookup and refused board shapes. The indexing
 * tests then walk positions by stepping, decoding and indexing, and demand one answer from each
 * route. The target tests make real moves and require the subdivision reached to be among the
 * predicted ones. Much of this compares Subdiv pointers, so it relies on lookups returning the
 * container's own elements.
 */
#include "core/move_gen.h"
#include "tests/support/support.h"

namespace kavro {
namespace {

// Has buildName() write the name again after parsing, so an input that is not in the standard form
// comes back changed.
std::string rewritten(std::string_view name) {
    SubdivBase material = parseSubdivName(name);
    material.buildName();
    return material.name;
}

TEST(SubdivName, IsWrittenBackInItsOneForm) {
    for (const char* name : {"4321", "4321-10", "8433-10-s2", "8433-10-s3-11", "a523-00-s2-22"})
        EXPECT_EQ(rewritten(name), name);
    // A lone digit after the dash is dropped, and so is text trailing a complete group.
    EXPECT_EQ(rewritten("8433-1"), "8433");
    EXPECT_EQ(rewritten("4321-10xx-"), "4321-10");
    // Mirroring swaps the colours: of 4 pieces 3 were white, so now 4 - 3 = 1 is; the last two
    // base digits 2 and 1 change places, and so do the digits of "10". A section count such as s2
    // stays.
    EXPECT_EQ(mirrorSubdivName("4321-10"), "4112-01");
    EXPECT_EQ(mirrorSubdivName("8433-10-s2"), "8433-01-s2");
}

TEST(SubdivName, MalformedNamesAreRefused) {
    // 4294967296 is 2^32, one more than 32 bits hold, so the number itself is refused. 4000000000
    // still fits and is refused only as a section count.
    const std::map<std::string, std::string> failures = {
        {"432", "Base part must be exactly 4 characters"},
        {"a4321-10", "Base part must be exactly 4 characters"},
        {"A321", "Invalid digit char: A"},
        {"4321-s", "stoul"},
        {"4321-s4294967296", "stoul"},
        {"4321-10-s4000000000", "Too many sections"},
        {"xc33-10-11-01-00-01-00-10", "Too many sections"},
    };
    for (const auto& entry : failures)
        EXPECT_EQ(failureOf([&] { parseSubdivName(entry.first); }), entry.second);
}

TEST(SubdivContainer, PositionCountsUpToTenPieces) {
    const SubdivContainer small(32, 4, 10);
    const SubdivContainer large(50, 5, 10);
    for (const auto& row : expectedRows("positions.tsv")) {
        // Needs 64 bits: ten pieces on 50 squares can be placed in 10,272,278,170 ways even before
        // colours and kinds are told apart.
        std::uint64_t positions = 0;
        for (const Subdiv& subdiv :
             (row[0] == "32" ? small : large).subdivsWithPieces(std::stoull(row[1])))
            positions += subdiv.count();
        EXPECT_EQ(positions, std::stoull(row[2])) << row[0] << " squares, " << row[1];
    }
}

TEST(SubdivContainer, OrderAndLookupByName) {
    const SubdivContainer container(32, 4, 10);
    std::vector<std::string> names;
    for (const Subdiv& subdiv : container.subdivisions()) {
        names.push_back(subdiv.name);
        // Compares addresses, not names: the lookup has to return the very element that is being
        // iterated over.
        ASSERT_EQ(container.findByName(subdiv.name), &subdiv);
        ASSERT_EQ(subdiv.mirror() == &subdiv, subdiv.isSelfMirror());
    }
    EXPECT_THAT(std::vector(names.begin(), names.begin() + 7),
                ElementsAre("2100", "2101", "2110", "2111-00", "2111-01", "2111-10", "2111-11"));
    // 1199 names come before the first one with eight pieces. From there on names can carry a
    // section part, and the bare "s2" sorts ahead of "s2-01".
    EXPECT_THAT(std::vector(names.begin() + 1199, names.begin() + 1203),
                ElementsAre("8100", "8101-00-s2", "8101-00-s2-01", "8101-01"));
    // The lookup wants the exact name, although parseSubdivName() tolerates trailing text.
    EXPECT_EQ(container.findByName("4321-10-"), nullptr);
    // A position without black pieces belongs to no subdivision, and neither does one with 6 + 5 =
    // 11 pieces in a container built for ten. Both give null, not an exception.
    EXPECT_EQ(container.findSubdiv(on8x8("w:a1,c1:")), nullptr);
    EXPECT_EQ(container.findSubdiv(on8x8("w:21-26:1-5")), nullptr);
}

TEST(SubdivContainer, RefusesImpossibleBoards) {
    EXPECT_EQ(failureOf([] { SubdivContainer(32, 32, 4); }), "rowSize must be less than fieldSize");
    EXPECT_EQ(failureOf([] { SubdivContainer(32, 4, 1); }), "maxPieces must be at least 2");
    // 27 squares in rows of 3 make 9 rows, of which 7 are interior, and 7 is not divisible by 2.
    // Only containers that reach eight pieces need the division, so the same board with a limit of
    // seven is accepted.
    EXPECT_EQ(failureOf([] { SubdivContainer(27, 3, 8); }),
              "SECTION_COUNT 2 does not evenly divide 7 interior rows");
    EXPECT_EQ(failureOf([] { SubdivContainer(27, 3, 7); }), "");
}

TEST(Indexing, AKnownPositionHasItsKnownIndex) {
    const SubdivContainer container(32, 4, 4);
    // The name can be read off the position: 4 pieces, 3 of them white, 2 white men and 1 black
    // man. One white man, e1, stands on its first row and no black man stands on its own, hence
    // "10".
    EXPECT_EQ(named(container, "4321-10").bitmaskToIndex(on8x8("w:e1,e3,kh8:b6")), 36249U);
}

/// Walks `length` positions from `first` on by every route there is.
void expectAllRoutesAgree(const Subdiv& subdiv, std::uint64_t first, std::uint64_t length) {
    // The subdivision must be the container's own element, not a copy, because findSubdiv() is
    // compared with its address. A failed ASSERT leaves only this function; the caller carries on
    // with its next subdivision.
    const SubdivLayout layout = subdiv.layout();
    const auto stepping = subdiv.makeGenerator();
    PositionDecoder decode(layout);
    // Starting at 0 goes through reset() and any other start through setIndex(), so both ways of
    // placing the generator are exercised.
    first == 0 ? stepping->reset() : stepping->setIndex(first);
    for (std::uint64_t index = first; index < std::min(first + length, subdiv.count()); ++index) {
        const PieceSets position = layout.generatorToBitboards(*stepping);
        // The order of the conditions matters: next() moves the generator on, so it comes last,
        // after index() has been compared. It must return false exactly at the last position; with
        // a count of 100, that is at index 99.
        ASSERT_TRUE(stepping->index() == index && decode(index) == position &&
                    layout.bitmaskToIndex(position) == index &&
                    subdiv.container->findSubdiv(position) == &subdiv &&
                    stepping->next() == (index + 1 < subdiv.count()))
            << subdiv.name << " at " << index;
    }
}

// Runs each typed test once per rule set, with the board's dimensions taken from the rules. Nine
// pieces is enough to include subdivisions with and without section parts.
template <class Rules>
class EachBoard : public testing::Test {
protected:
    SubdivContainer container{Rules::FIELD_SIZE, Rules::ROW_SIZE, 9};
    std::mt19937_64 random = fixedRandom();
};

using Boards = testing::Types<RussianRules, InternationalRules>;
TYPED_TEST_SUITE(EachBoard, Boards);

TYPED_TEST(EachBoard, EnumerationDecodingAndIndexingAgree) {
    // Members of the fixture need "this->" because the base class depends on the template
    // parameter.
    for (const Subdiv& subdiv : this->container.subdivisions()) {
        if (subdiv.totalPieces() <= 3) {
            expectAllRoutesAgree(subdiv, 0, subdiv.count());
            continue;
        }
        ASSERT_EQ(subdiv.makeGenerator()->count(), subdiv.count()) << subdiv.name;
        // The remainder keeps the start below count(), which must therefore not be zero. A walk
        // that starts near the end is cut short at the last position.
        expectAllRoutesAgree(subdiv, this->random() % subdiv.count(), 30);
        // Visits the last position on purpose, since a random start seldom gets there and only
        // there does next() return false.
        expectAllRoutesAgree(subdiv, subdiv.count() - 1, 1);
    }
}

TYPED_TEST(EachBoard, TargetsCoverWhereRealMovesLead) {
    using Position = BoardPosition<typename TypeParam::Bits>;
    MoveBuffer<typename TypeParam::Bits> moves;
    for (const Subdiv& subdiv : this->container.subdivisions()) {
        NameSet targets = subdiv.directTargets();
        // merge() moves over the names not yet present, so a name found in both sets is checked
        // once.
        targets.merge(subdiv.quietTargets());
        for (const std::string& target : targets)
            ASSERT_NE(this->container.findByName(target), nullptr) << target;

        PositionDecoder decode(subdiv.layout());
        for (int sample = 0; sample < 30; ++sample) {
            const Position position = Position::of(decode(this->random() % subdiv.count()));
            const std::size_t count = MoveGen<TypeParam>::legalMoves(position, moves);
            // Only the first count entries belong to this position; the buffer is reused and may
            // hold older moves behind them.
            for (const Position& child : std::span(moves).first(count)) {
                const Subdiv* reached = this->container.findSubdiv(child.pieceSets());
                // Having no black pieces is tested first, because findSubdiv() then returns null
                // and must not be dereferenced. Moves that capture two or more pieces are left
                // out: going from 5 pieces to 3 gives 3 + 1 < 5, while 5 to 4 is still checked.
                if (child.black == 0 || reached == &subdiv ||
                    reached->totalPieces() + 1 < subdiv.totalPieces())
                    continue;
                ASSERT_TRUE(targets.contains(reached->name)) << subdiv.name << " " << reached->name;
            }
        }
    }
}

TEST(Targets, AreNoMoreThanTheCountsAllow) {
    const SubdivContainer container(32, 4, 8);
    // One black man is captured, so 5322 becomes 43x1. The white man on the first row may have
    // left it (00) or a second one may have landed there (20); if a man was promoted instead, 4311
    // remains.
    EXPECT_THAT(named(container, "5322-10").directTargets(),
                ElementsAre("4311-10", "4321-00", "4321-10", "4321-20"));
    EXPECT_THAT(named(container, "5322-10").quietTargets(), ElementsAre("5312-10", "5322-00"));
    EXPECT_EQ(named(container, "6332-10").transitiveTargets(2).size(), 19U);
    EXPECT_THAT(named(container, "8433-10-s2-11").quietTargets(),
                ElementsAre("8423-10-s2-11", "8433-00-s2-21", "8433-10-s2-01"));
    // Seven pieces are left after the capture, so the section part disappears from these names.
    EXPECT_THAT(named(container, "8433-10-s2-11").directTargets(),
                ElementsAre("7422-10", "7423-10", "7432-00", "7432-10", "7432-20", "7433-00",
                            "7433-10", "7433-20"));
    // The result is an upper bound: it lists all four section groups, even those in which black's
    // digit differs although white moved.
    EXPECT_THAT(named(container, "8111-10-s2-01").quietTargets(),
                ElementsAre("8111-00-s2", "8111-00-s2-01", "8111-00-s2-10", "8111-00-s2-11"));
}

}  // namespace
}  // namespace kavro
