/*
 * Asks the desktop portal for the color scheme and follows its changes, all through GLib
 * callbacks. The constructor requests the session bus; busReady subscribes to SettingChanged and
 * calls Read; readDone and settingChanged both pass their value through colorSchemeFrom to
 * State::set, which alone stores it and calls the listener. The callbacks hold a bare pointer to
 * State, so the destructor's cancel is what keeps late ones from using it. Nothing arrives unless
 * GLib's default main context is being run.
 */
#include "colorScheme.hpp"

#include <gio/gio.h>

#include "sessionBus.hpp"
#include "toolkit/startupMarks.hpp"

namespace toolkit::desktop {

namespace {

constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* appearance = "org.freedesktop.appearance";
constexpr const char* colorSchemeKey = "color-scheme";
// The answer is never waited for but by awaitAnswer, which has its own limit.
constexpr int readTimeoutMilliseconds = 5000;

// Tells a cancelled call, after which State may be gone, from a real failure, after which it still
// exists. A null error gives false.
bool cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

}  // namespace

ColorScheme colorSchemeFrom(GVariant* value) {
    // Takes a reference of its own, so that the loop can release each layer alike and the caller's
    // value stays untouched.
    GVariant* inner = g_variant_ref(value);
    // Unwraps however many variants there are: a uint32 1 inside two of them takes two turns and
    // gives dark.
    while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
        GVariant* unwrapped = g_variant_get_variant(inner);
        g_variant_unref(inner);
        inner = unwrapped;
    }
    guint32 number = 0;
    // Any other type leaves 0, so an unexpected answer reads as no preference, as do numbers above
    // 2.
    if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) number = g_variant_get_uint32(inner);
    g_variant_unref(inner);
    switch (number) {
    case 1: return ColorScheme::dark;
    case 2: return ColorScheme::light;
    default: return ColorScheme::noPreference;
    }
}

struct ColorSchemeWatch::State {
    GCancellable* cancellable = g_cancellable_new();
    GDBusConnection* connection = nullptr;
    guint subscription = 0;
    // True from the request for the bus until the connection fails or Read ends, successfully or
    // not; awaitAnswer loops on it.
    bool asking = false;
    ColorScheme scheme = ColorScheme::noPreference;
    std::function<void(ColorScheme)> changed;

    void set(ColorScheme next) {
        // An unchanged scheme calls nobody, so a first answer of no preference passes silently.
        if (next == scheme) return;
        scheme = next;
        if (changed) changed(scheme);
    }

    // Every callback gets this State; after a cancel it must not be touched,
    // since it is gone by then.
    static void busReady(GObject*, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        GDBusConnection* connection = g_bus_get_finish(result, &error);
        // Checked before self is used at all; readDone keeps the same order.
        if (cancelled(error)) {
            g_error_free(error);
            return;
        }
        auto* state = static_cast<State*>(self);
        if (connection == nullptr) {
            g_error_free(error);
            state->asking = false;
            return;
        }
        STARTUP_MARK("session bus connected");
        // Keeps the reference that g_bus_get_finish handed over; the destructor releases it.
        state->connection = connection;
        // Listening before asking, so no change is lost in between.
        state->subscription = g_dbus_connection_signal_subscribe(
            connection, portalName, settingsInterface, "SettingChanged", portalPath, appearance,
            G_DBUS_SIGNAL_FLAGS_NONE, settingChanged, state, nullptr);
        // No auto-start: a portal that is not running is not started for us.
        g_dbus_connection_call(connection, portalName, portalPath, settingsInterface, "Read",
                               g_variant_new("(ss)", appearance, colorSchemeKey), G_VARIANT_TYPE("(v)"),
                               G_DBUS_CALL_FLAGS_NO_AUTO_START, readTimeoutMilliseconds, state->cancellable,
                               readDone, state);
    }

    static void readDone(GObject* connection, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
        if (cancelled(error)) {
            g_error_free(error);
            return;
        }
        STARTUP_MARK("portal answered");
        auto* state = static_cast<State*>(self);
        // Cleared before the reply is looked at, so a failed Read ends awaitAnswer's loop too.
        state->asking = false;
        if (reply == nullptr) {
            g_error_free(error);  // no portal, or one without the setting: the default look
            return;
        }
        // The reply is a tuple "(v)"; its only child is still a variant, which colorSchemeFrom
        // unwraps.
        GVariant* value = g_variant_get_child_value(reply, 0);
        state->set(colorSchemeFrom(value));
        g_variant_unref(value);
        g_variant_unref(reply);
    }

    static void settingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant* parameters, gpointer self) {
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        // g_variant_get needs a format that fits the value, so a signal of another shape is
        // dropped first.
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
        // The "&s" key is borrowed from parameters, while "v" hands over a new reference that must
        // be released. The namespace is skipped because the subscription already matches it as the
        // first argument.
        g_variant_get(parameters, "(&s&sv)", nullptr, &key, &value);
        if (g_strcmp0(key, colorSchemeKey) == 0) static_cast<State*>(self)->set(colorSchemeFrom(value));
        g_variant_unref(value);
    }
};

ColorSchemeWatch::ColorSchemeWatch() : state_(std::make_unique<State>()) {
    // GLib would launch a bus of its own where none is found.
    if (!sessionBusAddress()) return;
    // Set before the request, so awaitAnswer waits for the connection as well as for Read.
    state_->asking = true;
    g_bus_get(G_BUS_TYPE_SESSION, state_->cancellable, State::busReady, state_.get());
}

ColorSchemeWatch::~ColorSchemeWatch() {
    // Comes first: operations still pending then finish with the cancelled error, and their
    // callbacks return without touching State. The subscription has no cancellable and is ended
    // separately, while the connection is still held.
    g_cancellable_cancel(state_->cancellable);
    if (state_->subscription != 0) g_dbus_connection_signal_unsubscribe(state_->connection, state_->subscription);
    if (state_->connection != nullptr) g_object_unref(state_->connection);
    g_object_unref(state_->cancellable);
}

ColorScheme ColorSchemeWatch::current() const { return state_->scheme; }

// Replaces any earlier listener and does not call the new one; a scheme already known is read
// through current.
void ColorSchemeWatch::onChange(std::function<void(ColorScheme)> changed) { state_->changed = std::move(changed); }

void ColorSchemeWatch::awaitAnswer(std::chrono::milliseconds limit) {
    if (!state_->asking) return;
    bool timeUp = false;
    // The timer also wakes the blocking iteration below, which might otherwise sleep past the
    // limit when no answer comes. Other sources of the default context, the scheme listener
    // included, can run during the wait.
    const guint timer = g_timeout_add(
        static_cast<guint>(limit.count()),
        [](gpointer up) {
            *static_cast<bool*>(up) = true;
            return G_SOURCE_REMOVE;
        },
        &timeUp);
    while (state_->asking && !timeUp) g_main_context_iteration(nullptr, TRUE);
    // A timer that fired has removed itself; one that did not must go now, because it points at
    // the local timeUp.
    if (!timeUp) g_source_remove(timer);
}

}  // namespace toolkit::desktop
