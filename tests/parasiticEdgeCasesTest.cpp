// Known answers, chosen where a search is easy to get wrong: start values that
// are answers themselves, values at or below 0, the 64-bit ends, multipliers
// with no answer at all and answers beyond 64 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "decimalText.hpp"
#include "parasitic.hpp"

namespace {

constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();

struct knownCase {
    std::int64_t x;
    std::int64_t n;
    std::optional<std::string> expected;
};

void PrintTo(const knownCase& known, std::ostream* out) { *out << "getPara(" << known.x << ", " << known.n << ")"; }

class KnownAnswers : public testing::TestWithParam<knownCase> {};

TEST_P(KnownAnswers, MatchTheDerivedValue) {
    const auto& [x, n, expected] = GetParam();
    EXPECT_EQ(getPara(x, n), expected) << "x = " << x << ", n = " << n;
}

INSTANTIATE_TEST_SUITE_P(
    Search, KnownAnswers,
    testing::Values(
        knownCase{1, 4, "102564"}, knownCase{1, 5, "142857"}, knownCase{102565, 4, "128205"},
        knownCase{1, 1, "1"}, knownCase{10, 1, "11"}, knownCase{100, 1, "111"},
        knownCase{0, 7, "0"}, knownCase{-5, 4, "0"}, knownCase{-123, 7, "0"},
        // a start value that is itself an answer
        knownCase{102564, 4, "102564"}, knownCase{142857, 5, "142857"},
        knownCase{230769, 4, "230769"}, knownCase{9, 1, "9"}, knownCase{99, 1, "99"},
        // just past the last answer of one length: the next length's first
        knownCase{230770, 4, "102564102564"}, knownCase{12, 1, "22"},
        // at and below 0 every multiplier, even one with no positive answer, gives 0
        knownCase{0, -3, "0"}, knownCase{smallest, 12, "0"}, knownCase{smallest, smallest, "0"},
        knownCase{-1, largest, "0"},
        // no positive answer at all: the product is longer, negative or 0
        knownCase{5, 12, std::nullopt}, knownCase{1, 10, std::nullopt},
        knownCase{1, -4, std::nullopt}, knownCase{1, 0, std::nullopt},
        knownCase{1, largest, std::nullopt}, knownCase{largest, smallest, std::nullopt},
        // 11 * 8645295446655757622 wraps in 64 bits to its own rotation; it is no answer
        knownCase{8645295446655757622, 11, std::nullopt},
        // answers beyond 64 bits
        knownCase{1, 3, "1034482758620689655172413793"},
        knownCase{1, 2, "105263157894736842"},
        knownCase{1, 6, "1016949152542372881355932203389830508474576271186440677966"},
        knownCase{largest, 1, "9999999999999999999"},
        knownCase{1000000000000000000, 1, "1111111111111111111"}));

// Multiplying back checks the long answers without the formula the search uses.
class FarAnswers : public testing::TestWithParam<std::int64_t> {};

TEST_P(FarAnswers, AreParasiticAndAtLeastTheStart) {
    const std::int64_t n = GetParam();
    for (std::int64_t x : {std::int64_t{1}, std::int64_t{999999999}, largest / 3, largest}) {
        const auto answer = getPara(x, n);
        ASSERT_TRUE(answer.has_value()) << "x = " << x << ", n = " << n;
        EXPECT_EQ(multiplyText(*answer, static_cast<int>(n)), rotateLastToFront(*answer))
            << *answer;
        EXPECT_FALSE(textLess(*answer, std::to_string(x))) << *answer;
    }
}

INSTANTIATE_TEST_SUITE_P(Search, FarAnswers, testing::Range<std::int64_t>(1, 10));

}  // namespace
