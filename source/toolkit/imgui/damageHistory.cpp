#include "damageHistory.hpp"

namespace toolkit::imgui {

namespace {

// Mesa keeps up to four buffers in turn; older ones are drawn anew.
constexpr std::size_t keptSwaps = 4;

}  // namespace

DamageRegion DamageHistory::repairFor(int age) const {
    if (age <= 0 || static_cast<std::size_t>(age - 1) > shown_.size()) return DamageRegion::whole();
    DamageRegion repair = pending_;
    for (std::size_t swap = 0; swap + 1 < static_cast<std::size_t>(age); ++swap) repair.add(shown_[swap]);
    return repair;
}

void DamageHistory::shown() {
    shown_.push_front(pending_);
    if (shown_.size() > keptSwaps) shown_.pop_back();
    pending_ = DamageRegion();
}

void DamageHistory::forget() {
    shown_.clear();
    pending_ = DamageRegion::whole();
}

}  // namespace toolkit::imgui
