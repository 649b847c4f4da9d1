// getPara over any start value and multiplier (the input's first 8 bytes and
// next 8, little-endian), checked without the formula it uses: multiplied
// back, the answer is its own rotation; it lies at or above the start; it is
// the first at or above the start among every parasitic number built digit by
// digit; and the plain scan finds no match just above the start nor just
// below the answer.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "decimalText.hpp"
#include "parasitic.hpp"
#include "referenceScan.hpp"

namespace {

constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
// Candidates the plain scan tries on each side; small enough to keep an input
// at a few milliseconds.
constexpr std::int64_t scanWindow = 4000;
// A start of 19 digits has its answer within 19 + 89 digits.
constexpr int enumeratedDigits = 120;

std::int64_t readInt64(const std::uint8_t* data, std::size_t size, std::size_t offset) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 8 && offset + i < size; ++i)
        bits |= static_cast<std::uint64_t>(data[offset + i]) << (8 * i);
    return static_cast<std::int64_t>(bits);
}

const std::vector<std::string>& parasiticNumbers(std::int64_t n) {
    static std::array<std::vector<std::string>, 10> known;
    auto& numbers = known[static_cast<std::size_t>(n)];
    if (numbers.empty()) numbers = enumerateParasitic(static_cast<int>(n), enumeratedDigits);
    return numbers;
}

[[noreturn]] void fail(const char* what, std::int64_t x, std::int64_t n, const std::optional<std::string>& answer) {
    std::fprintf(stderr, "property broken: %s\n  getPara(%lld, %lld) = %s\n", what,
                 static_cast<long long>(x), static_cast<long long>(n),
                 answer ? answer->c_str() : "nullopt");
    std::abort();
}

bool fitsInt64(const std::string& number) {
    static const std::string largestText = std::to_string(largest);
    return !textLess(largestText, number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::int64_t x = readInt64(data, size, 0);
    const std::int64_t n = readInt64(data, size, 8);
    const auto answer = getPara(x, n);

    if (x <= 0) {
        if (answer != "0") fail("a start at or below 0 gives 0", x, n, answer);
        return 0;
    }
    if (n < 1 || n > 9) {
        if (answer) fail("no answer for a multiplier outside 1 to 9", x, n, answer);
        return 0;
    }
    if (!answer) fail("every multiplier from 1 to 9 has answers", x, n, answer);
    const std::string& found = *answer;
    if (found.empty() || found.find_first_not_of("0123456789") != std::string::npos || found.front() == '0')
        fail("decimal text without leading zeros", x, n, answer);
    if (multiplyText(found, static_cast<int>(n)) != rotateLastToFront(found))
        fail("n times the answer is its rotation", x, n, answer);
    const std::string start = std::to_string(x);
    if (textLess(found, start)) fail("the answer is at or above the start", x, n, answer);

    const auto& numbers = parasiticNumbers(n);
    const auto first = std::lower_bound(numbers.begin(), numbers.end(), start, textLess);
    if (first == numbers.end()) fail("enumeration too short for this start", x, n, answer);
    if (*first != found) fail("the first enumerated number at or above the start", x, n, answer);

    // The scan stops at the answer or at the 64-bit end, whichever comes first.
    const std::int64_t lastBelow = fitsInt64(found) ? std::stoll(found) - 1 : largest;
    const std::int64_t aboveStart = x > lastBelow - scanWindow ? lastBelow : x + scanWindow;
    if (x <= lastBelow && scanForParasitic(x, n, aboveStart))
        fail("the scan finds a match just above the start", x, n, answer);
    const std::int64_t belowAnswer = std::max(x, lastBelow - scanWindow);
    if (belowAnswer <= lastBelow && scanForParasitic(belowAnswer, n, lastBelow))
        fail("the scan finds a match just below the answer", x, n, answer);
    return 0;
}
