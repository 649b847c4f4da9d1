// What one frame's drawing shares with the loop and the accessibility layer:
// the keyboard focus it is told, and what it learns in turn (where each widget
// was drawn, what is selected, the pastes and menus asked for).
#pragma once

#include <imgui.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawSignature.hpp"
#include "toolkit/widgets/popupMenu.hpp"
#include "toolkit/widgets/widget.hpp"

namespace toolkit {
class Entry;
}

namespace toolkit::imgui {

struct Rectangle {
    ImVec2 topLeft;
    ImVec2 size;
};

// What drawing needs to know of the keyboard focus and learns in turn. The
// widget layer owns the focus; ImGui is told which entry edits.
struct FrameState {
    Widget* focused = nullptr;        // in: the control with the keyboard focus
    bool windowFocused = true;        // in: the window has the keyboard; else no entry edits
    bool windowActive = true;         // in: the window has the keyboard, clicks or not
    Widget* selectAllIn = nullptr;    // kept: an entry the focus moved to, not editing yet
    Widget* reactivate = nullptr;     // kept: an entry to edit again, from its own caret and selection
    Widget* takenByPointer = nullptr;  // out: a control a press of the pointer made active
    bool keyboardReady = true;         // out: the focused control takes keys now
    float caretWidth = 1.0f;           // in: the entries' caret, in window units
    std::string selection;             // out: the text selected in the entry in editing
    Entry* middleClicked = nullptr;    // out: an entry the middle button was pressed on
    Entry* pasteAsked = nullptr;       // out: an entry whose keys or menu asked for the clipboard
    std::function<bool()> clipboardOffered;  // in: a paste could bring text (no other program is asked)
    // Kept: a pasted text that has come, for the entry that asked, until it edits.
    struct ArrivedPaste {
        const Entry* entry = nullptr;
        std::string text;
    };
    std::optional<ArrivedPaste> pasteArrived;
    std::optional<PopupMenu> menuAsked;  // out: a menu to open, from a right click or the Menu key
    std::optional<Rectangle> menuDrawnAt;           // out: the open menu, as last drawn
    std::vector<Rectangle> menuItemsDrawnAt;        // out: its items, in order
    std::unordered_map<const Widget*, Rectangle> drawnAt;  // out: every widget's rectangle
    const ImDrawList* contentDrawList = nullptr;  // out: where the controls draw
    std::vector<DrawnRange> drawnRanges;          // out: each control's share of it, in order
    // Kept from frame to frame: each entry as its drawing last left it, so
    // that what changed it from outside (a menu, a screen reader) shows.
    struct EntrySeen {
        std::string text;
        std::size_t caret = 0;
        std::size_t anchor = 0;
    };
    std::unordered_map<const Entry*, EntrySeen> entriesSeen;
};

}  // namespace toolkit::imgui
