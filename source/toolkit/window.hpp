// The one top-level window: a title and one content element.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "application.hpp"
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

    // Shows the window and runs the event loop until it is closed. Returns the
    // window system's reason when no window could be opened.
    std::optional<std::string> showAndRun();

private:
    Application& application_;
    std::string title_;
    Widget* content_ = nullptr;
    Widget* focused_ = nullptr;
};

}  // namespace toolkit
