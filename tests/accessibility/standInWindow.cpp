// The digitshifter window's widget tree, as the program builds it, with the
// accessibility layer, but no real window: a stand-in WindowAccess plays the
// window, and commands on stdin play the user and the program. The loop is
// the one the real window runs: GLib's default main context, the UI-thread
// queue waking it, update() after every round.
//
// First line out, once the bus has been looked for: "accessibility on" or
// "accessibility off". Commands, one a line ("A && B" for two in one round),
// each line answered by "ok" once the round after it has run:
//   set ID TEXT                 a label's or entry's text (the program, the user typing)
//   cursor ID CARET ANCHOR      an entry's caret and selection, byte offsets (the user's keys)
//   clipboard TEXT              what the clipboard holds, for a paste
//   focus ID|none               the keyboard focus
//   active 1|0                  whether the window has the X input focus
//   window X Y WIDTH HEIGHT     the window's place on screen
//   extents ID X Y WIDTH HEIGHT a widget's place in the window
//   key press|release KEYSYM STATE KEYCODE [TEXT]   answered "key consumed" or "key passed"
//   menu ID [keyboard]          opens an entry's menu (its whole text selected, the
//                               clipboard empty) or a label's; "keyboard": as the Menu
//                               key does, its first enabled item highlighted
//   menukey up|down|home|end|enter|escape   a key while the menu is open
//   quit
// Also written: "pressed CAPTION" when a button's action runs, "focus ID" when
// the layer asks for the focus, "entry-text ID TEXT" and "entry-cursor ID CARET
// ANCHOR" when it changed an entry, "copied TEXT" for its copy or cut, "chose
// CAPTION" when a menu item is chosen. The open menu is drawn 120 wide
// at 20, 12 from its owner's corner, 24 high an item.
#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "digitshifterWidgets.hpp"
#include "toolkit/application.hpp"
#include "toolkit/atk/accessibility.hpp"
#include "toolkit/input/keyboardCommands.hpp"
#include "toolkit/widgets/button.hpp"
#include "toolkit/widgets/entry.hpp"
#include "toolkit/widgets/grid.hpp"
#include "toolkit/widgets/label.hpp"
#include "toolkit/widgets/popupMenu.hpp"
#include "toolkit/widgets/verticalBox.hpp"
#include "toolkit/widgets/window.hpp"

namespace {

using toolkit::atk::Rect;

class StandInWindow final : public toolkit::atk::WindowAccess {
public:
    StandInWindow(toolkit::Window& mainWindow, std::map<std::string, toolkit::Widget*> widgets)
        : mainWindow_(mainWindow), widgets_(std::move(widgets)) {}

    Rect windowExtents() const override { return window_; }
    std::optional<Rect> widgetExtents(const toolkit::Widget& widget) const override {
        const auto found = extents_.find(&widget);
        if (found == extents_.end()) return std::nullopt;
        return found->second;
    }
    toolkit::Widget* focusedWidget() const override { return focused_; }
    bool windowActive() const override { return active_; }
    void focus(toolkit::Widget& widget) override {
        focused_ = &widget;
        std::cout << "focus " << idOf(widget) << std::endl;
    }
    void entryChanged(toolkit::Entry& entry) override {
        std::cout << "entry-text " << idOf(entry) << (entry.text().empty() ? "" : " ") << entry.text() << std::endl;
        std::cout << "entry-cursor " << idOf(entry) << ' ' << entry.caret() << ' ' << entry.anchor() << std::endl;
    }
    void copyToClipboard(const std::string& text) override {
        clipboard_ = text;
        std::cout << "copied " << text << std::endl;
    }
    // Comes in the next round, as a real clipboard's text comes later.
    void pasteClipboard(std::function<void(std::string line)> arrived) override { pendingPaste_ = std::move(arrived); }
    void deliverPaste() {
        if (const auto arrived = std::exchange(pendingPaste_, nullptr)) arrived(clipboard_);
    }
    const toolkit::PopupMenu* menu() const override { return mainWindow_.menu(); }
    std::optional<Rect> menuExtents() const override {
        const toolkit::PopupMenu* open = mainWindow_.menu();
        if (open == nullptr) return std::nullopt;
        return Rect{static_cast<int>(open->x), static_cast<int>(open->y), 120,
                    24 * static_cast<int>(open->items.size())};
    }
    std::optional<Rect> menuItemExtents(std::size_t index) const override {
        const std::optional<Rect> menu = menuExtents();
        if (!menu || index >= mainWindow_.menu()->items.size()) return std::nullopt;
        return Rect{menu->x, menu->y + 24 * static_cast<int>(index), menu->width, 24};
    }
    void chooseFromMenu(int index) override {
        mainWindow_.chooseFromMenu(index);
        tellChoice();
    }

