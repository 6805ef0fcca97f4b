#ifndef KESTRABIN_TESTS_DESKTOP_SYSTEMS_H_
#define KESTRABIN_TESTS_DESKTOP_SYSTEMS_H_

#include <unistd.h>

#include <string>

#include "named_case.h"
#include "scratch_dir.h"

// The systems the notice's suites run the program in: this machine's,
// Debian 12 (zenity 3 on GTK 3, kdialog on Qt 5, X font packages), and the
// Debian 13 root that scripts/debian13-root.sh makes (zenity 4 on GTK 4 and
// libadwaita, kdialog on Qt 6, an X server without font packages), whose X
// server, session bus, tools and program are that system's own (the
// harness's ChildOptions::root and XServerOptions::root).
struct DesktopSystem : cases::Named {
  std::string root;  // empty: this machine
  // zenity on GTK 3 can show a box without an icon; zenity 4 cannot.
  bool zenity_without_icon;
};

inline const DesktopSystem kDebian12{{"Debian12"}, "", true};
inline const DesktopSystem kDebian13{{"Debian13"}, KESTRABIN_DEBIAN13_ROOT, false};

// Both, for a table's column.
inline const auto kDesktopSystems = testing::Values(kDebian12, kDebian13);

// Why a suite cannot run programs in the system `root`, for its skip; empty
// when it can (always on this machine's own).
inline std::string cannot_enter(const std::string& root) {
  if (root.empty()) {
    return {};
  }
  if (geteuid() != 0) {
    return "running programs in " + root + " needs root (chroot)";
  }
  if (!file_exists(root + "/usr/bin")) {
    return root + " is missing (scripts/install-deps.sh makes it)";
  }
  return {};
}

#endif  // KESTRABIN_TESTS_DESKTOP_SYSTEMS_H_
