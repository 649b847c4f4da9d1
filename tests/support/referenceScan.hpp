// The plain candidate-by-candidate scan, kept as the oracle for getPara and as
// the baseline in benchmarks. It is exact (the product is computed in 128 bits)
// but bounded, since it would otherwise scan for years.
#pragma once

#include <cstdint>
#include <optional>

// True when n * candidate, in decimal, is candidate's text with the last
// character moved to the front.
bool isParasiticByText(std::int64_t candidate, std::int64_t n);

// The first match in [from, lastCandidate], or nullopt when none lies there.
std::optional<std::int64_t> scanForParasitic(std::int64_t from, std::int64_t n,
                                             std::int64_t lastCandidate);
