/* A selection owner that misbehaves, for the fault tests: it takes a selection
 * and then never answers, answers late, ends without answering, or hands the
 * text out in slow INCR pieces.
 *
 * usage: selectionOwner SELECTION MODE [TEXT]
 *   SELECTION  CLIPBOARD, PRIMARY or CLIPBOARD_MANAGER
 *   MODE       silent            never answers a request
 *              after=SECONDS     answers each request that long after it came, then keeps owning
 *              exit=SECONDS      ends that long after the first request, answering none
 *              incr=CHUNK,DELAY  answers text requests with INCR at once, then sends CHUNK bytes
 *                                DELAY seconds after each piece is taken, and a last empty piece
 * Answers offer TEXT as UTF8_STRING or STRING, list those and TARGETS, and
 * take SAVE_TARGETS as a clipboard manager done; other targets are refused.
 *
 * It says, one line each, flushed: "owning SELECTION" once the X server confirms
 * it; "request TARGET" for each request; "sent TARGET" once an answer is
 * complete, "refused TARGET" for a target it does not offer; "lost SELECTION"
 * when another client takes it; "exiting". Drivers wait for these lines. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum Mode { SILENT, AFTER, EXIT, INCR };

/* A request still to be answered, or an INCR transfer under way. */
struct Pending {
    int active;
    Window requestor;
    Atom target;
    Atom property;
    Time time;
    double due; /* when the next step is due; 0 while waiting for the requestor */
    size_t sent;
    int incremental;
};

#define MAX_PENDING 32

static struct Pending pending[MAX_PENDING];
static Display *display;
static Window window;
static Atom selection, targetsAtom, utf8Atom, incrAtom, saveTargetsAtom, nullAtom;
static enum Mode mode;
static double delay;
static size_t chunk;
static const char *text = "";
static size_t textLength;
static double exitAt; /* 0: no exit planned */

static double now(void) {
    struct timespec moment;
    clock_gettime(CLOCK_MONOTONIC, &moment);
    return (double)moment.tv_sec + (double)moment.tv_nsec / 1e9;
}

static void say(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vprintf(format, arguments);
    va_end(arguments);
    putchar('\n');
    fflush(stdout);
}

static void sayAtom(const char *what, Atom atom) {
    char *name = atom != None ? XGetAtomName(display, atom) : NULL;
    say("%s %s", what, name != NULL ? name : "None");
    if (name != NULL) XFree(name);
}

/* A requestor that went away before its answer leaves a BadWindow behind;
 * its requests are forgotten instead of ending this program as Xlib would. */
static int forgetGoneRequestor(Display *errorDisplay, XErrorEvent *error) {
    (void)errorDisplay;
    for (int i = 0; i < MAX_PENDING; ++i)
        if (pending[i].active && pending[i].requestor == error->resourceid) pending[i].active = 0;
    fprintf(stderr, "selectionOwner: X error %d on 0x%lx, ignored\n", error->error_code, error->resourceid);
    return 0;
}

static int isText(Atom target) { return target == utf8Atom || target == XA_STRING; }

static void notify(const struct Pending *request, Atom property) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xselection.type = SelectionNotify;
    event.xselection.display = display;
    event.xselection.requestor = request->requestor;
    event.xselection.selection = selection;
    event.xselection.target = request->target;
    event.xselection.property = property;
    event.xselection.time = request->time;
    XSendEvent(display, request->requestor, False, NoEventMask, &event);
}

/* Answers a request whole: the text, the list of targets, or the manager's done. */
static void answer(struct Pending *request) {
    request->active = 0;
    if (request->target == targetsAtom) {
        const Atom targets[] = {targetsAtom, utf8Atom, XA_STRING};
        XChangeProperty(display, request->requestor, request->property, XA_ATOM, 32, PropModeReplace,
                        (const unsigned char *)targets, (int)(sizeof targets / sizeof targets[0]));
    } else if (isText(request->target)) {
        XChangeProperty(display, request->requestor, request->property, request->target, 8, PropModeReplace,
                        (const unsigned char *)text, (int)textLength);
    } else if (request->target == saveTargetsAtom) {
        /* A manager says it has taken the text with an empty property. */
        XChangeProperty(display, request->requestor, request->property, nullAtom, 32, PropModeReplace, NULL, 0);
    } else {
        notify(request, None);
        sayAtom("refused", request->target);
        return;
    }
    notify(request, request->property);
    sayAtom("sent", request->target);
}

/* ICCCM 2.7.2: INCR and the whole length first; the pieces follow as the
 * requestor deletes the property, which it must be told of. */
static void startIncremental(struct Pending *transfer) {
    const long length = (long)textLength;
    transfer->incremental = 1;
    transfer->sent = 0;
    transfer->due = 0;
    XSelectInput(display, transfer->requestor, PropertyChangeMask);
    XChangeProperty(display, transfer->requestor, transfer->property, incrAtom, 32, PropModeReplace,
                    (const unsigned char *)&length, 1);
    notify(transfer, transfer->property);
}

static void sendPiece(struct Pending *transfer) {
    const size_t left = textLength - transfer->sent;
    const size_t piece = left < chunk ? left : chunk;
    XChangeProperty(display, transfer->requestor, transfer->property, transfer->target, 8, PropModeReplace,
                    (const unsigned char *)text + transfer->sent, (int)piece);
    transfer->sent += piece;
    transfer->due = 0;
    if (piece == 0) {
        transfer->active = 0;
        XSelectInput(display, transfer->requestor, NoEventMask);
        sayAtom("sent", transfer->target);
    }
}

static struct Pending *slot(void) {
    for (int i = 0; i < MAX_PENDING; ++i)
        if (!pending[i].active) return &pending[i];
    return NULL;
}

