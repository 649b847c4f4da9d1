// What an entry's menu commands do to its text: plain string work on the
// entry's text and the selection it had when the menu opened.
#pragma once

#include <optional>
#include <string>

#include "toolkit/widgets/popupMenu.hpp"

namespace toolkit {

struct EditResult {
    std::string text;                       // the entry's text afterwards
    std::optional<std::string> clipboard;  // what goes on the clipboard, if anything
    TextSelection selection;                // selected afterwards; from == to: just the caret there
};

// Paste changes nothing yet: the text comes later from the clipboard's owner,
// and goes over the selection the menu opened with.
EditResult applyMenuCommand(MenuCommand command, const std::string& text, TextSelection selection);

}  // namespace toolkit
