#pragma once

#include <cstdint>
#include <string_view>

#include "core/json.h"
#include "storage/wdl_value.h"

namespace kavro {

/// "win", "draw", "loss" or "unknown".
std::string_view resultWord(WdlValue value);

/// Writes an object with the one key "error" to the standard error stream.
void reportJsonError(std::string_view message);

/// Prints a list as it is found: a line for each item, or one JSON array.
class ListPrinter {
public:
    explicit ListPrinter(bool json);

    std::uint64_t size() const { return size_; }

    /// `item` is the line, or the JSON value.
    void print(std::string_view item);
    void finish() const;

private:
    bool json_;
    std::uint64_t size_ = 0;
};

}  // namespace kavro
