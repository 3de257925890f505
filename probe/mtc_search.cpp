/*
 * Breaks ties between a position's best moves when their stored values cannot. It first checks
 * that there is such a tie, then collects the open moves as candidates and searches them with
 * growing depth: for a win first for a forced end, otherwise, or if none turns up, for
 * conversions. Scores go straight into the caller's records, from which the best marks are set
 * again at the end. Tracing runs alongside and does not affect the outcome.
 */
#include "probe/mtc_search.h"

#include <algorithm>
#include <cstdio>

#include "probe/game_search.h"
#include "probe/probe_output.h"

namespace kavro {
namespace {

/// The search time is tested between iterations, and the last one may take many times as long as
/// all before it. Each limit is about a second, unless more time is asked for.
SearchAllowance allowanceFor(double searchTime) {
    // Asking for twice the default time gives 2 seconds and 12 million lookups; asking for less
    // than the default still leaves the full base allowance.
    const double scale = std::max(1.0, searchTime / ProbeOptions().searchTime);
    return {.seconds = scale, .lookups = 6e6 * scale};
}

void trace(const std::string& line) {
    std::fputs((line + "\n").c_str(), stderr);
}

std::string labelOf(Score score) {
    if (!isSettled(score))
        return "depth-exhaust";
    return concat(endsGame(score) ? "TERMINAL" : "CONVERSION", score < 0 ? "(loss)" : "");
}

class MtcSearch {
public:
    MtcSearch(ProbeTableStore& store, const ProbeOptions& options, const SearchRoot& root,
              std::span<ProbeMove> records)
        : options_(options),
          root_(root),
          records_(records),
          bestClass_(bestClassOf(records)),
          game_(options.variant),
          search_(store, game_, root.position.pieces, allowanceFor(options.searchTime)) {}

    void run() {
        // Has to come before chooseCandidates(), which sets the `mtc` of conversions to 1 and
        // would hide them from the trace.
        traceHeader();
        if (storedValuesTie()) {
            chooseCandidates();
            // Conversions matter to a winner only when no forced end was found. A loser's moves go
            // straight to the conversion search.
            if (root_.result != WdlValue::Win || !findForcedEnd())
                findConversions();
            markHighestScores();
        }
        traceResult();
    }

private:
    // `record` points into the caller's span, which must stay in place during the search. The
    // position is the one after the move, with the opponent to move.
    struct SearchCandidate {
        ProbeMove* record;
        GamePosition position;
    };

    bool isOfBestClass(const ProbeMove& move) const {
        return resultClass(move.result) == bestClass_;
    }

    bool storedValuesTie() const {
        int unlisted = 0;
        for (const ProbeMove& move : records_) {
            // A side that is not winning already has an answer if some quiet move has a stored
            // distance, so no search is needed.
            const bool holdsOut = root_.result != WdlValue::Win && !move.conversion && move.mtc > 0;
            if (holdsOut || (isOfBestClass(move) && move.conversion))
                return false;
            unlisted += isOfBestClass(move) && move.mtc == 0 ? 1 : 0;
        }
        // A tie takes two moves of the best class without a value: with `mtc` 0, 0 and 12 a won
        // position is searched, with 0 and 12 it is not.
        return root_.result != WdlValue::Draw && unlisted >= 2;
    }

    void chooseCandidates() {
        for (std::size_t i = 0; i < records_.size(); ++i) {
            // Records and root moves are paired by index, so both must be in the same order.
            ProbeMove& move = records_[i];
            if (move.mtc > 0)
                continue;
            // A conversion is complete after this one move, so it gets its distance here and is
            // not searched.
            if (move.conversion)
                move.mtc = 1;
            else if (root_.result != WdlValue::Win || move.result == WdlValue::Win)
                candidates_.push_back({&move, root_.moves[i].after});
        }
    }

