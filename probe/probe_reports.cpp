/*
 * Prints the DTW and the MTC report, each as text or as one line of JSON. Both reports share the
 * helpers for the head line, the move lines and the JSON frame; they differ in the values they
 * pass in, as a ready string for text and as a callback for JSON. The records are only read, so
 * marks, ranks and scores must be set beforehand.
 */
#include "probe/probe_reports.h"

#include <algorithm>
#include <iostream>

#include "probe/probe_output.h"

namespace kavro {
namespace {

// A distance of 7 in a won position gives "dtw=7(win)".
std::string dtwText(std::uint16_t distance, WdlValue result) {
    return concat("dtw=", distance, "(", resultWord(result), ")");
}

// A win with the value 12 gives "win mtc=12"; with a negative value, which means no table, just
// "win".
std::string mtcText(WdlValue result, std::int32_t mtc) {
    return concat(resultWord(result), mtc >= 0 ? concat(" mtc=", mtc) : "");
}

// The position is repeated as the user typed it, not formatted anew as the moves' positions are.
void printHeadLine(const ProbeOptions& options, const std::string& values, std::size_t moveCount) {
    std::cout << concat(options.fen, " ", values, " (", moveCount, " moves)\n");
}

// The mark brings its own leading space, so an unmarked line ends right after the bracket.
void printMoveLine(const ProbeMove& move, const std::string& values, std::string_view mark) {
    std::cout << concat("  ", move.rank, ". ", move.move, " ", move.fen, " ", values, " [",
                        move.subdiv, "]", mark, "\n");
}

/// `addValues` adds to a move's object what is special to the report.
void printJson(JsonObject report, std::span<const ProbeMove> moves, auto addValues) {
    JsonArray list;
    for (const ProbeMove& move : moves) {
        JsonObject object;
        object.add("move", move.move)
            .add("fen", move.fen)
            .add("subdiv", move.subdiv)
            .add("rank", move.rank);
        // Called after the shared keys, so the report's own keys follow them in each object.
        addValues(object, move);
        list.add(object);
    }
    std::cout << report.add("moves", list).text() + "\n";
}

void printDtwJson(const ProbeOptions& options, std::span<const ProbeMove> moves, WdlValue result,
                  std::uint16_t distance) {
    JsonObject report;
    report.add("fen", options.fen).add("dtwResult", resultWord(result)).add("dtw", distance);
    printJson(report, moves, [](JsonObject& object, const ProbeMove& move) {
        object.add("dtwResult", resultWord(move.dtwResult))
            .add("dtw", move.dtw)
            .add("bestDtw", move.bestDtw);
    });
}

void printMtcJson(const ProbeOptions& options, std::span<const ProbeMove> moves, WdlValue result,
                  std::int32_t mtc) {
    // The root's table decides for all moves whether the MTC keys appear, so the objects of one
    // report agree on "mtc" and "conversion".
    const bool hasMtc = mtc != NO_MTC_TABLE;
    JsonObject report;
    report.add("fen", options.fen).add("result", resultWord(result));
    if (hasMtc)
        report.add("mtc", mtc);
    printJson(report, moves, [hasMtc](JsonObject& object, const ProbeMove& move) {
        object.add("result", resultWord(move.result));
        if (hasMtc) {
            // A move into a subdivision without a table holds -1 and is shown as 0 here, while the
            // text report leaves its value out.
            object.add("mtc", std::max(move.mtc, 0));
            // 0 means that the search decided nothing, so the key is left out.
            if (move.score != 0)
                object.add("score", move.score);
            object.add("conversion", move.conversion);
        }
        object.add("bestMtc", move.bestMtc);
    });
}

}  // namespace

void printDtwReport(const ProbeOptions& options, std::span<const ProbeMove> moves, WdlValue result,
                    std::uint16_t distance) {
    if (options.json) {
        printDtwJson(options, moves, result, distance);
    } else {
        printHeadLine(options, dtwText(distance, result), moves.size());
        for (const ProbeMove& move : moves)
            printMoveLine(move, dtwText(move.dtw, move.dtwResult), move.bestDtw ? " *dtw" : "");
    }
    std::cout.flush();  // a search may follow
}

void printMtcReport(const ProbeOptions& options, std::span<const ProbeMove> moves, WdlValue result,
                    std::int32_t mtc) {
    if (options.json) {
        printMtcJson(options, moves, result, mtc);
        return;
    }
    printHeadLine(options, mtcText(result, mtc), moves.size());
    for (const ProbeMove& move : moves) {
        // Unlike in JSON, the score does not depend on the root having an MTC table.
        const std::string score = move.score != 0 ? concat(" score=", move.score) : "";
        printMoveLine(move, mtcText(move.result, move.mtc) + score, move.bestMtc ? " *mtc" : "");
    }
}

}  // namespace kavro
