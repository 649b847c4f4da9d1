// The live window as the accessibility layer sees it: where it, its widgets and
// its open menu are on screen, which control has the focus, and the keys it is
// about to get.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frameState.hpp"
#include "toolkit/atk/accessibility.hpp"
#include "toolkit/display/displayServer.hpp"
#include "toolkit/input/inputTrickle.hpp"
#include "windowInput.hpp"

namespace toolkit::imgui {

class AccessibleWindow final : public atk::WindowAccess {
public:
    AccessibleWindow(Window& window, const FrameState& frame, const WindowInput& input,
                     display::DisplayServer& displayServer);

    // Opens the accessibility layer, which starts when a screen reader's bus is there.
    void start(Application& application);

    // After each frame; every wake-up draws at least one.
    void update();

    // True when a screen reader took the key; it then never reaches the window.
    bool keyTaken(const InputEvent& key);

    // A change from a screen reader that the window has not drawn yet.
    bool takeChanged();

    atk::Rect windowExtents() const override;
    std::optional<atk::Rect> widgetExtents(const Widget& widget) const override;
    Widget* focusedWidget() const override;
    bool windowActive() const override;
    void focus(Widget& widget) override;
    void entryChanged(Entry& entry) override;
    void copyToClipboard(const std::string& text) override;
    void pasteClipboard(std::function<void(std::string line)> arrived) override;
    const PopupMenu* menu() const override;
    std::optional<atk::Rect> menuExtents() const override;
    std::optional<atk::Rect> menuItemExtents(std::size_t index) const override;
    void chooseFromMenu(int index) override;

private:
    Window& window_;
    const FrameState& frame_;
    const WindowInput& input_;
    display::DisplayServer& displayServer_;
    std::unique_ptr<atk::Accessibility> accessibility_;
    bool changed_ = false;
};

}  // namespace toolkit::imgui
