/*
 * Builds a notice from the outcome's text and the run's kept console text, and asks at once
 * whether that text went to a terminal. Only later, for a dialog, it joins the console head in its
 * visible form and the tail in the caller's room.
 */
#include "notice/linux/notice_text.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "text/visible_text.h"

NoticeText notice_text_of(const char* text, const char* caption) {
  const ConsoleText console = kept_console_text();
  const bool seen = console.stream != nullptr && isatty(fileno(console.stream)) == 1;
  return NoticeText{text, caption, console, seen};
}

std::string_view unseen_console_text(const NoticeText& notice, std::span<char> room) {
  const ConsoleText& console = notice.console;
  if (console.stream == nullptr || notice.console_seen) {
    return {};
  }
  // The head may hold a file's name, shown visibly; the tail is the program's own.
  const std::string_view head = console.head;
  const VisibleSpan shown = write_visible(head, ShownVisibly::ControlsAndFormat, room);
  const std::size_t tail = std::strlen(console.tail);
  // Gives empty rather than a partial text. That happens when the head could not all be written in
  // its visible form, or when the tail would not fit after it.
  if (shown.read < head.size() || shown.written + tail > room.size()) {
    return {};
  }
  std::memcpy(room.data() + shown.written, console.tail, tail);
  std::string_view text(room.data(), shown.written + tail);
  if (text.ends_with('\n')) {
    text.remove_suffix(1);
  }
  return text;
}

bool reports_failure(const NoticeText& notice) { return notice.console.stream == stderr; }
