// A keyboard and a pointer for the end-to-end tests on Wayland, through the
// compositor's virtual-keyboard and virtual-pointer protocols. Both live as
// long as this helper does, so the compositor sees one keyboard all session
// (keys sent while a keyboard appears get lost), and the keyboard has a real
// keymap (evdev, pc105, us): keys arrive at their evdev positions, which is
// how GLFW tells them apart, as a person's keys would.
//
// It says "ready" once both exist, then takes one command a line on stdin and
// answers each with "ok" once the compositor has it, or "error: " and why:
//   key CHORD HOLD_MS        "key ctrl+a 150": down, held, up, modifiers first
//   type DELAY_MS TEXT       each character pressed and let go, DELAY_MS apart
//   move X Y WIDTH HEIGHT    the pointer to (X, Y) of a layout WIDTH x HEIGHT
//   click BUTTON HOLD_MS     1 left, 2 middle, 3 right, as X numbers them
//   press BUTTON, release BUTTON
//   offers INTERFACE         "ok" if the compositor has a global of it
#define _GNU_SOURCE
#include <linux/input-event-codes.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "waylandKeymap.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

enum { maxChord = 8, maxGlobals = 128 };

typedef struct {
    struct wl_display* display;
    struct wl_seat* seat;
    struct zwp_virtual_keyboard_manager_v1* keyboardManager;
    struct zwlr_virtual_pointer_manager_v1* pointerManager;
    struct zwp_virtual_keyboard_v1* keyboard;
    struct zwlr_virtual_pointer_v1* pointer;
    struct xkb_keymap* keymap;
    // What the keys pressed so far make of the modifiers, told to the compositor with each key.
    struct xkb_state* state;
    // The interfaces of the compositor's globals.
    char* globals[maxGlobals];
    int globalCount;
} Devices;

static uint32_t nowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)((uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u);
}

static void sleepMs(long ms) {
    const struct timespec span = {.tv_sec = ms / 1000, .tv_nsec = (ms % 1000) * 1000000L};
    nanosleep(&span, NULL);
}

