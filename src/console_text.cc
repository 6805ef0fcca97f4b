/*
 * Writes the run's console text through write_text and keeps its stream and both pointers, which
 * kept_console_text later returns.
 */
#include "console_text.h"

#include "text_stream.h"

namespace {

ConsoleText g_console_text;

}  // namespace

void write_console_text(std::FILE* stream, const char* head, const char* tail) {
  g_console_text = ConsoleText{stream, head, tail};
  write_text(stream, head, tail);
}

ConsoleText kept_console_text() { return g_console_text; }
