// A stretch of an entry's text, in byte offsets at character boundaries.
#pragma once

#include <cstddef>

namespace toolkit {

// From <= to; empty when from == to.
struct TextSelection {
    std::size_t from = 0;
    std::size_t to = 0;
    bool empty() const { return from == to; }
    bool operator==(const TextSelection&) const = default;
};

}  // namespace toolkit
