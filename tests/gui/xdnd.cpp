// xdnd-drop WINDOW URI...: drops files on an X window as a file manager
// does, through the XDND protocol: enter with the offered types, a position
// in the middle of the window, the drop, the data on request as a URI list,
// and the target's finish. Exit 0 when the target took the drop, 1 when it
// refused it or did not answer within ten seconds, 2 for a usage error.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

Display* dpy;
Atom aware, selection, enter, position, status, drop, finished, copy, uriList, textPlain, utf8;

void Send(Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.display = dpy;
    ev.xclient.window = target;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(dpy, target, False, NoEventMask, &ev);
    XFlush(dpy);
}

// The next event within the deadline, or false.
bool Next(XEvent& ev, time_t deadline) {
    while (!XPending(dpy)) {
        if (time(nullptr) >= deadline) return false;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 100);
    }
    XNextEvent(dpy, &ev);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: xdnd-drop WINDOW URI...\n");
        return 2;
    }
    dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "xdnd-drop: no display\n");
        return 2;
    }
    Window target = Window(std::strtoul(argv[1], nullptr, 0));
    std::string data;
    for (int i = 2; i < argc; i++) data += std::string(argv[i]) + "\r\n";

    aware = XInternAtom(dpy, "XdndAware", False);
    selection = XInternAtom(dpy, "XdndSelection", False);
    enter = XInternAtom(dpy, "XdndEnter", False);
    position = XInternAtom(dpy, "XdndPosition", False);
    status = XInternAtom(dpy, "XdndStatus", False);
    drop = XInternAtom(dpy, "XdndDrop", False);
    finished = XInternAtom(dpy, "XdndFinished", False);
    copy = XInternAtom(dpy, "XdndActionCopy", False);
    uriList = XInternAtom(dpy, "text/uri-list", False);
    textPlain = XInternAtom(dpy, "text/plain", False);
    utf8 = XInternAtom(dpy, "UTF8_STRING", False);

    // The target's protocol version, from its XdndAware property.
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* prop = nullptr;
    if (XGetWindowProperty(dpy, target, aware, 0, 1, False, AnyPropertyType, &type, &format, &n, &after, &prop) !=
            Success ||
        n < 1) {
        std::fprintf(stderr, "xdnd-drop: window 0x%lx is not XdndAware\n", target);
        return 1;
    }
    long version = *reinterpret_cast<long*>(prop);
    XFree(prop);
    if (version > 5) version = 5;

    Window source = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, selection, source, CurrentTime);

    XWindowAttributes wa;
    XGetWindowAttributes(dpy, target, &wa);
    int rx, ry;
    Window child;
    XTranslateCoordinates(dpy, target, DefaultRootWindow(dpy), wa.width / 2, wa.height / 2, &rx, &ry, &child);

    Send(target, enter, long(source), version << 24, long(uriList), long(textPlain), long(utf8));
    Send(target, position, long(source), 0, (long(rx) << 16) | ry, CurrentTime, long(copy));

    time_t deadline = time(nullptr) + 10;
    bool dropped = false;
    XEvent ev;
    while (Next(ev, deadline)) {
        if (ev.type == ClientMessage && ev.xclient.message_type == status && !dropped) {
            if (!(ev.xclient.data.l[1] & 1)) {
                std::fprintf(stderr, "xdnd-drop: the target refused the drop\n");
                return 1;
            }
            Send(target, drop, long(source), 0, CurrentTime, 0, 0);
            dropped = true;
        } else if (ev.type == SelectionRequest) {
            // The data in whatever text type the target asked for.
            XSelectionRequestEvent& rq = ev.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = rq.requestor;
            reply.xselection.selection = rq.selection;
            reply.xselection.target = rq.target;
            reply.xselection.time = rq.time;
            reply.xselection.property = None;
            if (rq.target == uriList || rq.target == textPlain || rq.target == utf8 || rq.target == XA_STRING) {
                Atom into = rq.property != None ? rq.property : rq.target;
                XChangeProperty(dpy, rq.requestor, into, rq.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
                reply.xselection.property = into;
            }
            XSendEvent(dpy, rq.requestor, False, NoEventMask, &reply);
            XFlush(dpy);
        } else if (ev.type == ClientMessage && ev.xclient.message_type == finished) {
            return 0;
        }
    }
    std::fprintf(stderr, "xdnd-drop: no %s from the target within 10 s\n", dropped ? "XdndFinished" : "XdndStatus");
    return 1;
}
