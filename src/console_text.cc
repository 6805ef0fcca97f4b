#include "console_text.h"

#include <array>
#include <cstring>

namespace {

// The text and the null character that ends it.
std::array<char, kConsoleTextRoom + 1> g_kept;
ConsoleText g_console_text;

}  // namespace

void write_console_text(std::FILE* stream, const char* head, const char* tail) {
  const std::size_t head_length = std::strlen(head);
  const std::size_t length = head_length + std::strlen(tail);
  if (length > kConsoleTextRoom) {
    std::fputs(head, stream);
    std::fputs(tail, stream);
    return;
  }
  std::memcpy(g_kept.data(), head, head_length);
  std::memcpy(g_kept.data() + head_length, tail, length - head_length);
  g_kept[length] = '\0';
  g_console_text = ConsoleText{stream, std::string_view(g_kept.data(), length)};
  std::fputs(g_kept.data(), stream);
}

ConsoleText kept_console_text() { return g_console_text; }
