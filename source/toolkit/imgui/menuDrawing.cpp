#include "menuDrawing.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "toolkit/input/entryEditing.hpp"
#include "toolkit/widgets/visitWidget.hpp"

namespace toolkit::imgui {

namespace {

bool anyButtonClicked() {
    return ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right) ||
           ImGui::IsMouseClicked(ImGuiMouseButton_Middle);
}

// Where the menu fits in the window: it moves up and left from the pointer
// rather than be cut off, as far as the window allows.
ImVec2 placeFor(const PopupMenu& menu, const FrameState& state) {
    ImVec2 at(menu.x, menu.y);
    if (!state.menuDrawnAt) return at;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    at.x = std::max(0.0f, std::min(at.x, display.x - state.menuDrawnAt->size.x));
    at.y = std::max(0.0f, std::min(at.y, display.y - state.menuDrawnAt->size.y));
    return at;
}

void drawMenu(Window& owner, FrameState& state, bool justOpened) {
    PopupMenu& menu = *owner.menu();
    ImGui::SetNextWindowPos(placeFor(menu, state));
    ImGui::Begin("##menu", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    state.menuItemsDrawnAt.clear();
    int chosen = -1;
    const bool pointerMoved = ImGui::GetIO().MouseDelta.x != 0.0f || ImGui::GetIO().MouseDelta.y != 0.0f;
    for (std::size_t index = 0; index < menu.items.size(); ++index) {
        const MenuItem& item = menu.items[index];
        const int number = static_cast<int>(index);
        ImGui::PushID(number);
        if (ImGui::Selectable(item.caption.c_str(), number == menu.highlighted,
                              item.enabled ? ImGuiSelectableFlags_None : ImGuiSelectableFlags_Disabled))
            chosen = number;
        // The pointer highlights what it moves onto; keys move on from there.
        if (item.enabled && pointerMoved && ImGui::IsItemHovered()) menu.highlighted = number;
        state.menuItemsDrawnAt.push_back({ImGui::GetItemRectMin(), ImGui::GetItemRectSize()});
        ImGui::PopID();
    }
    // By its place: ImGui counts a window as not hovered while its item is held down.
    const ImVec2 topLeft = ImGui::GetWindowPos();
    const ImVec2 bottomRight(topLeft.x + ImGui::GetWindowSize().x, topLeft.y + ImGui::GetWindowSize().y);
    const bool hovered = ImGui::IsMouseHoveringRect(topLeft, bottomRight, false);
    state.menuDrawnAt = Rectangle{ImGui::GetWindowPos(), ImGui::GetWindowSize()};
    ImGui::End();
    if (chosen >= 0) owner.chooseFromMenu(chosen);
    // The click that opened it is not one elsewhere.
    else if (!justOpened && !hovered && anyButtonClicked()) owner.closeMenu();
}

void carryOut(const Window::MenuChoice& choice, FrameState& state) {
    visitWidget(*choice.menu.owner, overloaded{
        [&](Label& label) {
            if (!label.copyText().empty()) ImGui::SetClipboardText(label.copyText().c_str());
        },
        [&](Entry& entry) {
            const EditResult result = applyMenuCommand(choice.command, entry.text(), choice.menu.selection);
            if (result.clipboard) ImGui::SetClipboardText(result.clipboard->c_str());
            if (choice.command == MenuCommand::paste) state.pasteAsked = &entry;
            entry.setText(result.text);
            // Editing starts again from the new text, with the caret and selection it left.
            entry.setCursor(result.selection.to, result.selection.from);
            state.reactivate = &entry;
            if (ImGui::GetActiveID() != 0) ImGui::ClearActiveID();
        },
        [](auto&) {},
    });
}

}  // namespace

void showMenu(Window& owner, FrameState& state) {
    bool justOpened = false;
    if (state.menuAsked) {
        owner.openMenu(std::move(*state.menuAsked));
        state.menuAsked.reset();
        state.menuDrawnAt.reset();
        justOpened = true;
    }
    if (owner.menu() != nullptr) {
        drawMenu(owner, state, justOpened);
    } else {
        state.menuDrawnAt.reset();
        state.menuItemsDrawnAt.clear();
    }
    if (const auto choice = owner.takeMenuChoice()) carryOut(*choice, state);
}

}  // namespace toolkit::imgui
