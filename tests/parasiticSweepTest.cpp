// getPara against the plain scan for every start value in a range: the scan
// runs once over the range and its matches are swept backwards, so each start
// value's oracle answer is "the first match at or above it".
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decimalText.hpp"
#include "parasitic.hpp"
#include "referenceScan.hpp"

namespace {

constexpr std::int64_t firstStart = -50;
constexpr std::int64_t lastStart = 300000;
constexpr std::int64_t scanLimit = 1000000;  // the oracle sees no match above this

class SweepAgainstScan : public testing::TestWithParam<std::int64_t> {};

TEST_P(SweepAgainstScan, EveryStartValueAgrees) {
    const std::int64_t n = GetParam();
    const auto slots = static_cast<std::size_t>(scanLimit - firstStart + 1);
    std::vector<std::optional<std::int64_t>> nextMatch(slots + 1);
    for (std::int64_t candidate = scanLimit; candidate >= firstStart; --candidate) {
        const auto slot = static_cast<std::size_t>(candidate - firstStart);
        nextMatch[slot] = isParasiticByText(candidate, n) ? std::optional(candidate)
                                                          : nextMatch[slot + 1];
    }

    int failures = 0;
    for (std::int64_t x = firstStart; x <= lastStart && failures < 10; ++x) {
        const auto answer = getPara(x, n);
        const auto& oracle = nextMatch[static_cast<std::size_t>(x - firstStart)];
        if (oracle) {
            if (answer != std::to_string(*oracle)) {
                ADD_FAILURE() << "x = " << x << ", n = " << n << ": got "
                              << answer.value_or("none") << ", scan found " << *oracle;
                ++failures;
            }
            continue;
        }
        // Beyond the scan's reach: whatever getPara gives must be a real answer past it.
        if (answer && (multiplyText(*answer, static_cast<int>(n)) != rotateLastToFront(*answer) ||
                       !textLess(std::to_string(scanLimit), *answer))) {
            ADD_FAILURE() << "x = " << x << ", n = " << n << ": got " << *answer;
            ++failures;
        }
        if (!answer && n >= 1 && n <= 9) {
            ADD_FAILURE() << "x = " << x << ", n = " << n << ": none, yet every n from 1 to 9 has answers";
            ++failures;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Search, SweepAgainstScan,
                         testing::Values(-12, -11, -10, -9, -8, -7, -6, -5, -4, -3, -2, -1, 1,
                                         2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));

}  // namespace
