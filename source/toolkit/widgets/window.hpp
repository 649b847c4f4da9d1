// The one top-level window: a title and one content element.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "popupMenu.hpp"
#include "toolkit/application.hpp"
#include "widget.hpp"

namespace toolkit {

class Window {
public:
    Window(Application& application, std::string title)
        : application_(application), title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    Widget* content() const { return content_; }
    void setContent(Widget& content) { content_ = &content; }

    // The entry or button that keys go to; nullptr for none.
    Widget* focusedWidget() const { return focused_; }
    void setFocus(Widget* widget) { focused_ = widget; }

    // Ends the window as its title bar's close button does, after the frame under way.
    void close() { closing_ = true; }
    bool closing() const { return closing_; }

    // The menu popped up over a control, if any; keys go to it while it is open.
    PopupMenu* menu() { return menu_ ? &*menu_ : nullptr; }
    void openMenu(PopupMenu menu) { menu_ = std::move(menu); }
    void closeMenu() { menu_.reset(); }
    // Closes the menu with the item chosen, if it is enabled; the drawing code
    // takes the choice and carries it out on the menu's owner.
    void chooseFromMenu(int index) {
        if (!menu_ || index < 0 || static_cast<std::size_t>(index) >= menu_->items.size()) return;
        const MenuItem& item = menu_->items[static_cast<std::size_t>(index)];
        if (!item.enabled) return;
        chosen_ = MenuChoice{*menu_, item.command};
        menu_.reset();
    }
    struct MenuChoice {
        PopupMenu menu;
        MenuCommand command;
    };
    std::optional<MenuChoice> takeMenuChoice() { return std::exchange(chosen_, std::nullopt); }

    // Shows the window and runs the event loop until it is closed. Returns the
    // window system's reason when no window could be opened.
    std::optional<std::string> showAndRun();

private:
    Application& application_;
    std::string title_;
    Widget* content_ = nullptr;
    Widget* focused_ = nullptr;
    std::optional<PopupMenu> menu_;
    std::optional<MenuChoice> chosen_;
    bool closing_ = false;
};

}  // namespace toolkit
