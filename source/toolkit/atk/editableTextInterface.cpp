// AtkEditableText for entries: a screen reader's edit goes into the Entry, the
// loop is told to bring its edit buffer in line, and the change is told at once.
#include <algorithm>
#include <string>

#include "accessibleInterfaces.hpp"
#include "accessibleNode.hpp"
#include "tellChanges.hpp"
#include "textSegments.hpp"

namespace toolkit::atk {

namespace {

template <typename Edit>
void editEntry(AtkEditableText* editable, Edit edit) {
    Node* node = nodeOf(editable);
    if (node == nullptr || node->kind != NodeKind::entry) return;
    auto& entry = *static_cast<Entry*>(node->widget);
    entry.setText(edit(entry.text()));
    node->tree->access.entryTextSet(entry);
    tellText(*node, entry.text());
}

// The longest whole-character prefix of at most `length` bytes (-1: all).
std::string validPrefix(const gchar* text, gint length) {
    if (text == nullptr) return {};
    const gchar* end = nullptr;
    g_utf8_validate(text, length, &end);
    return std::string(text, static_cast<std::size_t>(end - text));
}

void setTextContents(AtkEditableText* editable, const gchar* text) {
    editEntry(editable, [&](const std::string&) { return validPrefix(text, -1); });
}

void insertText(AtkEditableText* editable, const gchar* text, gint length, gint* position) {
    const std::string inserted = validPrefix(text, length);
    editEntry(editable, [&](const std::string& current) {
        const int at = std::clamp(position == nullptr ? 0 : *position, 0, characterCount(current));
        if (position != nullptr) *position = at + characterCount(inserted);
        return substring(current, 0, at) + inserted + substring(current, at, -1);
    });
}

void deleteText(AtkEditableText* editable, gint start, gint end) {
    editEntry(editable, [&](const std::string& current) {
        if (end < 0) end = characterCount(current);
        return substring(current, 0, start) + substring(current, std::max(start, end), -1);
    });
}

}  // namespace

void initEditableTextInterface(gpointer interface, gpointer) {
    auto* editable = static_cast<AtkEditableTextIface*>(interface);
    editable->set_text_contents = setTextContents;
    editable->insert_text = insertText;
    editable->delete_text = deleteText;
}

}  // namespace toolkit::atk
