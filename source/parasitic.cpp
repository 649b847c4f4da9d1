#include "parasitic.hpp"

#include <string_view>

// A d-digit number x with last digit k satisfies n * x = rotate(x) exactly when
// x * (10n - 1) = k * (10^d - 1): write x = 10a + k, then rotate(x) = k * 10^(d-1) + a.
// So every answer is k * (10^d - 1) / (10n - 1), for the d where that division is
// exact and the quotient really has d digits (which needs n <= k <= 9). Answers
// grow with d and, for one d, with k, so the first fitting (d, k) is the smallest.
//
// The division is exact when (10n - 1) / gcd(10n - 1, k) divides 10^d - 1. The
// divisor is coprime to 10, so 10^d mod (10n - 1) repeats with a period below 89:
// the walk over d ends within that many steps past the start value's length.

namespace {

constexpr std::int64_t largestMultiplier = 9;

// k * (10^d - 1) / divisor as decimal text; the caller has checked the division is exact.
std::string quotientText(int lastDigit, int digitCount, int divisor) {
    std::string quotient;
    quotient.reserve(static_cast<std::size_t>(digitCount) + 1);
    // Long division of k * 10^d - k: its digits are (k - 1), then d - 1 nines, then (10 - k).
    int remainder = 0;
    auto divideDigit = [&](int digit) {
        remainder = remainder * 10 + digit;
        const int q = remainder / divisor;
        remainder %= divisor;
        if (q != 0 || !quotient.empty()) quotient.push_back(static_cast<char>('0' + q));
    };
    divideDigit(lastDigit - 1);
    for (int i = 1; i < digitCount; ++i) divideDigit(9);
    divideDigit(10 - lastDigit);
    return quotient.empty() ? std::string("0") : quotient;
}

// Compares decimal texts of non-negative numbers without leading zeros.
bool isAtLeast(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return a.size() > b.size();
    return a >= b;
}

}  // namespace

std::optional<std::string> getPara(std::int64_t x, std::int64_t n) {
    // 0 matches every multiplier and no negative number matches any.
    if (x <= 0) return std::string("0");
    // A product with more digits, a minus sign or the value 0 is never a rotation of x.
    if (n < 1 || n > largestMultiplier) return std::nullopt;

    const std::string start = std::to_string(x);
    const int startDigits = static_cast<int>(start.size());
    const int divisor = static_cast<int>(10 * n - 1);

    int powerOfTen = 1;  // 10^d mod divisor
    for (int d = 1; d < startDigits; ++d) powerOfTen = powerOfTen * 10 % divisor;

    // Every residue of 10^d repeats within `divisor` steps, so this bound is never reached
    // without an answer; it only makes the loop's end obvious.
    for (int d = startDigits; d < startDigits + divisor + 1; ++d) {
        powerOfTen = powerOfTen * 10 % divisor;
        const int nineRun = (powerOfTen + divisor - 1) % divisor;  // (10^d - 1) mod divisor
        for (int k = static_cast<int>(n); k <= 9; ++k) {
            if (k * nineRun % divisor != 0) continue;
            std::string candidate = quotientText(k, d, divisor);
            if (static_cast<int>(candidate.size()) != d) continue;
            if (isAtLeast(candidate, start)) return candidate;
        }
    }
    return std::nullopt;
}
