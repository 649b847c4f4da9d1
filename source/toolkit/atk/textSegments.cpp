/*
 * Maps between bytes, characters and reading units of UTF-8 text. Everything rests on
 * characterStarts, a table of byte offsets with the text's size as its last entry, which is
 * rebuilt on every call. For a range, boundaries lists where units begin, unitIndex finds the one
 * holding an offset, and unitRange turns an index into start and end. The text must be valid UTF-8
 * for the offsets to mean characters.
 */
#include "textSegments.hpp"

#include <glib.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace toolkit::atk {

namespace {

// Where each character starts, in bytes, and the text's size at the end.
std::vector<std::size_t> characterStarts(const std::string& text) {
    // The table always has one entry more than there are characters: "aé" gives {0, 1, 3} and an
    // empty text {0}. Callers rely on this when they take size minus one as the count.
    std::vector<std::size_t> starts;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    // g_utf8_find_next_char returns null once no character follows before end, which ends the
    // loop.
    for (const char* at = begin; at != nullptr && at < end; at = g_utf8_find_next_char(at, end))
        starts.push_back(static_cast<std::size_t>(at - begin));
    starts.push_back(text.size());
    return starts;
}

bool isSpace(const std::string& text, std::size_t byte) {
    // One byte is enough to test, because no byte of a multi-byte UTF-8 character has an ASCII
    // value. Other Unicode spaces count as part of a word.
    const char c = text[byte];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Offsets where units begin, from 0 to the character count.
std::vector<int> boundaries(const std::string& text, TextUnit unit) {
    const auto starts = characterStarts(text);
    const int count = static_cast<int>(starts.size()) - 1;
    // For "ab cd", wordStart gives {0, 3, 5}, wordEnd {0, 2, 5} and line {0, 5}. An empty text
    // gives {0} alone, which unitIndex reads as no unit.
    std::vector<int> result{0};
    if (unit == TextUnit::character) {
        for (int i = 1; i <= count; ++i) result.push_back(i);
        return result;
    }
    if (unit == TextUnit::wordStart || unit == TextUnit::wordEnd) {
        // Stops short of count, which is added below, so the end is not listed twice.
        for (int i = 1; i < count; ++i) {
            const bool spaceBefore = isSpace(text, starts[static_cast<std::size_t>(i - 1)]);
            const bool spaceHere = isSpace(text, starts[static_cast<std::size_t>(i)]);
            if (unit == TextUnit::wordStart ? spaceBefore && !spaceHere : !spaceBefore && spaceHere)
                result.push_back(i);
        }
    }
    if (count > 0) result.push_back(count);
    return result;
}

// The index of the unit holding offset; -1 when offset lies outside the text.
int unitIndex(const std::vector<int>& bounds, TextUnit unit, int offset) {
    const int count = bounds.back();
    if (offset < 0 || offset > count || bounds.size() < 2) return -1;
    // The end belongs to the last unit, except for characters: there the index is one past the
    // last, which unitRange makes an empty range and rangeBefore steps back from to the last
    // character.
    if (offset == count) return unit == TextUnit::character ? static_cast<int>(bounds.size()) - 1
                                                            : static_cast<int>(bounds.size()) - 2;
    // The first bound beyond offset closes its unit, so the one before opens it: in {0, 3, 5}
    // offset 4 finds 5 at index 2 and gives unit 1, the range 3 to 5.
    const auto next = std::upper_bound(bounds.begin(), bounds.end(), offset);
    return static_cast<int>(next - bounds.begin()) - 1;
}

TextRange unitRange(const std::vector<int>& bounds, int index) {
    const int last = static_cast<int>(bounds.size()) - 1;
    if (index < 0) return {0, 0};
    // Stepping past the last unit gives an empty range at the text's end.
    if (index >= last) return {bounds.back(), bounds.back()};
    return {bounds[static_cast<std::size_t>(index)], bounds[static_cast<std::size_t>(index + 1)]};
}

}  // namespace

int characterCount(const std::string& text) { return static_cast<int>(characterStarts(text).size()) - 1; }

int characterOffset(const std::string& text, std::size_t bytes) {
    const auto starts = characterStarts(text);
    // The final entry is left out of the search, so a byte offset past the last character's start
    // gives the count.
    return static_cast<int>(std::lower_bound(starts.begin(), starts.end() - 1, bytes) - starts.begin());
}

std::size_t byteOffset(const std::string& text, int characters) {
    const auto starts = characterStarts(text);
    return starts[static_cast<std::size_t>(std::clamp(characters, 0, static_cast<int>(starts.size()) - 1))];
}

std::string substring(const std::string& text, int start, int end) {
    const auto starts = characterStarts(text);
    const int count = static_cast<int>(starts.size()) - 1;
    // The end is settled first because start is clamped against it; a start beyond the end gives
    // an empty string.
    if (end < 0 || end > count) end = count;
    start = std::clamp(start, 0, end);
    const std::size_t from = starts[static_cast<std::size_t>(start)];
    return text.substr(from, starts[static_cast<std::size_t>(end)] - from);
}

TextRange rangeAt(const std::string& text, TextUnit unit, int offset) {
    const auto bounds = boundaries(text, unit);
    return unitRange(bounds, unitIndex(bounds, unit, offset));
}

TextRange rangeBefore(const std::string& text, TextUnit unit, int offset) {
    const auto bounds = boundaries(text, unit);
    const int index = unitIndex(bounds, unit, offset);
    // Covers both an offset outside the text (-1) and the first unit (0), which has none before
    // it.
    return index <= 0 ? TextRange{0, 0} : unitRange(bounds, index - 1);
}

TextRange rangeAfter(const std::string& text, TextUnit unit, int offset) {
    const auto bounds = boundaries(text, unit);
    const int index = unitIndex(bounds, unit, offset);
    return index < 0 ? TextRange{0, 0} : unitRange(bounds, index + 1);
}

TextEdit textEdit(const std::string& before, const std::string& after) {
    const auto beforeStarts = characterStarts(before);
    const auto afterStarts = characterStarts(after);
    const int beforeCount = static_cast<int>(beforeStarts.size()) - 1;
    const int afterCount = static_cast<int>(afterStarts.size()) - 1;
    auto character = [](const std::string& text, const std::vector<std::size_t>& starts, int index) {
        const std::size_t from = starts[static_cast<std::size_t>(index)];
        return std::string_view(text).substr(from, starts[static_cast<std::size_t>(index + 1)] - from);
    };
    int prefix = 0;
    while (prefix < beforeCount && prefix < afterCount &&
           character(before, beforeStarts, prefix) == character(after, afterStarts, prefix))
        ++prefix;
    // The suffix may only use what the prefix left over, or repeated characters would be counted
    // twice: "aa" to "aaa" has prefix 2 and suffix 0, giving {2, 2, 3}, one insertion at 2.
    int suffix = 0;
    while (suffix < beforeCount - prefix && suffix < afterCount - prefix &&
           character(before, beforeStarts, beforeCount - 1 - suffix) ==
               character(after, afterStarts, afterCount - 1 - suffix))
        ++suffix;
    return {prefix, beforeCount - suffix, afterCount - suffix};
}

}  // namespace toolkit::atk
