// A test-only Windows program: starts a program that writes to a console and
// then shows a message box titled CAPTION, and once the box is up prints what
// that console window shows, read back as its characters, as a person sees
// them behind the box; then presses the box's OK and waits for the program.
//   console_window CAPTION drop FILE PARAMETERS
//     the shell opens FILE with PARAMETERS from a process with no console,
//     as Explorer does for a drop: the program gets a console of its own.
//   console_window CAPTION console CODEPAGE COMMAND
//     COMMAND runs in a console of ours whose output code page is CODEPAGE,
//     as from cmd.
// Prints, in UTF-8: the program's exit status (the DWORD Windows hands back,
// 4294967294 for -2) and the console's output code page once it has ended,
// one to a line, then what the console's cells show, row after row, up to
// its last character.
// Ends with 0, or 1 when any of that could not be done (said on stderr).
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "message_box.h"

namespace {

constexpr int kBoxSeconds = 30;
constexpr DWORD kEndMilliseconds = 30000;

int fail(const char* what) {
  std::fprintf(stderr, "console_window: %s (error %lu)\n", what, GetLastError());
  return 1;
}

bool open_from_no_console(const wchar_t* file, const wchar_t* parameters) {
  FreeConsole();
  // The shell's handlers expect a single-threaded apartment, as in Explorer.
  [[maybe_unused]] const HRESULT com =
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpFile = file;
  info.lpParameters = parameters;
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteExW(&info) != FALSE;
}

bool run_in_own_console(UINT code_page, const wchar_t* command) {
  FreeConsole();
  if (AllocConsole() == FALSE || SetConsoleOutputCP(code_page) == FALSE) {
    return false;
  }
  std::wstring line = command;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process) == FALSE) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

std::string utf8_of(const std::wstring& text) {
  std::string utf8(text.size() * 4, '\0');
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                          static_cast<int>(utf8.size()), nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(bytes));
  return utf8;
}

// What the console's cells hold, row after row, without the blanks after its
// last character: a line longer than the window goes on in the next row, so
// the rows are not split apart.
std::wstring shown_text(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO screen{};
  if (GetConsoleScreenBufferInfo(console, &screen) == FALSE) {
    return {};
  }
  std::wstring cells(
      static_cast<std::size_t>(screen.dwSize.X) * static_cast<std::size_t>(screen.dwSize.Y), L' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(console, cells.data(), static_cast<DWORD>(cells.size()), COORD{0, 0},
                              &read);
  cells.resize(read);
  cells.erase(cells.find_last_not_of(L' ') + 1);
  return cells;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5 || (std::wcscmp(argv[2], L"drop") != 0 && std::wcscmp(argv[2], L"console") != 0)) {
    std::fputs(
        "usage: console_window CAPTION drop FILE PARAMETERS\n"
        "       console_window CAPTION console CODEPAGE COMMAND\n",
        stderr);
    return 2;
  }
  // Our own report goes where we were asked from, not to the console we read.
  HANDLE report = GetStdHandle(STD_OUTPUT_HANDLE);
  const bool drop = std::wcscmp(argv[2], L"drop") == 0;
  const bool started =
      drop ? open_from_no_console(argv[3], argv[4])
           : run_in_own_console(static_cast<UINT>(std::wcstoul(argv[3], nullptr, 10)), argv[4]);
  if (!started) {
    return fail("the program did not start");
  }
  // The program writes its console text before it shows the box.
  HWND box = wait_for_message_box(argv[1], kBoxSeconds);
  DWORD pid = 0;
  if (box == nullptr || GetWindowThreadProcessId(box, &pid) == 0) {
    return fail("no message box appeared");
  }
  HANDLE program = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (program == nullptr || (drop && AttachConsole(pid) == FALSE)) {
    return fail("the program's console cannot be reached");
  }
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  const std::wstring shown = shown_text(console);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  DWORD status = 0;
  if (WaitForSingleObject(program, kEndMilliseconds) != WAIT_OBJECT_0 ||
      GetExitCodeProcess(program, &status) == FALSE) {
    return fail("the program did not end once its box was pressed");
  }
  const std::string text =
      std::to_string(status) + "\n" + std::to_string(GetConsoleOutputCP()) + "\n" + utf8_of(shown);
  DWORD written = 0;
  WriteFile(report, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  return 0;
}
