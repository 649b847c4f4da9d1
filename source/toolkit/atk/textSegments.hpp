// Offsets into UTF-8 text in characters, and the pieces (characters, words,
// the line) a screen reader reads by. Texts here are single lines: a label
// that wraps on screen is still one line to read.
#pragma once

#include <cstddef>
#include <string>

namespace toolkit::atk {

enum class TextUnit { character, wordStart, wordEnd, line };

struct TextRange {
    int start = 0;
    int end = 0;
    bool operator==(const TextRange&) const = default;
};

int characterCount(const std::string& text);

// The characters before a byte offset (one inside a character counts it), and
// the byte offset of a character offset (past the end: the text's size).
int characterOffset(const std::string& text, std::size_t bytes);
std::size_t byteOffset(const std::string& text, int characters);

// Characters start to end; an end of -1 or past the text means its end.
std::string substring(const std::string& text, int start, int end);

// The unit holding the character at offset, the one before it and the one
// after it. At the end of the text, "at" is the last unit (an empty range for
// characters); where there is no such unit the range is empty.
TextRange rangeAt(const std::string& text, TextUnit unit, int offset);
TextRange rangeBefore(const std::string& text, TextUnit unit, int offset);
TextRange rangeAfter(const std::string& text, TextUnit unit, int offset);

// The characters that differ between two texts: before[start, beforeEnd)
// became after[start, afterEnd). Typing in an entry then reads as one insertion.
struct TextEdit {
    int start = 0;
    int beforeEnd = 0;
    int afterEnd = 0;
    bool operator==(const TextEdit&) const = default;
};
TextEdit textEdit(const std::string& before, const std::string& after);

}  // namespace toolkit::atk
