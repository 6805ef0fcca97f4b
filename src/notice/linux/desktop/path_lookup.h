#ifndef KESTRABIN_NOTICE_LINUX_DESKTOP_PATH_LOOKUP_H_
#define KESTRABIN_NOTICE_LINUX_DESKTOP_PATH_LOOKUP_H_

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

// Which desktop this is and where its dialog tools are, read from the
// environment's colon-separated lists (XDG_CURRENT_DESKTOP, PATH). Internal
// to each includer, desktop_dialog.cc and its test.
// NOLINTBEGIN(cert-dcl59-cpp,misc-definitions-in-headers)
namespace {

// Whether `found` holds for any entry of a colon-separated list such as PATH
// (none when the list is null), trying them in order.
template <typename Predicate>
bool any_entry(const char* list, Predicate found) {
  while (list != nullptr) {
    const char* end = std::strchr(list, ':');
    const std::string_view entry =
        end != nullptr ? std::string_view(list, static_cast<std::size_t>(end - list)) : list;
    if (found(entry)) {
      return true;
    }
    list = end != nullptr ? end + 1 : nullptr;
  }
  return false;
}

// XDG_CURRENT_DESKTOP is a list such as "KDE" or "ubuntu:GNOME".
bool desktop_is(std::string_view name) {
  return any_entry(std::getenv("XDG_CURRENT_DESKTOP"),
                   [name](std::string_view desktop) { return desktop == name; });
}

bool is_executable_file(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, X_OK) == 0;
}

// Looks `name` up in PATH as the shell would, except that relative entries
// (and empty ones, which mean ".") are skipped: they name whatever folder the
// run started in, which is no place to take a program from.
bool find_on_path(const char* name, std::array<char, PATH_MAX>& found) {
  const char* list = std::getenv("PATH");
  if (list == nullptr) {
    list = "/bin:/usr/bin";  // what the C library's execvp assumes
  }
  return any_entry(list, [name, &found](std::string_view directory) {
    const int written = std::snprintf(found.data(), found.size(), "%.*s/%s",
                                      static_cast<int>(directory.size()), directory.data(), name);
    return directory.starts_with('/') && written > 0 &&
           static_cast<std::size_t>(written) < found.size() && is_executable_file(found.data());
  });
}

}  // namespace
// NOLINTEND(cert-dcl59-cpp,misc-definitions-in-headers)

#endif  // KESTRABIN_NOTICE_LINUX_DESKTOP_PATH_LOOKUP_H_
