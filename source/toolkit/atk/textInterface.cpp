// AtkText for labels and entries, read from the text last told.
#include "accessibleInterfaces.hpp"
#include "accessibleNode.hpp"
#include "textSegments.hpp"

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

gint getCaretOffset(AtkText* text) {
    const Node* node = nodeOf(text);
    return node == nullptr ? 0 : node->caret;
}

gint getSelectionCount(AtkText*) { return 0; }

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
    text->get_caret_offset = getCaretOffset;
    text->get_n_selections = getSelectionCount;
}

}  // namespace toolkit::atk
