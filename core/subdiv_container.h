#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/board_position.h"
#include "core/subdiv.h"

namespace kavro {

/// The piece total from which a board's subdivisions get an interior section.
constexpr std::uint64_t standardSectionThreshold(std::uint64_t fieldSize) {
    return fieldSize <= 32 ? 8 : 7;
}

/// Throws std::invalid_argument if the positions of that many pieces cannot be counted in 64 bits.
void requireCountable(std::uint64_t pieces, std::uint64_t fieldSize);

/// All subdivisions of one board up to a number of pieces, ordered by total, white pieces, white
/// men, black men and sections, which is also the byte order of their names. It never changes once
/// built, so any number of threads may read it.
class SubdivContainer {
public:
    const std::uint64_t fieldSize;
    const std::uint64_t rowSize;
    const std::uint64_t maxPieces;
    const std::uint64_t minPiecesForSections;

    /// Both throw std::invalid_argument for a board or piece count that makes no sense.
    SubdivContainer(std::uint64_t fieldSize, std::uint64_t rowSize, std::uint64_t maxPieces);
    /// With another threshold the tables are numbered differently. Tests lower it to bring the
    /// handling of large subdivisions within reach.
    SubdivContainer(std::uint64_t fieldSize, std::uint64_t rowSize, std::uint64_t maxPieces,
                    std::uint64_t minPiecesForSections);

    SubdivContainer(const SubdivContainer&) = delete;
    SubdivContainer& operator=(const SubdivContainer&) = delete;

    /// A subdivision's place here is its ordinal.
    std::span<const Subdiv> subdivisions() const { return subdivisions_; }
    std::span<const Subdiv> subdivsWithPieces(std::uint64_t pieces) const;

    /// Null unless `name` is exactly a subdivision's name.
    const Subdiv* findByName(std::string_view name) const;

    /// The subdivision of a position with white to move, or null. Men must not stand on their
    /// crowning row.
    const Subdiv* findSubdiv(const PieceSets& pieces) const;

private:
    /// The white and black men on the back rows, then those in section 1.
    using SectionKey = std::array<std::uint64_t, 2 * SECTION_COUNT>;

    /// Where the subdivisions of one material lie in `slots_`: a box with a side for each count
    /// of a SectionKey. A count that the material ignores has the stride 0.
    struct SubdivLookupEntry {
        std::uint32_t firstSlot = 0;
        std::array<std::uint32_t, 2 * SECTION_COUNT> strides{};

        std::size_t slotOf(const SectionKey& key) const;
    };

    static constexpr std::uint32_t NO_SUBDIV = ~std::uint32_t{0};

    void checkArguments() const;
    void forEachMaterial(auto visit) const;
    std::uint64_t sectionCountOf(const SubdivBase& material) const;
    void reserveSlots(const SubdivBase& material);
    void addMaterial(const SubdivBase& material);
    void addSplits(const SubdivBase& withBackRows);
    bool append(SubdivBase material);
    SubdivLookupEntry& entryOf(const SubdivBase& material);
    std::size_t materialNumber(std::uint64_t whiteMen, std::uint64_t whiteKings,
                               std::uint64_t blackMen, std::uint64_t blackKings) const;

    std::vector<Subdiv> subdivisions_;
    std::vector<SubdivLookupEntry> lookupEntries_;  ///< by materialNumber()
    std::vector<std::uint32_t> slots_;              ///< ordinals
    std::array<SquareSet, 2 * SECTION_COUNT> sectionSquares_{};
};

}  // namespace kavro
