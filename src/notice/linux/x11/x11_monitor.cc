/*
 * Finds the part of the root window that a dialog should be placed on, with that part's height in
 * millimetres. dialog_monitor starts from the whole default screen. Only when the server's RandR
 * is at least 1.5 does it ask for the monitors. pick then takes the one under the pointer, else
 * the primary one, else the first, and clip_to cuts it to the screen. Any failure along the way,
 * or a monitor wholly off the screen, falls back to the whole screen.
 */
#include "notice/linux/x11/x11_monitor.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <span>

#include "notice/linux/x11/x11_monitor_choice.h"

namespace {

MonitorArea whole_screen(Display* display) {
  const int screen = DefaultScreen(display);
  return MonitorArea{{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)},
                     DisplayHeightMM(display, screen)};
}

// Asking an older server for its monitors would be an X error.
bool lists_monitors(Display* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  // For example, 1.4 fails the minor check, while 1.5 and 2.0 pass.
  return XRRQueryExtension(display, &event_base, &error_base) != 0 &&
         XRRQueryVersion(display, &major, &minor) != 0 && (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

MonitorArea dialog_monitor(Display* display) {
  const MonitorArea screen = whole_screen(display);
  if (!lists_monitors(display)) {
    return screen;
  }
  const Window root = DefaultRootWindow(display);
  int count = 0;
  // From here on, every path reaches XRRFreeMonitors below, after the chosen monitor has been
  // copied by value into area.
  XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
  if (monitors == nullptr) {
    return screen;
  }
  Window root_return = 0;
  Window child = 0;
  int pointer_x = 0;
  int pointer_y = 0;
  int window_x = 0;
  int window_y = 0;
  unsigned int buttons = 0;
  // False when the pointer is on another screen of the display.
  const bool have_pointer = XQueryPointer(display, root, &root_return, &child, &pointer_x,
                                          &pointer_y, &window_x, &window_y, &buttons) != 0;
  MonitorArea area = screen;
  if (const XRRMonitorInfo* chosen =
          pick(std::span(monitors, static_cast<std::size_t>(std::max(count, 0))), have_pointer,
               pointer_x, pointer_y)) {
    area = MonitorArea{{chosen->x, chosen->y, chosen->width, chosen->height}, chosen->mheight};
    // clip_to narrows area.place in place; a monitor lying wholly outside the screen makes it
    // return false, and the whole screen is used instead.
    if (!clip_to(screen.place, area.place)) {
      area = screen;
    }
  }
  XRRFreeMonitors(monitors);
  return area;
}
