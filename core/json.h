#pragma once

// JSON text on one line and without blanks.

#include <concepts>
#include <string>
#include <string_view>

#include "core/text.h"

namespace kavro {

/// A JSON string. Control characters, and bytes that are not UTF-8, are escaped by number.
std::string jsonQuote(std::string_view text);

/// A flag, an integer, a text, a JsonObject or a JsonArray.
template <class Value>
std::string jsonValue(const Value& value) {
    if constexpr (std::same_as<Value, bool>)
        return value ? "true" : "false";
    else if constexpr (std::integral<Value>)
        return std::to_string(value);
    else if constexpr (std::convertible_to<Value, std::string_view>)
        return jsonQuote(value);
    else
        return value.text();
}

/// The members come in the order they are added.
class JsonObject {
public:
    JsonObject& add(std::string_view key, const auto& value) {
        members_ += concat(members_.empty() ? "" : ",", jsonQuote(key), ":", jsonValue(value));
        return *this;
    }

    std::string text() const { return concat("{", members_, "}"); }

private:
    std::string members_;
};

class JsonArray {
public:
    void add(const auto& value) { items_ += concat(items_.empty() ? "" : ",", jsonValue(value)); }

    std::string text() const { return concat("[", items_, "]"); }

private:
    std::string items_;
};

}  // namespace kavro
