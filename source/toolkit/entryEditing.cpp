/*
 * Computes what a menu command makes of an entry's text, returning the new text, any cut or copied
 * text and whether to select everything, without changing its arguments.
 */
#include "entryEditing.hpp"

#include <algorithm>

namespace toolkit {

EditResult applyMenuCommand(MenuCommand command, const std::string& text, TextSelection selection,
                            const std::string& pasted) {
    // A selection from an older text is kept inside this one.
    const std::size_t to = std::min(selection.to, text.size());
    // Keeps from <= to <= size, as substr throws when started past the end: with 5 bytes of text,
    // a selection of 7 to 9 becomes 5 to 5.
    const std::size_t from = std::min(selection.from, to);
    const std::string selected = text.substr(from, to - from);
    const std::string without = text.substr(0, from) + text.substr(to);
    switch (command) {
    case MenuCommand::cut: return {without, selected, false};
    case MenuCommand::copy: return {text, selected, false};
    case MenuCommand::paste: return {text.substr(0, from) + pasted + text.substr(to), std::nullopt, false};
    case MenuCommand::remove: return {without, std::nullopt, false};
    case MenuCommand::selectAll: return {text, std::nullopt, true};
    }
    return {text, std::nullopt, false};
}

}  // namespace toolkit
