// Finding the session bus without ever making a D-Bus library launch one: an
// autolaunch address or a runtime directory without our socket means no bus.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "toolkit/desktop/sessionBus.hpp"

namespace {

using toolkit::desktop::sessionBusAddress;

// What XDG_RUNTIME_DIR points at: nothing, a directory without a bus entry, one where bus is an
// ordinary file, or one where it is a real socket.
enum class RuntimeDirectory { unset, empty, plainFileNamedBus, busSocket };

struct Case {
    const char* name;
    const char* busVariable;  // nullptr: unset
    RuntimeDirectory runtime;
    // "SOCKET" stands for the escaped address of the runtime directory's socket.
    std::optional<std::string> expected;
};

// A non-empty variable decides alone: with autolaunch in it the answer is no bus, even if the
// runtime directory has a socket. An empty variable counts as unset and falls back to that socket.
const Case cases[] = {
    {"variableWins", "unix:path=/run/user/1000/bus", RuntimeDirectory::busSocket, "unix:path=/run/user/1000/bus"},
    {"autolaunchVariable", "autolaunch:", RuntimeDirectory::busSocket, std::nullopt},
    {"autolaunchAmongOthers", "unix:path=/nowhere;autolaunch:", RuntimeDirectory::unset, std::nullopt},
    {"emptyVariableFallsBackToSocket", "", RuntimeDirectory::busSocket, "SOCKET"},
    {"socketInRuntimeDirectory", nullptr, RuntimeDirectory::busSocket, "SOCKET"},
    {"noRuntimeDirectory", nullptr, RuntimeDirectory::unset, std::nullopt},
    {"runtimeDirectoryWithoutBus", nullptr, RuntimeDirectory::empty, std::nullopt},
    {"plainFileIsNoBus", nullptr, RuntimeDirectory::plainFileNamedBus, std::nullopt},
};

void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }

// Gives each case its own temporary directory and puts both environment variables back afterwards,
// because the environment belongs to the whole process and would leak into later tests.
class SessionBusAddress : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        saved_ = {variable("DBUS_SESSION_BUS_ADDRESS"), variable("XDG_RUNTIME_DIR")};
        // A space, so the socket's address has to be escaped.
        char pattern[] = "/tmp/session bus.XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory_ = pattern;
    }

    void TearDown() override {
        // The descriptor stays -1 in cases that make no socket. Closing it does not delete the
        // socket's file; removing the directory does.
        if (socket_ >= 0) close(socket_);
        std::filesystem::remove_all(directory_);
        restore("DBUS_SESSION_BUS_ADDRESS", saved_.first);
        restore("XDG_RUNTIME_DIR", saved_.second);
    }

    void prepare(RuntimeDirectory runtime) {
        const std::string bus = directory_ + "/bus";
        if (runtime == RuntimeDirectory::plainFileNamedBus) std::ofstream(bus) << "not a socket";
        if (runtime == RuntimeDirectory::busSocket) {
            socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The address starts zeroed and the copy stops one byte short, so the path always ends
            // in a zero.
            std::strncpy(address.sun_path, bus.c_str(), sizeof address.sun_path - 1);
            // Binding creates the socket file. Nothing listens on it, yet the SOCKET cases expect
            // its address.
            ASSERT_EQ(bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        }
        restore("XDG_RUNTIME_DIR", runtime == RuntimeDirectory::unset ? std::nullopt
                                                                      : std::optional<std::string>(directory_));
    }

    // For a directory such as /tmp/session bus.ab12Cd this gives
    // unix:path=/tmp/session%20bus.ab12Cd/bus. One replacement is enough, as the pattern has a
    // single space.
    std::string socketAddress() const {
        std::string escaped = directory_ + "/bus";
        escaped.replace(escaped.find(' '), 1, "%20");
        return "unix:path=" + escaped;
    }

private:
    // Keeps unset apart from empty, and copies the text because a later setenv may invalidate the
    // pointer from getenv.
    static std::optional<std::string> variable(const char* name) {
        const char* value = std::getenv(name);
        return value == nullptr ? std::nullopt : std::optional<std::string>(value);
    }

    // An empty optional removes the variable, while an optional holding an empty text sets it to
    // empty.
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }

    std::pair<std::optional<std::string>, std::optional<std::string>> saved_;
    std::string directory_;
    int socket_ = -1;
};

TEST_P(SessionBusAddress, FindsOnlyABusThatIsThere) {
    const Case& test = GetParam();
    prepare(test.runtime);
    if (test.busVariable != nullptr) setenv("DBUS_SESSION_BUS_ADDRESS", test.busVariable, 1);
    else unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::optional<std::string> expected = test.expected;
    // The directory's name is known only at run time, so the table holds a marker that is swapped
    // here. An empty optional never equals the marker.
    if (expected == "SOCKET") expected = socketAddress();
    EXPECT_EQ(sessionBusAddress(), expected);
}

INSTANTIATE_TEST_SUITE_P(Environments, SessionBusAddress, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

}  // namespace
