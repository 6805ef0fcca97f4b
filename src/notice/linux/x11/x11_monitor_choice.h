#ifndef KESTRABIN_NOTICE_LINUX_X11_X11_MONITOR_CHOICE_H_
#define KESTRABIN_NOTICE_LINUX_X11_X11_MONITOR_CHOICE_H_

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <span>

#include "notice/linux/x11/x11_monitor.h"

// Which monitor the dialog takes, and how much of it, worked out from what
// the server said: no X call here.

inline bool holds(const XRRMonitorInfo& monitor, int x, int y) {
  return x >= monitor.x && x < monitor.x + monitor.width && y >= monitor.y &&
         y < monitor.y + monitor.height;
}

// The monitor with the pointer (when the pointer is on this screen), else the
// primary one, else the first; nullptr when there are none.
inline const XRRMonitorInfo* pick(std::span<const XRRMonitorInfo> monitors, bool have_pointer,
                                  int pointer_x, int pointer_y) {
  if (have_pointer) {
    const auto with_pointer = std::ranges::find_if(
        monitors, [&](const XRRMonitorInfo& m) { return holds(m, pointer_x, pointer_y); });
    if (with_pointer != monitors.end()) {
      return &*with_pointer;
    }
  }
  const auto primary =
      std::ranges::find_if(monitors, [](const XRRMonitorInfo& m) { return m.primary != 0; });
  if (primary != monitors.end()) {
    return &*primary;
  }
  return monitors.empty() ? nullptr : monitors.data();
}

// A monitor that reaches past the screen (a stale or hand-made one) is cut
// to it; one wholly outside it is no use (false, `area` as it was).
inline bool clip_to(const RootRect& screen, RootRect& area) {
  const int left = std::max(area.x, screen.x);
  const int top = std::max(area.y, screen.y);
  const int right = std::min(area.x + area.width, screen.x + screen.width);
  const int bottom = std::min(area.y + area.height, screen.y + screen.height);
  if (right <= left || bottom <= top) {
    return false;
  }
  area.x = left;
  area.y = top;
  area.width = right - left;
  area.height = bottom - top;
  return true;
}

#endif  // KESTRABIN_NOTICE_LINUX_X11_X11_MONITOR_CHOICE_H_
