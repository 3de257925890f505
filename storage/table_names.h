#pragma once

// Where the tables of a database live.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/subdiv_container.h"

namespace kavro {

enum class TableKind : std::uint8_t { Wdl, Mtc, Dtw };

/// What a run produces: WDL tables with their MTC maps, or DTW tables.
enum class TableMode : std::uint8_t { Wdl, Dtw };

/// The kind of table that holds a mode's values.
constexpr TableKind valueKind(TableMode mode) {
    return mode == TableMode::Dtw ? TableKind::Dtw : TableKind::Wdl;
}

/// The largest piece total that is solved in memory and kept in packs. Sections exist to cut the
/// larger totals down to size, so they begin just above it.
inline std::uint64_t packLimit(const SubdivContainer& container) {
    return container.minPiecesForSections - 1;
}

/// The name of a table's file, and of its entry in a pack: "5321-10.rus.wdl".
std::string tableFileName(std::string_view name, std::string_view suffix, TableKind kind);

/// The inverse of tableFileName(); null for another rule set, kind or container.
const Subdiv* subdivOfFileName(const SubdivContainer& container, std::string_view fileName,
                               std::string_view suffix, TableKind kind);

/// "db/53/5321-10.rus.wdl"
std::string tablePath(std::string_view dir, std::string_view name, std::string_view suffix,
                      TableKind kind);

/// "db/53/5321-10.rus.wdl.idx"
inline std::string indexPath(const std::string& tablePath) {
    return tablePath + ".idx";
}

/// Creates the directory of tablePath(). A failure shows when the table is written.
void ensureTableDir(std::string_view dir, std::string_view name);

/// Which pack a subdivision belongs to: "le4", then its total, then its total and white pieces.
std::string packKey(std::uint64_t fieldSize, std::string_view name);

/// The largest piece total under a key.
std::uint64_t packPieceCount(std::string_view key);

std::set<std::string> packKeysOf(const SubdivContainer& container);

/// "db/pack-le4.rus.pack" or "db/pack-le4.rus-dtw.pack"
std::string packPath(std::string_view dir, std::string_view key, std::string_view suffix,
                     TableMode mode);

}  // namespace kavro
