// What a frame must draw again: the pixels where two frames' drawing
// differs, and over a back buffer some swaps old, what changed since.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "toolkit/imgui/damageHistory.hpp"
#include "toolkit/imgui/frameSignature.hpp"

namespace toolkit::imgui {
// Named in a failure's message.
void PrintTo(const PixelRect& rect, std::ostream* out) {
    *out << "(" << rect.left << "," << rect.top << ")-(" << rect.right << "," << rect.bottom << ")";
}
}  // namespace toolkit::imgui

namespace {

using toolkit::imgui::DamageHistory;
using toolkit::imgui::DamageRegion;
using toolkit::imgui::DrawnPart;
using toolkit::imgui::FrameSignature;
using toolkit::imgui::PixelRect;

// Compares pairs of hand-built frame signatures, then replays a short run of swaps, to pin down
// how much must be drawn again. The signature cases go through changedBetween. The swap cases
// build one-rectangle regions, record each with changed() and then shown(), and ask repairFor()
// what a buffer of a given age lacks. Both use the four rectangles here. entry, entryMoved and
// button don't overlap (entry ends at y 176, entryMoved starts at 190), so they stay separate in a
// region.
constexpr PixelRect entry{8, 150, 180, 176};
constexpr PixelRect entryMoved{8, 190, 180, 216};
constexpr PixelRect button{190, 150, 340, 176};
constexpr PixelRect menu{40, 160, 140, 280};

// In each part the first number tells which part it is and the second changes with its drawing:
// {1, 10, entry} against {1, 11, entry} is the same part drawn differently. A different global
// makes the whole frame differ, even when the parts are equal.
FrameSignature frame(std::vector<DrawnPart> parts, std::uint64_t global = 1) { return {global, std::move(parts)}; }

struct changeCase {
    const char* name;
    FrameSignature before;
    FrameSignature after;
    bool whole;
    // Compared in order, and empty when whole is true: a whole region lists no rectangles.
    std::vector<PixelRect> rects;
};

class FrameChanges : public testing::TestWithParam<changeCase> {};

TEST_P(FrameChanges, DamageWhatDiffers) {
    const DamageRegion changed = toolkit::imgui::changedBetween(GetParam().before, GetParam().after);
    EXPECT_EQ(changed.isWhole(), GetParam().whole);
    EXPECT_EQ(changed.rects(), GetParam().rects);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameChanges,
    testing::Values(
        changeCase{"nothing", frame({{1, 10, entry}, {2, 20, button}}), frame({{1, 10, entry}, {2, 20, button}}),
                   false, {}},
        // A caret's blink, a typed digit: the entry alone.
        changeCase{"oneControl", frame({{1, 10, entry}, {2, 20, button}}), frame({{1, 11, entry}, {2, 20, button}}),
                   false, {entry}},
        // Drawn elsewhere now: where it was must be cleared too.
        changeCase{"moved", frame({{1, 10, entry}}), frame({{1, 11, entryMoved}}), false, {entry, entryMoved}},
        // Overlapping rectangles are drawn as one.
        changeCase{"movedALittle", frame({{1, 10, entry}}), frame({{1, 11, {8, 160, 180, 186}}}), false,
                   {{8, 150, 180, 186}}},
        changeCase{"twoControls", frame({{1, 10, entry}, {2, 20, button}}), frame({{1, 11, entry}, {2, 21, button}}),
                   false, {entry, button}},
        changeCase{"global", frame({{1, 10, entry}}), frame({{1, 10, entry}}, 2), true, {}},
        changeCase{"menuOpened", frame({{1, 10, entry}}), frame({{1, 10, entry}, {3, 30, menu}}), true, {}},
        changeCase{"menuClosed", frame({{1, 10, entry}, {3, 30, menu}}), frame({{1, 10, entry}}), true, {}},
        changeCase{"otherParts", frame({{1, 10, entry}, {2, 20, button}}), frame({{2, 20, button}, {1, 10, entry}}),
                   true, {}}),
    [](const auto& named) { return std::string(named.param.name); });

DamageRegion region(PixelRect rect) {
    DamageRegion made;
    made.add(rect);
    return made;
}

struct ageCase {
    const char* name;
    int age;
    bool whole;
    std::vector<PixelRect> rects;
};

class RepairOverOlderPicture : public testing::TestWithParam<ageCase> {};

// Three frames shown, each changing one control, and a fourth drawn now.
TEST_P(RepairOverOlderPicture, CoversEverySwapSince) {
    DamageHistory history;
    history.changed(DamageRegion::whole());  // the first frame
    history.shown();
    // Oldest first, so entryMoved is what the latest swap changed. Each changed() must come before
    // its shown(), which ends that frame.
    for (const PixelRect& changed : {menu, button, entryMoved}) {
        history.changed(region(changed));
        history.shown();
    }
    // No shown() follows: this frame is still being drawn, and its own change belongs in every
    // repair. Age 1 needs entry alone, age 2 adds entryMoved, age 3 adds button. Age 5 reaches
    // back past the first frame, which was whole. Age 0 tells nothing of what the buffer holds, so
    // that is whole too.
    history.changed(region(entry));
    const DamageRegion repair = history.repairFor(GetParam().age);
    EXPECT_EQ(repair.isWhole(), GetParam().whole);
    EXPECT_EQ(repair.rects(), GetParam().rects);
}

INSTANTIATE_TEST_SUITE_P(Ages, RepairOverOlderPicture,
                         testing::Values(ageCase{"lastShown", 1, false, {entry}},
                                         ageCase{"twoSwapsOld", 2, false, {entry, entryMoved}},
                                         ageCase{"threeSwapsOld", 3, false, {entry, entryMoved, button}},
                                         ageCase{"olderThanTheFirstFrame", 5, true, {}},
                                         ageCase{"unknown", 0, true, {}}),
                         [](const auto& named) { return std::string(named.param.name); });

// Without forget(), age 1 would need just entry, as in lastShown above. After it the last picture
// can't be built upon, so both questions must be answered with whole.
TEST(RepairOverOlderPicture, NothingKnownAfterALostSwap) {
    DamageHistory history;
    history.changed(DamageRegion::whole());
    history.shown();
    history.changed(region(entry));
    history.forget();
    EXPECT_TRUE(history.repairFor(1).isWhole());
    EXPECT_TRUE(history.sinceShown().isWhole());
}

}  // namespace
