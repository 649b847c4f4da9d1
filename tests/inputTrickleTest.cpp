// Input handed to the window a frame at a time: the widget layer's commands
// wait for what came before them, typing waits for a control that takes it,
// and a modifier's change never shares a frame with the key it modified.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/input/inputTrickle.hpp"

namespace {

using Kind = toolkit::InputEvent::Kind;

toolkit::InputEvent key(int code, bool pressed, bool repeat = false) {
    return {.kind = Kind::key, .code = code, .pressed = pressed, .repeat = repeat};
}
toolkit::InputEvent character(int code) { return {.kind = Kind::character, .code = code}; }
toolkit::InputEvent button(bool pressed) { return {.kind = Kind::mouseButton, .pressed = pressed}; }
toolkit::InputEvent move(double x) { return {.kind = Kind::mouseMove, .x = x}; }

constexpr int commandKey = 258;
constexpr int ctrlKey = 341;
bool isCommand(const toolkit::InputEvent& event) {
    return event.kind == Kind::key && event.code == commandKey && event.pressed;
}
bool isModifier(const toolkit::InputEvent& event) { return event.code == ctrlKey; }

// One letter per event, so a frame reads as a word: m move, b/B button
// down/up, k/K key 'a' down/up, r a repeat of it, c a character, t/T the
// command key, l/L Ctrl down/up.
std::string letter(const toolkit::InputEvent& event) {
    switch (event.kind) {
    case Kind::mouseMove: return "m";
    case Kind::mouseButton: return event.pressed ? "b" : "B";
    case Kind::character: return "c";
    case Kind::key:
        if (event.code == commandKey) return event.pressed ? "t" : "T";
        if (event.code == ctrlKey) return event.pressed ? "l" : "L";
        if (event.repeat) return "r";
        return event.pressed ? "k" : "K";
    default: return "?";
    }
}

std::vector<std::string> frames(const std::vector<toolkit::InputEvent>& events) {
    toolkit::InputTrickle trickle;
    for (const auto& event : events) trickle.push(event);
    std::vector<std::string> result;
    while (!trickle.empty()) {
        std::string frame;
        for (const auto& event : trickle.takeFrame(true, true, isCommand, isModifier)) frame += letter(event);
        if (frame.empty()) break;  // stuck: the test fails below
        result.push_back(frame);
    }
    return result;
}

struct trickleCase {
    const char* name;
    std::vector<toolkit::InputEvent> events;
    std::vector<std::string> frames;
};

const int a = 'a';

class InputTrickleCases : public testing::TestWithParam<trickleCase> {};

TEST_P(InputTrickleCases, SplitsFramesWhereOneFrameCouldNotTellTheEventsApart) {
    EXPECT_EQ(frames(GetParam().events), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(
    InputTrickle, InputTrickleCases,
    testing::Values(
        // Split by the drawing library itself, so they may share a frame here.
        trickleCase{"clicksMovesAndTypingShareAFrame",
                    {move(1), button(true), button(false), key(a, true), character(a), key(a, false)}, {"mbBkcK"}},
        trickleCase{"aCommandGoesAlone", {key(a, true), character(a), key(commandKey, true), key(a, false)},
                    {"kc", "t", "K"}},
        trickleCase{"commandsInARowEachGoAlone", {key(commandKey, true), key(commandKey, true, true)}, {"t", "t"}},
        trickleCase{"ctrlReleasedAfterTheKeyItModifiesWaits",
                    {key(ctrlKey, true), key(a, true), key(ctrlKey, false), key(a, false)}, {"lk", "LK"}},
        trickleCase{"ctrlPressedBeforeTheKeySharesItsFrame", {key(ctrlKey, true), key(a, true)}, {"lk"}},
        trickleCase{"ctrlAfterAReleaseOnlySharesItsFrame", {key(a, false), key(ctrlKey, true)}, {"Kl"}}),
    [](const testing::TestParamInfo<trickleCase>& named) { return std::string(named.param.name); });

TEST(InputTrickle, HoldsTypingAndWhatFollowsItUntilTheKeyboardIsReady) {
    toolkit::InputTrickle trickle;
    for (const auto& event : {move(1), key(a, true), move(2)}) trickle.push(event);

    const auto early = trickle.takeFrame(false, true, isCommand, isModifier);
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(early[0].kind, Kind::mouseMove);
    EXPECT_TRUE(trickle.takeFrame(false, true, isCommand, isModifier).empty());

    const auto ready = trickle.takeFrame(true, true, isCommand, isModifier);
    ASSERT_EQ(ready.size(), 2u);
    EXPECT_EQ(ready[0].kind, Kind::key);
    EXPECT_EQ(ready[1].x, 2);
    EXPECT_TRUE(trickle.empty());
}

TEST(InputTrickle, HoldsACommandUntilEverythingBeforeItHasBeenSeen) {
    toolkit::InputTrickle trickle;
    trickle.push(key(commandKey, true));
    EXPECT_TRUE(trickle.takeFrame(true, false, isCommand, isModifier).empty());
    EXPECT_EQ(trickle.takeFrame(true, true, isCommand, isModifier).size(), 1u);
}

}  // namespace
