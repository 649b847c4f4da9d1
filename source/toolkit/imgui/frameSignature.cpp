/*
 * Compares two signatures part by part, by position, and falls back to the whole window when they
 * do not line up.
 */
#include "frameSignature.hpp"

namespace toolkit::imgui {

DamageRegion changedBetween(const FrameSignature& before, const FrameSignature& after) {
    if (before.global != after.global || before.parts.size() != after.parts.size()) return DamageRegion::whole();
    DamageRegion changed;
    for (std::size_t index = 0; index < after.parts.size(); ++index) {
        const DrawnPart& old = before.parts[index];
        const DrawnPart& now = after.parts[index];
        if (old.key != now.key) return DamageRegion::whole();
        if (old.hash == now.hash) continue;
        // Both places count: a control that moved must be erased where it was.
        changed.add(old.covers);
        changed.add(now.covers);
    }
    return changed;
}

}  // namespace toolkit::imgui
