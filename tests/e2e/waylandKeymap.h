// The keymap the tests' Wayland keyboard types with, and where its keys are.
#pragma once

#include <stdbool.h>
#include <xkbcommon/xkbcommon.h>

// A key to press: its evdev number and whether Shift gives what is wanted.
typedef struct {
    unsigned evdevCode;
    bool shifted;
} KeyPlace;

// The keymap of a plain US keyboard (evdev, pc105, us), as a desktop's default.
struct xkb_keymap* compileTestKeymap(struct xkb_context* context);

// Where the keymap's first layout has keysym, unshifted if it can; false if nowhere.
bool findKeysym(struct xkb_keymap* keymap, xkb_keysym_t keysym, KeyPlace* place);

// A key by its X name ("Tab", "a", "Return"), or a modifier's short name
// ("ctrl", "shift", "alt", "super"); false if the keymap has no such key.
bool findKeyNamed(struct xkb_keymap* keymap, const char* name, KeyPlace* place);
