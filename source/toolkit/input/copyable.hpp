// What Ctrl+C copies when no entry is being edited: the copy text of the
// first label in reading order that offers one.
#pragma once

#include <string>

#include "toolkit/widgets/visitWidget.hpp"

namespace toolkit {

inline std::string copyableText(Widget& root) {
    std::string found;
    visitWidget(root, overloaded{
        [&](Label& label) { found = label.copyText(); },
        [&](VerticalBox& box) {
            for (Widget* child : box.children())
                if (found.empty()) found = copyableText(*child);
        },
        [&](Grid& grid) {
            for (Widget* child : grid.children())
                if (found.empty()) found = copyableText(*child);
        },
        [](auto&) {},
    });
    return found;
}

}  // namespace toolkit
