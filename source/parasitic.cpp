#include "parasitic.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

// Every answer has one form. A d-digit number x with last digit k satisfies
// n * x = rotate(x) exactly when x * (10n - 1) = k * (10^d - 1): write x = 10a + k,
// then rotate(x) = k * 10^(d-1) + a. So every answer is k * (10^d - 1) / (10n - 1)
// for a d where that division is exact and the quotient really has d digits
// (its first digit is not 0, which holds exactly for n <= k <= 9).
//
// Each such answer is one block written over and over. Let p be the smallest
// length with (10n - 1) | k * (10^p - 1), the period of k / (10n - 1). The
// division is exact for the multiples d of p and no other d (they are the d with
// 10^d = 1 modulo (10n - 1) / gcd(10n - 1, k)), and then
//     k * (10^d - 1) / (10n - 1) = B * (1 + 10^p + 10^2p + ... + 10^(d-p)),
// with B = k * (10^p - 1) / (10n - 1), the repetend of k / (10n - 1): the answer
// is B's p digits written d / p times. So one run of those digits per (n, k),
// computed once, holds each of its answers as a prefix: the d-digit one is its
// first d digits.
//
// The answers grow with d and, for one d, with k. Those of up to 19 digits fit
// in 64 unsigned bits; they and the first answer past them make a short sorted
// table per n (172 entries for n = 1, at most 19 otherwise, counting the one
// past), built at compile time. A start value x >= 1 fits in 63 bits, so its
// answer is the first entry at or above it: the table says where the entries of
// x's bit width begin, and at most five entries share a width. The query is
// then one copy of a prefix, which costs about as much as the result string.

namespace {

constexpr int largestMultiplier = 9;
constexpr int tableDigits = 19;  // 10^19 - 1 < 2^64: every such answer fits in std::uint64_t
constexpr int maxEntries = tableDigits * 9 + 1;
static_assert(maxEntries <= 256, "firstOfWidth holds indices as std::uint8_t");

constexpr int divisorOf(int n) { return 10 * n - 1; }

// Smallest p >= 1 with divisor | k * (10^p - 1): the period of k / divisor,
// at most 88 (it divides the period of 1 / divisor).
constexpr int periodOf(int n, int k) {
    const int divisor = divisorOf(n);
    int powerOfTen = 10 % divisor;  // 10^p mod divisor
    int p = 1;
    while (k * ((powerOfTen + divisor - 1) % divisor) % divisor != 0) {
        powerOfTen = powerOfTen * 10 % divisor;
        ++p;
    }
    return p;
}

// Whether k * (10^d - 1) / (10n - 1) is an answer: exact, and of d digits.
constexpr bool isAnswer(int n, int k, int d) {
    return k >= n && d % periodOf(n, k) == 0;
}

// Smallest answer length past the table, and its last digit.
struct placeBeyond {
    int digits;
    int lastDigit;
};

constexpr placeBeyond firstBeyondTable(int n) {
    for (int d = tableDigits + 1;; ++d)
        for (int k = n; k <= 9; ++k)
            if (isAnswer(n, k, d)) return {d, k};
}

// The longest answer any 64-bit start value can get.
constexpr int longestAnswer = [] {
    int longest = 0;
    for (int n = 1; n <= largestMultiplier; ++n)
        if (firstBeyondTable(n).digits > longest) longest = firstBeyondTable(n).digits;
    return longest;
}();

struct tableEntry {
    std::uint64_t value;  // saturated for the entry past the table
    // Full-width fields: a narrow length lets GCC inline the copy as a slow `rep movsq`.
    std::uint32_t textStart;
    std::uint32_t length;
};

struct answerTable {
    // For each (n, k) with n <= k: the repetend of k / (10n - 1), repeated to longestAnswer digits.
    std::array<char, 10 * 10 * longestAnswer> text{};
    std::array<std::array<tableEntry, maxEntries>, largestMultiplier + 1> answers{};
    // Index of the first answer at or above 2^(w - 1), for a start value of bit width w.
    std::array<std::array<std::uint8_t, 64>, largestMultiplier + 1> firstOfWidth{};
};

constexpr std::size_t textStartOf(int n, int k) {
    return static_cast<std::size_t>((n * 10 + k) * longestAnswer);
}

constexpr answerTable buildTable() {
    answerTable table;
    for (int n = 1; n <= largestMultiplier; ++n) {
        const int divisor = divisorOf(n);
        for (int k = n; k <= 9; ++k) {
            // The repetend B = k * (10^p - 1) / divisor by long division. The dividend is
            // (k - 1) * 10^p + (10^p - k): digits k - 1, then p - 1 nines, then 10 - k. The
            // quotient's digit over k - 1 is 0 (k - 1 < divisor); the next p digits are B.
            const int p = periodOf(n, k);
            char* run = table.text.data() + textStartOf(n, k);
            int remainder = k - 1;
            for (int i = 0; i < p; ++i) {
                remainder = remainder * 10 + (i + 1 < p ? 9 : 10 - k);
                run[i] = static_cast<char>('0' + remainder / divisor);
                remainder %= divisor;
            }
            for (int i = p; i < longestAnswer; ++i) run[i] = run[i - p];
        }

        auto& answers = table.answers[static_cast<std::size_t>(n)];
        std::size_t count = 0;
        for (int d = 1; d <= tableDigits; ++d) {
            for (int k = n; k <= 9; ++k) {
                if (!isAnswer(n, k, d)) continue;
                const char* run = table.text.data() + textStartOf(n, k);
                std::uint64_t value = 0;
                for (int i = 0; i < d; ++i) value = value * 10 + static_cast<std::uint64_t>(run[i] - '0');
                answers[count++] = {value, static_cast<std::uint32_t>(textStartOf(n, k)),
                                    static_cast<std::uint32_t>(d)};
            }
        }
        const placeBeyond beyond = firstBeyondTable(n);
        answers[count++] = {std::numeric_limits<std::uint64_t>::max(),
                            static_cast<std::uint32_t>(textStartOf(n, beyond.lastDigit)),
                            static_cast<std::uint32_t>(beyond.digits)};

        for (int width = 1; width < 64; ++width) {
            const std::uint64_t smallestOfWidth = std::uint64_t{1} << (width - 1);
            std::uint8_t first = 0;
            while (answers[first].value < smallestOfWidth) ++first;
            table.firstOfWidth[static_cast<std::size_t>(n)][static_cast<std::size_t>(width)] = first;
        }
    }
    return table;
}

constexpr answerTable table = buildTable();

static_assert(longestAnswer == 58, "n = 6: the repetend of k / 59 has 58 digits");
static_assert(table.answers[4][0].value == 102564 && table.answers[5][0].value == 142857);

}  // namespace

std::optional<std::string> getPara(std::int64_t x, std::int64_t n) {
    // 0 matches every multiplier and no negative number matches any.
    if (x <= 0) return std::string("0");
    // A product with more digits, a minus sign or the value 0 is never a rotation of x.
    if (n < 1 || n > largestMultiplier) return std::nullopt;

    const auto start = static_cast<std::uint64_t>(x);
    const auto row = static_cast<std::size_t>(n);
    const auto& answers = table.answers[row];
    // The entry past the table is saturated, so this stops within it.
    std::size_t i = table.firstOfWidth[row][static_cast<std::size_t>(std::bit_width(start))];
    while (answers[i].value < start) ++i;
    const tableEntry& found = answers[i];
    return std::optional<std::string>(std::in_place, table.text.data() + found.textStart,
                                      std::size_t{found.length});
}
