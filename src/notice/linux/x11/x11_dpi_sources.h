#ifndef KESTRABIN_NOTICE_LINUX_X11_X11_DPI_SOURCES_H_
#define KESTRABIN_NOTICE_LINUX_X11_X11_DPI_SOURCES_H_

#include <cstdlib>
#include <cstring>

#include "notice/linux/x11/x11_monitor.h"

// The two places a resolution is read from, the desktop's resource and the
// monitor's size, each giving dots per inch or 0 when it says nothing usable.
// Internal to each includer, x11_dpi.cc and its test (docs/DEVELOPMENT.md).
// NOLINTBEGIN(cert-dcl59-cpp,misc-definitions-in-headers)
namespace {

// Outside this range a value is a mistake (a monitor reporting its size in
// centimetres, say), not a screen anyone reads from.
bool plausible_dpi(double dpi) {
  constexpr double kLowestDpi = 48.0;
  constexpr double kHighestDpi = 480.0;
  return dpi >= kLowestDpi && dpi <= kHighestDpi;
}

const char* skip_blanks(const char* p) {
  while (*p == ' ' || *p == '\t') {
    ++p;
  }
  return p;
}

// The value of "Xft.dpi: N" in the resource text the desktop stored on the
// root window (one "name:\tvalue" a line; null when it stored none).
double resource_dpi(const char* resources) {
  constexpr const char* kName = "Xft.dpi";
  const std::size_t name_length = std::strlen(kName);
  for (const char* line = resources; line != nullptr && *line != '\0';) {
    if (std::strncmp(line, kName, name_length) == 0) {
      const char* value = skip_blanks(line + name_length);
      if (*value == ':') {
        char* end = nullptr;
        const double dpi = std::strtod(skip_blanks(value + 1), &end);
        return end != value + 1 && plausible_dpi(dpi) ? dpi : 0.0;
      }
    }
    line = std::strchr(line, '\n');
    if (line != nullptr) {
      ++line;
    }
  }
  return 0.0;
}

// The monitor's own, from its height in pixels and in millimetres.
double measured_dpi(const MonitorArea& monitor) {
  constexpr double kMillimetresPerInch = 25.4;
  if (monitor.height_mm <= 0) {
    return 0.0;
  }
  const double dpi = monitor.place.height * kMillimetresPerInch / monitor.height_mm;
  return plausible_dpi(dpi) ? dpi : 0.0;
}

}  // namespace
// NOLINTEND(cert-dcl59-cpp,misc-definitions-in-headers)

#endif  // KESTRABIN_NOTICE_LINUX_X11_X11_DPI_SOURCES_H_
