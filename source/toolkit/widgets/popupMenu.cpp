/*
 * Builds the editing menus for entries and labels and steps the highlight through them. The
 * builders settle each item's enabled flag from the state at opening, and the highlight later
 * moves by those flags alone. Position and highlight keep their defaults for the caller to set.
 */
#include "popupMenu.hpp"

namespace toolkit {

void PopupMenu::moveHighlight(bool backwards) {
    const int count = static_cast<int>(items.size());
    int at = highlighted;
    // At most one full round, so the highlight stays as it was when no item is enabled or the menu
    // is empty.
    for (int step = 0; step < count; ++step) {
        // Adding count - 1 steps back without going negative: of 5 items, 0 backwards gives (0 +
        // 4) % 5 = 4. From -1 it enters at the last or first item.
        at = at < 0 ? (backwards ? count - 1 : 0) : (at + (backwards ? count - 1 : 1)) % count;
        if (items[static_cast<std::size_t>(at)].enabled) {
            highlighted = at;
            return;
        }
    }
}

PopupMenu entryMenu(Widget& entry, const std::string& text, TextSelection selection, bool clipboardHasText) {
    const bool selected = !selection.empty();
    PopupMenu menu;
    menu.owner = &entry;
    menu.selection = selection;
    // Select All is off once the selection spans the whole text; the unsigned subtraction relies
    // on from <= to.
    menu.items = {{"Cut", MenuCommand::cut, selected},
                  {"Copy", MenuCommand::copy, selected},
                  {"Paste", MenuCommand::paste, clipboardHasText},
                  {"Delete", MenuCommand::remove, selected},
                  {"Select All", MenuCommand::selectAll, !text.empty() && selection.to - selection.from < text.size()}};
    return menu;
}

PopupMenu labelMenu(Widget& label, const std::string& copyText) {
    PopupMenu menu;
    menu.owner = &label;
    menu.items = {{"Copy", MenuCommand::copy, !copyText.empty()}};
    return menu;
}

}  // namespace toolkit
