/*
 * Does the arithmetic on a material distribution and turns it into a name and back. The men
 * outside the sections are not stored: they are a colour's total less what its sections hold, so
 * the sections must not hold more men than that total. The operations that change counts leave the
 * name as it was, so buildName() has to run once the counts are final.
 */
#include "core/subdiv_base.h"

#include <stdexcept>

#include "core/numbers.h"
#include "core/text.h"

namespace kavro {
namespace {

// `value` must be below 36; 35 gives "z".
char base36Digit(std::uint64_t value) {
    return static_cast<char>(value < 10 ? '0' + value : 'a' + (value - 10));
}

void appendSection(std::string& name, Section section) {
    name += {'-', base36Digit(section.white), base36Digit(section.black)};
}

MenCount menInSections(const SectionList& sections) {
    MenCount sum;
    for (const Section& section : sections)
        sum += section;
    return sum;
}

/// `text` from its first "-" at or after `from` on; empty if there is none.
std::string_view fromNextDash(std::string_view text, std::size_t from) {
    // find() returns npos if there is no dash, and substr() throws for a start past the end, so
    // the start is capped at the size.
    return text.substr(std::min(text.find('-', from), text.size()));
}

/// Reads what follows the four material digits of a name.
SectionList parseSections(std::string_view text) {
    SectionList sections;
    std::uint64_t declared = 0;
    bool countSeen = false;
    while (text.size() >= 2) {
        // The first "-s" introduces the number of sections; after it an "s" is the digit 28 again.
        if (text[1] == 's' && !countSeen) {
            declared = parseUint32(text.substr(2, text.find('-', 2) - 2));
            countSeen = true;
            text = fromNextDash(text, 2);
        } else if (text.size() >= 3) {
            const std::uint64_t white = parseBase36Digit(text[1]);
            sections.append(white, parseBase36Digit(text[2]));
            text = fromNextDash(text, 3);
        } else {
            break;
        }
    }
    // Restores the empty sections that buildName() leaves off the end: "-10-s2" gives {1,0} and
    // {0,0}. A number lower than the sections already read changes nothing.
    if (declared >= 2 && declared > sections.size())
        sections.resize(declared);
    return sections;
}

}  // namespace

SubdivBase::SubdivBase(std::uint64_t whiteMen, std::uint64_t whiteKings, std::uint64_t blackMen,
                       std::uint64_t blackKings, SectionList sections)
    : whiteMen(whiteMen),
      whiteKings(whiteKings),
      blackMen(blackMen),
      blackKings(blackKings),
      sections(sections) {}

SubdivBase::SubdivBase(const SubdivBase& base, std::uint64_t white, std::uint64_t black)
    : SubdivBase(base.whiteMen, base.whiteKings, base.blackMen, base.blackKings, base.sections) {
    if (whitePieces() == 0)
        throw std::invalid_argument("White must have at least 1 piece");
    if (blackPieces() == 0)
        throw std::invalid_argument("Black must have at least 1 piece");
    // The sum does not include the new section yet, whose men must come out of the rest: with 3
    // white men and 1 already in a section, it can take 2 at most.
    if (menInSections(sections).white + white > whiteMen)
        throw std::invalid_argument("Section white men exceed total white men");
    if (menInSections(sections).black + black > blackMen)
        throw std::invalid_argument("Section black men exceed total black men");
    sections.append(white, black);
}

std::uint64_t SubdivBase::whiteMenOutsideSections() const {
    return whiteMen - menInSections(sections).white;
}

std::uint64_t SubdivBase::blackMenOutsideSections() const {
    return blackMen - menInSections(sections).black;
}

MenCount SubdivBase::menIn(std::uint64_t section) const {
    if (section < sections.size())
        return {sections[section].white, sections[section].black};
    return {whiteMenOutsideSections(), blackMenOutsideSections()};
}

// The rest is derived, so a man who enters or leaves it changes only one section. He must really
// stand in `section`, because a count of 0 would wrap to 255.
void SubdivBase::moveWhiteMan(std::uint64_t section, std::int32_t delta) {
    // A delta of -1 converts to 2^64 - 1, and the sum wraps round to section - 1.
    const std::uint64_t target = section + static_cast<std::uint64_t>(delta);
    if (section < sections.size())
        --sections[section].white;
    if (target < sections.size())
        ++sections[target].white;
}

void SubdivBase::promoteWhiteMan() {
    --whiteMen;
    ++whiteKings;
}

bool SubdivBase::removeBlackMan(std::uint64_t section) {
    --blackMen;
    // A man of the rest needs no more than the lower total.
    if (section < sections.size())
        --sections[section].black;
    return blackPieces() != 0;
}

bool SubdivBase::removeBlackKing() {
    --blackKings;
    return blackPieces() != 0;
}

void SubdivBase::ensureSections(std::uint64_t count) {
    if (sections.size() < count)
        sections.resize(count);
}

void SubdivBase::normalizeSections(std::uint64_t threshold) {
    const bool small = totalPieces() < threshold;
    const bool restsEmpty = menIn(sections.size()).none();
    // Dropping sections loses no men, as theirs fall back into the rest.
    if (totalMen() == 0 || (small && (whiteMen == 0 || blackMen == 0)))
        sections.resize(0);
    else if (sections.size() > 1 && (small || restsEmpty))
        sections.resize(1);
}

bool SubdivBase::sectionsFit(std::uint64_t fieldSize, std::uint64_t rowSize) const {
    const std::uint64_t chunks = sections.size();
    if (chunks <= 1)
        return true;
    const std::uint64_t chunkSize = (fieldSize - 2 * rowSize) / chunks;
    // Chunks run from white's side, so white's section number rises while black's falls. On 8x8
    // with two sections a chunk has (32 - 8) / 2 = 12 squares: 7 white men in section 1 and 6 men
    // in black's rest share one, and 13 do not fit.
    for (std::uint64_t chunk = 0; chunk < chunks; ++chunk)
        if (menIn(chunk + 1).white + menIn(chunks - chunk).black > chunkSize)
            return false;
    return true;
}

SubdivBase SubdivBase::mirrored() const {
    SubdivBase mirror(blackMen, blackKings, whiteMen, whiteKings, sections);
    // The sections keep their order, because each colour numbers them from its own back row.
    for (Section& section : mirror.sections)
        std::swap(section.white, section.black);
    return mirror;
}

// With 3 men and 2 kings against 2 men and 1 king, and the sections {1,0} and {2,1}, the name is
// "8532-10-s2-21". Empty sections at the end are not written, but the number after "-s" still
// includes them.
void SubdivBase::buildName() {
    name = {base36Digit(totalPieces()), base36Digit(whitePieces()), base36Digit(whiteMen),
            base36Digit(blackMen)};
    if (!sections.empty())
        appendSection(name, sections[0]);
    if (sections.size() < 2)
        return;
    name += concat("-s", sections.size());
    std::size_t written = sections.size();
    while (written > 1 && sections[written - 1] == Section{})
        --written;
    for (std::size_t section = 1; section < written; ++section)
        appendSection(name, sections[section]);
}

bool isBase36Digit(char character) {
    return isDigit(character) || (character >= 'a' && character <= 'z');
}

std::uint64_t parseBase36Digit(char digit) {
    if (!isBase36Digit(digit))
        throw std::invalid_argument(concat("Invalid digit char: ", digit));
    return static_cast<std::uint64_t>(isDigit(digit) ? digit - '0' : digit - 'a' + 10);
}

SubdivBase parseSubdivName(std::string_view name) {
    const std::string_view base = name.substr(0, name.find('-'));
    if (base.size() != 4)
        throw std::invalid_argument("Base part must be exactly 4 characters");
    const std::uint64_t total = parseBase36Digit(base[0]);
    const std::uint64_t white = parseBase36Digit(base[1]);
    const std::uint64_t whiteMen = parseBase36Digit(base[2]);
    const std::uint64_t blackMen = parseBase36Digit(base[3]);
    // The kings are what remains: "8532" gives 5 - 3 = 2 white ones and 8 - 5 - 2 = 1 black one.
    return {whiteMen, white - whiteMen, blackMen, total - white - blackMen,
            parseSections(name.substr(base.size()))};
}

// Turns "8532-10-s2-21" into "8323-01-s2-12".
std::string mirrorSubdivName(std::string_view name) {
    SubdivBase mirror = parseSubdivName(name).mirrored();
    mirror.buildName();
    return std::move(mirror.name);
}

}  // namespace kavro
