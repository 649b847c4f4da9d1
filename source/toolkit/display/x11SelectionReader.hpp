// Reads X11 selections without waiting for their owners, over an X connection
// of its own: GLFW's would take the owner's answers out of its queue, and its
// own reader waits until they come.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "selectionTransfer.hpp"

namespace toolkit::display {

class X11SelectionReader {
public:
    // The connection is opened on first use, to the display GLFW opened.
    explicit X11SelectionReader(std::string displayName);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // Whether the selection has an owner: the X server's answer, not the owner's.
    bool owned(Selection which);

    // Asks the owner for the text; `arrived` runs when all of it has come,
    // never when the owner goes, refuses, or falls silent. Replaces a pending request.
    void request(Selection which, TextArrived arrived);

    void drop();

private:
    struct Pending {
        Window requestor = None;  // a window of its own, so a late answer to another finds none
        Atom selection = None;
        Atom target = None;
        bool incremental = false;  // the text comes in pieces (INCR)
        std::string text;
        TextArrived arrived;
    };

    bool connect();
    Atom atomFor(Selection which) const;
    void convert();
    void readEvents();
    void take(const XEvent& event);
    void readProperty();
    void finish();
    static gboolean readable(gint, GIOCondition, gpointer self);

    std::string displayName_;
    Display* connection_ = nullptr;
    bool unusable_ = false;
    guint watch_ = 0;
    int fixesEvents_ = -1;  // XFixes tells when an owner goes; without it, the silence limit does
    Atom clipboard_ = None;
    Atom utf8_ = None;
    Atom incr_ = None;
    Atom property_ = None;
    std::optional<Pending> pending_;
    SilenceTimer silence_;
};

}  // namespace toolkit::display
