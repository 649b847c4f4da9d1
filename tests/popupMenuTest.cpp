// An entry's menu: which items it offers, how keys move through it and
// choose from it, and what each command does to the entry's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/application.hpp"
#include "toolkit/input/entryEditing.hpp"
#include "toolkit/input/keyboardCommands.hpp"
#include "toolkit/widgets/entry.hpp"
#include "toolkit/widgets/label.hpp"
#include "toolkit/widgets/popupMenu.hpp"
#include "toolkit/widgets/window.hpp"

namespace {

using toolkit::MenuCommand;
using toolkit::TextSelection;

// "+" for an enabled item, "-" for a greyed-out one, in menu order.
std::string enabledItems(const toolkit::PopupMenu& menu) {
    std::string marks;
    for (const auto& item : menu.items) marks += item.enabled ? "+" : "-";
    return marks;
}

// One state of an entry and the clipboard, with the marks enabledItems should give for it. For
// example "++-+-" means that Paste and Select All are greyed out.
struct offerCase {
    const char* name;
    std::string text;
    TextSelection selection;
    bool clipboardHasText;
    const char* enabled;  // Cut, Copy, Paste, Delete, Select All
};

class EntryMenuOffers : public testing::TestWithParam<offerCase> {};

// Going by the table below, Cut, Copy and Delete need a selection, Paste needs text on the
// clipboard, and Select All needs text that is not fully selected yet.
TEST_P(EntryMenuOffers, GreysOutWhatWouldDoNothing) {
    toolkit::Entry entry;
    const auto menu = toolkit::entryMenu(entry, GetParam().text, GetParam().selection, GetParam().clipboardHasText);
    EXPECT_EQ(enabledItems(menu), GetParam().enabled);
}

// Paste depends on the clipboard alone, so it is offered on an empty entry too. The lambda turns
// each case's name into a test name, so the names must differ and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    PopupMenu, EntryMenuOffers,
    testing::Values(offerCase{"empty", "", {0, 0}, false, "-----"},
                    offerCase{"emptyWithClipboard", "", {0, 0}, true, "--+--"},
                    offerCase{"textNothingSelected", "123", {3, 3}, false, "----+"},
                    offerCase{"partSelected", "123", {1, 2}, true, "+++++"},
                    offerCase{"allSelected", "123", {0, 3}, false, "++-+-"}),
    [](const auto& named) { return std::string(named.param.name); });

// False moves the highlight down and true moves it up. A new menu has no highlight, so the first
// step down lands on item 0. From 1 the next step passes Paste at 2 and reaches 3; from 3 it
// passes Select All at 4 and wraps to 0. Going up from 0 wraps past 4 to 3.
TEST(PopupMenu, TheHighlightSkipsGreyedOutItemsAndWraps) {
    toolkit::Entry entry;
    auto menu = toolkit::entryMenu(entry, "123", {0, 3}, false);  // Cut, Copy, Delete enabled
    std::vector<int> visited;
    for (int step = 0; step < 4; ++step) {
        menu.moveHighlight(false);
        visited.push_back(menu.highlighted);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 3, 0}));
    menu.moveHighlight(true);
    EXPECT_EQ(menu.highlighted, 3);
}

TEST(PopupMenu, ALabelOffersCopyOnlyWhenItHasSomethingToCopy) {
    toolkit::Label label("result");
    EXPECT_EQ(enabledItems(toolkit::labelMenu(label, "102564")), "+");
    EXPECT_EQ(enabledItems(toolkit::labelMenu(label, "")), "-");
}

// A command's input and everything it may give back. Selections are half open: {1, 3} in 12345
// covers 23, and equal ends are a bare caret.
struct editCase {
    const char* name;
    MenuCommand command;
    std::string text;
    TextSelection selection;
    std::string after;
    const char* clipboard;  // nullptr: left alone
    TextSelection selectionAfter;
};

class MenuCommands : public testing::TestWithParam<editCase> {};

