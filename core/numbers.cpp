/*
 * Reads and writes numbers through from_chars and to_chars, which ignore the locale. The readers
 * share parseMagnitude(), which drops the sign. Each then asks hasMinusSign() about the same text
 * and applies the sign itself.
 */
#include "core/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/text.h"

namespace kavro {
namespace {

std::string_view skipWhiteSpace(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(WHITE_SPACE), text.size()));
}

/// The number without its sign. `reader` is the text of a failure.
template <class Number>
Number parseMagnitude(std::string_view text, const char* reader) {
    text = skipWhiteSpace(text);
    if (text.starts_with('+') || text.starts_with('-'))
        text.remove_prefix(1);
    Number value{};
    const std::errc error = std::from_chars(text.data(), text.data() + text.size(), value).ec;
    if (error == std::errc::result_out_of_range)
        throw std::out_of_range(reader);
    // For a double, from_chars takes a minus sign of its own. Without the second test "--5" would
    // be read as 5.
    if (error != std::errc() || text.starts_with('-'))
        throw std::invalid_argument(reader);
    return value;
}

}  // namespace

bool hasMinusSign(std::string_view text) {
    return skipWhiteSpace(text).starts_with('-');
}

std::uint32_t parseUint32(std::string_view text) {
    const auto magnitude = parseMagnitude<std::uint32_t>(text, "stoul");
    return hasMinusSign(text) ? 0U - magnitude : magnitude;
}

std::int32_t parseInt32(std::string_view text) {
    // The magnitude of -2147483648 does not fit in a signed 32-bit number, so it is read unsigned
    // and negated in 64 bits. Without the sign, 2147483648 fails the range test below.
    const std::int64_t magnitude = parseMagnitude<std::uint32_t>(text, "stoi");
    const std::int64_t value = hasMinusSign(text) ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        throw std::out_of_range("stoi");
    return static_cast<std::int32_t>(value);
}

double parseFiniteDouble(std::string_view text) {
    const auto magnitude = parseMagnitude<double>(text, "stod");
    // from_chars accepts "inf" and "nan" without an error, so they are turned away here.
    if (!std::isfinite(magnitude))
        throw std::out_of_range("stod");
    return hasMinusSign(text) ? -magnitude : magnitude;
}

std::string formatFixed(double value, int decimals) {
    // Room for a sign, the 309 digits of the largest double, the point and up to 201 decimals.
    std::array<char, 512> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::fixed, decimals);
    return {text.data(), result.ptr};
}

std::string formatBytes(std::uint64_t bytes, ByteUnit largestUnit) {
    static constexpr std::array UNIT_NAMES = {"B", "KB", "MB", "GB", "TB", "PB"};
    auto value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // The unit is chosen before rounding: 1048575 bytes are 1023.999 KB and come out as "1024.00
    // KB". The enumerators index UNIT_NAMES, so both must keep the same order.
    for (; value >= 1024 && unit < static_cast<std::size_t>(largestUnit); ++unit)
        value /= 1024;
    return concat(formatFixed(value, 2), " ", UNIT_NAMES.at(unit));
}

}  // namespace kavro