static void announced(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                      uint32_t version) {
    (void)version;
    Devices* devices = data;
    if (devices->globalCount < maxGlobals) devices->globals[devices->globalCount++] = strdup(interface);
    if (strcmp(interface, wl_seat_interface.name) == 0 && devices->seat == NULL)
        devices->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
        devices->keyboardManager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        devices->pointerManager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void withdrawn(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registryListener = {announced, withdrawn};

static const char* uploadKeymap(Devices* devices) {
    char* text = xkb_keymap_get_as_string(devices->keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    if (text == NULL) return "the keymap cannot be written out";
    const size_t size = strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text, size) == (ssize_t)size;
    free(text);
    if (!written) {
        if (fd >= 0) close(fd);
        return "the keymap cannot be put in a file";
    }
    // libwayland sends a copy of the descriptor.
    zwp_virtual_keyboard_v1_keymap(devices->keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
    close(fd);
    return NULL;
}

static const char* makeDevices(Devices* devices) {
    struct wl_registry* registry = wl_display_get_registry(devices->display);
    wl_registry_add_listener(registry, &registryListener, devices);
    wl_display_roundtrip(devices->display);
    if (devices->seat == NULL) return "the compositor offers no seat";
    if (devices->keyboardManager == NULL) return "the compositor offers no virtual keyboards";
    if (devices->pointerManager == NULL) return "the compositor offers no virtual pointers";
    struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    devices->keymap = context != NULL ? compileTestKeymap(context) : NULL;
    xkb_context_unref(context);
    if (devices->keymap == NULL) return "the keymap evdev/pc105/us does not compile";
    devices->state = xkb_state_new(devices->keymap);
    devices->keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(devices->keyboardManager, devices->seat);
    devices->pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(devices->pointerManager, devices->seat);
    const char* failed = uploadKeymap(devices);
    if (failed != NULL) return failed;
    return wl_display_roundtrip(devices->display) < 0 ? "the compositor refused the devices" : NULL;
}

static void sendKey(Devices* devices, unsigned evdevCode, bool down) {
    zwp_virtual_keyboard_v1_key(devices->keyboard, nowMs(), evdevCode,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    xkb_state_update_key(devices->state, evdevCode + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    zwp_virtual_keyboard_v1_modifiers(devices->keyboard,
                                      xkb_state_serialize_mods(devices->state, XKB_STATE_MODS_DEPRESSED),
                                      xkb_state_serialize_mods(devices->state, XKB_STATE_MODS_LATCHED),
                                      xkb_state_serialize_mods(devices->state, XKB_STATE_MODS_LOCKED),
                                      xkb_state_serialize_layout(devices->state, XKB_STATE_LAYOUT_EFFECTIVE));
}

// Presses the keys in order, holds them, lets go in the opposite order.
static void pressKeys(Devices* devices, const unsigned* codes, int count, long holdMs) {
    for (int at = 0; at < count; ++at) sendKey(devices, codes[at], true);
    wl_display_flush(devices->display);
    sleepMs(holdMs);
    for (int at = count - 1; at >= 0; --at) sendKey(devices, codes[at], false);
}

static const char* chord(Devices* devices, char* keys, long holdMs) {
    unsigned codes[maxChord];
    int count = 0;
    for (char* name = strtok(keys, "+"); name != NULL; name = strtok(NULL, "+")) {
        KeyPlace place;
        if (count == maxChord) return "too many keys at once";
        if (!findKeyNamed(devices->keymap, name, &place)) return "no such key";
        codes[count++] = place.evdevCode;
    }
    if (count == 0) return "no key named";
    pressKeys(devices, codes, count, holdMs);
    return NULL;
}

static const char* typeText(Devices* devices, const char* text, long delayMs) {
    for (const char* at = text; *at != '\0'; ++at) {
        KeyPlace place;
        if ((unsigned char)*at >= 0x80) return "only ASCII can be typed";
        if (!findKeysym(devices->keymap, xkb_utf32_to_keysym((uint32_t)*at), &place)) return "no key types it";
        KeyPlace shift;
        findKeyNamed(devices->keymap, "shift", &shift);
        const unsigned codes[] = {shift.evdevCode, place.evdevCode};
        pressKeys(devices, place.shifted ? codes : codes + 1, place.shifted ? 2 : 1, delayMs / 2);
        wl_display_flush(devices->display);
        sleepMs(delayMs - delayMs / 2);
    }
    return NULL;
}

static uint32_t evdevButton(long button) {
    switch (button) {
    case 1: return BTN_LEFT;
    case 2: return BTN_MIDDLE;
    case 3: return BTN_RIGHT;
    default: return 0;
    }
}

static void sendButton(Devices* devices, uint32_t button, bool down) {
    zwlr_virtual_pointer_v1_button(devices->pointer, nowMs(), button,
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(devices->pointer);
}

static const char* pointerCommand(Devices* devices, const char* verb, const char* rest) {
    if (strcmp(verb, "move") == 0) {
        unsigned x, y, width, height;
        if (sscanf(rest, "%u %u %u %u", &x, &y, &width, &height) != 4 || x >= width || y >= height)
            return "move X Y WIDTH HEIGHT, inside";
        zwlr_virtual_pointer_v1_motion_absolute(devices->pointer, nowMs(), x, y, width, height);
        zwlr_virtual_pointer_v1_frame(devices->pointer);
        return NULL;
    }
    long button = 0, holdMs = 0;
    const int fields = sscanf(rest, "%ld %ld", &button, &holdMs);
    if (fields < 1 || evdevButton(button) == 0) return "a button is 1, 2 or 3";
    if (strcmp(verb, "press") == 0 || strcmp(verb, "release") == 0) {
        sendButton(devices, evdevButton(button), strcmp(verb, "press") == 0);
        return NULL;
    }
    if (strcmp(verb, "click") != 0 || fields != 2 || holdMs < 0) return "unknown command";
    sendButton(devices, evdevButton(button), true);
    wl_display_flush(devices->display);
    sleepMs(holdMs);
    sendButton(devices, evdevButton(button), false);
    return NULL;
}

static const char* offered(const Devices* devices, const char* interface) {
    for (int at = 0; at < devices->globalCount; ++at)
        if (strcmp(devices->globals[at], interface) == 0) return NULL;
    return "not offered";
}

static const char* command(Devices* devices, char* line) {
    line[strcspn(line, "\n")] = '\0';
    char* rest = strchr(line, ' ');
    if (rest == NULL) return "a command and its arguments";
    *rest++ = '\0';
    if (strcmp(line, "key") == 0) {
        char* hold = strrchr(rest, ' ');
        if (hold == NULL) return "key CHORD HOLD_MS";
        *hold++ = '\0';
        return chord(devices, rest, atol(hold));
    }
    if (strcmp(line, "type") == 0) {
        char* text = NULL;
        const long delayMs = strtol(rest, &text, 10);
        if (*text != ' ' || delayMs < 0) return "type DELAY_MS TEXT";
        return typeText(devices, text + 1, delayMs);
    }
    if (strcmp(line, "offers") == 0) return offered(devices, rest);
    return pointerCommand(devices, line, rest);
}

int main(void) {
    Devices devices = {0};
    devices.display = wl_display_connect(NULL);
    if (devices.display == NULL) {
        fprintf(stderr, "waylandInput: no compositor to connect to\n");
        return 1;
    }
    const char* failed = makeDevices(&devices);
    if (failed != NULL) {
        fprintf(stderr, "waylandInput: %s\n", failed);
        return 1;
    }
    puts("ready");
    fflush(stdout);
    char line[4096];
    while (fgets(line, sizeof line, stdin) != NULL) {
        failed = command(&devices, line);
        if (failed == NULL && wl_display_roundtrip(devices.display) < 0) failed = "the compositor went away";
        if (failed != NULL) printf("error: %s\n", failed);
        else puts("ok");
        fflush(stdout);
        if (wl_display_get_error(devices.display) != 0) return 1;
    }
    return 0;
}
