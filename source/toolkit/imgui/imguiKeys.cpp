/*
 * Translates keys in two separate steps. keyAsTyped turns a physical GLFW key into the GLFW key
 * the user's layout and Num Lock make of it, and imguiKey turns a GLFW key into ImGui's. Since the
 * first step stays within GLFW's codes, its result can be fed to the second. Keys that a step
 * cannot improve on pass through keyAsTyped unchanged, while imguiKey answers ImGuiKey_None for
 * those it does not list.
 */
#include "imguiKeys.hpp"

#include <GLFW/glfw3.h>

#include <cstring>

namespace toolkit::imgui {

namespace {

// Punctuation keys by the character they type on their own.
constexpr const char punctuation[] = "`-=[]\\,;'./";
// Parallel to the string above, so both must keep the same order and length: ';' is at index 7 in
// each.
constexpr int punctuationKeys[] = {GLFW_KEY_GRAVE_ACCENT, GLFW_KEY_MINUS,      GLFW_KEY_EQUAL,
                                   GLFW_KEY_LEFT_BRACKET, GLFW_KEY_RIGHT_BRACKET, GLFW_KEY_BACKSLASH,
                                   GLFW_KEY_COMMA,        GLFW_KEY_SEMICOLON,  GLFW_KEY_APOSTROPHE,
                                   GLFW_KEY_PERIOD,       GLFW_KEY_SLASH};

// GLFW numbers letters and digits consecutively, so an offset is enough: 'q' is 16 past 'a' and
// gives GLFW_KEY_Q. Capitals give the same key as small letters.
int keyForCharacter(char character, int fallback) {
    if (character >= 'a' && character <= 'z') return GLFW_KEY_A + (character - 'a');
    if (character >= 'A' && character <= 'Z') return GLFW_KEY_A + (character - 'A');
    if (character >= '0' && character <= '9') return GLFW_KEY_0 + (character - '0');
    // strchr also finds the terminating null, whose index would lie past the end of
    // punctuationKeys, hence the test for it.
    if (const char* at = std::strchr(punctuation, character); at != nullptr && character != '\0')
        return punctuationKeys[at - punctuation];
    return fallback;
}

// The keypad's 5 and its operators have no navigation meaning here and stay as they are.
int keypadAsNavigation(int key) {
    switch (key) {
    case GLFW_KEY_KP_7: return GLFW_KEY_HOME;
    case GLFW_KEY_KP_1: return GLFW_KEY_END;
    case GLFW_KEY_KP_4: return GLFW_KEY_LEFT;
    case GLFW_KEY_KP_6: return GLFW_KEY_RIGHT;
    case GLFW_KEY_KP_8: return GLFW_KEY_UP;
    case GLFW_KEY_KP_2: return GLFW_KEY_DOWN;
    case GLFW_KEY_KP_9: return GLFW_KEY_PAGE_UP;
    case GLFW_KEY_KP_3: return GLFW_KEY_PAGE_DOWN;
    case GLFW_KEY_KP_0: return GLFW_KEY_INSERT;
    case GLFW_KEY_KP_DECIMAL: return GLFW_KEY_DELETE;
    default: return key;
    }
}

}  // namespace

int keyAsTyped(int key, int scancode, int mods) {
    // GLFW sets the Num Lock bit only when the window's GLFW_LOCK_KEY_MODS input mode is on;
    // without it, keypad digits would come out as navigation keys.
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_EQUAL)
        return (mods & GLFW_MOD_NUM_LOCK) ? key : keypadAsNavigation(key);
    // An unknown key is let through as well, since its scancode may still have a name.
    const bool printable = (key >= GLFW_KEY_SPACE && key <= GLFW_KEY_GRAVE_ACCENT) || key == GLFW_KEY_UNKNOWN;
    if (!printable || key == GLFW_KEY_SPACE) return key;
    // One character, as a Latin layout names it; a Cyrillic name is longer
    // in UTF-8 and keeps the key's place.
    const char* name = glfwGetKeyName(GLFW_KEY_UNKNOWN, scancode);
    if (name == nullptr || name[0] == '\0' || name[1] != '\0') return key;
    // On a French AZERTY layout the key in Q's place is named "a" and becomes GLFW_KEY_A, while
    // the one named "&" is not in the tables and stays GLFW_KEY_1.
    return keyForCharacter(name[0], key);
}

// These are eight consecutive codes. ImGuiInput uses the distance from left Shift as an index into
// an array of eight, so widening the range would overrun it.
bool isModifierKey(int key) { return key >= GLFW_KEY_LEFT_SHIFT && key <= GLFW_KEY_RIGHT_SUPER; }

