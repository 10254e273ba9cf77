// The least window manager that the window tests and the idle benchmark need: it maps the windows
// that ask to be mapped and gives them the input focus, lets them place and size themselves, and
// minimises a window that asks for it (the WM_CHANGE_STATE message a toolkit sends for "iconify"):
// the window is unmapped and its WM_STATE reads Iconic. A window that asks to be activated again
// (_NET_ACTIVE_WINDOW) or mapped again comes back Normal. One line on standard output for each
// change: "mapped <id>", "iconified <id>".
//   x11_wm
// It runs until the display closes; a second window manager on the same display makes it exit 1.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace {

bool g_other_wm = false;

int on_startup_error(Display*, XErrorEvent* e) {
  if (e->error_code == BadAccess) g_other_wm = true;
  return 0;
}

// Windows may be gone by the time a request about them is served.
int on_error(Display*, XErrorEvent*) { return 0; }

void set_wm_state(Display* d, Window w, long state) {
  Atom wm_state = XInternAtom(d, "WM_STATE", False);
  long data[2] = {state, None};
  XChangeProperty(d, w, wm_state, wm_state, 32, PropModeReplace, reinterpret_cast<unsigned char*>(data), 2);
}

void show(Display* d, Window w) {
  XMapWindow(d, w);
  set_wm_state(d, w, NormalState);
  XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
  std::printf("mapped 0x%lx\n", w);
  std::fflush(stdout);
}

}  // namespace

int main() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 2;
  Window root = DefaultRootWindow(d);
  XSetErrorHandler(on_startup_error);
  XSelectInput(d, root, SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(d, False);
  if (g_other_wm) {
    std::fprintf(stderr, "x11_wm: another window manager runs on this display\n");
    return 1;
  }
  XSetErrorHandler(on_error);
  const Atom change_state = XInternAtom(d, "WM_CHANGE_STATE", False);
  const Atom active_window = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);

  for (;;) {
    XEvent ev;
    XNextEvent(d, &ev);
    switch (ev.type) {
      case MapRequest:
        show(d, ev.xmaprequest.window);
        break;
      case ConfigureRequest: {
        const XConfigureRequestEvent& r = ev.xconfigurerequest;
        XWindowChanges c{};
        c.x = r.x;
        c.y = r.y;
        c.width = r.width;
        c.height = r.height;
        c.border_width = r.border_width;
        c.sibling = r.above;
        c.stack_mode = r.detail;
        XConfigureWindow(d, r.window, static_cast<unsigned>(r.value_mask), &c);
        break;
      }
      case ClientMessage: {
        const XClientMessageEvent& m = ev.xclient;
        if (m.message_type == change_state && m.data.l[0] == IconicState) {
          XUnmapWindow(d, m.window);
          set_wm_state(d, m.window, IconicState);
          std::printf("iconified 0x%lx\n", m.window);
          std::fflush(stdout);
        } else if (m.message_type == active_window) {
          show(d, m.window);
        }
        break;
      }
      default:
        break;
    }
  }
}
