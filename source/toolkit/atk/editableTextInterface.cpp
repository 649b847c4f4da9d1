// AtkEditableText for entries, as a GTK entry has it: a screen reader's edit
// goes into the Entry whether or not it has the keyboard, the window brings
// its editing in line, and the change is told at once. A paste goes in when
// the clipboard's text comes.
#include <algorithm>
#include <string>

#include "accessibleInterfaces.hpp"
#include "accessibleNode.hpp"
#include "tellChanges.hpp"
#include "textSegments.hpp"
#include "toolkit/widgets/entry.hpp"

namespace toolkit::atk {

namespace {

Entry* entryOf(Node* node) {
    return node != nullptr && node->kind == NodeKind::entry ? static_cast<Entry*>(node->widget) : nullptr;
}

// The entry's caret and the selection's other end now, in characters.
struct Cursor {
    int caret = 0;
    int anchor = 0;
};

Cursor cursorOf(const Entry& entry) {
    return {characterOffset(entry.text(), entry.caret()), characterOffset(entry.text(), entry.anchor())};
}

// Characters start to end of the entry's text; an end of -1 or past the text means its end.
struct CharacterRange {
    int start = 0;
    int end = 0;
};

CharacterRange rangeIn(const std::string& text, gint start, gint end) {
    const int count = characterCount(text);
    const int to = end < 0 ? count : std::min(end, count);
    return {std::clamp(start, 0, to), to};
}

// The new text, with the caret and the selection's other end (characters).
void changeEntry(Node& node, const std::string& text, int caret, int anchor) {
    Entry& entry = *entryOf(&node);
    entry.setText(text);
    entry.setCursor(byteOffset(text, caret), byteOffset(text, anchor));
    node.tree->access.entryChanged(entry);
    tellEntry(node);
}

// The longest whole-character prefix of at most `length` bytes (-1: all).
std::string validPrefix(const gchar* text, gint length) {
    if (text == nullptr) return {};
    const gchar* end = nullptr;
    g_utf8_validate(text, length, &end);
    return std::string(text, static_cast<std::size_t>(end - text));
}

// Inserted at a character offset: the caret and anchor behind it move on with the text.
void insertAt(Node& node, const std::string& inserted, int at, bool caretAfter) {
    const Entry& entry = *entryOf(&node);
    const Cursor before = cursorOf(entry);
    const int length = characterCount(inserted);
    const auto moved = [&](int offset) { return caretAfter ? at + length : offset > at ? offset + length : offset; };
    changeEntry(node, substring(entry.text(), 0, at) + inserted + substring(entry.text(), at, -1), moved(before.caret),
                moved(before.anchor));
}

void deleteRange(Node& node, CharacterRange range) {
    const Entry& entry = *entryOf(&node);
    const Cursor before = cursorOf(entry);
    const auto moved = [&](int offset) {
        return offset > range.start ? offset - (std::min(offset, range.end) - range.start) : offset;
    };
    changeEntry(node, substring(entry.text(), 0, range.start) + substring(entry.text(), range.end, -1),
                moved(before.caret), moved(before.anchor));
}

void setTextContents(AtkEditableText* editable, const gchar* text) {
    Node* node = nodeOf(editable);
    if (entryOf(node) == nullptr) return;
    const std::string contents = validPrefix(text, -1);
    const int end = characterCount(contents);
    changeEntry(*node, contents, end, end);
}

void insertText(AtkEditableText* editable, const gchar* text, gint length, gint* position) {
    Node* node = nodeOf(editable);
    if (entryOf(node) == nullptr) return;
    const std::string inserted = validPrefix(text, length);
    const int at = std::clamp(position == nullptr ? 0 : *position, 0, characterCount(entryOf(node)->text()));
    insertAt(*node, inserted, at, true);
    if (position != nullptr) *position = at + characterCount(inserted);
}

void deleteText(AtkEditableText* editable, gint start, gint end) {
    Node* node = nodeOf(editable);
    if (entryOf(node) == nullptr) return;
    deleteRange(*node, rangeIn(entryOf(node)->text(), start, end));
}

void copyText(AtkEditableText* editable, gint start, gint end) {
    Node* node = nodeOf(editable);
    if (entryOf(node) == nullptr) return;
    const CharacterRange range = rangeIn(entryOf(node)->text(), start, end);
    node->tree->access.copyToClipboard(substring(entryOf(node)->text(), range.start, range.end));
}

void cutText(AtkEditableText* editable, gint start, gint end) {
    Node* node = nodeOf(editable);
    if (entryOf(node) == nullptr) return;
    const CharacterRange range = rangeIn(entryOf(node)->text(), start, end);
    node->tree->access.copyToClipboard(substring(entryOf(node)->text(), range.start, range.end));
    deleteRange(*node, range);
}

// The text goes in at the position asked for, wherever the caret is by then.
void pasteText(AtkEditableText* editable, gint position) {
    Node* node = nodeOf(editable);
    if (entryOf(node) == nullptr) return;
    node->tree->access.pasteClipboard([node, position](std::string line) {
        const int at = std::clamp(position, 0, characterCount(entryOf(node)->text()));
        insertAt(*node, line, at, false);
    });
}

}  // namespace

void initEditableTextInterface(gpointer interface, gpointer) {
    auto* editable = static_cast<AtkEditableTextIface*>(interface);
    editable->set_text_contents = setTextContents;
    editable->insert_text = insertText;
    editable->delete_text = deleteText;
    editable->copy_text = copyText;
    editable->cut_text = cutText;
    editable->paste_text = pasteText;
}

}  // namespace toolkit::atk
