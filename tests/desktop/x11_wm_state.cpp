// sorori-x11-wm-state WINDOW [-]maximize|[-]fullscreen|[-]above: asks the window manager to
// maximise the window or make it full screen, the way a title-bar button or a key binding
// does (a _NET_WM_STATE message to the root window), on the display named by DISPLAY, or
// (with "-") to take it back; or to keep it above others and no longer (what a test waits
// on to know the manager has handled what it was asked before).

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const char* what = argc == 3 ? argv[2] + (argv[2][0] == '-' ? 1 : 0) : "";
  const bool known = std::strcmp(what, "maximize") == 0 || std::strcmp(what, "fullscreen") == 0 ||
                     std::strcmp(what, "above") == 0;
  if (!known) {
    std::fprintf(stderr, "usage: sorori-x11-wm-state WINDOW [-]maximize|[-]fullscreen|[-]above\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "sorori-x11-wm-state: cannot open the display\n");
    return 1;
  }
  const bool maximize = std::strcmp(what, "maximize") == 0;
  const bool above = std::strcmp(what, "above") == 0;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = argv[2][0] == '-' ? 0 : 1;  // remove, add
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(
      d, above ? "_NET_WM_STATE_ABOVE" : maximize ? "_NET_WM_STATE_MAXIMIZED_VERT" : "_NET_WM_STATE_FULLSCREEN", False));
  e.xclient.data.l[2] = maximize ? static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)) : 0;
  e.xclient.data.l[3] = 1;  // from an application
  const Status ok = XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
  XCloseDisplay(d);
  return ok ? 0 : 1;
}
