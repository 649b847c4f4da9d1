/*
 * Checks the form of the text by hand, then leaves the value and the range check to
 * std::from_chars.
 */
#include "decimalInteger.hpp"

#include <algorithm>
#include <charconv>

std::optional<std::int64_t> parseDecimalInteger(std::string_view text) {
    // from_chars takes "-" but not "+", and would take "-5" after a "+".
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                       [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;

    // front() needs a non-empty text, which the digits check has ensured; "+5" is passed on as
    // "5", "-5" whole.
    const std::string_view number = text.front() == '+' ? digits : text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // 9223372036854775808 is all digits but ends here, as out of range.
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}
