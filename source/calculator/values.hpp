// The settings record. Only the UI thread reads or writes it.
#pragma once

#include <cstdint>

struct valuesStruct {
    std::int64_t x = 1;  // the start value X; never 0
    std::int64_t n = 1;  // the multiplier N; never 0
    bool isRunning = false;
};
