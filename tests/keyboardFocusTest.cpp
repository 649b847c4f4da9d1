// Moving the keyboard focus and pressing with keys: Tab visits every control
// in reading order and around, Enter and Space act on the focused one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/application.hpp"
#include "toolkit/input/focusChain.hpp"
#include "toolkit/input/keyboardCommands.hpp"
#include "toolkit/widgets/button.hpp"
#include "toolkit/widgets/entry.hpp"
#include "toolkit/widgets/grid.hpp"
#include "toolkit/widgets/label.hpp"
#include "toolkit/widgets/spacer.hpp"
#include "toolkit/widgets/verticalBox.hpp"
#include "toolkit/widgets/window.hpp"

namespace {

// Sends made-up key events to a window whose application is never run, and checks where the focus
// lands and which actions fire. The fixture's callbacks append to one list, which shows what was
// activated and in which order. An event is handled in two steps: isKeyboardCommand decides from
// the event and the focused widget whether it is a command, and runKeyboardCommand then carries it
// out on the window.
toolkit::InputEvent keyPress(int code, int mods = 0) {
    return {.kind = toolkit::InputEvent::Kind::key, .code = code, .pressed = true, .mods = mods};
}

// The shape of the calculator's window: labels, a spacer, two rows of an
// entry and its button, a last button.
struct calculatorShape : testing::Test {
    // Declared first, so it outlives the widgets whose callbacks write to it. Members are
    // destroyed in reverse order: window goes before application and content, and the grids before
    // the controls they point to.
    std::vector<std::string> actions;
    toolkit::Label heading{"Current Values"};
    toolkit::Spacer spacer;
    toolkit::Entry xEntry;
    toolkit::Button xButton{"Change X", [this] { actions.push_back("Change X"); }};
    toolkit::Entry nEntry;
    toolkit::Button nButton{"Change Y", [this] { actions.push_back("Change Y"); }};
    toolkit::Button runButton{"Run", [this] { actions.push_back("Run"); }};
    toolkit::Grid xRow{2, {&xEntry, &xButton}};
    toolkit::Grid nRow{2, {&nEntry, &nButton}};
    toolkit::VerticalBox content{&heading, &spacer, &xRow, &nRow, &runButton};
    toolkit::Application application;
    toolkit::Window window{application, "digitshifter"};

    calculatorShape() {
        window.setContent(content);
        xEntry.setActivateAction([this] { actions.push_back("Enter in X"); });
    }

