/*
 * Fetches a selection's text without blocking: request() names an unmapped window as requestor,
 * and the owner's answer arrives as events on that window. The GLib watch and the calls that make
 * a round trip both lead to readEvents(), which passes each event to take(). From there the
 * request is retried with another target, read through readProperty(), or dropped; finish() hands
 * over the complete text. The steps share pending_, which is empty when no request is running, and
 * convert(), readProperty() and finish() need it filled.
 */
#include "x11SelectionReader.hpp"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <glib-unix.h>

#include <climits>
#include <utility>

namespace toolkit::display {

namespace {

// STRING is Latin-1; the entries hold UTF-8.
std::string utf8FromLatin1(const std::string& latin1) {
    // The size can grow, so the written count is used and not the input's: the single byte E9 (é)
    // becomes C3 A9. A failed conversion gives an empty string.
    gsize written = 0;
    gchar* converted = g_convert(latin1.data(), static_cast<gssize>(latin1.size()), "UTF-8", "ISO-8859-1", nullptr,
                                 &written, nullptr);
    if (converted == nullptr) return {};
    std::string text(converted, written);
    g_free(converted);
    return text;
}

}  // namespace

X11SelectionReader::X11SelectionReader(std::string displayName)
    : displayName_(std::move(displayName)), silence_([this] { drop(); }) {}

X11SelectionReader::~X11SelectionReader() {
    // The order matters: drop() still needs the connection to destroy the window, and the watch
    // must go before closing the connection closes its descriptor.
    drop();
    if (watch_ != 0) g_source_remove(watch_);
    if (connection_ != nullptr) XCloseDisplay(connection_);
}

bool X11SelectionReader::connect() {
    // A failed open is remembered in unusable_, so later calls return false at once and do not try
    // again.
    if (connection_ != nullptr || unusable_) return connection_ != nullptr;
    connection_ = XOpenDisplay(displayName_.c_str());
    if (connection_ == nullptr) {
        unusable_ = true;
        return false;
    }
    clipboard_ = XInternAtom(connection_, "CLIPBOARD", False);
    utf8_ = XInternAtom(connection_, "UTF8_STRING", False);
    incr_ = XInternAtom(connection_, "INCR", False);
    property_ = XInternAtom(connection_, "DIGITSHIFTER_PASTE", False);
    int errors = 0;
    // XFixes numbers its events from a base the server assigns, so take() adds that base to
    // compare. The -1 keeps that branch off when the extension is absent.
    if (!XFixesQueryExtension(connection_, &fixesEvents_, &errors)) fixesEvents_ = -1;
    watch_ = g_unix_fd_add(ConnectionNumber(connection_), G_IO_IN, readable, this);
    return true;
}

Atom X11SelectionReader::atomFor(Selection which) const {
    return which == Selection::clipboard ? clipboard_ : XA_PRIMARY;
}

bool X11SelectionReader::owned(Selection which) {
    if (!connect()) return false;
    const bool owned = XGetSelectionOwner(connection_, atomFor(which)) != None;
    readEvents();
    return owned;
}

void X11SelectionReader::request(Selection which, TextArrived arrived) {
    // The earlier request ends here even if the new one cannot start; its callback is then never
    // run.
    drop();
    if (!connect()) return;
    const Atom selection = atomFor(which);
    if (XGetSelectionOwner(connection_, selection) == None) {
        readEvents();
        return;
    }
    XSetWindowAttributes attributes{};
    // Pieces of an incremental answer are announced by PropertyNotify, which the server sends only
    // to clients that selected it, so the mask is set before the owner is asked.
    attributes.event_mask = PropertyChangeMask;
    const Window requestor = XCreateWindow(connection_, DefaultRootWindow(connection_), -1, -1, 1, 1, 0,
                                           CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &attributes);
    if (fixesEvents_ >= 0)
        XFixesSelectSelectionInput(connection_, requestor, selection,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    // This comes before convert(), which takes its window, selection and target from here.
    pending_ = Pending{.requestor = requestor, .selection = selection, .target = utf8_, .incremental = false,
                       .text = {}, .arrived = std::move(arrived)};
    convert();
    readEvents();
}

void X11SelectionReader::drop() {
    // The timer stops even with nothing pending, so a repeated call does no harm. Destroying the
    // window also ends its event selections.
    silence_.stop();
    if (!pending_) return;
    XDestroyWindow(connection_, pending_->requestor);
    XFlush(connection_);
    pending_.reset();
}

void X11SelectionReader::convert() {
    // Also run for the second target; the property name stays the same, as only one conversion is
    // under way on a window at a time.
    XConvertSelection(connection_, pending_->selection, pending_->target, property_, pending_->requestor, CurrentTime);
    XFlush(connection_);
    silence_.restart();
}

// Everything read so far, including what Xlib took into its queue while it
// waited for a reply: the connection shows only what it has not read.
void X11SelectionReader::readEvents() {
    // XPending does not block, and XNextEvent is called only when an event is queued, so the loop
    // ends once the queue is empty. An event may clear pending_ midway; take() checks it anew each
    // time.
    while (XPending(connection_) > 0) {
        XEvent event;
        XNextEvent(connection_, &event);
        take(event);
    }
}

gboolean X11SelectionReader::readable(gint, GIOCondition, gpointer self) {
    static_cast<X11SelectionReader*>(self)->readEvents();
    return G_SOURCE_CONTINUE;
}

void X11SelectionReader::take(const XEvent& event) {
    // In a SelectionNotify event the requestor lies where xany has its window, so this one test
    // serves all three kinds of event and discards those meant for an earlier request.
    if (!pending_ || event.xany.window != pending_->requestor) return;
    if (event.type == SelectionNotify) {
        // No property means the owner refused the target. UTF8_STRING is tried first, then STRING;
        // a second refusal ends the request.
        if (event.xselection.property != None) {
            readProperty();
        } else if (pending_->target == utf8_) {
            pending_->target = XA_STRING;  // an older owner may offer Latin-1 only
            convert();
        } else {
            drop();
        }
    } else if (event.type == PropertyNotify) {
        // A plain answer also raises PropertyNotify, before its SelectionNotify; reading it then
        // would leave nothing for the later event. Our own deletions arrive with PropertyDelete
        // and are passed over.
        if (pending_->incremental && event.xproperty.atom == property_ && event.xproperty.state == PropertyNewValue)
            readProperty();
    } else if (fixesEvents_ >= 0 && event.type == fixesEvents_ + XFixesSelectionNotify) {
        drop();  // the owner went, or another took the selection
    }
}

// Taking the property (deleting it) is what asks an INCR owner for the next piece.
void X11SelectionReader::readProperty() {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length counts units of four bytes, large enough here to ask for everything. The server
    // deletes the property only if no bytes remain unread.
    const int status = XGetWindowProperty(connection_, pending_->requestor, property_, 0, LONG_MAX / 4, True,
                                          AnyPropertyType, &type, &format, &items, &after, &data);
    std::string piece;
    if (status == Success && data != nullptr && format == 8) piece.assign(reinterpret_cast<char*>(data), items);
    if (data != nullptr) XFree(data);
    XFlush(connection_);
    if (status != Success) return drop();
    // The first INCR property carries a size estimate instead of text, so its content is not
    // appended.
    if (type == incr_ && !pending_->incremental) {
        pending_->incremental = true;
        silence_.restart();
        return;
    }
    // An empty property closes an incremental transfer, whatever its type. Otherwise the type must
    // be the one asked for; a property that does not exist reports None and ends the request.
    if (type != pending_->target && !(pending_->incremental && items == 0)) return drop();
    if (pending_->incremental && items > 0) {
        pending_->text += piece;
        if (pending_->text.size() > transferSizeLimit) return drop();
        silence_.restart();
        return;
    }
    // Reached with a whole answer in one piece, or with the empty closing piece, which adds
    // nothing.
    pending_->text += piece;
    finish();
}

void X11SelectionReader::finish() {
    // The request is moved out before drop() resets it, and the callback runs last, so it can
    // start a new request without that being dropped here.
    Pending done = std::move(*pending_);
    drop();
    done.arrived(done.target == XA_STRING ? utf8FromLatin1(done.text) : std::move(done.text));
}

}  // namespace toolkit::display
