#pragma once

#include <array>
#include <cstdint>

#include "storage/bytes.h"
#include "storage/wdl_value.h"

namespace kavro {

/// The size of a table while it is being solved: two bits for each position.
constexpr std::uint64_t wdlSolveBytes(std::uint64_t positions) {
    return divideRoundingUp(positions, 4);
}

/// The size of a finished table: five positions in a byte, in base 3.
constexpr std::uint64_t wdlPackedBytes(std::uint64_t positions) {
    return divideRoundingUp(positions, 5);
}

constexpr WdlValue readUnpacked(const std::uint8_t* bytes, std::uint64_t index) {
    return static_cast<WdlValue>((bytes[index / 4] >> (2 * (index % 4))) & 3);
}

/// The five values of each packed byte.
inline constexpr auto PACKED_VALUES = [] {
    std::array<std::array<WdlValue, 5>, 256> values{};
    for (unsigned byte = 0; byte < values.size(); ++byte)
        for (unsigned position = 0, digits = byte; position < 5; ++position, digits /= 3)
            values[byte][position] = static_cast<WdlValue>(digits % 3 + 1);
    return values;
}();

/// `bytes` is anything that gives a table's bytes by their offset.
constexpr WdlValue readPacked(auto&& bytes, std::uint64_t index) {
    return PACKED_VALUES[bytes[index / 5]][index % 5];
}

/// The values of one subdivision.
struct WdlTable {
    std::uint64_t positionCount = 0;  ///< 0 when there is no table
    Bytes bytes;
    bool packed = false;

    /// An unpacked table with every position unknown.
    static WdlTable unsolved(std::uint64_t positionCount) {
        return {positionCount, Bytes(wdlSolveBytes(positionCount)), false};
    }

    bool empty() const { return positionCount == 0; }

    WdlValue get(std::uint64_t index) const {
        return packed ? readPacked(bytes.data(), index) : readUnpacked(bytes.data(), index);
    }

    /// For an unpacked table. Two threads must not write to the same group of four positions.
    void set(std::uint64_t index, WdlValue value) {
        const std::uint64_t shift = 2 * (index % 4);
        std::uint8_t& byte = bytes[index / 4];
        byte = static_cast<std::uint8_t>((byte & ~(3U << shift)) | unsigned(value) << shift);
    }

    /// For an unpacked table.
    void turnUnknownsToDraws();

    /// Works in place, so `bytes` keeps its capacity. The packed form has no digit for Unknown,
    /// which comes out as a loss.
    void pack();
    Bytes packedBytes() const;
};

}  // namespace kavro
