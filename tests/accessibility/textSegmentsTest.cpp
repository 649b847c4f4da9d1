/*
 * Checks how text is cut into characters, words and lines around an offset, how substrings are
 * taken, and how two versions of a text are reduced to one edit. Offsets count characters
 * throughout, which the accented samples prove. The range and edit checks are tables run through
 * parameterised tests, so a new case is one more row.
 */
#include "toolkit/atk/textSegments.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using toolkit::atk::TextRange;
using toolkit::atk::TextUnit;

// 35 characters long; its words start at 0, 9, 21 and 29 and end at 8, 20, 28 and 35, which the
// expected ranges below build on.
const std::string result = "Smallest 4-parasitic number: 102564";

// One text, unit and offset with the three ranges expected there. A range runs from its first
// character up to, but not including, its end; equal numbers mean an empty range.
struct RangeCase {
    const char* name;
    std::string text;
    TextUnit unit;
    int offset;
    TextRange at;
    TextRange before;
    TextRange after;
};

void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class TextRanges : public testing::TestWithParam<RangeCase> {};

TEST_P(TextRanges, AroundAnOffset) {
    const RangeCase& c = GetParam();
    EXPECT_EQ(toolkit::atk::rangeAt(c.text, c.unit, c.offset), c.at);
    EXPECT_EQ(toolkit::atk::rangeBefore(c.text, c.unit, c.offset), c.before);
    EXPECT_EQ(toolkit::atk::rangeAfter(c.text, c.unit, c.offset), c.after);
}

// An offset equal to the length is still valid: at 35 the character range is the empty {35, 35},
// while the word range is the last word, {29, 35}. An offset beyond the length, such as 9 in a
// text of 4, gives {0, 0} for all three.
INSTANTIATE_TEST_SUITE_P(
    Units, TextRanges,
    testing::Values(
        RangeCase{"firstCharacter", result, TextUnit::character, 0, {0, 1}, {0, 0}, {1, 2}},
        RangeCase{"characterAtTheEnd", result, TextUnit::character, 35, {35, 35}, {34, 35}, {35, 35}},
        // Word starts keep the spaces after a word, word ends the spaces before it.
        RangeCase{"wordStartInAWord", result, TextUnit::wordStart, 12, {9, 21}, {0, 9}, {21, 29}},
        RangeCase{"wordEndInAWord", result, TextUnit::wordEnd, 12, {8, 20}, {0, 8}, {20, 28}},
        RangeCase{"lastWordAtTheEnd", result, TextUnit::wordStart, 35, {29, 35}, {21, 29}, {35, 35}},
        RangeCase{"wholeLine", result, TextUnit::line, 7, {0, 35}, {0, 0}, {35, 35}},
        RangeCase{"emptyText", "", TextUnit::line, 0, {0, 0}, {0, 0}, {0, 0}},
        RangeCase{"pastTheEnd", "X: 1", TextUnit::character, 9, {0, 0}, {0, 0}, {0, 0}},
        // Offsets count characters, not bytes: "é" is two bytes.
        RangeCase{"multiByteCharacters", "né là", TextUnit::wordStart, 3, {3, 5}, {0, 3}, {5, 5}}),
    [](const testing::TestParamInfo<RangeCase>& test) { return std::string(test.param.name); });

// The sample has 5 characters in 7 bytes. An end of -1 means the end of the text, a negative start
// counts as 0, and an end of 99 is cut to the length.
TEST(Substring, CountsCharactersAndClampsTheEnds) {
    EXPECT_EQ(toolkit::atk::substring("né là", 1, 4), "é l");
    EXPECT_EQ(toolkit::atk::substring("né là", 3, -1), "là");
    EXPECT_EQ(toolkit::atk::substring("né là", -2, 99), "né là");
    EXPECT_EQ(toolkit::atk::characterCount("né là"), 5);
}

struct EditCase {
    const char* name;
    std::string before;
    std::string after;
    // Three offsets: where the change starts, where it ends in the old text, and where it ends in
    // the new one.
    toolkit::atk::TextEdit edit;
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class TextEdits : public testing::TestWithParam<EditCase> {};

TEST_P(TextEdits, AreTheCharactersThatDiffer) {
    EXPECT_EQ(toolkit::atk::textEdit(GetParam().before, GetParam().after), GetParam().edit);
}

// From "1564" to "10564" the shared "1" and "564" drop out, so nothing at 1 becomes the character
// from 1 to 2. In the multiByte row both accented letters begin with the same UTF-8 byte, so
// comparing bytes would split a character.
INSTANTIATE_TEST_SUITE_P(
    Entries, TextEdits,
    testing::Values(EditCase{"typedAtTheEnd", "10", "102", {2, 2, 3}},
                    EditCase{"erasedAtTheEnd", "102", "10", {2, 3, 2}},
                    EditCase{"typedInTheMiddle", "1564", "10564", {1, 1, 2}},
                    // "11" to "111": the edit is placed as far left as it can go.
                    EditCase{"repeatedCharacter", "11", "111", {2, 2, 3}},
                    EditCase{"replacedWhole", "abc", "xyz", {0, 3, 3}},
                    EditCase{"emptied", "42", "", {0, 2, 0}},
                    EditCase{"multiByte", "né", "nè", {1, 2, 2}}),
    [](const testing::TestParamInfo<EditCase>& test) { return std::string(test.param.name); });

}  // namespace