    /// Searches the candidates that are not settled, and returns false if that was cut short.
    bool iterate(auto searchPosition) {
        // A score at the horizon falls with the depth, so either all are brought up to date or
        // none.
        std::vector<std::pair<ProbeMove*, Score>> atHorizon;
        for (const auto& [record, position] : candidates_) {
            if (isSettled(record->score))
                continue;
            const std::optional<Score> score = searchPosition(position);
            if (!score)
                return false;
            // The search scores for the opponent, so the sign is turned: -1998 becomes 1998 for
            // the mover. A settled score is written at once and stays even if the pass is cut
            // short later.
            if (isSettled(*score))
                record->score = -*score;
            else if (*score != 0)
                atHorizon.emplace_back(record, -*score);
        }
        for (const auto& [record, score] : atHorizon)
            record->score = score;
        return true;
    }

    std::size_t settledCount() const {
        return static_cast<std::size_t>(std::ranges::count_if(
            candidates_, [](const SearchCandidate& c) { return isSettled(c.record->score); }));
    }

    bool findForcedEnd() {
        for (int depth = 1; depth <= MAX_SEARCH_DEPTH; ++depth) {
            const bool complete = iterate([&](const GamePosition& position) {
                return search_.terminalSearch(position, depth);
            });
            // The pass that settles the first candidate still covers the others, so equally short
            // wins are found together. Going deeper would only add longer ones.
            if (!complete || settledCount() != 0 || search_.secondsUsed() >= options_.searchTime)
                break;
        }
        return settledCount() != 0;
    }

    void findConversions() {
        // Goes on until every candidate is settled, since the moves are to be compared by their
        // scores; running out of lookups ends it sooner.
        for (int depth = 1; depth <= MAX_SEARCH_DEPTH && settledCount() < candidates_.size();
             ++depth) {
            const bool complete = iterate([&](const GamePosition& position) {
                return search_.conversionSearch(position, depth);
            });
            if (!complete)
                break;
            traceIteration(depth);
        }
    }

    void markHighestScores() {
        // Nothing was found, so the marks stay as they came.
        if (std::ranges::all_of(records_, [](const ProbeMove& move) { return move.score == 0; }))
            return;
        std::optional<Score> best;
        for (const ProbeMove& move : records_)
            if (isOfBestClass(move) && move.score != 0)
                best = std::max<std::optional<Score>>(best, move.score);
        // Equal scores share the mark. With 1998, 1996 and 0 only the first keeps it; among losses
        // -1990 beats -1996, which is the longer resistance.
        for (ProbeMove& move : records_)
            move.bestMtc = isOfBestClass(move) && move.score == best;
    }

    void traceHeader() {
        for (const ProbeMove& move : records_)
            if (options_.trace && move.bestDtw && move.mtc <= 0)
                traced_.push_back(&move);
        if (traced_.empty())
            return;
        trace("=== MTC search trace ===");
        trace(concat("Position: ", options_.fen, " (", resultWord(root_.result), ")"));
        trace("Tracing best DTW moves:");
        for (const ProbeMove* move : traced_)
            trace(concat("  ", move->move, " dtw=", move->dtw));
    }

    void traceIteration(int depth) const {
        // The line starts after the traced move, from the opponent's side, so its scores have the
        // opposite sign to the one shown for the move.
        for (const auto& [move, position] : candidates_)
            if (std::ranges::find(traced_, move) != traced_.end())
                trace(concat("  trace ", move->move, " d=", depth, " score=", move->score, " [",
                             labelOf(move->score),
                             "] pv: ", search_.buildPrincipalVariation(position, depth)));
    }

    void traceResult() const {
        // The list is filled only with tracing on, so an empty one also stands for tracing
        // switched off.
        if (traced_.empty())
            return;
        trace("=== Result ===");
        for (const ProbeMove* move : traced_)
            trace(concat("  ", move->move, ": score=", move->score,
                         " bestMtc=", move->bestMtc ? "YES" : "no"));
    }

    const ProbeOptions& options_;
    const SearchRoot& root_;
    std::span<ProbeMove> records_;
    ResultClass bestClass_;
    // Must be declared before `search_`, which is constructed from it and keeps a reference to it.
    Game game_;
    GameSearch search_;
    std::vector<SearchCandidate> candidates_;
    std::vector<const ProbeMove*> traced_;
};

}  // namespace

void runMtcSearch(ProbeTableStore& store, const ProbeOptions& options, const SearchRoot& root,
                  std::span<ProbeMove> records) {
    MtcSearch(store, options, root, records).run();
}

}  // namespace kavro
