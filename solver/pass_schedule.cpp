/*
 * Keeps the state behind a loop of plan, pass and advance. plan only reads that state; advance
 * alone changes it and must follow each pass. Quick passes rest on a short list from the other
 * half, so the first two passes and those after a restart are full.
 */
#include "solver/pass_schedule.h"

#include <algorithm>

namespace kavro {
namespace {

constexpr std::uint64_t LIST_CAP = 10'000'000;
constexpr std::int32_t LAST_FULL_ONLY_PASS = 2;
constexpr std::int32_t LAST_EARLY_PASS = 4;

}  // namespace

PassSchedule::PassSchedule(std::uint64_t positionCount, bool selfMirror, bool quickEnabled,
                           std::int32_t mtcStartPass)
    : quickThreshold_(std::min(positionCount / 50, LIST_CAP)),
      selfMirror_(selfMirror),
      quickEnabled_(quickEnabled),
      mtcStartPass_(mtcStartPass),
      mirrorPassDone_(selfMirror) {}

std::uint64_t PassSchedule::listCap() const {
    return prevWasQuick_ ? 2 * LIST_CAP : LIST_CAP;
}

PassPlan PassSchedule::plan(const BoundedIndices& otherList) const {
    PassPlan plan{passCount_ + 1, false, false, 0};
    // With 1,000,000 positions the threshold is 20,000, or 40,000 after a quick pass. An
    // overflowed list is empty and so leads to a full pass.
    plan.quick = quickEnabled_ && !restarted_ && plan.number > LAST_FULL_ONLY_PASS &&
                 !otherList.indices.empty() &&
                 otherList.hasFewerThan(prevWasQuick_ ? 2 * quickThreshold_ : quickThreshold_);
    plan.recordsMtc = mtcStartPass_ > 0 && plan.number >= mtcStartPass_;

    if (plan.recordsMtc)
        plan.listLimit = BoundedIndices::NO_LIMIT;
    else if (plan.quick || (quickEnabled_ && (plan.number > LAST_EARLY_PASS || small_)))
        plan.listLimit = std::min(listCap(), 2 * quickThreshold_);  // longer leads to a full pass
    return plan;
}

void PassSchedule::advance(const PassPlan& plan, std::uint64_t decided, bool restart) {
    passCount_ = plan.number;
    if (plan.number >= LAST_FULL_ONLY_PASS && plan.number <= LAST_EARLY_PASS && decided < listCap())
        small_ = true;
    if (!restarted_)
        prevWasQuick_ = plan.quick;

    if (restart) {
        restarted_ = true;
        mirrorPassDone_ = selfMirror_;
        mirrorIsNext_ = false;
        return;
    }
    // After a restart both halves need an undisturbed pass before lists count again.
    if (mirrorIsNext_ || selfMirror_) {
        restarted_ = false;
        mirrorPassDone_ = true;
    }
    // One empty pass is enough: it saw the other half's latest values, and the other half has
    // already seen this one's.
    finished_ = decided == 0 && mirrorPassDone_;
    mirrorIsNext_ = !selfMirror_ && !mirrorIsNext_;
}

std::uint64_t quickRefineThreshold(std::uint64_t positionCount) {
    return std::clamp<std::uint64_t>(positionCount / 7, 1000, LIST_CAP);
}

}  // namespace kavro
