/*
 * Checks move generation under several rule variants in both directions of play. Leaf counts from
 * the opening are compared with a table of known results, and small positions with the exact list
 * of positions they lead to. A generated move is itself the position after the move, so the
 * helpers can recurse into it or print it directly. The remaining tests cover the limit of the
 * move buffer and the taking back of quiet moves.
 */
#include "core/move_gen.h"

#include "core/rule_variant.h"
#include "tests/support/support.h"

namespace kavro {
namespace {

// Counts the positions reached after exactly `depth` moves, with the sides taking turns. The depth
// must be at least 1: the last level adds the number of moves without visiting them, and 0 would
// miss that stop.
template <class Rules, Side side>
std::uint64_t perft(const BoardPosition<typename Rules::Bits>& position, int depth) {
    MoveBuffer<typename Rules::Bits> moves;
    const std::size_t count = SideMoveGen<Rules, side>::legalMoves(position, moves);
    if (depth == 1)
        return count;
    std::uint64_t leaves = 0;
    for (const auto& move : std::span(moves).first(count))
        leaves += perft<Rules, opponentOf(side)>(move, depth - 1);
    return leaves;
}

std::vector<std::string> childrenOf(RuleVariant variant, std::string_view fen) {
    return withRules(variant, [fen]<class Rules>(Rules) {
        const Notation notation = notationOf(Rules::FIELD_SIZE);
        const auto [toMove, pieces] = parseFen(notation, fen);
        const auto position = BoardPosition<typename Rules::Bits>::of(pieces);
        MoveBuffer<typename Rules::Bits> moves;
        const std::size_t count = toMove == Side::White
                                      ? MoveGen<Rules>::legalMoves(position, moves)
                                      : BlackMoveGen<Rules>::legalMoves(position, moves);
        std::vector<std::string> children;
        // The side letter and its colon are cut off, so "w:kh4:" becomes "kh4:". That is why it
        // does not matter that `toMove` is still the side that has just moved.
        for (const auto& move : std::span(moves).first(count))
            children.push_back(formatPosition(notation, {toMove, move.pieceSets()}).substr(2));
        return children;
    });
}

TEST(MoveGen, LeafCountsFromTheOpeningPosition) {
    for (const auto& row : expectedRows("perft.tsv")) {
        // Larger rows are skipped to bound the running time.
        if (std::stoull(row[2]) > 7'000'000)
            continue;
        const std::uint64_t leaves = withRules(variantOfOption("--" + row[0]), [&]<class R>(R) {
            // The men fill one half of the board except for the row next to the middle. With 32
            // squares in rows of 4 that is 32 / 2 - 4 = 12 men, and the reversal gives the other
            // side the same setup.
            const SquareSet men = squareRange(0, R::FIELD_SIZE / 2 - R::ROW_SIZE);
            const PieceSets opening{men, 0, reverseBits(men, R::FIELD_SIZE), 0};
            return perft<R, Side::White>(BoardPosition<typename R::Bits>::of(opening),
                                         std::stoi(row[1]));
        });
        EXPECT_EQ(leaves, std::stoull(row[2])) << row[0] << " depth " << row[1];
    }
}

TEST(MoveGen, RulesAndOrderOfMoves) {
    using enum RuleVariant;
    struct Case {
        const char* rule;
        RuleVariant variant;
        const char* fen;
        std::vector<std::string> children;
    };
    // The children are compared in order and with duplicates, so a ring captured both ways round
    // is expected twice. In "w:d2:kc3,e3,g3" the man takes either the king, landing on b4, or two
    // men, landing on h2; the longest-capture rule leaves just the second.
    const std::vector<Case> cases = {
        {"crowned on the way", Russian, "w:b6:c7,g5", {"kh4:"}},
        {"crowned only at the end", Brazilian, "w:b6:c7,g5", {"kd8:g5"}},
        {"passes the last row as a man", Brazilian, "w:b6:c7,e7", {"f6:"}},
        {"lands anywhere", Russian, "w:ka1,g7:c3", {"g7,kd4:", "g7,ke5:", "g7,kf6:"}},
        {"must land where it goes on", Russian, "w:ka1,g7:c3,f4", {"g7,kg3:", "g7,kh2:"}},
        {"any capture", Russian, "w:d2:kc3,e3,g3", {"h2:kc3", "b4:e3,g3"}},
        {"the longest capture", Brazilian, "w:d2:kc3,e3,g3", {"h2:kc3"}},
        {"both ways round", Russian, "w:e1:d2,d4,f4,f2", {"e1:", "e1:"}},
        {"black is crowned on row 1", Russian, "b:h6:b2", {"h6:kc1", "h6:ka1"}},
        {"men first", Russian, "w:ka1,c3:h8", {"d4,ka1:h8", "b4,ka1:h8", "c3,kb2:h8"}},
        {"blocked", Russian, "w:a1:b2,c3", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(childrenOf(c.variant, c.fen), c.children) << c.rule;
}

TEST(MoveGen, ShortCapturesDoNotCrowdOutTheLegalOnes) {
    const auto children =
        childrenOf(RuleVariant::International, "w:k19:k37,k38,k39,k40,k21,k22,k23,k24,k7,k8");
    // The next test uses the same position under other rules, where the captures exceed 256.
    EXPECT_EQ(children.size(), 30U);
}

TEST(MoveGen, TooManyLegalCapturesThrowInsteadOfOverflowing) {
    using AnyCaptureOn10x10 = RuleSet<std::uint64_t, 5, 10, false, false>;
    const auto position = BoardPosition<std::uint64_t>::of(
        parseFen(Notation::Board10x10, "w:k19:k37,k38,k39,k40,k21,k22,k23,k24,k7,k8").pieces);
    MoveBuffer<std::uint64_t> moves;
    EXPECT_THAT(failureOf([&] { MoveGen<AnyCaptureOn10x10>::captures(position, moves); }),
                HasSubstr("more than 256"));
}

TEST(MoveGen, UnmovesStepBackButUndoNoCrowning) {
    MoveBuffer<std::uint32_t> moves;
    const auto position = BoardPosition<std::uint32_t>::of(on8x8("w:a1,c3,kh8:f6"));
    const std::size_t count = MoveGen<RussianRules>::quietUnmoves(position, moves);
    std::vector<PieceSets> before;
    for (const auto& move : std::span(moves).first(count))
        before.push_back(move.pieceSets());
    // The man on c3 can have come from d2 or b2, while the one on a1 has no row behind it. The
    // king on h8 steps back to g7 and stays a king; f6 blocks the way beyond.
    EXPECT_THAT(before, ElementsAre(on8x8("w:a1,d2,kh8:f6"), on8x8("w:a1,b2,kh8:f6"),
                                    on8x8("w:a1,c3,kg7:f6")));
}

}  // namespace
}  // namespace kavro
