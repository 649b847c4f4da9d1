#include "loadAccessibility.hpp"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "accessibilityModule.hpp"

namespace toolkit::atk {

namespace {

// Code is opened only from where no other user can write: the file and every
// folder above it up to `top` belong to root or to whoever runs the program,
// and none is writable by all (a program copied to /tmp would otherwise open
// whatever another user put beside it).
bool safeToOpen(const std::filesystem::path& file, const std::filesystem::path& top) {
    for (std::filesystem::path at = file;; at = at.parent_path()) {
        struct stat status {};
        if (stat(at.c_str(), &status) != 0) return false;
        if ((status.st_uid != 0 && status.st_uid != geteuid()) || (status.st_mode & S_IWOTH) != 0) return false;
        if (at == top || at == at.parent_path()) return true;
    }
}

void sayNotOpened(const std::string& why) {
    std::fprintf(stderr, "digitshifter: screen readers cannot read the window: %s\n", why.c_str());
}

// Beside the program in a build tree, else where the package puts it,
// relative to the program; never on a search path.
std::optional<std::filesystem::path> modulePath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        sayNotOpened("the program's own folder is unknown");
        return std::nullopt;
    }
    const std::filesystem::path folder = program.parent_path();
    const std::filesystem::path beside = folder / accessibilityModuleName;
    const std::filesystem::path installed =
        (folder / DIGITSHIFTER_INSTALLED_MODULE_FOLDER / accessibilityModuleName).lexically_normal();
    for (const auto& [candidate, top] : {std::pair{beside, folder}, std::pair{installed, folder.parent_path()}}) {
        if (!std::filesystem::exists(candidate, error)) continue;
        if (safeToOpen(candidate, top)) return candidate;
        sayNotOpened(candidate.string() + " is not opened: other users can change it");
        return std::nullopt;
    }
    // Not there: dlopen says so.
    return beside;
}

}  // namespace

std::unique_ptr<Accessibility> loadAccessibility(Application& application, Window& window, WindowAccess& access) {
    const auto path = modulePath();
    if (!path) return nullptr;
    // RTLD_NOW: a symbol missing from the program fails here, not in the middle of a call.
    void* module = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        sayNotOpened(dlerror());
        return nullptr;
    }
    auto start = reinterpret_cast<StartAccessibility>(dlsym(module, startAccessibilitySymbol));
    if (start == nullptr) {
        sayNotOpened(dlerror());
        return nullptr;
    }
    return std::unique_ptr<Accessibility>(start(application, window, access));
}

}  // namespace toolkit::atk