    // The assertion makes a key that is no command fail here, instead of passing for one that had
    // no effect. A failed ASSERT_TRUE leaves only press(), not the test that called it.
    void press(int code, int mods = 0) {
        const auto event = keyPress(code, mods);
        ASSERT_TRUE(toolkit::isKeyboardCommand(event, window.focusedWidget()));
        toolkit::runKeyboardCommand(event, window);
    }
};

TEST_F(calculatorShape, TabVisitsEveryControlInReadingOrderAndAround) {
    const std::vector<toolkit::Widget*> order{&xEntry, &xButton, &nEntry, &nButton, &runButton};
    EXPECT_EQ(toolkit::focusableWidgets(content), order);
    // Two rounds of the five controls. Nothing is focused at first, so step 0 lands on xEntry;
    // step 5, the sixth Tab, wraps from runButton back to it.
    for (std::size_t step = 0; step < 2 * order.size(); ++step) {
        press(toolkit::keys::tab);
        EXPECT_EQ(window.focusedWidget(), order[step % order.size()]) << "after " << step + 1 << " Tabs";
    }
}

TEST_F(calculatorShape, ShiftTabGoesBackAndAround) {
    window.setFocus(&xEntry);
    press(toolkit::keys::tab, toolkit::keys::shiftModifier);
    EXPECT_EQ(window.focusedWidget(), &runButton);
    press(toolkit::keys::tab, toolkit::keys::shiftModifier);
    EXPECT_EQ(window.focusedWidget(), &nButton);
}

TEST_F(calculatorShape, EnterAndSpacePressTheFocusedButtonEnterActivatesTheFocusedEntry) {
    window.setFocus(&runButton);
    press(toolkit::keys::enter);
    press(toolkit::keys::space);
    window.setFocus(&nButton);
    press(toolkit::keys::keypadEnter);
    window.setFocus(&xEntry);
    press(toolkit::keys::enter);
    // Enter and Space each ran runButton, the keypad's Enter ran nButton, and Enter in xEntry ran
    // the action set in the fixture's constructor.
    EXPECT_EQ(actions, (std::vector<std::string>{"Run", "Run", "Change Y", "Enter in X"}));
    EXPECT_EQ(window.focusedWidget(), &xEntry) << "Enter keeps the focus where it is";
}

TEST_F(calculatorShape, KeysThatTypeStayWithTheEntry) {
    window.setFocus(&xEntry);
    // Space presses a focused button but is text in an entry, so the same event gets a different
    // answer depending on the focused widget.
    EXPECT_FALSE(toolkit::isKeyboardCommand(keyPress(toolkit::keys::space), window.focusedWidget()));
    EXPECT_FALSE(toolkit::isKeyboardCommand(keyPress('A'), window.focusedWidget()));
    auto release = keyPress(toolkit::keys::tab);
    release.pressed = false;
    // If the release counted as well, one stroke of Tab would move the focus twice.
    EXPECT_FALSE(toolkit::isKeyboardCommand(release, window.focusedWidget()));
    // Nothing focused: Enter has nothing to act on, Tab starts at the top.
    window.setFocus(nullptr);
    EXPECT_FALSE(toolkit::isKeyboardCommand(keyPress(toolkit::keys::enter), nullptr));
    press(toolkit::keys::tab);
    EXPECT_EQ(window.focusedWidget(), &xEntry);
}

TEST_F(calculatorShape, CtrlQAndCtrlWCloseTheWindowFromAnyControl) {
    using toolkit::keys::controlModifier;
    // A lock's bit in mods must not spoil a chord, while Shift or Alt must. Comparing mods with
    // controlModifier alone would therefore miss Ctrl+W when CapsLock is on.
    constexpr int capsLock = 0x10;
    struct chord {
        const char* name;
        int code;
        int mods;
        bool closes;
    };
    const chord chords[] = {
        {"Ctrl+Q", toolkit::keys::q, controlModifier, true},
        {"Ctrl+W", toolkit::keys::w, controlModifier, true},
        {"Ctrl+W with CapsLock on", toolkit::keys::w, controlModifier | capsLock, true},
        {"Q", toolkit::keys::q, 0, false},
        {"Ctrl+Shift+Q", toolkit::keys::q, controlModifier | toolkit::keys::shiftModifier, false},
        {"Ctrl+Alt+W", toolkit::keys::w, controlModifier | toolkit::keys::altModifier, false},
    };
    // The casts give the braced list a single element type, without which the loop would not
    // compile. The null entry covers a window with nothing focused.
    for (toolkit::Widget* focused : {static_cast<toolkit::Widget*>(&xEntry), static_cast<toolkit::Widget*>(&runButton),
                                     static_cast<toolkit::Widget*>(nullptr)}) {
        for (const chord& keys : chords) {
            // A new window for each chord, so that closing() set by one can't show up in the next.
            toolkit::Window shown{application, "digitshifter"};
            shown.setContent(content);
            shown.setFocus(focused);
            const auto event = keyPress(keys.code, keys.mods);
            // Not press(), whose assertion would fail on a key that is no command; some of these
            // chords must do nothing.
            if (toolkit::isKeyboardCommand(event, focused)) toolkit::runKeyboardCommand(event, shown);
            EXPECT_EQ(shown.closing(), keys.closes) << keys.name;
            EXPECT_EQ(shown.focusedWidget(), focused) << keys.name;
        }
    }
    // Closing must not activate the focused control on the way, even when that is runButton.
    EXPECT_TRUE(actions.empty());
}

// A label takes no focus, so the chain has no members and asking for the next one must give null.
TEST(FocusChain, IsEmptyWithoutControls) {
    toolkit::Label only("text");
    toolkit::VerticalBox box{&only};
    EXPECT_TRUE(toolkit::focusableWidgets(box).empty());
    EXPECT_EQ(toolkit::nextInFocusChain(box, nullptr, false), nullptr);
}

}  // namespace
