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

/// For each byte of a WDL table, the merit of a move into each of the positions it holds.
template <std::size_t positionsPerByte>
constexpr auto meritsOfMovesInto(auto read) {
    std::array<Merit, 256 * positionsPerByte> merits{};
    for (std::size_t value = 0; value < 256; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        for (std::size_t position = 0; position < positionsPerByte; ++position)
            merits[value * positionsPerByte + position] = meritOf(invert(read(&byte, position)), 1);
    }
    return merits;
}

}  // namespace detail

struct WdlAccess {
    using Table = WdlTable;

    /// Any winning move will do, so the first one ends the search.
    static constexpr bool FIRST_WIN_SETTLES = true;

    static Table& tableOf(TableStore& store, const Subdiv& subdiv) {
        return store.wdlTable(subdiv);
    }
    static TableView viewOf(const Table& table) {
        return {table.empty() ? nullptr : table.bytes.data(), table.packed};
    }

    /// The cell of a table that is being solved.
    static std::uint8_t read(TableView table, std::uint64_t index) {
        return static_cast<std::uint8_t>(readUnpacked(table.bytes, index));
    }
    static void write(Table& table, std::uint64_t index, Merit merit) {
        table.set(index, valueOf(merit));
    }

    /// The merit of a move into a position of a table.
    class MoveMerits {
    public:
        explicit MoveMerits(bool /*giveaway*/) {}

        Merit operator()(TableView table, std::uint64_t index) const {
            return table.packed ? PACKED[5 * std::size_t{table.bytes[index / 5]} + index % 5]
                                : UNPACKED[4 * std::size_t{table.bytes[index / 4]} + index % 4];
        }

    private:
        static constexpr auto PACKED =
            detail::meritsOfMovesInto<5>(readPacked<const std::uint8_t*>);
        static constexpr auto UNPACKED = detail::meritsOfMovesInto<4>(readUnpacked);
    };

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

    static Table& tableOf(TableStore& store, const Subdiv& subdiv) {
        return store.dtwBytes(subdiv);
    }
    static TableView viewOf(const Table& table) { return {table.empty() ? nullptr : table.data()}; }

    static std::uint8_t read(TableView table, std::uint64_t index) { return table.bytes[index]; }
    static void write(Table& table, std::uint64_t index, Merit merit) {
        table[index] = cellOf(merit);
    }

    static constexpr DtwByte cellOf(Merit merit) {
        return merit == Merit::Draw ? DTW_DRAW : dtwByteOf(distanceOf(merit));
    }

    class MoveMerits {
    public:
        explicit MoveMerits(bool giveaway) {
            for (std::size_t value = 0; value < merits_.size(); ++value) {
                const auto cell = static_cast<DtwByte>(value);
                merits_[cell] =
                    meritOf(invert(dtwResultOf(cell, giveaway)), dtwDistanceOf(cell) + 1);
            }
        }

        Merit operator()(TableView table, std::uint64_t index) const {
            return merits_[table.bytes[index]];
        }

    private:
        std::array<Merit, 256> merits_{};
    };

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

}  // namespace kavro
