// What a one-line entry takes of a pasted text: its first line. An entry
// cannot hold a line break, and dropping the breaks would join "12\n34" into
// 1234, a value nobody typed; a text copied with a line break at its end (from
// a terminal, say) still pastes whole.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// The text up to its first line break (\n, \r or both), line breaks at its
// very start skipped.
std::string_view firstLine(std::string_view text);

// What an entry takes of a pasted text: its first line, without the control
// characters (tabs, escapes) that typing could not put there either.
std::string pastedLine(std::string_view text);

}  // namespace toolkit
