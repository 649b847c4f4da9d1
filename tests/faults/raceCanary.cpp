// Proof that ThreadSanitizer sees through libstdc++, which is not built with
// it: two std::threads writing one counter must be reported, and the same
// writes under a std::mutex must not. Without this, silence from the
// threading tests under ThreadSanitizer would prove nothing.
#include <cstring>
#include <mutex>
#include <thread>

namespace {

int counter = 0;
std::mutex counterMutex;

}  // namespace

int main(int argc, char** argv) {
    const bool locked = argc > 1 && std::strcmp(argv[1], "locked") == 0;
    auto add = [locked] {
        if (locked) {
            std::lock_guard lock(counterMutex);
            ++counter;
        } else {
            ++counter;
        }
    };
    std::thread other(add);
    add();
    other.join();
    return counter == 2 ? 0 : 1;
}
