// A pasted text of several lines never joins its lines into one value.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/input/pastedText.hpp"

namespace {

struct pasteCase {
    const char* pasted;
    const char* entered;
};

class PastedText : public testing::TestWithParam<pasteCase> {};

TEST_P(PastedText, KeepsTheFirstLineOnly) {
    EXPECT_EQ(std::string(toolkit::firstLine(GetParam().pasted)), GetParam().entered);
    EXPECT_EQ(toolkit::pastedLine(GetParam().pasted), GetParam().entered);
}

INSTANTIATE_TEST_SUITE_P(Lines, PastedText,
                         testing::Values(pasteCase{"1234", "1234"}, pasteCase{"12\n34", "12"},
                                         pasteCase{"12\r\n34", "12"}, pasteCase{"12\r34", "12"},
                                         pasteCase{"102564\n", "102564"}, pasteCase{"\n\n-7\n8", "-7"},
                                         pasteCase{" 5 \n", " 5 "}, pasteCase{"\n", ""}, pasteCase{"", ""}));

// Typing cannot put a tab or an escape into an entry; a paste does not either.
TEST(PastedText, LeavesOutControlCharacters) {
    EXPECT_EQ(toolkit::pastedLine("1\t2\x1b" "3\x7f" "4\n5"), "1234");
    EXPECT_EQ(toolkit::pastedLine("\xc3\xa9\t9"), "\xc3\xa9" "9");
}

}  // namespace
