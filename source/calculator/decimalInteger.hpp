// Reads what a person typed as a 64-bit integer, strictly.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// An optional "+" or "-" and one or more ASCII digits, nothing else (no spaces,
// separators, base prefix or exponent), within the 64-bit signed range.
std::optional<std::int64_t> parseDecimalInteger(std::string_view text);
