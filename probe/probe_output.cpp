/*
 * Puts results into words, errors into JSON and lists into text that is written item by item.
 */
#include "probe/probe_output.h"

#include <iostream>

namespace kavro {

std::string_view resultWord(WdlValue value) {
    switch (value) {
        case WdlValue::Win: return "win";
        case WdlValue::Draw: return "draw";
        case WdlValue::Loss: return "loss";
        default: return "unknown";
    }
}

void reportJsonError(std::string_view message) {
    std::cerr << JsonObject().add("error", message).text() + "\n";
}

ListPrinter::ListPrinter(bool json) : json_(json) {
    if (json_)
        std::cout << "[";
}

void ListPrinter::print(std::string_view item) {
    // The comma goes before each item but the first, so the count may rise only after printing. An
    // empty JSON list becomes "[]".
    std::cout << (json_ ? concat(size_ == 0 ? "" : ",", item) : concat(item, "\n"));
    ++size_;
}

void ListPrinter::finish() const {
    if (json_)
        std::cout << "]\n";
}

}  // namespace kavro
