/* A plain Xlib client for the tests: one top-level window that prints every key event it
 * receives, one line each, as an ordinary client sees them (the keysym is looked up when
 * the event is handled, after any keyboard-mapping change that came before it).
 *
 *   zk_key_recorder TITLE [CLASS]
 *
 * Output lines:
 *   ready WINDOW                      mapped and waiting
 *   press KEYCODE STATE KEYSYM        KEYSYM in hex, STATE the modifier and group bits
 *   release KEYCODE STATE KEYSYM
 *   focus-in MODE DETAIL              the window got the keyboard focus (focus-out: lost it)
 *   sync N                            a ZK_SYNC client message with N arrived
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s TITLE [CLASS]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        fprintf(stderr, "cannot open display\n");
        return 1;
    }
    const char* title = argv[1];
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 320, 200, 1,
                                        BlackPixel(display, 0), WhitePixel(display, 0));
    XStoreName(display, window, title);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), static_cast<int>(strlen(title)));
    char name[] = "zk_key_recorder";
    char defaultClass[] = "ZkKeyRecorder";
    XClassHint hint = {name, argc > 2 ? argv[2] : defaultClass};
    XSetClassHint(display, window, &hint);
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(display, window, &wmHints);
    Atom syncAtom = XInternAtom(display, "ZK_SYNC", False);
    XSelectInput(display, window,
                 KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask);
    XMapWindow(display, window);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case MapNotify:
            printf("ready %lu\n", window);
            break;
        case MappingNotify:
            XRefreshKeyboardMapping(&event.xmapping);
            break;
        case KeyPress:
        case KeyRelease: {
            char text[32];
            KeySym keysym = NoSymbol;
            XLookupString(&event.xkey, text, sizeof text, &keysym, nullptr);
            printf("%s %u %u %lx\n", event.type == KeyPress ? "press" : "release",
                   event.xkey.keycode, event.xkey.state, keysym);
            break;
        }
        case FocusIn:
        case FocusOut:
            printf("%s %d %d\n", event.type == FocusIn ? "focus-in" : "focus-out",
                   event.xfocus.mode, event.xfocus.detail);
            break;
        case ClientMessage:
            if (event.xclient.message_type == syncAtom)
                printf("sync %ld\n", event.xclient.data.l[0]);
            break;
        case DestroyNotify:
            return 0;
        }
        fflush(stdout);
    }
}
