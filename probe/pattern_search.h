#pragma once

#include <string_view>

#include "core/position_text.h"
#include "probe/probe_options.h"
#include "storage/probe_table_store.h"

namespace kavro {

/// Squares that must hold given pieces and squares that must be empty; the others are free.
struct Pattern {
    PieceSets pieces;
    SquareSet empty = 0;

    bool matches(const PieceSets& position) const {
        return ((pieces.whiteMen & ~position.whiteMen) |
                (pieces.whiteKings & ~position.whiteKings) |
                (pieces.blackMen & ~position.blackMen) |
                (pieces.blackKings & ~position.blackKings) | (empty & position.occupied())) == 0;
    }
};

/// Reads "white:black:empty". Throws std::invalid_argument with the message for the user.
Pattern parsePattern(Notation notation, std::string_view text);

/// Lists the positions of the WDL tables, white to move, that fit the pattern, or counts their
/// results. Every failure is thrown.
void patternSearch(ProbeTableStore& store, const ProbeOptions& options);

}  // namespace kavro
