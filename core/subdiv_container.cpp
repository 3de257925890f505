/*
 * Enumerates the subdivisions of a board and finds them again by name or by position. The
 * constructor walks the materials twice: the first pass gives each material a box of slots, the
 * second appends its subdivisions and writes their ordinals into those slots. A lookup by position
 * counts pieces, goes from the material to its box and from the men per section to a slot. A
 * lookup by name or total is a binary search, which works only while subdivisions are appended in
 * sorted order.
 */
#include "core/subdiv_container.h"

#include <algorithm>
#include <stdexcept>

#include "core/text.h"

namespace kavro {

void requireCountable(std::uint64_t pieces, std::uint64_t fieldSize) {
    const std::uint64_t most = fieldSize <= 32 ? 18 : 13;
    if (pieces > most)
        throw std::invalid_argument(
            concat("too many pieces: ", pieces, " (at most ", most, " on this board)"));
}

// The loops nest in the order of a name's four digits, which keeps the list sorted for the binary
// searches. Both colours have at least one piece, and a colour's men are limited to the squares
// off its crowning row, 32 - 4 = 28 on 8x8.
void SubdivContainer::forEachMaterial(auto visit) const {
    const std::uint64_t mostMen = fieldSize - rowSize;
    for (std::uint64_t total = 2; total <= maxPieces; ++total)
        for (std::uint64_t white = 1, black = total - 1; black != 0; ++white, --black)
            for (std::uint64_t whiteMen = 0; whiteMen <= std::min(white, mostMen); ++whiteMen)
                for (std::uint64_t blackMen = 0; blackMen <= std::min(black, mostMen); ++blackMen)
                    visit(SubdivBase(whiteMen, white - whiteMen, blackMen, black - blackMen));
}

SubdivContainer::SubdivContainer(std::uint64_t fieldSize, std::uint64_t rowSize,
                                 std::uint64_t maxPieces)
    : SubdivContainer(fieldSize, rowSize, maxPieces, standardSectionThreshold(fieldSize)) {}

SubdivContainer::SubdivContainer(std::uint64_t fieldSize, std::uint64_t rowSize,
                                 std::uint64_t maxPieces, std::uint64_t minPiecesForSections)
    : fieldSize(fieldSize),
      rowSize(rowSize),
      maxPieces(maxPieces),
      minPiecesForSections(minPiecesForSections) {
    // Has to come first, because the bounds below subtract and divide by these numbers.
    checkArguments();
    for (std::uint64_t section = 0; section < SECTION_COUNT; ++section) {
        const auto [lower, upper] = whiteSectionBounds(section, SECTION_COUNT, fieldSize, rowSize);
        // Even places are white's and odd ones black's, the order that SectionKey uses too. On 8x8
        // section 1 is squares 4 to 15 for white and 16 to 27 for black.
        sectionSquares_.at(2 * section) = squareRange(lower, upper);
        sectionSquares_.at(2 * section + 1) = squareRange(fieldSize - upper, fieldSize - lower);
    }

    slots_.push_back(NO_SUBDIV);  // where the entry of an absent material points
    // The highest number belongs to the material with all pieces in the leading digit: for 4
    // pieces it is 4 * 125 = 500, so there are 501 entries.
    lookupEntries_.resize(materialNumber(maxPieces, 0, 0, 0) + 1);
    forEachMaterial([this](const SubdivBase& material) { reserveSlots(material); });
    // No two subdivisions share a slot, so the number of slots is an upper bound and the list
    // never reallocates while it is filled.
    subdivisions_.reserve(slots_.size());
    forEachMaterial([this](const SubdivBase& material) { addMaterial(material); });
}

void SubdivContainer::checkArguments() const {
    if (fieldSize <= rowSize)
        throw std::invalid_argument("rowSize must be less than fieldSize");
    if (maxPieces < 2)
        throw std::invalid_argument("maxPieces must be at least 2");
    const std::uint64_t interiorRows = fieldSize / rowSize - 2;
    // The interior must split into chunks of whole rows, which matters only if some material
    // reaches the threshold. The usual boards have 6 and 8 interior rows.
    if (maxPieces >= minPiecesForSections && interiorRows % SECTION_COUNT != 0)
        throw std::invalid_argument(concat("SECTION_COUNT ", SECTION_COUNT,
                                           " does not evenly divide ", interiorRows,
                                           " interior rows"));
}

/// The sections of a material's subdivisions, except for those with every man on its back row.
std::uint64_t SubdivContainer::sectionCountOf(const SubdivBase& material) const {
    if (material.totalPieces() >= minPiecesForSections)
        return material.totalMen() != 0 ? SECTION_COUNT : 0;
    // With the back rows counted apart, the men of both colours share one and the same range.
    return material.whiteMen != 0 && material.blackMen != 0 ? 1 : 0;
}

// Lays out a mixed-radix box with one side per count. For 8 pieces on 8x8 with 3 white and 2 black
// men, at a threshold of 8, the sides are 4, 3, 4 and 3, the strides 1, 4, 12 and 48, and the box
// has 144 slots. Slots for impossible combinations, such as 3 white men in both sections, keep
// NO_SUBDIV.
void SubdivContainer::reserveSlots(const SubdivBase& material) {
    SubdivLookupEntry& entry = entryOf(material);
    entry.firstSlot = static_cast<std::uint32_t>(slots_.size());
    std::uint64_t size = 1;
    for (std::size_t i = 0; i < 2 * sectionCountOf(material); ++i) {
        const std::uint64_t men = i % 2 == 0 ? material.whiteMen : material.blackMen;
        entry.strides.at(i) = static_cast<std::uint32_t>(size);
        size *= std::min(men, popCount(sectionSquares_.at(i))) + 1;
    }
    slots_.resize(slots_.size() + size, NO_SUBDIV);
}

void SubdivContainer::addMaterial(const SubdivBase& material) {
    const std::uint64_t sectionCount = sectionCountOf(material);
    if (sectionCount == 0) {
        append(material);
        return;
    }
    for (std::uint64_t white = 0; white <= std::min(rowSize, material.whiteMen); ++white)
        for (std::uint64_t black = 0; black <= std::min(rowSize, material.blackMen); ++black) {
            const SubdivBase withBackRows(material, white, black);
            // With the whole interior empty there is nothing to split, so the subdivision keeps
            // its back row section alone.
            if (sectionCount > 1 && !withBackRows.menIn(1).none())
                addSplits(withBackRows);
            else if (!append(withBackRows))
                throw std::invalid_argument("invalid subdiv: count is zero");
        }
}

// Men not put into section 1 stay in the rest. An interior with 2 white men and 1 black man gives
// 3 * 2 = 6 candidates.
void SubdivContainer::addSplits(const SubdivBase& withBackRows) {
    const MenCount interior = withBackRows.menIn(1);
    for (std::uint64_t white = 0; white <= interior.white; ++white)
        for (std::uint64_t black = 0; black <= interior.black; ++black)
            append(SubdivBase(withBackRows, white, black));
}

/// Returns false, and adds nothing, if the pieces do not fit their squares.
bool SubdivContainer::append(SubdivBase material) {
    // Counted before the material is moved from, and before anything is stored, so that the slot
    // of a rejected split stays NO_SUBDIV.
    const std::uint64_t count = SubdivLayout(material, fieldSize, rowSize).count();
    if (count == 0)
        return false;
    // The subdivision keeps a pointer to this container, which therefore must stay where it is.
    Subdiv& subdiv = subdivisions_.emplace_back(std::move(material), this);
    subdiv.ordinal = subdivisions_.size() - 1;
    subdiv.cachedCount = count;

    // Sections that the subdivision lacks count as 0. That matches what findSubdiv() counts when
    // all men are on their back rows.
    SectionKey key{};
    for (std::size_t section = 0; section < subdiv.sections.size(); ++section) {
        key.at(2 * section) = subdiv.sections[section].white;
        key.at(2 * section + 1) = subdiv.sections[section].black;
    }
    slots_[entryOf(subdiv).slotOf(key)] = static_cast<std::uint32_t>(subdiv.ordinal);
    return true;
}

SubdivContainer::SubdivLookupEntry& SubdivContainer::entryOf(const SubdivBase& material) {
    return lookupEntries_[materialNumber(material.whiteMen, material.whiteKings, material.blackMen,
                                         material.blackKings)];
}

// An absent material has only zero strides and the first slot 0, so any key leads to the shared
// NO_SUBDIV.
std::size_t SubdivContainer::SubdivLookupEntry::slotOf(const SectionKey& key) const {
    std::size_t slot = firstSlot;
    for (std::size_t i = 0; i < key.size(); ++i)
        slot += strides[i] * key[i];
    return slot;
}

// Reads the four counts as digits in base maxPieces + 1, so none may exceed maxPieces. With 4
// pieces at most, one of each kind gives ((1 * 5 + 1) * 5 + 1) * 5 + 1 = 156.
std::size_t SubdivContainer::materialNumber(std::uint64_t whiteMen, std::uint64_t whiteKings,
                                            std::uint64_t blackMen,
                                            std::uint64_t blackKings) const {
    const std::uint64_t radix = maxPieces + 1;
    return ((whiteMen * radix + whiteKings) * radix + blackMen) * radix + blackKings;
}

std::span<const Subdiv> SubdivContainer::subdivsWithPieces(std::uint64_t pieces) const {
    const auto withAtMost = [this](std::uint64_t total) {
        return std::partition_point(
            subdivisions_.begin(), subdivisions_.end(),
            [total](const Subdiv& subdiv) { return subdiv.totalPieces() <= total; });
    };
    // Keeps pieces - 1 from wrapping at 0. A total above maxPieces needs no test, as both searches
    // then stop at the end.
    if (pieces < 2)
        return {};
    return {withAtMost(pieces - 1), withAtMost(pieces)};
}

const Subdiv* SubdivContainer::findByName(std::string_view name) const {
    const auto found =
        std::partition_point(subdivisions_.begin(), subdivisions_.end(),
                             [name](const Subdiv& subdiv) { return subdiv.name < name; });
    // The search stops at the first name that is not smaller, which for an unknown name is a
    // different one or the end.
    return found != subdivisions_.end() && found->name == name ? &*found : nullptr;
}

const Subdiv* SubdivContainer::findSubdiv(const PieceSets& pieces) const {
    const std::uint64_t whiteMen = popCount(pieces.whiteMen);
    const std::uint64_t whiteKings = popCount(pieces.whiteKings);
    const std::uint64_t blackMen = popCount(pieces.blackMen);
    const std::uint64_t blackKings = popCount(pieces.blackKings);
    // Must precede the table access, since larger counts could index past the end or hit another
    // material's number.
    if (whiteMen + whiteKings + blackMen + blackKings > maxPieces)
        return nullptr;

    SectionKey key{};
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = popCount((i % 2 == 0 ? pieces.whiteMen : pieces.blackMen) & sectionSquares_[i]);
    const SubdivLookupEntry& entry =
        lookupEntries_[materialNumber(whiteMen, whiteKings, blackMen, blackKings)];
    const std::uint32_t ordinal = slots_[entry.slotOf(key)];
    return ordinal == NO_SUBDIV ? nullptr : &subdivisions_[ordinal];
}

}  // namespace kavro
