/*
 * Computes SHA-256 and returns it as 64 lowercase hex digits. The message is copied and padded to
 * whole 64-byte blocks, which absorb folds in order into a state of eight words. Both constant
 * tables are derived from the roots of primes on first use and then kept in function-local
 * statics.
 */
#include <array>
#include <bit>
#include <cmath>

#include "tests/support/support.h"

namespace kavro {
namespace {

/// The first 32 bits of the fraction of a root of each of the first primes.
template <std::size_t count>
std::array<std::uint32_t, count> primeRootFractions(double (*root)(double)) {
    std::array<std::uint32_t, count> words{};
    for (std::size_t found = 0, number = 2; found < count; ++number) {
        std::size_t divisor = 2;
        while (number % divisor != 0)
            ++divisor;
        // The division stops at the number itself only for a prime: 7 stops at 7, but 9 stops at 3
        // and is skipped. For 2 and std::sqrt, the fraction 0.41421... times 2^32 gives
        // 0x6a09e667.
        if (divisor == number)
            words[found++] = static_cast<std::uint32_t>(
                std::ldexp(std::fmod(root(static_cast<double>(number)), 1), 32));
    }
    return words;
}

void absorb(std::array<std::uint32_t, 8>& state, const std::uint8_t* block) {
    using std::rotr;
    static const auto ROUND_CONSTANTS = primeRootFractions<64>(std::cbrt);
    std::array<std::uint32_t, 64> w{};
    for (std::size_t i = 0; i < 64; ++i)
        w[i / 4] = w[i / 4] << 8 | block[i];
    for (std::size_t i = 16; i < 64; ++i)
        w[i] = w[i - 16] + (rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ w[i - 15] >> 3) + w[i - 7] +
               (rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ w[i - 2] >> 10);

    std::array<std::uint32_t, 8> round = state;
    for (std::size_t i = 0; i < 64; ++i) {
        // These are copies, so the assignment below can rebuild round from its old values.
        const auto [a, b, c, d, e, f, g, h] = round;
        const std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) +
                                 ((e & f) ^ (~e & g)) + ROUND_CONSTANTS[i] + w[i];
        const std::uint32_t t2 =
            (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        round = {t1 + t2, a, b, c, d + t1, e, f, g};
    }
    for (std::size_t i = 0; i < 8; ++i)
        state[i] += round[i];
}

}  // namespace

std::string sha256(ByteSpan bytes) {
    Bytes message(bytes.begin(), bytes.end());
    message.push_back(0x80);
    // Leaves room for the 8-byte bit length: 55 input bytes still fit one block (55 + 1 + 8 = 64),
    // while 56 need two.
    message.resize(divideRoundingUp(message.size() + 8, 64) * 64);
    for (std::size_t i = 0; i < 8; ++i)
        message[message.size() - 1 - i] = static_cast<std::uint8_t>(bytes.size() * 8 >> (8 * i));

    static const auto INITIAL_STATE = primeRootFractions<8>(std::sqrt);
    std::array<std::uint32_t, 8> state = INITIAL_STATE;
    for (std::size_t offset = 0; offset < message.size(); offset += 64)
        absorb(state, message.data() + offset);

    std::string text;
    for (const std::uint32_t word : state)
        for (int shift = 28; shift >= 0; shift -= 4)
            text += "0123456789abcdef"[word >> shift & 15];
    return text;
}

}  // namespace kavro
