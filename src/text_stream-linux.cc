#include <unistd.h>

#include <algorithm>
#include <array>

#include "console_text.h"
#include "text/visible_text.h"
#include "text_stream.h"

namespace {

// A terminal acts on the control characters it is sent (an escape sequence
// can set its title or rewrite what it shows), so the head, which may hold
// a file's name, reaches it in its visible form; the tail is the program's
// own. Everything goes in one write where the stream is unbuffered, as
// long as it fits, which every console text a run writes does.
void write_to_terminal(std::FILE* stream, std::string_view head, std::string_view tail) {
  std::array<char, kMostVisibleBytesPerByte * kConsoleTextRoom> shown;  // NOLINT: filled below
  while (!head.empty()) {
    const VisibleSpan span = write_visible(head, ShownVisibly::Controls, shown);
    head.remove_prefix(span.read);
    std::size_t length = span.written;
    if (head.empty() && shown.size() - length >= tail.size()) {
      length = static_cast<std::size_t>(
          std::copy(tail.begin(), tail.end(), shown.begin() + static_cast<std::ptrdiff_t>(length)) -
          shown.begin());
      tail = {};
    }
    std::fwrite(shown.data(), 1, length, stream);
  }
  if (!tail.empty()) {
    std::fwrite(tail.data(), 1, tail.size(), stream);
  }
}

}  // namespace

// A file or a pipe gets the bytes exactly: callers may read names from them.
void write_text(std::FILE* stream, const char* head, const char* tail) {
  if (isatty(fileno(stream)) == 1) {
    write_to_terminal(stream, head, tail);
  } else {
    std::fprintf(stream, "%s%s", head, tail);
  }
}
