/*
 * Converts unsigned integers to and from bytes in one fixed order, whatever the order of the
 * machine, and walks through a span with bounds checks. loadNumber() and storeNumber() work on
 * bare pointers and leave the bounds to the caller; appendNumber() and ByteReader make sure of the
 * space themselves before they call them.
 */
#pragma once

// Little-endian integers in byte arrays.

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kavro {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

/// Takes bytes piece by piece, so that they need not be in memory all at once.
using ByteSink = std::function<void(ByteSpan)>;

// The sink keeps a reference, so `bytes` must outlive it. A piece must not point into `bytes`
// itself, because the insert may reallocate it.
inline ByteSink appendingTo(Bytes& bytes) {
    return [&bytes](ByteSpan piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); };
}

template <std::unsigned_integral Number>
Number loadNumber(const std::uint8_t* bytes) {
    Number value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, bytes, sizeof value);
    } else {
        // The bytes 34 12 (hex) give 0x34, then 0x12 << 8 on top, so 0x1234.
        for (std::size_t i = 0; i < sizeof value; ++i)
            value |= static_cast<Number>(Number{bytes[i]} << (8 * i));
    }
    return value;
}

template <std::unsigned_integral Number>
void storeNumber(std::uint8_t* bytes, Number value) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes, &value, sizeof value);
    } else {
        for (std::size_t i = 0; i < sizeof value; ++i)
            bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

template <std::unsigned_integral Number>
void appendNumber(Bytes& bytes, Number value) {
    bytes.resize(bytes.size() + sizeof value);
    // size() is already the new size here, so the subtraction leads back to the old end.
    storeNumber(bytes.data() + bytes.size() - sizeof value, value);
}

/// Reads untrusted bytes from front to back. A read past the end gives nothing and takes nothing.
class ByteReader {
public:
    explicit ByteReader(ByteSpan bytes) : rest_(bytes) {}

    ByteSpan rest() const { return rest_; }
    bool atEnd() const { return rest_.empty(); }

    [[nodiscard]] std::optional<ByteSpan> take(std::uint64_t size) {
        // Checked before `size` is used, so a huge length is refused and `rest_` stays as it was.
        if (size > rest_.size())
            return std::nullopt;
        const ByteSpan taken = rest_.first(size);
        rest_ = rest_.subspan(size);
        return taken;
    }

    template <std::unsigned_integral Number>
    [[nodiscard]] std::optional<Number> read() {
        const std::optional<ByteSpan> field = take(sizeof(Number));
        if (!field)
            return std::nullopt;
        return loadNumber<Number>(field->data());
    }

private:
    ByteSpan rest_;
};

constexpr std::uint64_t divideRoundingUp(std::uint64_t total, std::uint64_t size) {
    // Adding size - 1 first could overflow near the top of the range; this cannot. `size` must not
    // be 0. 16385 by 16384 gives 1 + 1 = 2, and a total of 0 gives 0.
    return total / size + (total % size != 0 ? 1 : 0);
}

}  // namespace kavro