// The command is tested as a plain function of text and selection, with no window or real
// clipboard; whatever it decides comes back in the result.
TEST_P(MenuCommands, ActOnTheSelectionTheMenuOpenedWith) {
    const auto& c = GetParam();
    const auto result = toolkit::applyMenuCommand(c.command, c.text, c.selection);
    EXPECT_EQ(result.text, c.after);
    // An empty optional means the clipboard keeps its content, which differs from putting an empty
    // text there.
    if (c.clipboard == nullptr) EXPECT_FALSE(result.clipboard);
    else EXPECT_EQ(result.clipboard.value_or("(none)"), c.clipboard);
    EXPECT_EQ(result.selection.from, c.selectionAfter.from);
    EXPECT_EQ(result.selection.to, c.selectionAfter.to);
}

// Cut and Delete leave a caret where the selection began. The stale selection {1, 9} on the two
// characters 12 shrinks to {1, 2}, so Cut takes only the 2 and Paste keeps {1, 2} for the text to
// come.
INSTANTIATE_TEST_SUITE_P(
    EntryEditing, MenuCommands,
    testing::Values(editCase{"cut", MenuCommand::cut, "12345", {1, 3}, "145", "23", {1, 1}},
                    editCase{"copyKeepsTheSelection", MenuCommand::copy, "12345", {1, 3}, "12345", "23", {1, 3}},
                    // The text comes later, from the clipboard's owner, to go over this selection.
                    editCase{"pasteKeepsTheSelectionForTheText", MenuCommand::paste, "12345", {1, 3}, "12345",
                             nullptr, {1, 3}},
                    editCase{"delete", MenuCommand::remove, "12345", {0, 5}, "", nullptr, {0, 0}},
                    editCase{"selectAll", MenuCommand::selectAll, "12345", {2, 2}, "12345", nullptr, {0, 5}},
                    // The text changed under an open menu: the selection stays inside it.
                    editCase{"staleSelection", MenuCommand::cut, "12", {1, 9}, "1", "2", {1, 1}},
                    editCase{"staleSelectionForAPaste", MenuCommand::paste, "12", {1, 9}, "12", nullptr, {1, 2}}),
    [](const auto& named) { return std::string(named.param.name); });

toolkit::InputEvent press(int key) { return {.kind = toolkit::InputEvent::Kind::key, .code = key, .pressed = true}; }

TEST(MenuKeys, MoveTheHighlightChooseAndClose) {
    toolkit::Application application;
    toolkit::Window window(application, "test");
    toolkit::Entry entry;
    // Everything is selected and the clipboard has text, so items 0 to 3 are enabled and only
    // Select All at 4 is greyed out.
    window.openMenu(toolkit::entryMenu(entry, "123", {0, 3}, true));

    // The highlight goes 0, 1, then 3 for End, then 2 for Up.
    for (const int key : {toolkit::keys::down, toolkit::keys::down, toolkit::keys::end, toolkit::keys::up})
        toolkit::runMenuCommand(press(key), window);
    ASSERT_NE(window.menu(), nullptr);
    EXPECT_EQ(window.menu()->highlighted, 2);  // End: Delete, the last enabled; Up: Paste

    toolkit::runMenuCommand(press(toolkit::keys::enter), window);
    EXPECT_EQ(window.menu(), nullptr);
    // Choosing closes the menu first; the choice waits in the window until it is taken, and
    // carries the menu so that its owner is still known.
    const auto choice = window.takeMenuChoice();
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->command, MenuCommand::paste);
    EXPECT_EQ(choice->menu.owner, &entry);

    window.openMenu(toolkit::entryMenu(entry, "123", {0, 3}, true));
    EXPECT_TRUE(toolkit::isMenuCommand({.kind = toolkit::InputEvent::Kind::character, .code = '7'}));
    // A key release is not a menu command, even while a menu is open, whereas a typed character
    // is.
    EXPECT_FALSE(toolkit::isMenuCommand({.kind = toolkit::InputEvent::Kind::key, .code = 'A', .pressed = false}));
    toolkit::runMenuCommand(press(toolkit::keys::enter), window);  // nothing highlighted: stays open
    EXPECT_NE(window.menu(), nullptr);
    toolkit::runMenuCommand(press(toolkit::keys::escape), window);
    EXPECT_EQ(window.menu(), nullptr);
    // Escape closes the menu without leaving a choice, and the Paste taken earlier does not come
    // back.
    EXPECT_FALSE(window.takeMenuChoice());
}

}  // namespace
