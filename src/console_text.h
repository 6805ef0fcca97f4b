#ifndef KESTRABIN_CONSOLE_TEXT_H_
#define KESTRABIN_CONSOLE_TEXT_H_

#include <cstddef>
#include <cstdio>

// The run's console text: written once, on standard output or standard
// error, and kept, so that a notice shown where no terminal displayed the
// text can show it too.

// The longest console text a run writes on Linux: the success line for a
// path of PATH_MAX bytes, the longest the system opens.
inline constexpr std::size_t kConsoleTextRoom = 4096 + 64;

// Zero until written, so that it costs a run no page of initialised data.
struct ConsoleText {
  std::FILE* stream;  // nullptr when the run wrote none, and then so are both
  const char* head;
  const char* tail;
};

// Writes `head` then `tail` to `stream` as one text (text_stream.h), and
// keeps both, which must last the run: nothing is copied, so a run that
// shows no dialog spends nothing on keeping them. The head may hold a file's
// name, which a terminal and a dialog show in its visible form; the tail is
// the program's own words. Called at most once a run.
void write_console_text(std::FILE* stream, const char* head, const char* tail);

// What write_console_text wrote, or a stream of nullptr when the run wrote no
// console text.
ConsoleText kept_console_text();

#endif  // KESTRABIN_CONSOLE_TEXT_H_
