// AtkText for labels and entries, read from the text, caret and selection
// last told. An entry's caret and selection can be set as a GTK entry's can.
#include <algorithm>

#include "accessibleInterfaces.hpp"
#include "accessibleNode.hpp"
#include "tellChanges.hpp"
#include "textSegments.hpp"
#include "toolkit/widgets/entry.hpp"

namespace toolkit::atk {

namespace {

const std::string& textOf(AtkText* text) {
    static const std::string none;
    const Node* node = nodeOf(text);
    return node == nullptr ? none : node->text;
}

TextUnit unitFor(AtkTextBoundary boundary) {
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR: return TextUnit::character;
    case ATK_TEXT_BOUNDARY_WORD_START: return TextUnit::wordStart;
    case ATK_TEXT_BOUNDARY_WORD_END: return TextUnit::wordEnd;
    default: return TextUnit::line;  // sentences and lines: each text is one of both
    }
}

TextUnit unitFor(AtkTextGranularity granularity) {
    switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR: return TextUnit::character;
    case ATK_TEXT_GRANULARITY_WORD: return TextUnit::wordStart;
    default: return TextUnit::line;
    }
}

// The unit at, before or after offset, its range given back with its text.
template <TextRange (*rangeOf)(const std::string&, TextUnit, int), typename Unit>
gchar* textAround(AtkText* text, gint offset, Unit unit, gint* start, gint* end) {
    const std::string& value = textOf(text);
    const TextRange range = rangeOf(value, unitFor(unit), offset);
    if (start != nullptr) *start = range.start;
    if (end != nullptr) *end = range.end;
    return g_strdup(substring(value, range.start, range.end).c_str());
}

gchar* getText(AtkText* text, gint start, gint end) { return g_strdup(substring(textOf(text), start, end).c_str()); }

gunichar getCharacterAt(AtkText* text, gint offset) {
    const std::string character = substring(textOf(text), offset, offset + 1);
    return character.empty() ? 0 : g_utf8_get_char(character.c_str());
}

gint getCharacterCount(AtkText* text) { return characterCount(textOf(text)); }

// One run over the whole text, with no attributes of its own: screen readers
// split a line into runs by their attributes, and a run that covers nothing
// would leave them nothing to read.
AtkAttributeSet* getRunAttributes(AtkText* text, gint, gint* start, gint* end) {
    if (start != nullptr) *start = 0;
    if (end != nullptr) *end = characterCount(textOf(text));
    return nullptr;
}

gint getCaretOffset(AtkText* text) {
    const Node* node = nodeOf(text);
    return node == nullptr ? 0 : node->caret;
}

const Node* entryNode(AtkText* text) {
    const Node* node = nodeOf(text);
    return node != nullptr && node->kind == NodeKind::entry ? node : nullptr;
}

bool hasSelection(const Node* entry) { return entry != nullptr && entry->caret != entry->anchor; }

gint getSelectionCount(AtkText* text) { return hasSelection(entryNode(text)) ? 1 : 0; }

gchar* getSelection(AtkText* text, gint selection, gint* start, gint* end) {
    const Node* entry = entryNode(text);
    const int from = entry == nullptr ? 0 : std::min(entry->caret, entry->anchor);
    const int to = entry == nullptr ? 0 : std::max(entry->caret, entry->anchor);
    if (start != nullptr) *start = from;
    if (end != nullptr) *end = to;
    if (selection != 0 || from == to) return nullptr;
    return g_strdup(substring(entry->text, from, to).c_str());
}

// The entry takes the new caret and selection's other end (characters, -1 for
// the end), the window brings its editing in line, and the screen reader is
// told at once.
gboolean moveCursor(AtkText* text, gint caret, gint anchor) {
    Node* node = nodeOf(text);
    if (node == nullptr || node->kind != NodeKind::entry) return FALSE;
    auto& entry = *static_cast<Entry*>(node->widget);
    const int count = characterCount(entry.text());
    const auto place = [count](gint offset) { return offset < 0 ? count : std::min(offset, count); };
    entry.setCursor(byteOffset(entry.text(), place(caret)), byteOffset(entry.text(), place(anchor)));
    node->tree->access.entryChanged(entry);
    tellEntry(*node);
    return TRUE;
}

gboolean setCaretOffset(AtkText* text, gint offset) { return moveCursor(text, offset, offset); }

// As a GTK entry: one selection at most; adding one only where there is none,
// setting it only where there is one.
gboolean addSelection(AtkText* text, gint start, gint end) {
    return hasSelection(entryNode(text)) ? FALSE : moveCursor(text, end, start);
}

gboolean setSelection(AtkText* text, gint selection, gint start, gint end) {
    return selection == 0 && hasSelection(entryNode(text)) ? moveCursor(text, end, start) : FALSE;
}

// The caret stays where the selection ended.
gboolean removeSelection(AtkText* text, gint selection) {
    const Node* entry = entryNode(text);
    if (selection != 0 || !hasSelection(entry)) return FALSE;
    const int end = std::max(entry->caret, entry->anchor);
    return moveCursor(text, end, end);
}

}  // namespace

void initTextInterface(gpointer interface, gpointer) {
    auto* text = static_cast<AtkTextIface*>(interface);
    text->get_text = getText;
    text->get_text_at_offset = textAround<rangeAt, AtkTextBoundary>;
    text->get_text_before_offset = textAround<rangeBefore, AtkTextBoundary>;
    text->get_text_after_offset = textAround<rangeAfter, AtkTextBoundary>;
    text->get_string_at_offset = textAround<rangeAt, AtkTextGranularity>;
    text->get_character_at_offset = getCharacterAt;
    text->get_character_count = getCharacterCount;
    text->get_run_attributes = getRunAttributes;
    text->get_caret_offset = getCaretOffset;
    text->set_caret_offset = setCaretOffset;
    text->get_n_selections = getSelectionCount;
    text->get_selection = getSelection;
    text->add_selection = addSelection;
    text->remove_selection = removeSelection;
    text->set_selection = setSelection;
}

}  // namespace toolkit::atk
