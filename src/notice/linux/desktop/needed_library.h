#ifndef KESTRABIN_NOTICE_LINUX_DESKTOP_NEEDED_LIBRARY_H_
#define KESTRABIN_NOTICE_LINUX_DESKTOP_NEEDED_LIBRARY_H_

#include <string_view>

// Whether the program at `path` is an ELF executable of this machine's byte
// order whose dynamic section names `library` (such as "libgtk-3.so.0")
// among the libraries it needs. It reads the file's headers and dynamic
// section, a few small reads, and runs nothing; a script, a statically
// linked program or a file it cannot read answers false.
bool program_needs_library(const char* path, std::string_view library);

#endif  // KESTRABIN_NOTICE_LINUX_DESKTOP_NEEDED_LIBRARY_H_