    // What the drawing code would carry out.
    void tellChoice() {
        if (const auto choice = mainWindow_.takeMenuChoice()) {
            for (const toolkit::MenuItem& item : choice->menu.items)
                if (item.command == choice->command) std::cout << "chose " << item.caption << std::endl;
        }
    }

    toolkit::Widget* widget(const std::string& id) const {
        const auto found = widgets_.find(id);
        return found == widgets_.end() ? nullptr : found->second;
    }
    std::string idOf(const toolkit::Widget& widget) const {
        for (const auto& [id, candidate] : widgets_)
            if (candidate == &widget) return id;
        return "?";
    }

    Rect window_{100, 50, 400, 340};
    std::map<const toolkit::Widget*, Rect> extents_;
    toolkit::Widget* focused_ = nullptr;
    bool active_ = true;
    std::string clipboard_;
    std::function<void(std::string)> pendingPaste_;

    toolkit::Window& mainWindow_;

private:
    std::map<std::string, toolkit::Widget*> widgets_;
};

Rect readRect(std::istringstream& in) {
    Rect rect;
    in >> rect.x >> rect.y >> rect.width >> rect.height;
    return rect;
}

std::string restOfLine(std::istringstream& in) {
    std::string rest;
    std::getline(in >> std::ws, rest);
    return rest;
}

const std::map<std::string, int> menuKeys{
    {"up", toolkit::keys::up},       {"down", toolkit::keys::down},   {"home", toolkit::keys::home},
    {"end", toolkit::keys::end},     {"enter", toolkit::keys::enter}, {"escape", toolkit::keys::escape},
};

void openMenu(std::istringstream& in, StandInWindow& window) {
    std::string id;
    std::string how;
    in >> id >> how;
    toolkit::Widget* widget = window.widget(id);
    std::optional<toolkit::PopupMenu> menu;
    if (auto* label = dynamic_cast<toolkit::Label*>(widget)) menu = toolkit::labelMenu(*label, label->text());
    else if (auto* entry = dynamic_cast<toolkit::Entry*>(widget))
        menu = toolkit::entryMenu(*entry, entry->text(), {0, entry->text().size()}, false);
    if (!menu) {
        std::cout << "no label or entry " << id << std::endl;
        return;
    }
    const Rect owner = window.widgetExtents(*widget).value_or(Rect{});
    menu->x = static_cast<float>(owner.x + 20);
    menu->y = static_cast<float>(owner.y + 12);
    if (how == "keyboard") menu->moveHighlight(false);
    window.mainWindow_.openMenu(std::move(*menu));
}

// Runs one command; false once told to quit.
bool runCommand(const std::string& line, StandInWindow& window, toolkit::atk::Accessibility* accessibility) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "quit") return false;
    if (command == "set") {
        std::string id;
        in >> id;
        const std::string text = restOfLine(in);
        toolkit::Widget* widget = window.widget(id);
        if (auto* label = dynamic_cast<toolkit::Label*>(widget)) label->setText(text);
        else if (auto* entry = dynamic_cast<toolkit::Entry*>(widget)) entry->setText(text);
        else std::cout << "no label or entry " << id << std::endl;
    } else if (command == "cursor") {
        std::string id;
        std::size_t caret = 0;
        std::size_t anchor = 0;
        in >> id >> caret >> anchor;
        if (auto* entry = dynamic_cast<toolkit::Entry*>(window.widget(id))) entry->setCursor(caret, anchor);
        else std::cout << "no entry " << id << std::endl;
    } else if (command == "clipboard") {
        window.clipboard_ = restOfLine(in);
    } else if (command == "focus") {
        std::string id;
        in >> id;
        window.focused_ = window.widget(id);
    } else if (command == "active") {
        int active = 1;
        in >> active;
        window.active_ = active != 0;
    } else if (command == "window") {
        window.window_ = readRect(in);
    } else if (command == "extents") {
        std::string id;
        in >> id;
        if (toolkit::Widget* widget = window.widget(id)) window.extents_[widget] = readRect(in);
    } else if (command == "key") {
        std::string kind;
        toolkit::atk::KeyEvent event;
        in >> kind >> event.keysym >> event.state >> event.keycode;
        event.pressed = kind == "press";
        event.text = restOfLine(in);
        const bool consumed = accessibility != nullptr && accessibility->keyEvent(event);
        std::cout << (consumed ? "key consumed" : "key passed") << std::endl;
    } else if (command == "menu") {
        openMenu(in, window);
    } else if (command == "menukey") {
        std::string key;
        in >> key;
        const auto code = menuKeys.find(key);
        if (code == menuKeys.end()) {
            std::cout << "no menu key " << key << std::endl;
            return true;
        }
        toolkit::InputEvent event;
        event.kind = toolkit::InputEvent::Kind::key;
        event.code = code->second;
        event.pressed = true;
        toolkit::runMenuCommand(event, window.mainWindow_);
        window.tellChoice();
    } else {
        std::cout << "unknown command " << command << std::endl;
    }
    return true;
}

