#include "controlDrawing.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "entryClipboard.hpp"

namespace toolkit::imgui {

namespace {

void drawFocusRing() {
    const float gap = std::round(ImGui::GetStyle().ItemSpacing.y / 2);
    const ImVec2 min(ImGui::GetItemRectMin().x - gap, ImGui::GetItemRectMin().y - gap);
    const ImVec2 max(ImGui::GetItemRectMax().x + gap, ImGui::GetItemRectMax().y + gap);
    ImGui::GetWindowDrawList()->AddRect(min, max, ImGui::GetColorU32(ImGuiCol_NavHighlight),
                                        ImGui::GetStyle().FrameRounding, 0, std::max(2.0f, gap));
}

// The entry's caret and selection, as ImGui's editing has them (in characters).
void readCursor(ImGuiID id, Entry& entry) {
    const ImGuiInputTextState* editing = ImGui::GetInputTextState(id);
    if (editing == nullptr) return;
    const auto bytesBefore = [editing](int characters) {
        return static_cast<std::size_t>(
            ImTextCountUtf8BytesFromStr(editing->TextW.Data, editing->TextW.Data + characters));
    };
    const int caret = editing->GetCursorPos();
    // With nothing selected, ImGui's selection ends are left from an older one: the caret is what counts.
    if (!editing->HasSelection()) {
        entry.setCursor(bytesBefore(caret), bytesBefore(caret));
        return;
    }
    const int anchor = editing->GetSelectionEnd() == caret ? editing->GetSelectionStart() : editing->GetSelectionEnd();
    entry.setCursor(bytesBefore(caret), bytesBefore(anchor));
}

// ImGui's editing takes the entry's caret and selection: a menu's command, a
// screen reader or the window's keyboard coming back put them there.
void writeCursor(ImGuiID id, const Entry& entry) {
    ImGuiInputTextState* editing = ImGui::GetInputTextState(id);
    if (editing == nullptr) return;
    const std::string& text = entry.text();
    const auto charactersBefore = [&text](std::size_t bytes) {
        return ImTextCountCharsFromUtf8(text.data(), text.data() + std::min(bytes, text.size()));
    };
    editing->Stb.select_start = charactersBefore(entry.anchor());
    editing->Stb.select_end = editing->Stb.cursor = charactersBefore(entry.caret());
    editing->CursorFollow = true;
}

// An entry's menu: under the pointer for a right click, under the entry for
// the Menu key or Shift+F10, its first item highlighted then as keys will move on.
void askForEntryMenu(Entry& entry, bool editing, FrameState& state) {
    const bool clicked = ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    const bool keyed = editing && (ImGui::IsKeyPressed(ImGuiKey_Menu, false) ||
                                   (ImGui::GetIO().KeyMods == ImGuiMod_Shift && ImGui::IsKeyPressed(ImGuiKey_F10, false)));
    if (!clicked && !keyed) return;
    const TextSelection selection = editing ? entry.selection() : TextSelection{};
    PopupMenu menu = entryMenu(entry, entry.text(), selection, state.clipboardOffered && state.clipboardOffered());
    if (clicked) {
        menu.x = ImGui::GetMousePos().x;
        menu.y = ImGui::GetMousePos().y;
    } else {
        menu.x = ImGui::GetItemRectMin().x;
        menu.y = ImGui::GetItemRectMax().y;
        menu.moveHighlight(false);
    }
    state.menuAsked = std::move(menu);
}

// ImGui draws its caret one unit wide; a wider one where the window is
// scaled up, so it stays as easy to see as the text around it.
void drawWiderCaret(ImGuiID id, float width) {
    const ImGuiInputTextState* editing = ImGui::GetInputTextState(id);
    if (editing == nullptr || width <= 1.0f) return;
    const ImGuiIO& io = ImGui::GetIO();
    // ImGui's own blink: lit for the first 0.8 s of every 1.2 s.
    if (io.ConfigInputTextCursorBlink && editing->CursorAnim > 0.0f && std::fmod(editing->CursorAnim, 1.2f) > 0.8f)
        return;
    const int cursor = editing->GetCursorPos();
    std::string before(static_cast<std::size_t>(cursor) * 4 + 1, '\0');
    const int length = ImTextStrToUtf8(before.data(), static_cast<int>(before.size()), editing->TextW.Data,
                                       editing->TextW.Data + cursor);
    const float x = ImGui::GetItemRectMin().x + ImGui::GetStyle().FramePadding.x - editing->ScrollX +
                    ImGui::CalcTextSize(before.data(), before.data() + length).x;
    const float top = ImGui::GetItemRectMin().y + ImGui::GetStyle().FramePadding.y;
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(std::floor(x), top),
                                              ImVec2(std::floor(x) + width, top + ImGui::GetFontSize()),
                                              ImGui::GetColorU32(ImGuiCol_Text));
}

// The text selected in an entry in editing, for the PRIMARY selection.
std::string selectedText(ImGuiID id) {
    const ImGuiInputTextState* editing = ImGui::GetInputTextState(id);
    if (editing == nullptr || !editing->HasSelection()) return {};
    const int from = std::min(editing->GetSelectionStart(), editing->GetSelectionEnd());
    const int to = std::max(editing->GetSelectionStart(), editing->GetSelectionEnd());
    std::string text(static_cast<std::size_t>(to - from) * 4 + 1, '\0');
    const int length = ImTextStrToUtf8(text.data(), static_cast<int>(text.size()), editing->TextW.Data + from,
                                       editing->TextW.Data + to);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// With nothing selected, cutting and copying by keys (Ctrl+X, Ctrl+C, and
// their Shift+Delete and Ctrl+Insert twins) do nothing, as on the rest of the
// desktop; ImGui would take the whole text. Their keys are kept from the entry
// for this frame.
void keepCutAndCopyToSelections(ImGuiID id) {
    const ImGuiInputTextState* editing = ImGui::GetInputTextState(id);
    if (ImGui::GetActiveID() != id || editing == nullptr || editing->HasSelection()) return;
    const ImGuiKeyChord mods = ImGui::GetIO().KeyMods;
    for (const ImGuiKeyChord chord : {ImGuiMod_Ctrl | ImGuiKey_X, ImGuiMod_Ctrl | ImGuiKey_C,
                                      ImGuiMod_Ctrl | ImGuiKey_Insert, ImGuiMod_Shift | ImGuiKey_Delete}) {
        const auto key = static_cast<ImGuiKey>(chord & ~ImGuiMod_Mask_);
        if ((chord & ImGuiMod_Mask_) == mods && ImGui::IsKeyDown(key))
            ImGui::SetKeyOwner(key, ImGuiKeyOwner_Any, ImGuiInputFlags_LockThisFrame);
    }
}

// A paste that has come goes in at the caret, over the selection, as ImGui's
// own paste would: one step to undo.
int insertArrivedPaste(ImGuiInputTextCallbackData* data) {
    auto& arrived = *static_cast<std::optional<FrameState::ArrivedPaste>*>(data->UserData);
    if (!arrived) return 0;
    if (data->HasSelection()) {
        const int from = std::min(data->SelectionStart, data->SelectionEnd);
        data->DeleteChars(from, std::max(data->SelectionStart, data->SelectionEnd) - from);
    }
    data->InsertChars(data->CursorPos, arrived->text.data(), arrived->text.data() + arrived->text.size());
    arrived.reset();
    return 0;
}

// The focused entry asks ImGui to edit it, once the window has the keyboard;
// the flags for its InputText.
ImGuiInputTextFlags askForKeyboard(const Entry& entry, ImGuiID id, bool focused, FrameState& state) {
    if (state.reactivate == &entry) {
        // Back from its menu or a new text: ImGui's focus request would not find
        // the entry again after a click in the menu's window, so it is activated by name.
        ImGui::ActivateItemByID(id);
        GImGui->NavNextActivateFlags = ImGuiActivateFlags_PreferInput | ImGuiActivateFlags_TryToPreserveState;
        return ImGuiInputTextFlags_None;
    }
    // Not when a click earlier in this frame took another control: the focus
    // moves there, and a request here would take it back in the next frame.
    if (!focused || !state.windowFocused || ImGui::GetActiveID() == id || state.takenByPointer != nullptr)
        return ImGuiInputTextFlags_None;
    ImGui::SetKeyboardFocusHere();
    // Reached anew (by Tab): the whole text is selected, so typing replaces it.
    return state.selectAllIn == &entry ? ImGuiInputTextFlags_AutoSelectAll : ImGuiInputTextFlags_None;
}

}  // namespace

// A label stays plain text; one that offers something to copy has a menu
// with "Copy" on a right click.
void drawLabel(Label& label, ImVec2 topLeft, ImVec2 size, FrameState& state) {
    ImGui::SetCursorPos(topLeft);
    ImGui::PushTextWrapPos(topLeft.x + size.x);
    ImGui::TextUnformatted(label.text().c_str());
    ImGui::PopTextWrapPos();
    if (!label.copyText().empty() && ImGui::IsItemClicked(ImGuiMouseButton_Right)) {
        PopupMenu menu = labelMenu(label, label.copyText());
        menu.x = ImGui::GetMousePos().x;
        menu.y = ImGui::GetMousePos().y;
        state.menuAsked = std::move(menu);
    }
}

void drawEntry(Entry& entry, ImVec2 topLeft, ImVec2 size, FrameState& state) {
    ImGui::SetCursorPos(topLeft);
    ImGui::SetNextItemWidth(size.x);
    const ImGuiID id = ImGui::GetID("##entry");
    const bool focused = &entry == state.focused;
    FrameState::EntrySeen& seen = state.entriesSeen[&entry];
    if (entry.text() != seen.text) {
        // Text set from outside (a menu's command, a screen reader): editing
        // starts again with it, and not with ImGui's own, which ImGui would
        // otherwise bring back as the entry stops editing.
        if (ImGui::GetActiveID() == id) {
            ImGui::ClearActiveID();
            if (focused) state.reactivate = &entry;
        }
        if (GImGui->InputTextDeactivatedState.ID == id) GImGui->InputTextDeactivatedState.ID = 0;
    } else if (ImGui::GetActiveID() == id && !state.windowFocused) {
        // In a window without the keyboard nothing edits, so no caret shows or blinks there.
        ImGui::ClearActiveID();
    } else if (ImGui::GetActiveID() == id && (entry.caret() != seen.caret || entry.anchor() != seen.anchor)) {
        writeCursor(id, entry);
    }
    const ImGuiInputTextFlags flags = askForKeyboard(entry, id, focused, state);
    keepCutAndCopyToSelections(id);
    std::string edited = entry.text();
    const bool pasteHere = state.pasteArrived && state.pasteArrived->entry == &entry && ImGui::GetActiveID() == id;
    ImGui::InputTextWithHint("##entry", entry.placeholder().c_str(), &edited,
                             pasteHere ? flags | ImGuiInputTextFlags_CallbackAlways : flags,
                             pasteHere ? insertArrivedPaste : nullptr, &state.pasteArrived);
    if (edited != entry.text()) entry.setText(edited);
    if (takeKeyedPaste()) state.pasteAsked = &entry;

    const bool editing = ImGui::IsItemActive();
    const bool justStarted = ImGui::IsItemActivated();
    if (justStarted) {
        // Clicked into, or reached anew by Tab: where ImGui puts the caret (the
        // whole text selected for Tab) counts. Otherwise it edits again where it left off.
        const bool anew = GImGui->ActiveIdSource == ImGuiInputSource_Mouse || state.selectAllIn == &entry;
        if (!anew) writeCursor(id, entry);
        if (state.reactivate == &entry) state.reactivate = nullptr;
    }
    if (editing) readCursor(id, entry);
    seen = {entry.text(), entry.caret(), entry.anchor()};
    if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Middle)) state.middleClicked = &entry;
    askForEntryMenu(entry, editing, state);
    if (editing) {
        drawWiderCaret(id, state.caretWidth);
        state.selection = selectedText(id);
    }
    if (editing && state.selectAllIn == &entry) state.selectAllIn = nullptr;
    if (editing && !focused) {
        if (justStarted) state.takenByPointer = &entry;
        else ImGui::ClearActiveID();  // the focus moved on by key
    }
    // ImGui skips the keys of the frame in which an entry starts editing.
    if (focused) {
        state.keyboardReady = editing && !justStarted;
        // Only the active window shows where its keys would go.
        if (state.windowActive) drawFocusRing();
    }
}

void drawButton(Button& button, ImVec2 topLeft, ImVec2 size, FrameState& state) {
    ImGui::SetCursorPos(topLeft);
    const bool pressed = ImGui::Button(button.caption().c_str(), ImVec2(size.x, ImGui::GetFrameHeight()));
    if (ImGui::IsItemActivated()) state.takenByPointer = &button;
    if (&button == state.focused && state.windowActive) drawFocusRing();
    if (pressed) button.press();
}

}  // namespace toolkit::imgui
