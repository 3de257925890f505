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

SubdivContainer::SubdivContainer(std::uint64_t fieldSize, std::uint64_t rowSize,
                                 std::uint64_t maxPieces)
    : SubdivContainer(fieldSize, rowSize, maxPieces, standardSectionThreshold(fieldSize)) {}

SubdivContainer::SubdivContainer(std::uint64_t fieldSize, std::uint64_t rowSize,
                                 std::uint64_t maxPieces, std::uint64_t minPiecesForSections)
    : fieldSize(fieldSize),
      rowSize(rowSize),
      maxPieces(maxPieces),
      minPiecesForSections(minPiecesForSections) {
    checkArguments();
    const std::uint64_t mostMen = fieldSize - rowSize;
    pieceOffsets_.assign(maxPieces + 1, 0);
    for (std::uint64_t total = 2; total <= maxPieces; ++total) {
        for (std::uint64_t white = 1, black = total - 1; black != 0; ++white, --black)
            for (std::uint64_t whiteMen = 0; whiteMen <= std::min(white, mostMen); ++whiteMen)
                for (std::uint64_t blackMen = 0; blackMen <= std::min(black, mostMen); ++blackMen)
                    addMaterial({whiteMen, white - whiteMen, blackMen, black - blackMen});
        pieceOffsets_[total] = subdivisions_.size();
    }
    buildLookup();
}

void SubdivContainer::checkArguments() const {
    if (fieldSize <= rowSize)
        throw std::invalid_argument("rowSize must be less than fieldSize");
    if (maxPieces < 2)
        throw std::invalid_argument("maxPieces must be at least 2");
    const std::uint64_t interiorRows = fieldSize / rowSize - 2;
    if (maxPieces >= minPiecesForSections && interiorRows % SECTION_COUNT != 0)
        throw std::invalid_argument(concat("SECTION_COUNT ", SECTION_COUNT,
                                           " does not evenly divide ", interiorRows,
                                           " interior rows"));
}

void SubdivContainer::addMaterial(const SubdivBase& material) {
    const bool large = material.totalPieces() >= minPiecesForSections;
    const bool bothHaveMen = material.whiteMen != 0 && material.blackMen != 0;
    if (material.totalMen() == 0 || !(bothHaveMen || large)) {
        append(material, SubdivLayout(material, fieldSize, rowSize).count());
        return;
    }
    for (std::uint64_t white = 0; white <= std::min(rowSize, material.whiteMen); ++white)
        for (std::uint64_t black = 0; black <= std::min(rowSize, material.blackMen); ++black) {
            SubdivBase withBackRows(material, white, black);
            if (large && white + black != material.totalMen()) {
                addSplits(withBackRows);
                continue;
            }
            const std::uint64_t count = SubdivLayout(withBackRows, fieldSize, rowSize).count();
            if (count == 0)
                throw std::invalid_argument("invalid subdiv: count is zero");
            append(std::move(withBackRows), count);
        }
}

void SubdivContainer::addSplits(const SubdivBase& withBackRows) {
    const Section interior = withBackRows.menIn(1);
    for (std::uint64_t white = 0; white <= interior.white; ++white)
        for (std::uint64_t black = 0; black <= interior.black; ++black) {
            SubdivBase split(withBackRows, white, black);
            // A split that overfills a chunk has no position.
            if (const std::uint64_t count = SubdivLayout(split, fieldSize, rowSize).count())
                append(std::move(split), count);
        }
}

void SubdivContainer::append(SubdivBase material, std::uint64_t count) {
    Subdiv& subdiv = subdivisions_.emplace_back(std::move(material), this);
    subdiv.ordinal = subdivisions_.size() - 1;
    subdiv.cachedCount = count;
}

void SubdivContainer::buildLookup() {
    for (std::uint64_t section = 0; section < SECTION_COUNT; ++section) {
        const auto [lower, upper] = whiteSectionBounds(section, SECTION_COUNT, fieldSize, rowSize);
        sectionSquares_.at(2 * section) = squareRange(lower, upper);
        sectionSquares_.at(2 * section + 1) = squareRange(fieldSize - upper, fieldSize - lower);
    }

    slots_.push_back(NO_SUBDIV);  // where the entry of an absent material points
    lookupEntries_.resize(materialNumber(maxPieces, 0, 0, 0) + 1);
    nameIndex_.reserve(subdivisions_.size());
    for (const Subdiv& subdiv : subdivisions_) {
        SubdivLookupEntry& entry = lookupEntries_[materialNumber(
            subdiv.whiteMen, subdiv.whiteKings, subdiv.blackMen, subdiv.blackKings)];
        if (entry.firstSlot == 0)
            entry = reserveSlots(subdiv);
        SectionKey key{};
        for (std::size_t section = 0; section < subdiv.sections.size(); ++section) {
            key.at(2 * section) = subdiv.sections[section].white;
            key.at(2 * section + 1) = subdiv.sections[section].black;
        }
        slots_[entry.slotOf(key)] = static_cast<std::uint32_t>(subdiv.ordinal);
        nameIndex_.emplace(subdiv.name, &subdiv);
    }
}

SubdivContainer::SubdivLookupEntry SubdivContainer::reserveSlots(const Subdiv& firstOfMaterial) {
    // The first subdivision of a material has no man on a back row, so it has all the sections
    // that the material can have.
    SubdivLookupEntry entry{static_cast<std::uint32_t>(slots_.size())};
    std::uint64_t size = 1;
    for (std::size_t i = 0; i < 2 * firstOfMaterial.sections.size(); ++i) {
        const std::uint64_t men = i % 2 == 0 ? firstOfMaterial.whiteMen : firstOfMaterial.blackMen;
        entry.strides.at(i) = static_cast<std::uint32_t>(size);
        size *= std::min(men, popCount(sectionSquares_.at(i))) + 1;
    }
    slots_.resize(slots_.size() + size, NO_SUBDIV);
    return entry;
}

std::size_t SubdivContainer::SubdivLookupEntry::slotOf(const SectionKey& key) const {
    std::size_t slot = firstSlot;
    for (std::size_t i = 0; i < key.size(); ++i)
        slot += strides[i] * key[i];
    return slot;
}

std::size_t SubdivContainer::materialNumber(std::uint64_t whiteMen, std::uint64_t whiteKings,
                                            std::uint64_t blackMen,
                                            std::uint64_t blackKings) const {
    const std::uint64_t radix = maxPieces + 1;
    return ((whiteMen * radix + whiteKings) * radix + blackMen) * radix + blackKings;
}

std::span<const Subdiv> SubdivContainer::subdivsWithPieces(std::uint64_t pieces) const {
    if (pieces < 2 || pieces > maxPieces)
        return {};
    return subdivisions().first(pieceOffsets_[pieces]).subspan(pieceOffsets_[pieces - 1]);
}

const Subdiv* SubdivContainer::findByName(std::string_view name) const {
    const auto found = nameIndex_.find(name);
    return found == nameIndex_.end() ? nullptr : found->second;
}

const Subdiv* SubdivContainer::findSubdiv(const PieceSets& pieces) const {
    const std::uint64_t whiteMen = popCount(pieces.whiteMen);
    const std::uint64_t whiteKings = popCount(pieces.whiteKings);
    const std::uint64_t blackMen = popCount(pieces.blackMen);
    const std::uint64_t blackKings = popCount(pieces.blackKings);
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
