// sorori-x11-wm-state WINDOW maximize|fullscreen: asks the window manager to maximise the
// window or make it full screen, the way a title-bar button or a key binding does (a
// _NET_WM_STATE message to the root window), on the display named by DISPLAY.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[2], "maximize") != 0 && std::strcmp(argv[2], "fullscreen") != 0)) {
    std::fprintf(stderr, "usage: sorori-x11-wm-state WINDOW maximize|fullscreen\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "sorori-x11-wm-state: cannot open the display\n");
    return 1;
  }
  const bool maximize = std::strcmp(argv[2], "maximize") == 0;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // add
  e.xclient.data.l[1] = static_cast<long>(
      XInternAtom(d, maximize ? "_NET_WM_STATE_MAXIMIZED_VERT" : "_NET_WM_STATE_FULLSCREEN", False));
  e.xclient.data.l[2] = maximize ? static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False)) : 0;
  e.xclient.data.l[3] = 1;  // from an application
  const Status ok = XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
  XCloseDisplay(d);
  return ok ? 0 : 1;
}
