// A menu of editing commands that pops up over a control: an entry's Cut,
// Copy, Paste, Delete and Select All, or a label's Copy. The window shows at
// most one; keys and the screen reader move its highlight and choose from it,
// and the drawing code only shows it and reports clicks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "textSelection.hpp"
#include "widget.hpp"

namespace toolkit {

enum class MenuCommand { cut, copy, paste, remove, selectAll };

struct MenuItem {
    std::string caption;
    MenuCommand command = MenuCommand::copy;
    bool enabled = true;
};

struct PopupMenu {
    Widget* owner = nullptr;  // the entry or label it belongs to
    std::vector<MenuItem> items;
    int highlighted = -1;     // the item keys act on; -1 for none
    float x = 0;              // where its top-left corner is, window units
    float y = 0;
    TextSelection selection;  // the owner entry's, when it opened

    // The next enabled item after (or before) the highlighted one, wrapping.
    void moveHighlight(bool backwards);
};

// An entry's menu, with the items that would do nothing greyed out.
PopupMenu entryMenu(Widget& entry, const std::string& text, TextSelection selection, bool clipboardHasText);

// A label's menu: Copy, greyed out when there is nothing to copy.
PopupMenu labelMenu(Widget& label, const std::string& copyText);

}  // namespace toolkit
