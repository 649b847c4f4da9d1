// Start values across the whole 64-bit range, checked against two oracles that
// share nothing with getPara: every parasitic number up to 100 digits built
// digit by digit, and the plain scan over a window above the start value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "decimalText.hpp"
#include "parasitic.hpp"
#include "referenceScan.hpp"

namespace {

constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t scanWindow = 20000;

// Start values of every length, plus values just around known answers.
std::vector<std::int64_t> sampleStarts(const std::vector<std::string>& answers) {
    std::mt19937_64 random(20261216);
    std::vector<std::int64_t> starts{1, largest, largest - 1};
    for (int i = 0; i < 400; ++i) {
        const int digits = 1 + i % 19;
        std::int64_t limit = 1;
        for (int d = 1; d < digits; ++d) limit *= 10;
        const std::int64_t span = digits == 19 ? largest - limit : limit * 9;
        starts.push_back(limit + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(span)));
    }
    for (const auto& answer : answers) {
        if (answer.size() > 18) continue;
        const std::int64_t value = std::stoll(answer);
        for (std::int64_t near : {value - 1, value, value + 1})
            if (near > 0) starts.push_back(near);
    }
    return starts;
}

class LargeStarts : public testing::TestWithParam<int> {};

TEST_P(LargeStarts, AgreeWithEnumerationAndScan) {
    const int n = GetParam();
    const auto answers = enumerateParasitic(n, 100);
    ASSERT_FALSE(answers.empty());

    for (std::int64_t x : sampleStarts(answers)) {
        const auto answer = getPara(x, n);
        ASSERT_TRUE(answer.has_value()) << "x = " << x << ", n = " << n;

        const auto expected = std::lower_bound(answers.begin(), answers.end(),
                                               std::to_string(x), textLess);
        ASSERT_NE(expected, answers.end()) << "enumeration too short for x = " << x;
        EXPECT_EQ(*answer, *expected) << "x = " << x << ", n = " << n;

        const std::int64_t windowEnd = x > largest - scanWindow ? largest : x + scanWindow;
        const auto scanned = scanForParasitic(x, n, windowEnd);
        if (scanned) EXPECT_EQ(*answer, std::to_string(*scanned)) << "x = " << x;
        else EXPECT_TRUE(textLess(std::to_string(windowEnd), *answer)) << "x = " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Search, LargeStarts, testing::Range(1, 10));

}  // namespace
