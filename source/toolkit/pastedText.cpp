/*
 * Skips leading line breaks and returns the first line as a view into the caller's text, which
 * must outlive it.
 */
#include "pastedText.hpp"

namespace toolkit {

std::string_view firstLine(std::string_view text) {
    constexpr std::string_view lineBreaks = "\r\n";
    const std::size_t start = text.find_first_not_of(lineBreaks);
    if (start == std::string_view::npos) return {};
    text.remove_prefix(start);
    return text.substr(0, text.find_first_of(lineBreaks));
}

}  // namespace toolkit
