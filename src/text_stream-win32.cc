#include <windows.h>

#include <io.h>

#include "text_stream.h"

namespace {

// The console behind `stream`, or nullptr when it is a file, a pipe or closed.
HANDLE console_of(std::FILE* stream) {
  // _get_osfhandle hands the handle back as an integer.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  auto* handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

// The UTF-16 units of `text` (not its terminating null), which is in the
// run's ANSI code page: UTF-8 where the manifest's code page is honoured,
// the system's own on older Windows. Returns where the units end.
wchar_t* convert(const char* text, wchar_t* out, int room) {
  const int units = MultiByteToWideChar(CP_ACP, 0, text, -1, out, room);
  return units > 0 ? out + units - 1 : out;
}

int units_of(const char* text) { return MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0); }

// Converting leaves the console's code page alone: the user's cmd window
// keeps whatever it was set to. Without memory for the conversion, the bytes.
void write_to_console(HANDLE console, std::FILE* stream, const char* head, const char* tail) {
  const int room = units_of(head) + units_of(tail);
  auto* wide = static_cast<wchar_t*>(
      HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(room) * sizeof(wchar_t)));
  if (wide == nullptr) {
    std::fprintf(stream, "%s%s", head, tail);
    return;
  }
  wchar_t* end = convert(head, wide, room);
  end = convert(tail, end, room - static_cast<int>(end - wide));
  DWORD written = 0;
  WriteConsoleW(console, wide, static_cast<DWORD>(end - wide), &written, nullptr);
  HeapFree(GetProcessHeap(), 0, wide);
}

}  // namespace

void write_text(std::FILE* stream, const char* head, const char* tail) {
  if (HANDLE console = console_of(stream)) {
    write_to_console(console, stream, head, tail);
  } else {
    std::fprintf(stream, "%s%s", head, tail);
  }
}
