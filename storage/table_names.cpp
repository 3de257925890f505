/*
 * Derives the places of tables from subdivision names. A table file lies in a directory named
 * after the first two characters of its name, and packPath() takes a key that packKey() derives
 * from the same two characters. subdivOfFileName() goes the other way, by cutting off the ending
 * that tableFileName() adds.
 */
#include "storage/table_names.h"

#include <filesystem>

#include "core/text.h"

namespace kavro {
namespace {

std::string tableDir(std::string_view dir, std::string_view name) {
    return concat(dir, "/", name.substr(0, 2));
}

/// The total that a name's or key's digit stands for; 0 for any other character.
std::uint64_t totalOfDigit(char digit) {
    return isBase36Digit(digit) ? parseBase36Digit(digit) : 0;
}

}  // namespace

std::string tableFileName(std::string_view name, std::string_view suffix, TableKind kind) {
    // The order must match TableKind, whose value is the position in this array.
    static constexpr std::array EXTENSIONS = {".wdl", ".mtc", ".dtw"};
    return concat(name, suffix, EXTENSIONS.at(static_cast<std::size_t>(kind)));
}

const Subdiv* subdivOfFileName(const SubdivContainer& container, std::string_view fileName,
                               std::string_view suffix, TableKind kind) {
    const std::string ending = tableFileName("", suffix, kind);
    // Once this holds, the subtraction of the two sizes below cannot wrap.
    if (!fileName.ends_with(ending))
        return nullptr;
    return container.findByName(fileName.substr(0, fileName.size() - ending.size()));
}

std::string tablePath(std::string_view dir, std::string_view name, std::string_view suffix,
                      TableKind kind) {
    return concat(tableDir(dir, name), "/", tableFileName(name, suffix, kind));
}

void ensureTableDir(std::string_view dir, std::string_view name) {
    std::error_code ignored;
    // Creates one level only, so dir itself must already exist.
    std::filesystem::create_directory(tableDir(dir, name), ignored);
}

std::string packKey(std::uint64_t fieldSize, std::string_view name) {
    if (name.size() < 2)
        return std::string(name);
    const std::uint64_t total = totalOfDigit(name.front());
    const std::uint64_t largestUnsplit = fieldSize <= 32 ? 6 : 5;
    if (total <= 4)
        return "le4";
    // With a field size of 32 or less, "63" gets the key "6" and "74" keeps both digits; with a
    // larger one, "63" keeps both as well.
    return std::string(name.substr(0, total <= largestUnsplit ? 1 : 2));
}

std::uint64_t packPieceCount(std::string_view key) {
    // "le4" is cut to "4" and yields 4, while "74" is left as it is and yields 7, its first digit.
    if (key.size() >= 3 && key.starts_with("le"))
        key.remove_prefix(2);
    return key.empty() ? 0 : totalOfDigit(key.front());
}

std::set<std::string> packKeysOf(const SubdivContainer& container) {
    std::set<std::string> keys;
    std::string_view previous;
    for (const Subdiv& subdiv : container.subdivisions()) {
        // The key depends on the first two digits alone, which run on for thousands of names.
        const std::string_view digits = std::string_view(subdiv.name).substr(0, 2);
        if (digits != previous)
            keys.insert(packKey(container.fieldSize, digits));
        previous = digits;
    }
    return keys;
}

std::string packPath(std::string_view dir, std::string_view key, std::string_view suffix,
                     TableMode mode) {
    return concat(dir, "/pack-", key, suffix, mode == TableMode::Dtw ? "-dtw.pack" : ".pack");
}

}  // namespace kavro
