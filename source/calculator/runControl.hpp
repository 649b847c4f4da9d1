// The Run action: one search at a time, on a background task, so the window
// keeps answering; its result comes back through the UI-thread queue.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/application.hpp"
#include "toolkit/widgets/label.hpp"
#include "values.hpp"

// getPara's shape; tests put a slow search in its place.
using searchFunction = std::function<std::optional<std::string>(std::int64_t, std::int64_t)>;

// What the result line shows for a finished search from x with multiplier n.
std::string resultMessage(std::int64_t x, std::int64_t n, const std::optional<std::string>& result);

std::function<void()> makeRunAction(valuesStruct& values, toolkit::Label& resultLabel,
                                    toolkit::Label& errorLabel, toolkit::Application& application,
                                    searchFunction search);
