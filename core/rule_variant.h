#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/rules.h"

namespace kavro {

enum class RuleVariant : std::uint32_t {
    None,
    Russian,
    International,
    Brazilian,
    RussianGiveaway,
    InternationalGiveaway,
    BrazilianGiveaway,
};

struct VariantInfo {
    RuleVariant variant;
    std::string_view option;
    std::string_view suffix;  ///< of every table and pack name
    RuleVariant rules;        ///< the variant whose moves it has
    bool giveaway;            ///< a side without a move or a piece wins
    std::string_view boardName;
};

// clang-format off
inline constexpr auto VARIANTS = [] {
    using enum RuleVariant;
    return std::to_array<VariantInfo>({
        {Russian,               "--rus",     ".rus",     Russian,       false, "Russian 8x8"},
        {International,         "--intl",    ".intl",    International, false, "International 10x10"},
        {Brazilian,             "--braz",    ".braz",    Brazilian,     false, "Brazilian 8x8"},
        {RussianGiveaway,       "--rus-ga",  ".rus-ga",  Russian,       true,  "Russian 8x8"},
        {InternationalGiveaway, "--intl-ga", ".intl-ga", International, true,  "International 10x10"},
        {BrazilianGiveaway,     "--braz-ga", ".braz-ga", Brazilian,     true,  "Brazilian 8x8"},
    });
}();
// clang-format on

/// `variant` must not be None.
constexpr const VariantInfo& variantInfo(RuleVariant variant) {
    return VARIANTS.at(static_cast<std::size_t>(variant) - 1);
}

/// The variant that a command-line option selects, or None.
constexpr RuleVariant variantOfOption(std::string_view option) {
    for (const VariantInfo& info : VARIANTS)
        if (info.option == option)
            return info.variant;
    return RuleVariant::None;
}

/// Calls `visit` with a value of the variant's RuleSet type.
constexpr auto withRules(RuleVariant variant, auto visit) {
    switch (variantInfo(variant).rules) {
        case RuleVariant::International: return visit(InternationalRules{});
        case RuleVariant::Brazilian: return visit(BrazilianRules{});
        default: return visit(RussianRules{});
    }
}

struct BoardSize {
    std::uint64_t fieldSize;
    std::uint64_t rowSize;
};

constexpr BoardSize boardSizeOf(RuleVariant variant) {
    return withRules(variant, []<class Rules>(Rules) {
        return BoardSize{Rules::FIELD_SIZE, Rules::ROW_SIZE};
    });
}

}  // namespace kavro
