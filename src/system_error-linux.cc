#include <cerrno>
#include <cstring>

#include "console_text.h"
#include "system_error.h"

// The text glibc's perror writes, kept for the notice as well.
void write_system_error() { write_console_text(stderr, std::strerror(errno), "\n"); }
