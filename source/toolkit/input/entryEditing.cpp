#include "entryEditing.hpp"

#include <algorithm>

namespace toolkit {

EditResult applyMenuCommand(MenuCommand command, const std::string& text, TextSelection selection) {
    // A selection from an older text is kept inside this one.
    const std::size_t to = std::min(selection.to, text.size());
    const std::size_t from = std::min(selection.from, to);
    const std::string selected = text.substr(from, to - from);
    const std::string without = text.substr(0, from) + text.substr(to);
    // As on the desktop: the caret where the text went, a copied selection still selected.
    switch (command) {
    case MenuCommand::cut: return {without, selected, {from, from}};
    case MenuCommand::copy: return {text, selected, {from, to}};
    case MenuCommand::paste: return {text, std::nullopt, {from, to}};
    case MenuCommand::remove: return {without, std::nullopt, {from, from}};
    case MenuCommand::selectAll: return {text, std::nullopt, {0, text.size()}};
    }
    return {text, std::nullopt, {from, to}};
}

}  // namespace toolkit
