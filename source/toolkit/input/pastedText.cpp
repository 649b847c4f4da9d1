/*
 * Cuts a pasted text to its first line that is not empty, then filters that byte by byte.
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

std::string pastedLine(std::string_view text) {
    std::string line;
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and be
    // lost.
    for (const char c : firstLine(text))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) line += c;
    return line;
}

}  // namespace toolkit
