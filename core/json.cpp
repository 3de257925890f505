/*
 * Turns text into a quoted JSON string, one UTF-8 character at a time. jsonQuote() copies as many
 * bytes as characterLength() reports. On a 0 it escapes a single byte and tries again at the next,
 * so malformed input is no failure.
 */
#include "core/json.h"

#include <array>
#include <bit>
#include <cstdint>

namespace kavro {
namespace {

/// The length of the well-formed UTF-8 character at the start of `text`, or 0.
std::size_t characterLength(std::string_view text) {
    const auto lead = static_cast<std::uint8_t>(text.front());
    // The leading one bits give the length; exactly one marks a continuation byte, which cannot
    // start a character. For C3 A9 the length is 2, the mask 0x1f leaves 3, and 3 << 6 | 0x29 is
    // 0xe9.
    const auto length = static_cast<std::size_t>(std::countl_one(lead));
    if (length == 0)
        return 1;
    if (length == 1 || length > 4 || length > text.size())
        return 0;

    std::uint32_t code = lead & (0x7fU >> length);
    for (const char byte : text.substr(1, length - 1)) {
        if ((byte & 0xc0) != 0x80)
            return 0;
        code = code << 6 | (byte & 0x3f);
    }
    // The smallest codes that need 2, 3 and 4 bytes. C0 80 decodes to 0, which is below 0x80, so
    // this overlong form is rejected.
    static constexpr std::array<std::uint32_t, 3> SMALLEST = {0x80, 0x800, 0x10000};
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    return code >= SMALLEST.at(length - 2) && code <= 0x10ffff && !surrogate ? length : 0;
}

}  // namespace

std::string jsonQuote(std::string_view text) {
    constexpr std::string_view HEX = "0123456789abcdef";
    std::string quoted = "\"";
    while (!text.empty()) {
        const auto byte = static_cast<std::uint8_t>(text.front());
        const std::size_t length = characterLength(text);
        if (byte == '"' || byte == '\\')
            quoted += '\\';
        if (byte < 0x20 || length == 0)
            quoted += concat("\\u00", HEX[byte / 16], HEX[byte % 16]);
        else
            quoted += text.substr(0, length);
        text.remove_prefix(length != 0 ? length : 1);
    }
    return quoted + '"';
}

}  // namespace kavro