struct Commands {
    StandInWindow& window;
    toolkit::atk::Accessibility* accessibility;
    bool quit = false;
    bool answerDue = false;
};

gboolean readCommand(GIOChannel* channel, GIOCondition, gpointer data) {
    auto& commands = *static_cast<Commands*>(data);
    gchar* line = nullptr;
    gsize length = 0;
    const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
    if (status == G_IO_STATUS_AGAIN) return G_SOURCE_CONTINUE;
    if (status != G_IO_STATUS_NORMAL) {
        commands.quit = true;
        return G_SOURCE_REMOVE;
    }
    std::string text(line, length);
    g_free(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // "A && B" runs both before the next round, as one action of the program would.
    const std::string separator = " && ";
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        if (!runCommand(text.substr(start, end - start), commands.window, commands.accessibility)) {
            commands.quit = true;
            return G_SOURCE_REMOVE;
        }
        if (end == std::string::npos) break;
        start = end + separator.size();
    }
    commands.answerDue = true;
    return G_SOURCE_CONTINUE;
}

// The controls by the ids the commands use, read off the window's own tree:
// its box's elements top to bottom, the entries and buttons in their rows.
std::map<std::string, toolkit::Widget*> controlsById(toolkit::Window& mainWindow) {
    const auto& elements = dynamic_cast<toolkit::VerticalBox&>(*mainWindow.content()).children();
    const auto& xRow = dynamic_cast<toolkit::Grid&>(*elements.at(7)).children();
    const auto& nRow = dynamic_cast<toolkit::Grid&>(*elements.at(8)).children();
    return {{"error", elements.at(0)},    {"values", elements.at(1)}, {"x", elements.at(2)},
            {"n", elements.at(3)},        {"startHint", elements.at(5)}, {"emptyHint", elements.at(6)},
            {"xEntry", xRow.at(0)},       {"xButton", xRow.at(1)},   {"nEntry", nRow.at(0)},
            {"nButton", nRow.at(1)},      {"run", elements.at(9)},   {"result", elements.at(10)}};
}

int runStandIn(toolkit::Application& application, toolkit::Window& mainWindow) {
    StandInWindow window(mainWindow, controlsById(mainWindow));
    // A press only says so: the tests play the program's part themselves.
    for (const char* id : {"xButton", "nButton", "run"}) {
        auto& button = dynamic_cast<toolkit::Button&>(*window.widget(id));
        button.setAction([caption = button.caption()] { std::cout << "pressed " << caption << std::endl; });
    }
    // Rows 28 px apart, as a window 400 px wide would draw them; the containers have none of their own.
    const char* rows[] = {"error", "values", "x", "n", nullptr, "startHint", "emptyHint", "xEntry", "nEntry",
                          "run", "result"};
    for (int row = 0; row < 11; ++row) {
        const Rect line{8, 8 + 28 * row, 384, 24};
        if (rows[row] == nullptr) continue;
        const std::string id = rows[row];
        if (id == "xEntry" || id == "nEntry") {
            window.extents_[window.widget(id)] = {8, line.y, 188, 24};
            window.extents_[window.widget(id == "xEntry" ? "xButton" : "nButton")] = {204, line.y, 188, 24};
        } else {
            window.extents_[window.widget(id)] = line;
        }
    }

    application.uiQueue()->setWaker([] { g_main_context_wakeup(nullptr); });
    const auto accessibility = toolkit::atk::Accessibility::start(application, mainWindow, window);
    using BusState = toolkit::atk::Accessibility::BusState;
    // Said once the search is in, which wakes the loop.
    bool toldState = false;
    auto tellState = [&] {
        const BusState state = accessibility ? accessibility->busState() : BusState::absent;
        if (toldState || state == BusState::looking) return;
        toldState = true;
        std::cout << "accessibility " << (state == BusState::joined ? "on" : "off") << std::endl;
    };
    if (accessibility) accessibility->update();
    tellState();

    Commands commands{window, accessibility.get()};
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), readCommand, &commands);
    while (!commands.quit) {
        g_main_context_iteration(nullptr, TRUE);
        application.uiQueue()->runPending();
        window.deliverPaste();
        if (accessibility) accessibility->update();
        tellState();
        if (commands.answerDue) {
            commands.answerDue = false;
            std::cout << "ok" << std::endl;
        }
    }
    application.uiQueue()->close();
    g_source_remove_by_user_data(&commands);
    g_io_channel_unref(input);
    return EXIT_SUCCESS;
}

}  // namespace

int main() {
    // No search ever runs: the buttons only say they were pressed.
    return buildDigitshifter([](std::int64_t, std::int64_t) { return std::optional<std::string>(); }, runStandIn);
}
