// libdecor's GTK plugin, which draws the title bar on GNOME's Wayland, starts
// GTK inside the program as GLFW starts, and GTK joins the accessibility bus
// itself: on the UI thread, waiting for the bus, and with a root of its own,
// so that screen readers would meet GTK's title bar and never the window's
// widgets. While this lives, the bridge is told to stay away (NO_AT_BRIDGE);
// the window's own accessibility layer joins later, once it is gone.
#pragma once

namespace toolkit::display {

class OtherToolkitsOffTheBus {
public:
    // Before any thread starts: the variable is added last to the environment,
    // so taking it away again moves no other.
    OtherToolkitsOffTheBus();
    ~OtherToolkitsOffTheBus();
    OtherToolkitsOffTheBus(const OtherToolkitsOffTheBus&) = delete;
    OtherToolkitsOffTheBus& operator=(const OtherToolkitsOffTheBus&) = delete;

private:
    bool set_ = false;  // not when the session set it itself
};

}  // namespace toolkit::display
