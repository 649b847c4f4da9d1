// What Change X and Change Y do with each kind of text a person may type.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "calculator/setValue.hpp"
#include "toolkit/widgets/entry.hpp"
#include "toolkit/widgets/label.hpp"

namespace {

// A text, the message it should cause, and the number it should store. Each case runs through both
// Change X and Change Y.
struct typedCase {
    std::string text;
    std::string message;
    std::optional<std::int64_t> stored;  // nullopt: refused
};

// Shown in test names, so bytes that are not printable ASCII are written as \xNN.
void PrintTo(const typedCase& typed, std::ostream* out) {
    *out << '"';
    // Unsigned, so bytes from 0x80 up do not turn negative and index outside the digit table. The
    // byte 0xd9 is split into 13 and 9 and written as \xd9.
    for (unsigned char c : typed.text) {
        if (c >= 0x20 && c < 0x7f) *out << c;
        else *out << "\\x" << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
    }
    *out << '"';
}

class TypedText : public testing::TestWithParam<typedCase> {
protected:
    // No accepted text in the table yields 42 or -7, so a value that was stored cannot be mistaken
    // for one left alone.
    valuesStruct values{.x = 42, .n = -7, .isRunning = false};
    toolkit::Label errorLabel{"Errors will appear here"};
    toolkit::Label xLabel{"X: 42"};
    toolkit::Label nLabel{"N: -7"};
    toolkit::Entry xEntry;
    toolkit::Entry nEntry;
};

TEST_P(TypedText, ChangeXStoresOrRefuses) {
    const auto& typed = GetParam();
    xEntry.setText(typed.text);
    makeChangeXAction(values, errorLabel, xEntry, xLabel)();

    EXPECT_EQ(errorLabel.text(), typed.message);
    // A refused text must leave both the value and its label as they were, hence the fallback to
    // the starting value.
    EXPECT_EQ(values.x, typed.stored.value_or(42));
    EXPECT_EQ(xLabel.text(), "X: " + std::to_string(typed.stored.value_or(42)));
    // Changing one value must not touch the other.
    EXPECT_EQ(values.n, -7);
    EXPECT_EQ(xEntry.text(), typed.text) << "the entry is never changed";
}

TEST_P(TypedText, ChangeYStoresOrRefuses) {
    const auto& typed = GetParam();
    nEntry.setText(typed.text);
    makeChangeYAction(values, errorLabel, nEntry, nLabel)();

    EXPECT_EQ(errorLabel.text(), typed.message);
    EXPECT_EQ(values.n, typed.stored.value_or(-7));
    EXPECT_EQ(nLabel.text(), "N: " + std::to_string(typed.stored.value_or(-7)));
    EXPECT_EQ(values.x, 42);
}

const std::string notANumber = "Not a number";
const std::string notZero = "Can not be 0";
const std::string taken = "No Errors";

// All spellings of zero get their own message, and a number outside the 64-bit range is refused
// instead of clamped: 9223372036854775807 is stored, one more is not a number. Leading zeros do
// not count towards the range. The text with an embedded zero byte is given its length of 2, since
// it would otherwise end after the 5.
INSTANTIATE_TEST_SUITE_P(
    Entries, TypedText,
    testing::Values(
        typedCase{"", notANumber, {}}, typedCase{"007", taken, 7}, typedCase{"+5", taken, 5},
        typedCase{"-3", taken, -3}, typedCase{"1", taken, 1},
        typedCase{"0", notZero, {}}, typedCase{"-0", notZero, {}}, typedCase{"+0", notZero, {}},
        typedCase{"000", notZero, {}},
        typedCase{" 5", notANumber, {}}, typedCase{"5 ", notANumber, {}}, typedCase{"5 6", notANumber, {}},
        typedCase{"1,000", notANumber, {}}, typedCase{"1_000", notANumber, {}},
        typedCase{"1e3", notANumber, {}}, typedCase{"0x10", notANumber, {}},
        typedCase{"5.0", notANumber, {}}, typedCase{"+", notANumber, {}}, typedCase{"-", notANumber, {}},
        typedCase{"+-5", notANumber, {}}, typedCase{"--5", notANumber, {}}, typedCase{"abc", notANumber, {}},
        typedCase{"\xd9\xa3", notANumber, {}},  // a digit, but not an ASCII one
        typedCase{std::string("5\0", 2), notANumber, {}},
        typedCase{"9223372036854775807", taken, INT64_MAX},
        typedCase{"-9223372036854775808", taken, INT64_MIN},
        typedCase{"+0009223372036854775807", taken, INT64_MAX},
        typedCase{"9223372036854775808", notANumber, {}},
        typedCase{"-9223372036854775809", notANumber, {}},
        typedCase{"99999999999999999999999", notANumber, {}}));

// setValue returns true when it refuses the text and false when it stores the value. The third
// argument picks the value, with false meaning n, so 4 ends up in n while x keeps its default of
// 1.
TEST(SetValue, EachMessageReplacesThePreviousOne) {
    valuesStruct values;
    toolkit::Label errorLabel("Errors will appear here");

    EXPECT_TRUE(setValue(values, errorLabel, true, "x"));
    EXPECT_EQ(errorLabel.text(), notANumber);
    EXPECT_TRUE(setValue(values, errorLabel, false, "0"));
    EXPECT_EQ(errorLabel.text(), notZero);
    EXPECT_FALSE(setValue(values, errorLabel, false, "4"));
    EXPECT_EQ(errorLabel.text(), taken);
    EXPECT_EQ(values.x, 1);
    EXPECT_EQ(values.n, 4);
}

}  // namespace
