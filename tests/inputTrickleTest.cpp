// Input handed to the window a frame at a time: events that one frame could
// not tell apart are spread over frames, in their order, and none is lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/inputTrickle.hpp"

namespace {

using Kind = toolkit::InputEvent::Kind;

toolkit::InputEvent key(int code, bool pressed, bool repeat = false) {
    return {.kind = Kind::key, .code = code, .pressed = pressed, .repeat = repeat};
}
toolkit::InputEvent character(int code) { return {.kind = Kind::character, .code = code}; }
toolkit::InputEvent button(bool pressed) { return {.kind = Kind::mouseButton, .pressed = pressed}; }
toolkit::InputEvent move(double x) { return {.kind = Kind::mouseMove, .x = x}; }

constexpr int commandKey = 258;
bool isCommand(const toolkit::InputEvent& event) {
    return event.kind == Kind::key && event.code == commandKey && event.pressed;
}

// One letter per event, so a frame reads as a word: m move, b/B button
// down/up, k/K key 'a' down/up, r a repeat of it, c a character, t/T the command key.
std::string letter(const toolkit::InputEvent& event) {
    switch (event.kind) {
    case Kind::mouseMove: return "m";
    case Kind::mouseButton: return event.pressed ? "b" : "B";
    case Kind::character: return "c";
    case Kind::key:
        if (event.code == commandKey) return event.pressed ? "t" : "T";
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
        for (const auto& event : trickle.takeFrame(true, isCommand)) frame += letter(event);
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
        trickleCase{"movesAndTypingShareAFrame", {move(1), move(2), key(a, true), character(a)}, {"mmkc"}},
        trickleCase{"pressAndReleaseOfAKeyNeverShareAFrame", {key(a, true), key(a, false)}, {"k", "K"}},
        trickleCase{"repeatsStayWithTheirPress", {key(a, true), key(a, true, true), key(a, false)}, {"kr", "K"}},
        trickleCase{"clickAndRelease", {move(1), button(true), button(false)}, {"mb", "B"}},
        trickleCase{"typingAfterAClickWaits", {button(true), key(a, true), character(a)}, {"b", "kc"}},
        trickleCase{"aClickAfterTypingWaits", {key(a, true), character(a), button(true)}, {"kc", "b"}},
        trickleCase{"aMoveAfterAClickWaits", {button(true), move(5)}, {"b", "m"}},
        trickleCase{"aCommandGoesAlone", {key(a, true), character(a), key(commandKey, true), key(a, false)},
                    {"kc", "t", "K"}},
        trickleCase{"commandsInARowEachGoAlone", {key(commandKey, true), key(commandKey, true, true)}, {"t", "t"}},
        trickleCase{"typedAheadIntoAClickedEntry",
                    {move(1), button(true), button(false), key(a, true), character(a), key(a, false),
                     key(commandKey, true), key(commandKey, false), move(2), button(true), button(false)},
                    {"mb", "B", "kc", "K", "t", "Tm", "b", "B"}}),
    [](const testing::TestParamInfo<trickleCase>& named) { return std::string(named.param.name); });

TEST(InputTrickle, HoldsTypingAndWhatFollowsItUntilTheKeyboardIsReady) {
    toolkit::InputTrickle trickle;
    for (const auto& event : {move(1), key(a, true), move(2)}) trickle.push(event);

    const auto early = trickle.takeFrame(false, isCommand);
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(early[0].kind, Kind::mouseMove);
    EXPECT_TRUE(trickle.takeFrame(false, isCommand).empty());

    const auto ready = trickle.takeFrame(true, isCommand);
    ASSERT_EQ(ready.size(), 2u);
    EXPECT_EQ(ready[0].kind, Kind::key);
    EXPECT_EQ(ready[1].x, 2);
    EXPECT_TRUE(trickle.empty());
}

}  // namespace
