/*
 * Checks how text from outside is read and written: positions, piece and square lists, numbers,
 * byte counts and JSON strings. Most cases sit on a border, where nearly identical input is
 * accepted in one form and refused in another. Positions go through the parser and back through
 * the formatter, so one table covers both directions as well as the error messages.
 */
#include "core/json.h"
#include "core/numbers.h"
#include "tests/support/support.h"

namespace kavro {
namespace {

TEST(PositionText, IsReadOrRefusedWithAReason) {
    using enum Notation;
    // The outcome is either the position as it is written back or the message of the refusal.
    struct Case {
        Notation notation;
        const char* text;
        const char* outcome;
    };
    // Of the side only the first letter counts, a "k" before a range applies to the whole range,
    // ranges may run downwards and empty entries are skipped. In "1--1" the end is -1, which wraps
    // to 4294967295, so the range runs on until 33 is refused.
    const std::vector<Case> cases = {
        {Board8x8, "w:29,31:k1", "w:a1,e1:kb8"},
        {Board8x8, "W:Wa1,c1:Bb8. \n", "w:a1,c1:b8"},
        {Board8x8, "black:k4-1,,:g1-a1", "b:kb8,kd8,kf8,kh8:a1,c1,e1,g1"},
        {Board8x8, "w::12x", "w::h6"},
        {Board8x8, "w:a1,c1:b8 .", "Invalid square: b8 "},
        {Board8x8, "w:b1:", "Invalid square: b1"},
        {Board8x8, "w:z9:", "Invalid square: z9"},
        {Board8x8, "w:K24:", "Invalid square: K24"},
        {Board8x8, "w:a1-b2:", "Range spans multiple rows: a1-b2"},
        {Board8x8, "w:30-34:", "Invalid square number: 33"},
        {Board8x8, "w:1--1:", "Invalid square number: 33"},
        {Board8x8, "W:Bb6:Wc3", "White's list must come first, then black's: Bb6"},
        {Board8x8, "x:1:2", "Side must be 'w' or 'b'"},
        {Board8x8, ":1:2", "Missing side prefix in FEN"},
        {Board8x8, " ", "Missing side prefix in FEN"},
        {Board8x8, "w:1", "Missing second ':' separator in FEN"},
        {Board10x10, "b:k50,46:1-3", "b:46,k50:1,2,3"},
        {Board10x10, "w:0:", "Invalid square number: 0"},
        {Board10x10, "w:1-60:", "Invalid square number: 51"},
        {Board10x10, "w:a-3:", "Invalid range: a-3"},
        {Board10x10, "w:k:", "stoul"},
        {Board10x10, "w:4294967297:", "stoul"},
    };
    for (const Case& c : cases) {
        std::string written;
        // A refusal leaves the written text empty and a success leaves the failure empty, so
        // joining the two yields whichever one exists.
        const std::string failure =
            failureOf([&] { written = formatPosition(c.notation, parseFen(c.notation, c.text)); });
        EXPECT_EQ(written + failure, c.outcome) << c.text;
    }
}

TEST(PositionText, PatternListsAreMoreLenient) {
    // Numbers off the board, here 0 and 51, are skipped instead of refused, and a capital K is
    // accepted. Bits count from a1: square 46 is bit 0 and square 50 is bit 4.
    const PieceList pieces = parsePieceList(Notation::Board10x10, "0,51,K50,46");
    EXPECT_EQ(pieces.men, squareBit(0));
    EXPECT_EQ(pieces.kings, squareBit(4));
    EXPECT_EQ(parseSquareList(Notation::Board8x8, "a1,,4"), squareBit(0) | squareBit(31));
}

TEST(Numbers, AreThirtyTwoBitsWideEverywhere) {
    // Leading blanks, a plus sign and a zero are accepted, the zero does not mean octal, and
    // trailing text is ignored.
    EXPECT_EQ(parseUint32(" +08x"), 8U);
    // A minus sign wraps around modulo 2^32 and is not an error.
    EXPECT_EQ(parseUint32("-1"), 4294967295U);
    EXPECT_EQ(parseInt32("-2147483648"), INT32_MIN);
    EXPECT_EQ(parseFiniteDouble(" -.5e1s"), -5);
    EXPECT_THROW(parseUint32("4294967296"), std::out_of_range);
    EXPECT_THROW(parseInt32("2147483648"), std::out_of_range);
    EXPECT_THROW(parseUint32("+-1"), std::invalid_argument);
}

TEST(Numbers, ByteCountsStopAtTheLargestUnit) {
    EXPECT_EQ(formatBytes(1023, ByteUnit::GB), "1023.00 B");
    EXPECT_EQ(formatBytes(1536, ByteUnit::GB), "1.50 KB");
    // The unit is chosen before rounding: 1048575 is one byte short of a megabyte, so it stays in
    // KB and its 1023.999 is printed as 1024.00.
    EXPECT_EQ(formatBytes(1048575, ByteUnit::GB), "1024.00 KB");
    EXPECT_EQ(formatBytes(1ULL << 50, ByteUnit::TB), "1024.00 TB");
    EXPECT_EQ(formatBytes(1ULL << 50, ByteUnit::PB), "1.00 PB");
}

TEST(Json, AnyTextBecomesAValidString) {
    EXPECT_EQ(jsonQuote("a\"b\\c\n"), R"("a\"b\\c\u000a")");
    EXPECT_EQ(jsonQuote("дамка"), "\"дамка\"");
    // Bytes that are not valid UTF-8 are escaped one by one: a lead byte without its continuation,
    // an overlong pair and a sequence cut off at the end.
    EXPECT_EQ(jsonQuote("\xe4x\xc0\x80\xd0"), R"("\u00e4x\u00c0\u0080\u00d0")");
}

}  // namespace
}  // namespace kavro
