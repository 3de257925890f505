#include "storage/wdl_table.h"

#include <algorithm>

namespace kavro {
namespace {

/// The packed byte for the ten bits of five unpacked positions.
constexpr auto PACKED_BYTE = [] {
    std::array<std::uint8_t, 1024> table{};
    for (unsigned bits = 0; bits < table.size(); ++bits)
        for (unsigned position = 0, weight = 1; position < 5; ++position, weight *= 3) {
            const unsigned value = (bits >> (2 * position)) & 3;
            table[bits] += static_cast<std::uint8_t>(weight * (value == 0 ? 2 : value - 1));
        }
    return table;
}();

}  // namespace

void WdlTable::turnUnknownsToDraws() {
    for (std::uint8_t& byte : bytes)
        byte |= static_cast<std::uint8_t>(~(byte | byte << 1) & 0xaa);
}

void WdlTable::pack() {
    if (packed || empty())
        return;

    // Twenty positions are five whole bytes unpacked and four packed. Each load takes eight, so
    // the last groups are left to the plain loop. The writing never overtakes the reading.
    const std::uint64_t groups = std::max<std::uint64_t>(positionCount / 20, 1) - 1;
    const std::uint8_t* in = bytes.data();
    std::uint8_t* out = bytes.data();
    for (std::uint64_t group = 0; group < groups; ++group, in += 5) {
        const auto bits = loadNumber<std::uint64_t>(in);
        for (int shift = 0; shift < 40; shift += 10)
            *out++ = PACKED_BYTE[(bits >> shift) & 1023];
    }

    for (std::uint64_t first = 20 * groups; first < positionCount; first += 5) {
        unsigned bits = 0;
        for (std::uint64_t index = first + 5; index-- != first;)
            bits = bits << 2 | unsigned(index < positionCount ? get(index) : WdlValue::Win);
        *out++ = PACKED_BYTE[bits];
    }
    bytes.resize(wdlPackedBytes(positionCount));
    packed = true;
}

Bytes WdlTable::packedBytes() const {
    WdlTable copy = *this;
    copy.pack();
    return std::move(copy.bytes);
}

}  // namespace kavro
