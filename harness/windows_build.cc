/*
 * Describes the two Windows builds, with paths fixed at build time and each architecture's Wine
 * loader and server, and picks one by name. A lookup of an unknown name prints it and aborts. The
 * build under test comes from an environment variable, or defaults to the first entry.
 */
#include "windows_build.h"

#include <cstdio>
#include <cstdlib>

const std::vector<WindowsBuild>& windows_builds() {
  // A function-local static is built once on first call, so references handed out stay valid for
  // the rest of the program.
  static const std::vector<WindowsBuild> builds{
      {"win32", KESTRABIN_WIN32_EXE, KESTRABIN_WIN32_SHELL_EXECUTE, KESTRABIN_WIN32_SHORTCUT_INFO,
       KESTRABIN_WIN32_NOTICE_TEXT, KESTRABIN_WIN32_CONSOLE_WINDOW, KESTRABIN_WIN32_README,
       KESTRABIN_WIN32_INSTALLER, KESTRABIN_WIN32_MAKE_INSTALLER, "/usr/lib/wine/wine",
       "/usr/lib/wine/wineserver32", "win32"},
      {"win64", KESTRABIN_WIN64_EXE, KESTRABIN_WIN64_SHELL_EXECUTE, KESTRABIN_WIN64_SHORTCUT_INFO,
       KESTRABIN_WIN64_NOTICE_TEXT, KESTRABIN_WIN64_CONSOLE_WINDOW, KESTRABIN_WIN64_README,
       KESTRABIN_WIN64_INSTALLER, KESTRABIN_WIN64_MAKE_INSTALLER, "/usr/lib/wine/wine64",
       "/usr/lib/wine/wineserver64", "win64"},
  };
  return builds;
}

const WindowsBuild& windows_build_named(std::string_view name) {
  for (const WindowsBuild& build : windows_builds()) {
    if (build.name == name) {
      return build;
    }
  }
  // The precision form prints the view by its length, since a string_view need not end in a NUL
  // byte.
  std::fprintf(stderr, "no Windows build is called %.*s\n", static_cast<int>(name.size()),
               name.data());
  std::abort();
}

const WindowsBuild& windows_build_under_test() {
  const char* const named = std::getenv("KESTRABIN_WINDOWS_BUILD");
  // An unset variable gives the win32 entry; a set but empty one is looked up and aborts.
  return named != nullptr ? windows_build_named(named) : windows_builds().front();
}
