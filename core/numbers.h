#pragma once

// Numbers as text, alike on every platform and in every locale.
//
// The readers skip leading white space, accept a sign and stop at the first character that cannot
// continue the number. They throw std::invalid_argument if there is no digit and
// std::out_of_range if the number does not fit.

#include <cstdint>
#include <string>
#include <string_view>

namespace kavro {

/// A minus sign negates modulo 2^32. The text of both failures is "stoul".
std::uint32_t parseUint32(std::string_view text);
std::int32_t parseInt32(std::string_view text);
/// Infinities and NaN are out of range.
double parseFiniteDouble(std::string_view text);

/// Whether the readers would find a minus sign in front of the number.
bool hasMinusSign(std::string_view text);

std::string formatFixed(double value, int decimals);

enum class ByteUnit : std::uint8_t { B, KB, MB, GB, TB, PB };

/// A byte count with two decimals, in steps of 1024 up to `largestUnit`: "1.50 KB".
std::string formatBytes(std::uint64_t bytes, ByteUnit largestUnit);

}  // namespace kavro
