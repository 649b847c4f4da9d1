/*
 * Works out an address from the environment and the file system without connecting to anything.
 */
#include "sessionBus.hpp"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace toolkit::desktop {

namespace {

// A variable set to nothing counts as unset.
const char* nonEmptyVariable(const char* name) {
    const char* value = g_getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::optional<std::string> sessionBusAddress() {
    if (const char* address = nonEmptyVariable("DBUS_SESSION_BUS_ADDRESS")) {
        // An address may list several alternatives, so autolaunch anywhere in it rejects the
        // whole.
        if (std::strstr(address, "autolaunch:") != nullptr) return std::nullopt;
        return address;
    }
    const char* runtimeDirectory = nonEmptyVariable("XDG_RUNTIME_DIR");
    if (runtimeDirectory == nullptr) return std::nullopt;
    const std::string path = std::string(runtimeDirectory) + "/bus";
    struct stat status {};
    // Only a socket owned by the effective user will do.
    if (stat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) || status.st_uid != geteuid())
        return std::nullopt;
    // Characters such as commas and semicolons have a meaning in D-Bus addresses.
    gchar* escaped = g_dbus_address_escape_value(path.c_str());
    std::string address = std::string("unix:path=") + escaped;
    g_free(escaped);
    return address;
}

}  // namespace toolkit::desktop
