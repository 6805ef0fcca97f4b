#ifndef KESTRABIN_NOTICE_LINUX_DESKTOP_DIALOG_TOOL_H_
#define KESTRABIN_NOTICE_LINUX_DESKTOP_DIALOG_TOOL_H_

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <span>

#include "notice/linux/desktop/subprocess.h"
#include "notice/linux/notice_result.h"

struct NoticeText;

// Internal to each includer, desktop_dialog.cc and its test.
// NOLINTBEGIN(cert-dcl59-cpp,misc-definitions-in-headers)
namespace {

// One run of a dialog tool, which its user puts together.
struct Command;

// A desktop's dialog tool: its name, how it reads a notice, and how its end
// reads as the notice's.
struct DialogTool {
  const char* name;
  // Its exit status when the user closes the window instead of pressing OK.
  int closed_status;
  // The other statuses it may exit with once its window is up: the display
  // lost under it, a timeout. None of them tells that nothing was shown.
  std::span<const int> statuses_after_showing;
  bool (*fill_arguments)(const NoticeText& notice, Command& command);
};

// The signals a program raises on itself when it crashes or aborts. Every
// other signal came from outside, as a force-quit or the OOM killer sends it,
// most likely to a window the user saw.
constexpr std::array kCrashSignals{SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP};

// Whether the tool said it could not reach the display, on standard error,
// which is read for that alone: GTK exits then with 1, as for a closed
// window, and Qt aborts.
bool could_not_open_display(const SubprocessResult& run) {
  const char* said = run.error_head.data();
  return std::strstr(said, "cannot open display") != nullptr ||
         std::strstr(said, "could not connect to display") != nullptr;
}

// Whether the tool failed in a way that no window of its own ends with: an
// exit status it gives only for an error (zenity's 255 for arguments it
// refuses), or a crash. Such failures come as it reads its arguments or sets
// up its toolkit, before any window: the next way then shows the notice.
bool failed_by_itself(const SubprocessResult& run, const DialogTool& tool) {
  if (run.end == SubprocessEnd::Signalled) {
    return std::find(kCrashSignals.begin(), kCrashSignals.end(), run.status) != kCrashSignals.end();
  }
  const auto& after_showing = tool.statuses_after_showing;
  return run.end == SubprocessEnd::Exited && run.status != 0 && run.status != tool.closed_status &&
         std::find(after_showing.begin(), after_showing.end(), run.status) == after_showing.end();
}

// How the tool's run ended, for the notice. OK ends it with 0 and closing the
// window with the tool's own status (zenity 1, kdialog 2). A tool that could
// not be executed, said it could not reach the display, or failed by itself
// showed nothing. Any other end (a status its window may end with, a signal
// from outside) may have come after its window appeared, and no second
// notice may follow it.
NoticeResult result_of(const SubprocessResult& run, const DialogTool& tool) {
  if (run.end == SubprocessEnd::NotStarted || could_not_open_display(run) ||
      failed_by_itself(run, tool)) {
    return NoticeResult::NotShown;
  }
  const bool acknowledged =
      run.end == SubprocessEnd::Exited && (run.status == 0 || run.status == tool.closed_status);
  return acknowledged ? NoticeResult::Dismissed : NoticeResult::Ended;
}

}  // namespace
// NOLINTEND(cert-dcl59-cpp,misc-definitions-in-headers)

#endif  // KESTRABIN_NOTICE_LINUX_DESKTOP_DIALOG_TOOL_H_
