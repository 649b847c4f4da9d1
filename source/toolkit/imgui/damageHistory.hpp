// What changed in the picture over the last frames shown, so that a frame
// can be drawn over an older picture by drawing only what differs from it:
// over the back buffer EGL hands back (its age in swaps), and what to tell
// the display server has changed since the last swap.
#pragma once

#include <deque>

#include "damageRegion.hpp"

namespace toolkit::imgui {

class DamageHistory {
public:
    // What this frame changed in the picture.
    void changed(const DamageRegion& region) { pending_.add(region); }

    // What to draw in a back buffer that holds the picture of `age` swaps
    // ago (1: the last one shown); 0 or an age no longer kept: everything.
    DamageRegion repairFor(int age) const;

    // What differs from the picture the display server has now.
    const DamageRegion& sinceShown() const { return pending_; }

    // A swap showed the picture with this frame's changes.
    void shown();

    // Nothing is known of what was shown or kept (a swap skipped or lost,
    // a window exposed): the next frame draws and hands over everything.
    void forget();

private:
    DamageRegion pending_ = DamageRegion::whole();
    std::deque<DamageRegion> shown_;  // newest first, one a swap
};

}  // namespace toolkit::imgui
