// A test-only Windows program: waits for the message box titled CAPTION and
// prints what it shows, read through USER32 as assistive tools read it: the
// height in pixels its text is set in, on a line of its own, then the text
// itself, in UTF-8.
//   notice_text CAPTION
// Ends with 0, or 1 when no such box appears within ten seconds.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <array>
#include <cstdio>
#include <string>

#include "message_box.h"

namespace {

constexpr int kBoxSeconds = 10;

// A message box is a dialog ("#32770"); its text is its one static control
// that holds text (another may hold an icon).
BOOL CALLBACK remember_text_control(HWND child, LPARAM found) {
  std::array<wchar_t, 16> name{};
  GetClassNameW(child, name.data(), static_cast<int>(name.size()));
  if (lstrcmpiW(name.data(), L"Static") != 0 || GetWindowTextLengthW(child) == 0) {
    return TRUE;
  }
  // EnumChildWindows hands back the pointer it was given, as an LPARAM.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

std::string utf8_text_of(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  const int length = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
  std::string utf8(static_cast<std::size_t>(length) * 4, '\0');
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(bytes));
  return utf8;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: notice_text CAPTION\n", stderr);
    return 2;
  }
  HWND box = wait_for_message_box(argv[1], kBoxSeconds);
  HWND text = nullptr;
  if (box != nullptr) {
    EnumChildWindows(box, remember_text_control, reinterpret_cast<LPARAM>(&text));
  }
  if (text == nullptr) {
    std::fputs("no message box with text\n", stderr);
    return 1;
  }
  RECT area{};
  GetClientRect(text, &area);
  _setmode(_fileno(stdout), _O_BINARY);
  const std::string shown = utf8_text_of(text);
  std::printf("%ld\n", area.bottom - area.top);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  return 0;
}
