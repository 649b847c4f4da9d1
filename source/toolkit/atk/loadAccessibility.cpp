#include "loadAccessibility.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "accessibilityModule.hpp"

namespace toolkit::atk {

namespace {

// Only beside the program itself, never on a search path: whoever can put a
// file there can change the program anyway.
std::string modulePath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = program.parent_path();
    const std::filesystem::path installed = folder / DIGITSHIFTER_INSTALLED_MODULE_FOLDER / accessibilityModuleName;
    if (std::filesystem::exists(installed, error)) return installed.string();
    return (folder / accessibilityModuleName).string();
}

void sayNotLoaded(const char* why) {
    std::fprintf(stderr, "digitshifter: screen readers cannot read the window: %s\n", why);
}

}  // namespace

std::unique_ptr<Accessibility> loadAccessibility(Application& application, Window& window, WindowAccess& access) {
    const std::string path = modulePath();
    if (path.empty()) {
        sayNotLoaded("the program's own folder is unknown");
        return nullptr;
    }
    // RTLD_NOW: a symbol missing from the program fails here, not in the middle of a call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        sayNotLoaded(dlerror());
        return nullptr;
    }
    auto start = reinterpret_cast<StartAccessibility>(dlsym(module, startAccessibilitySymbol));
    if (start == nullptr) {
        sayNotLoaded(dlerror());
        return nullptr;
    }
    return std::unique_ptr<Accessibility>(start(application, window, access));
}

}  // namespace toolkit::atk
