/*
 * Stands in for a toolkit in ATK's global utility class: it supplies the root object, the
 * toolkit's name and the listener functions. setAtkRoot installs these hooks on its first call,
 * and listeners registered from then on are kept or counted here. offerKey passes a key to the key
 * listeners, and eventsListened tells whether anyone has asked for events.
 */
#include "atkUtil.hpp"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace toolkit::atk {

namespace {

struct KeyListener {
    guint id;
    AtkKeySnoopFunc function;
    gpointer data;
};

// Only touched on the UI thread.
AtkObject* root = nullptr;
int eventListeners = 0;
guint (*atkAddEventListener)(GSignalEmissionHook, const gchar*) = nullptr;
void (*atkRemoveEventListener)(guint) = nullptr;
std::vector<KeyListener>& keyListeners() {
    static std::vector<KeyListener> listeners;
    return listeners;
}

AtkObject* getRoot() { return root; }

const gchar* getToolkitName() { return "digitshifter-toolkit"; }

const gchar* getToolkitVersion() { return DIGITSHIFTER_TOOLKIT_VERSION; }

// Ids are counted up from 1, so a returned id isn't mistaken for 0, the usual sign of failure.
guint addKeyListener(AtkKeySnoopFunc function, gpointer data) {
    static guint lastId = 0;
    keyListeners().push_back({++lastId, function, data});
    return lastId;
}

void removeKeyListener(guint id) { std::erase_if(keyListeners(), [id](const KeyListener& l) { return l.id == id; }); }

// ATK's own function still does the registering; the wrapper counts the successes, and an id of 0
// isn't counted.
guint addEventListener(GSignalEmissionHook listener, const gchar* event) {
    const guint id = atkAddEventListener(listener, event);
    if (id != 0) ++eventListeners;
    return id;
}

void removeEventListener(guint id) {
    if (id != 0) --eventListeners;
    atkRemoveEventListener(id);
}

// Must take effect once only: a second pass would save our own wrappers as ATK's functions, and
// they would call themselves without end.
void installHooks() {
    static const bool installed = [] {
        // Kept for the process's life, like the hooks in it.
        auto* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
        util->get_root = getRoot;
        util->get_toolkit_name = getToolkitName;
        util->get_toolkit_version = getToolkitVersion;
        util->add_key_event_listener = addKeyListener;
        util->remove_key_event_listener = removeKeyListener;
        atkAddEventListener = util->add_global_event_listener;
        atkRemoveEventListener = util->remove_global_event_listener;
        util->add_global_event_listener = addEventListener;
        util->remove_global_event_listener = removeEventListener;
        return true;
    }();
    (void)installed;
}

// What GTK puts in AtkKeyEventStruct::string: the typed text when it is
// visible (or typed with Control), otherwise the keysym's name ("Tab", "space").
std::string keyString(const KeyEvent& event) {
    constexpr unsigned controlMask = ControlMask;
    if (!event.text.empty() &&
        ((event.state & controlMask) != 0 || g_unichar_isgraph(g_utf8_get_char_validated(event.text.c_str(), -1))))
        return event.text;
    const char* name = XKeysymToString(event.keysym);
    return name == nullptr ? std::string() : name;
}

}  // namespace

void setAtkRoot(AtkObject* newRoot) {
    installHooks();
    root = newRoot;
}

bool offerKey(const KeyEvent& event) {
    if (keyListeners().empty()) return false;
    std::string string = keyString(event);
    AtkKeyEventStruct atkEvent{};
    atkEvent.type = event.pressed ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
    atkEvent.state = event.state;
    atkEvent.keyval = event.keysym;
    atkEvent.length = static_cast<gint>(event.text.size());
    atkEvent.string = string.data();
    atkEvent.keycode = event.keycode;
    atkEvent.timestamp = event.timestamp;
    // A listener may remove itself, or the bridge all of them, while it runs.
    const std::vector<KeyListener> listeners = keyListeners();
    bool consumed = false;
    // Every listener hears the key, even after one has consumed it. The event and its string live
    // on this stack frame, so a listener can't keep the pointers.
    for (const KeyListener& listener : listeners)
        if (listener.function(&atkEvent, listener.data) != 0) consumed = true;
    return consumed;
}

bool eventsListened() { return eventListeners > 0; }

}  // namespace toolkit::atk
