#ifndef KESTRABIN_HARNESS_WINDOWS_BUILD_H_
#define KESTRABIN_HARNESS_WINDOWS_BUILD_H_

#include <string>
#include <string_view>
#include <vector>

// A Windows build of the program and what Wine needs to run it: the loader
// and server for its architecture, and the architecture of a prefix for it.
struct WindowsBuild {
  std::string name;  // the preset that makes it, and its Wine runs' CTest label
  std::string exe;
  // A test-only program of the same build that opens a file through the
  // Windows shell, as Explorer does (tests/programs/shell_execute-win32.cc).
  std::string shell_execute;
  // A test-only program that prints what a shortcut holds, read through the
  // shell (tests/programs/shortcut_info-win32.cc).
  std::string shortcut_info;
  // A test-only program that prints a message box's text and the height it
  // is set in, read through USER32 (tests/programs/notice_text-win32.cc).
  std::string notice_text;
  // A test-only program that starts the program in a console and prints
  // what that console window shows (tests/programs/console_window-win32.cc).
  std::string console_window;
  // The build's readme, which names the build, as its packages carry it.
  std::string readme;
  // The build's installer, and the CMake script that makes it (run again
  // with -DVERSION, -DREADME and -DOUTPUT, it makes another version's).
  std::string installer;
  std::string make_installer;
  std::string loader;
  std::string server;
  std::string prefix_arch;  // WINEARCH
};

// Every Windows build, the 32-bit one (the one users get) first.
const std::vector<WindowsBuild>& windows_builds();

// The build of that name; aborts for a name no build has.
const WindowsBuild& windows_build_named(std::string_view name);

// The build a Wine suite runs: the one CTest names in KESTRABIN_WINDOWS_BUILD,
// the 32-bit one when it names none.
const WindowsBuild& windows_build_under_test();

#endif  // KESTRABIN_HARNESS_WINDOWS_BUILD_H_
