/*
 * Compiles a US keymap and searches it backwards, from a wanted symbol to the key that gives it. A
 * name is first turned into a keysym, so names and typed characters end in the same search over
 * levels and keycodes. The caller's place is written only when that search succeeds.
 */
#include "waylandKeymap.h"

#include <string.h>

// X keycodes are evdev's plus 8.
enum { evdevOffset = 8 };

struct xkb_keymap* compileTestKeymap(struct xkb_context* context) {
    const struct xkb_rule_names names = {
        .rules = "evdev", .model = "pc105", .layout = "us", .variant = "", .options = ""};
    // The caller owns the returned reference; null means the keymap did not compile.
    return xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
}

static bool levelHas(struct xkb_keymap* keymap, xkb_keycode_t keycode, xkb_level_index_t level,
                     xkb_keysym_t keysym) {
    const xkb_keysym_t* syms = NULL;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, level, &syms);
    for (int at = 0; at < count; ++at)
        if (syms[at] == keysym) return true;
    return false;
}

bool findKeysym(struct xkb_keymap* keymap, xkb_keysym_t keysym, KeyPlace* place) {
    const xkb_keycode_t first = xkb_keymap_min_keycode(keymap);
    const xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
    // Unshifted on any key before shifted on any.
    for (xkb_level_index_t level = 0; level < 2; ++level) {
        for (xkb_keycode_t keycode = first; keycode <= last; ++keycode) {
            // Keycodes under 8 have no evdev number: the unsigned subtraction below would wrap.
            if (keycode < evdevOffset || !levelHas(keymap, keycode, level, keysym)) continue;
            // The keypad's keys type digits only with Num Lock; the main block's always do.
            const char* keyName = xkb_keymap_key_get_name(keymap, keycode);
            if (keyName != NULL && strncmp(keyName, "KP", 2) == 0) continue;
            // A capital A is missed at level 0 and found at level 1 of keycode 38: evdev 30,
            // shifted.
            place->evdevCode = keycode - evdevOffset;
            place->shifted = level == 1;
            return true;
        }
    }
    return false;
}

bool findKeyNamed(struct xkb_keymap* keymap, const char* name, KeyPlace* place) {
    static const struct {
        const char* shortName;
        const char* keysymName;
    } modifiers[] = {{"ctrl", "Control_L"}, {"shift", "Shift_L"}, {"alt", "Alt_L"}, {"super", "Super_L"}};
    for (size_t at = 0; at < sizeof modifiers / sizeof modifiers[0]; ++at)
        if (strcmp(name, modifiers[at].shortName) == 0) name = modifiers[at].keysymName;
    xkb_keysym_t keysym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
    // Exact case goes first because a and A are different keysyms; this looser match lets "tab"
    // find Tab.
    if (keysym == XKB_KEY_NoSymbol) keysym = xkb_keysym_from_name(name, XKB_KEYSYM_CASE_INSENSITIVE);
    return keysym != XKB_KEY_NoSymbol && findKeysym(keymap, keysym, place);
}