static void takeRequest(const XSelectionRequestEvent *request) {
    if (request->selection != selection) return;
    sayAtom("request", request->target);
    if (mode == SILENT) return;
    if (mode == EXIT) {
        if (exitAt == 0) exitAt = now() + delay;
        return;
    }
    struct Pending *entry = slot();
    if (entry == NULL) {
        say("too many requests, one ignored");
        return;
    }
    entry->active = 1;
    entry->requestor = request->requestor;
    entry->target = request->target;
    /* ICCCM 2.2: a requestor of old names no property; the target stands in. */
    entry->property = request->property != None ? request->property : request->target;
    entry->time = request->time;
    entry->incremental = 0;
    entry->due = now() + (mode == AFTER ? delay : 0);
    if (mode == INCR) {
        if (isText(request->target))
            startIncremental(entry);
        else
            answer(entry);
    }
}

static void takePropertyChange(const XPropertyEvent *change) {
    if (change->state != PropertyDelete) return;
    for (int i = 0; i < MAX_PENDING; ++i) {
        struct Pending *transfer = &pending[i];
        if (transfer->active && transfer->incremental && transfer->due == 0 && transfer->requestor == change->window &&
            transfer->property == change->atom)
            transfer->due = now() + delay;
    }
}

/* Runs what is due; returns the milliseconds until the next step, or -1. */
static int runDue(void) {
    const double moment = now();
    double next = -1;
    if (exitAt != 0) {
        if (moment >= exitAt) {
            say("exiting");
            exit(0);
        }
        next = exitAt;
    }
    for (int i = 0; i < MAX_PENDING; ++i) {
        struct Pending *entry = &pending[i];
        if (!entry->active || entry->due == 0) continue;
        if (moment >= entry->due) {
            if (entry->incremental)
                sendPiece(entry);
            else
                answer(entry);
        } else if (next < 0 || entry->due < next) {
            next = entry->due;
        }
    }
    if (next < 0) return -1;
    /* Rounded up, so the wait does not end just before the step is due. */
    return (int)((next - moment) * 1000.0) + 1;
}

static double seconds(const char *value, const char *end) {
    char *parsed;
    errno = 0;
    const double result = strtod(value, &parsed);
    if (errno != 0 || parsed == value || parsed != end || !(result >= 0) || result > 86400) return -1;
    return result;
}

static int parseMode(const char *value) {
    if (strcmp(value, "silent") == 0) {
        mode = SILENT;
        return 1;
    }
    if (strncmp(value, "after=", 6) == 0 || strncmp(value, "exit=", 5) == 0) {
        mode = value[0] == 'a' ? AFTER : EXIT;
        const char *number = strchr(value, '=') + 1;
        delay = seconds(number, number + strlen(number));
        return delay >= 0;
    }
    if (strncmp(value, "incr=", 5) == 0) {
        mode = INCR;
        char *comma;
        const unsigned long size = strtoul(value + 5, &comma, 10);
        if (comma == value + 5 || *comma != ',' || size == 0 || size > 65536) return 0;
        chunk = (size_t)size;
        delay = seconds(comma + 1, comma + 1 + strlen(comma + 1));
        return delay >= 0;
    }
    return 0;
}

/* A server time for XSetSelectionOwner, as ICCCM 2.1 asks: that of an empty
 * append to a property of our own window. */
static Time serverTime(void) {
    XEvent event;
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, NULL, 0);
    XWindowEvent(display, window, PropertyChangeMask, &event);
    return event.xproperty.time;
}

int main(int argc, char **argv) {
    if (argc < 3 || argc > 4 || !parseMode(argv[2]) ||
        (strcmp(argv[1], "CLIPBOARD") != 0 && strcmp(argv[1], "PRIMARY") != 0 &&
         strcmp(argv[1], "CLIPBOARD_MANAGER") != 0)) {
        fputs("usage: selectionOwner CLIPBOARD|PRIMARY|CLIPBOARD_MANAGER "
              "silent|after=SECONDS|exit=SECONDS|incr=CHUNK,DELAY [TEXT]\n",
              stderr);
        return 2;
    }
    if (argc == 4) text = argv[3];
    textLength = strlen(text);

    display = XOpenDisplay(NULL);
    if (display == NULL) {
        fputs("selectionOwner: cannot open the display\n", stderr);
        return 1;
    }
    XSetErrorHandler(forgetGoneRequestor);
    selection = XInternAtom(display, argv[1], False);
    targetsAtom = XInternAtom(display, "TARGETS", False);
    utf8Atom = XInternAtom(display, "UTF8_STRING", False);
    incrAtom = XInternAtom(display, "INCR", False);
    saveTargetsAtom = XInternAtom(display, "SAVE_TARGETS", False);
    nullAtom = XInternAtom(display, "NULL", False);

    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    XSetSelectionOwner(display, selection, window, serverTime());
    if (XGetSelectionOwner(display, selection) != window) {
        fprintf(stderr, "selectionOwner: could not take %s\n", argv[1]);
        return 1;
    }
    say("owning %s", argv[1]);

    struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionRequest)
                takeRequest(&event.xselectionrequest);
            else if (event.type == PropertyNotify && event.xproperty.window != window)
                takePropertyChange(&event.xproperty);
            else if (event.type == SelectionClear && event.xselectionclear.selection == selection)
                say("lost %s", argv[1]);
        }
        const int timeout = runDue();
        /* Answers may have read new events into Xlib's queue. */
        if (XEventsQueued(display, QueuedAfterFlush) > 0) continue;
        if (poll(&connection, 1, timeout) < 0 && errno != EINTR) {
            perror("selectionOwner: poll");
            return 1;
        }
    }
}
