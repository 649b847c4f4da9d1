// Asking a session bus whether it answers, within a limit, before a library
// that would wait for it without one: a silent bus must read as silent at
// every kind of address, and anything that fails at once must not be hidden.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "toolkit/display/stalledSessionBusHidden.hpp"

namespace {

using namespace std::chrono_literals;
using toolkit::display::busAnswers;

enum class Listener { none, silent, answering };

struct Case {
    const char* name;
    Listener listener;
    bool abstract;
    // "NAME" stands for the listener's escaped path or abstract name.
    const char* address;
    bool answers;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

class BusAnswers : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case& c = GetParam();
        name_ = (std::filesystem::temp_directory_path() / ("bus-answers-" + std::to_string(getpid()) + "-x")).string();
        if (c.listener == Listener::none) return;
        listening_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (c.abstract ? 1 : 0), name_.data(), name_.size());
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + (c.abstract ? 1 : 0) + name_.size());
        ASSERT_EQ(bind(listening_, reinterpret_cast<sockaddr*>(&address), size), 0) << std::strerror(errno);
        ASSERT_EQ(listen(listening_, 4), 0);
        // A stopped bus daemon: the kernel takes the connection, nobody reads it.
        if (c.listener == Listener::answering)
            answerer_ = std::thread([this] {
                const int client = accept(listening_, nullptr, nullptr);
                char greeting[128];
                if (client >= 0 && recv(client, greeting, sizeof greeting, 0) > 0)
                    send(client, "OK 0123\r\n", 9, MSG_NOSIGNAL);
                if (client >= 0) close(client);
            });
    }

    void TearDown() override {
        if (answerer_.joinable()) answerer_.join();
        if (listening_ >= 0) close(listening_);
        std::filesystem::remove(name_);
    }

    std::string address() const {
        std::string text = GetParam().address;
        const auto at = text.find("NAME");
        // The '-' escaped as D-Bus may write it.
        std::string escaped;
        for (const char c : name_) escaped += c == '-' ? std::string("%2d") : std::string(1, c);
        if (at != std::string::npos) text.replace(at, 4, escaped);
        return text;
    }

    std::string name_;
    int listening_ = -1;
    std::thread answerer_;
};

TEST_P(BusAnswers, tellsASilentBusFromOneThatAnswersOrFailsAtOnce) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(busAnswers(address(), 200ms), GetParam().answers);
    // Bounded: the limit, and not a wait for the bus.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

const Case cases[] = {
    {"silentPath", Listener::silent, false, "unix:path=NAME", false},
    {"silentPathWithGuid", Listener::silent, false, "unix:path=NAME,guid=0123;unix:path=/nowhere", false},
    {"silentAbstract", Listener::silent, true, "unix:abstract=NAME", false},
    {"answeringPath", Listener::answering, false, "unix:path=NAME", true},
    {"answeringAbstract", Listener::answering, true, "unix:abstract=NAME", true},
    // Clients fail at once there themselves: nothing to hide.
    {"noListener", Listener::none, false, "unix:path=NAME", true},
    {"otherTransport", Listener::none, false, "tcp:host=localhost,port=1", true},
};

INSTANTIATE_TEST_SUITE_P(Addresses, BusAnswers, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