// Expects a key already adjusted for the layout, as it looks at the code alone. ImGuiInput::apply
// sends nothing on for ImGuiKey_None.
ImGuiKey imguiKey(int key) {
    // The runs handled by offset rely on both libraries numbering them in the same order.
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return static_cast<ImGuiKey>(ImGuiKey_A + (key - GLFW_KEY_A));
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return static_cast<ImGuiKey>(ImGuiKey_0 + (key - GLFW_KEY_0));
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) return static_cast<ImGuiKey>(ImGuiKey_F1 + (key - GLFW_KEY_F1));
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9)
        return static_cast<ImGuiKey>(ImGuiKey_Keypad0 + (key - GLFW_KEY_KP_0));
    // Listed one by one because the two orders differ: GLFW puts the right arrow before the left,
    // ImGui the left before the right.
    switch (key) {
    case GLFW_KEY_TAB: return ImGuiKey_Tab;
    case GLFW_KEY_LEFT: return ImGuiKey_LeftArrow;
    case GLFW_KEY_RIGHT: return ImGuiKey_RightArrow;
    case GLFW_KEY_UP: return ImGuiKey_UpArrow;
    case GLFW_KEY_DOWN: return ImGuiKey_DownArrow;
    case GLFW_KEY_PAGE_UP: return ImGuiKey_PageUp;
    case GLFW_KEY_PAGE_DOWN: return ImGuiKey_PageDown;
    case GLFW_KEY_HOME: return ImGuiKey_Home;
    case GLFW_KEY_END: return ImGuiKey_End;
    case GLFW_KEY_INSERT: return ImGuiKey_Insert;
    case GLFW_KEY_DELETE: return ImGuiKey_Delete;
    case GLFW_KEY_BACKSPACE: return ImGuiKey_Backspace;
    case GLFW_KEY_SPACE: return ImGuiKey_Space;
    case GLFW_KEY_ENTER: return ImGuiKey_Enter;
    case GLFW_KEY_ESCAPE: return ImGuiKey_Escape;
    case GLFW_KEY_APOSTROPHE: return ImGuiKey_Apostrophe;
    case GLFW_KEY_COMMA: return ImGuiKey_Comma;
    case GLFW_KEY_MINUS: return ImGuiKey_Minus;
    case GLFW_KEY_PERIOD: return ImGuiKey_Period;
    case GLFW_KEY_SLASH: return ImGuiKey_Slash;
    case GLFW_KEY_SEMICOLON: return ImGuiKey_Semicolon;
    case GLFW_KEY_EQUAL: return ImGuiKey_Equal;
    case GLFW_KEY_LEFT_BRACKET: return ImGuiKey_LeftBracket;
    case GLFW_KEY_BACKSLASH: return ImGuiKey_Backslash;
    case GLFW_KEY_RIGHT_BRACKET: return ImGuiKey_RightBracket;
    case GLFW_KEY_GRAVE_ACCENT: return ImGuiKey_GraveAccent;
    case GLFW_KEY_CAPS_LOCK: return ImGuiKey_CapsLock;
    case GLFW_KEY_NUM_LOCK: return ImGuiKey_NumLock;
    case GLFW_KEY_MENU: return ImGuiKey_Menu;
    case GLFW_KEY_KP_DECIMAL: return ImGuiKey_KeypadDecimal;
    case GLFW_KEY_KP_DIVIDE: return ImGuiKey_KeypadDivide;
    case GLFW_KEY_KP_MULTIPLY: return ImGuiKey_KeypadMultiply;
    case GLFW_KEY_KP_SUBTRACT: return ImGuiKey_KeypadSubtract;
    case GLFW_KEY_KP_ADD: return ImGuiKey_KeypadAdd;
    case GLFW_KEY_KP_ENTER: return ImGuiKey_KeypadEnter;
    case GLFW_KEY_KP_EQUAL: return ImGuiKey_KeypadEqual;
    case GLFW_KEY_LEFT_SHIFT: return ImGuiKey_LeftShift;
    case GLFW_KEY_LEFT_CONTROL: return ImGuiKey_LeftCtrl;
    case GLFW_KEY_LEFT_ALT: return ImGuiKey_LeftAlt;
    case GLFW_KEY_LEFT_SUPER: return ImGuiKey_LeftSuper;
    case GLFW_KEY_RIGHT_SHIFT: return ImGuiKey_RightShift;
    case GLFW_KEY_RIGHT_CONTROL: return ImGuiKey_RightCtrl;
    case GLFW_KEY_RIGHT_ALT: return ImGuiKey_RightAlt;
    case GLFW_KEY_RIGHT_SUPER: return ImGuiKey_RightSuper;
    default: return ImGuiKey_None;
    }
}

}  // namespace toolkit::imgui
