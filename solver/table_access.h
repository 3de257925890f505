#pragma once

// All that differs between solving for values and solving for distances. A "cell" is what a table
// stores for one position: a WdlValue or a DtwByte, 0 while unknown.

#include <algorithm>
#include <array>
#include <cstdint>

#include "solver/merit.h"
#include "storage/table_store.h"

namespace kavro {

/// A table as a pass reads it.
struct TableView {
    const std::uint8_t* bytes = nullptr;  ///< null when the table is absent
    bool packed = false;
};

/// Bit i stands for the i-th of 64 consecutive positions.
using PositionMask = std::uint64_t;
inline constexpr std::uint64_t MASK_WIDTH = 64;

namespace detail {

/// Eight bytes from `offset` on; those past the end of the table read as 0.
inline std::uint64_t loadWord(const Bytes& bytes, std::uint64_t offset) {
    if (offset + 8 <= bytes.size())
        return loadNumber<std::uint64_t>(bytes.data() + offset);
    std::uint64_t word = 0;
    for (std::uint64_t i = offset; i < bytes.size(); ++i)
        word |= std::uint64_t{bytes[i]} << (8 * (i - offset));
    return word;
}

}  // namespace detail

struct WdlAccess {
    using Table = WdlTable;

    /// Any winning move will do, so the first one ends the search.
    static constexpr bool FIRST_WIN_SETTLES = true;

    static Table& tableOf(TableStore& store, const Subdiv& subdiv) { return store.wdlTable(subdiv); }
    static TableView viewOf(const Table& table) {
        return {table.empty() ? nullptr : table.bytes.data(), table.packed};
    }

    static std::uint8_t readUnfinished(const std::uint8_t* bytes, std::uint64_t index) {
        return static_cast<std::uint8_t>(readUnpacked(bytes, index));
    }
    static std::uint8_t read(TableView view, std::uint64_t index) {
        return view.packed ? static_cast<std::uint8_t>(readPacked(view.bytes, index))
                           : readUnfinished(view.bytes, index);
    }
    static void write(Table& table, std::uint64_t index, Merit merit) {
        table.set(index, valueOf(merit));
    }

    static constexpr Merit meritOfMoveTo(std::uint8_t cell, bool /*giveaway*/) {
        return meritOf(invert(static_cast<WdlValue>(cell & 3)), 1);
    }

    /// `first` is a multiple of MASK_WIDTH. The bits past the end of the table mean nothing.
    static PositionMask unknownFrom(const Table& table, std::uint64_t first) {
        return unknownAmong32(detail::loadWord(table.bytes, first / 4)) |
               unknownAmong32(detail::loadWord(table.bytes, first / 4 + 8)) << 32;
    }

private:
    static PositionMask unknownAmong32(std::uint64_t cells) {
        std::uint64_t mask = ~(cells | cells >> 1) & 0x5555555555555555;
        mask = (mask | mask >> 1) & 0x3333333333333333;
        mask = (mask | mask >> 2) & 0x0f0f0f0f0f0f0f0f;
        mask = (mask | mask >> 4) & 0x00ff00ff00ff00ff;
        mask = (mask | mask >> 8) & 0x0000ffff0000ffff;
        return (mask | mask >> 16) & 0xffffffff;
    }
};

struct DtwAccess {
    using Table = DtwTable;

    static constexpr bool FIRST_WIN_SETTLES = false;

    static Table& tableOf(TableStore& store, const Subdiv& subdiv) { return store.dtwBytes(subdiv); }
    static TableView viewOf(const Table& table) { return {table.empty() ? nullptr : table.data()}; }

    static std::uint8_t readUnfinished(const std::uint8_t* bytes, std::uint64_t index) {
        return bytes[index];
    }
    static std::uint8_t read(TableView view, std::uint64_t index) { return view.bytes[index]; }
    static void write(Table& table, std::uint64_t index, Merit merit) {
        table[index] = cellOf(merit);
    }

    static constexpr DtwByte cellOf(Merit merit) {
        return merit == Merit::Draw ? DTW_DRAW : dtwByteOf(distanceOf(merit));
    }
    static constexpr Merit meritOfMoveTo(DtwByte cell, bool giveaway) {
        return meritOf(invert(dtwResultOf(cell, giveaway)), dtwDistanceOf(cell) + 1);
    }

    static PositionMask unknownFrom(const Table& table, std::uint64_t first) {
        return ~cellsWithAnyOf(0xff, table, first);
    }
    static PositionMask decidedFrom(const Table& table, std::uint64_t first) {
        return cellsWithAnyOf(0xfe, table, first);
    }

private:
    static PositionMask cellsWithAnyOf(std::uint8_t bits, const Table& table, std::uint64_t first) {
        constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101;
        constexpr std::uint64_t LOW_SEVEN = 0x7f * EVERY_BYTE;
        constexpr std::uint64_t GATHER_HIGH_BITS = 0x0002040810204081;
        PositionMask mask = 0;
        for (std::uint64_t offset = 0; offset < MASK_WIDTH; offset += 8) {
            const std::uint64_t cells = detail::loadWord(table, first + offset) & bits * EVERY_BYTE;
            const std::uint64_t nonZero = (((cells & LOW_SEVEN) + LOW_SEVEN) | cells) & ~LOW_SEVEN;
            mask |= (nonZero * GATHER_HIGH_BITS >> 56) << offset;
        }
        return mask;
    }
};

/// For each cell, the merit of a move into a position that holds it.
template <class Access>
const std::array<Merit, 256>& moveMerits(bool giveaway) {
    static constexpr auto MERITS = [] {
        std::array<std::array<Merit, 256>, 2> merits{};
        for (std::size_t form = 0; form < merits.size(); ++form)
            for (std::size_t cell = 0; cell < 256; ++cell)
                merits[form][cell] = Access::meritOfMoveTo(std::uint8_t(cell), form != 0);
        return merits;
    }();
    return MERITS[giveaway ? 1 : 0];
}

}  // namespace kavro
