// For end-to-end tests of what the window manager does with a window the user may resize: takes
// the largest size out of the size hints of the X window named by its id, so that the window
// manager offers to resize and maximize it as it does any other. The program's window is of
// fixed size, and GTK 3 hands its hints over again only when they change, so the window stays
// resizable until the program sets new ones.
// usage: window_size_hints <window id>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: window_size_hints <window id>\n", stderr);
        return 2;
    }
    char* end = nullptr;
    const auto window = static_cast<Window>(std::strtoul(argv[1], &end, 0));
    if (end == argv[1] || *end != '\0' || window == 0) {
        std::fprintf(stderr, "window_size_hints: no window id: %s\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("window_size_hints: cannot open the display\n", stderr);
        return 1;
    }
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    int status = 1;
    if (hints != nullptr && XGetWMNormalHints(display, window, hints, &supplied) != 0) {
        hints->flags &= ~PMaxSize;
        XSetWMNormalHints(display, window, hints);
        XSync(display, False);
        status = 0;
    } else {
        std::fprintf(stderr, "window_size_hints: window %s has no size hints\n", argv[1]);
    }
    XFree(hints);
    XCloseDisplay(display);
    return status;
}
