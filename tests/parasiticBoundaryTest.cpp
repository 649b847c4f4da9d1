// Start values where a lookup by value is easy to get wrong: each answer below
// 2^63 and its neighbours, each power of ten and of two and theirs, and the
// 64-bit ends, for every multiplier from -12 to 12. The oracle is every
// parasitic number up to 100 digits built digit by digit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "decimalText.hpp"
#include "parasitic.hpp"

namespace {

constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();

std::vector<std::int64_t> boundaryStarts(const std::vector<std::string>& answers) {
    std::vector<std::int64_t> centres{largest};
    for (std::int64_t power = 1; power <= largest / 10; power *= 10) centres.push_back(power);
    for (int shift = 0; shift < 63; ++shift) centres.push_back(std::int64_t{1} << shift);
    const std::string largestText = std::to_string(largest);
    for (const auto& answer : answers)
        if (!textLess(largestText, answer)) centres.push_back(std::stoll(answer));

    std::vector<std::int64_t> starts{smallest, smallest + 1, -1, 0};
    for (std::int64_t centre : centres) {
        starts.push_back(centre - 1);
        starts.push_back(centre);
        if (centre < largest) starts.push_back(centre + 1);
    }
    return starts;
}

class BoundaryStarts : public testing::TestWithParam<int> {};

TEST_P(BoundaryStarts, GiveTheFirstParasiticNumberAtOrAbove) {
    const int n = GetParam();
    const bool hasAnswers = n >= 1 && n <= 9;
    // Any multiplier's boundaries are worth checking under every other one.
    std::vector<std::string> allAnswers;
    for (int m = 1; m <= 9; ++m)
        for (auto& answer : enumerateParasitic(m, 20)) allAnswers.push_back(std::move(answer));
    const auto answers = hasAnswers ? enumerateParasitic(n, 100) : std::vector<std::string>{};

    for (std::int64_t x : boundaryStarts(allAnswers)) {
        std::optional<std::string> expected;
        if (x <= 0) {
            expected = "0";
        } else if (hasAnswers) {
            const auto first = std::lower_bound(answers.begin(), answers.end(), std::to_string(x), textLess);
            ASSERT_NE(first, answers.end()) << "enumeration too short for x = " << x;
            expected = *first;
        }
        EXPECT_EQ(getPara(x, n), expected) << "x = " << x << ", n = " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Search, BoundaryStarts,
                         testing::Values(-12, -11, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 1,
                                         2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));

}  // namespace
