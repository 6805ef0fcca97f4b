/*
 * Picks the dialog's resolution: the desktop's Xft.dpi resource first, then the monitor's measured
 * size, else 96 dpi.
 */
#include "notice/linux/x11/x11_dpi.h"

#include "notice/linux/x11/x11_dpi_sources.h"

double dialog_dpi(Display* display, const MonitorArea& monitor) {
  constexpr double kDefaultDpi = 96.0;
  // Each source returns 0 when it gives nothing usable, so the next one is tried.
  if (const double dpi = resource_dpi(XResourceManagerString(display)); dpi > 0.0) {
    return dpi;
  }
  if (const double dpi = measured_dpi(monitor); dpi > 0.0) {
    return dpi;
  }
  return kDefaultDpi;
}
