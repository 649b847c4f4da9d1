// The search for N-parasitic numbers: a pure function, no threads, no UI.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Decimal text of the smallest x >= `x` such that n * x, written in decimal,
// is x with its last digit moved to the front; nullopt when none exists.
// The answer may lie far beyond 64 bits, hence the text.
std::optional<std::string> getPara(std::int64_t x, std::int64_t n);
