#ifndef KESTRABIN_CONSOLE_TEXT_H_
#define KESTRABIN_CONSOLE_TEXT_H_

#include <cstddef>
#include <cstdio>
#include <string_view>

// The run's console text: written once, on standard output or standard
// error, and kept, so that a notice shown where no terminal displayed the
// text can show it too.

// Room for the longest text a run keeps: the success line for a path of
// PATH_MAX bytes, the longest Linux opens.
inline constexpr std::size_t kConsoleTextRoom = 4096 + 64;

// Writes `head` then `tail` to `stream` as one text and keeps it. Called at
// most once a run.
void write_console_text(std::FILE* stream, const char* head, const char* tail = "");

struct ConsoleText {
  std::FILE* stream = nullptr;  // nullptr when the run kept none
  std::string_view text;        // as written, a final newline included
};

// What write_console_text wrote, or nothing when the run wrote no console
// text or one too long to keep (only a path longer than Linux opens).
ConsoleText kept_console_text();

#endif  // KESTRABIN_CONSOLE_TEXT_H_
