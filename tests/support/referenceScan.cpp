/*
 * Multiplies in 128 bits and compares decimal texts, one candidate at a time.
 */
#include "referenceScan.hpp"

#include <algorithm>
#include <string>

namespace {

// The product of two 64-bit values always fits in this type. The keyword keeps pedantic builds
// from warning about it.
__extension__ typedef __int128 wideInt;

std::string wideToText(wideInt value) {
    if (value == 0) return "0";
    const bool negative = value < 0;
    std::string digits;
    while (value != 0) {
        const int digit = static_cast<int>(value % 10);
        // The remainder of a negative value is zero or negative, so the sign is dropped per digit
        // and the value itself is never negated.
        digits.push_back(static_cast<char>('0' + (digit < 0 ? -digit : digit)));
        value /= 10;
    }
    if (negative) digits.push_back('-');
    std::reverse(digits.begin(), digits.end());
    return digits;
}

}  // namespace

bool isParasiticByText(std::int64_t candidate, std::int64_t n) {
    const std::string expect = std::to_string(candidate);
    std::string rotated;
    rotated.reserve(expect.size());
    rotated.push_back(expect.back());
    rotated.append(expect, 0, expect.size() - 1);
    // Zero matches for every n. A negative candidate never does: -5 rotates to 5-.
    return wideToText(static_cast<wideInt>(candidate) * n) == rotated;
}

std::optional<std::int64_t> scanForParasitic(std::int64_t from, std::int64_t n,
                                             std::int64_t lastCandidate) {
    for (std::int64_t candidate = from; candidate <= lastCandidate; ++candidate) {
        if (isParasiticByText(candidate, n)) return candidate;
        if (candidate == lastCandidate) break;  // no step past the largest value
    }
    return std::nullopt;
}
