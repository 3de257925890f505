#pragma once

#include <cstdint>

#include "solver/pass_result.h"

namespace kavro {

/// How one pass is to be run.
struct PassPlan {
    std::int32_t number;
    bool quick;               ///< visit only the predecessors of the other half's last list
    bool recordsMtc;          ///< its decided positions are stored under its number
    std::uint64_t listLimit;  ///< its own list is kept only up to this length
};

/// Decides, pass by pass, which half is next, how it is visited and when the solve is over.
///
/// The passes alternate between a subdivision and its mirror until, both having had their turn,
/// one decides nothing. Their numbers are the MTC values, so the sequence is part of the stored
/// result.
class PassSchedule {
public:
    /// `mtcStartPass` is 0 if no pass is recorded.
    PassSchedule(std::uint64_t positionCount, bool selfMirror, bool quickEnabled,
                 std::int32_t mtcStartPass);

    bool finished() const { return finished_; }
    bool mirrorIsNext() const { return mirrorIsNext_; }
    std::int32_t passCount() const { return passCount_; }

    /// `otherList` is what the last pass over the other half decided.
    PassPlan plan(const BoundedIndices& otherList) const;

    /// `restart` says that the pass met missing tables, which have been loaded since.
    void advance(const PassPlan& plan, std::uint64_t decided, bool restart);

private:
    std::uint64_t listCap() const;

    std::uint64_t quickThreshold_;  ///< twice this after a quick pass
    bool selfMirror_;
    bool quickEnabled_;
    std::int32_t mtcStartPass_;

    std::int32_t passCount_ = 0;
    bool mirrorIsNext_ = false;
    bool finished_ = false;
    bool restarted_ = true;  ///< the lists say nothing about what is left to decide
    bool prevWasQuick_ = false;
    bool small_ = false;  ///< an early pass decided few enough positions to list
    bool mirrorPassDone_;
};

/// A refine round is quick if the one before it changed fewer positions than this.
std::uint64_t quickRefineThreshold(std::uint64_t positionCount);

}  // namespace kavro
