#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

namespace kavro {

inline constexpr std::string_view WHITE_SPACE = " \t\n\v\f\r";

constexpr bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

/// Texts and integers joined into one text. Unlike a stream it is deaf to the host's locale and
/// format flags, which must not change what the programs print.
template <class... Pieces>
std::string concat(const Pieces&... pieces) {
    std::string text;
    const auto append = [&text]<class Piece>(const Piece& piece) {
        if constexpr (std::integral<Piece> && !std::same_as<Piece, char>)
            text += std::to_string(piece);
        else
            text += piece;
    };
    (append(pieces), ...);
    return text;
}

/// The pieces between the separators, empty ones included.
inline std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t end = 0; (end = text.find(separator)) != std::string_view::npos;) {
        pieces.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    pieces.push_back(text);
    return pieces;
}

/// The non-empty items of a comma-separated list.
inline std::vector<std::string_view> listItems(std::string_view list) {
    std::vector<std::string_view> items = split(list, ',');
    std::erase(items, std::string_view());
    return items;
}

}  // namespace kavro
