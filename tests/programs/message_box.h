#ifndef KESTRABIN_TESTS_MESSAGE_BOX_H_
#define KESTRABIN_TESTS_MESSAGE_BOX_H_

#include <windows.h>

// For the test-only Windows programs that wait for a run's message box.

// The message box titled `caption`: a dialog ("#32770"), waited for a tenth
// of a second at a time for up to `seconds`; nullptr when none appears.
inline HWND wait_for_message_box(const wchar_t* caption, int seconds) {
  constexpr int kStepsPerSecond = 10;
  constexpr DWORD kStepMilliseconds = 1000 / kStepsPerSecond;
  for (int step = 0; step < seconds * kStepsPerSecond; ++step) {
    if (HWND box = FindWindowW(L"#32770", caption)) {
      return box;
    }
    Sleep(kStepMilliseconds);
  }
  return nullptr;
}

#endif  // KESTRABIN_TESTS_MESSAGE_BOX_H_
