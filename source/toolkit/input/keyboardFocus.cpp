/*
 * Puts an entry's caret at the end of its text and the anchor at 0, then moves the focus.
 */
#include "keyboardFocus.hpp"

#include "toolkit/widgets/visitWidget.hpp"

namespace toolkit {

void focusByKeyboard(Window& window, Widget* widget) {
    // A widget that already has the focus keeps its caret and selection.
    if (widget != nullptr && widget != window.focusedWidget())
        visitWidget(*widget, overloaded{
            [](Entry& entry) { entry.setCursor(entry.text().size(), 0); },
            [](auto&) {},
        });
    window.setFocus(widget);
}

}  // namespace toolkit
