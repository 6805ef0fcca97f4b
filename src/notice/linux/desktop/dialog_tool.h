#ifndef KESTRABIN_NOTICE_LINUX_DESKTOP_DIALOG_TOOL_H_
#define KESTRABIN_NOTICE_LINUX_DESKTOP_DIALOG_TOOL_H_

#include <cstring>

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
  bool (*fill_arguments)(const NoticeText& notice, Command& command);
};

// Whether the tool said it could not reach the display, on standard error,
// which is read for that alone: GTK exits then with 1, as for a closed
// window, and Qt aborts.
bool could_not_open_display(const SubprocessResult& run) {
  const char* said = run.error_head.data();
  return std::strstr(said, "cannot open display") != nullptr ||
         std::strstr(said, "could not connect to display") != nullptr;
}

// How the tool's run ended, for the notice. OK ends it with 0 and closing the
// window with the tool's own status (zenity 1, kdialog 2). A tool that could
// not be executed, or said it could not reach the display, showed nothing.
// Any other end (another status, or a signal: a force-quit, the OOM killer, a
// crash) may have come after its window appeared, and no second notice may
// follow it.
NoticeResult result_of(const SubprocessResult& run, const DialogTool& tool) {
  if (run.end == SubprocessEnd::NotStarted || could_not_open_display(run)) {
    return NoticeResult::NotShown;
  }
  const bool acknowledged =
      run.end == SubprocessEnd::Exited && (run.status == 0 || run.status == tool.closed_status);
  return acknowledged ? NoticeResult::Dismissed : NoticeResult::Ended;
}

}  // namespace
// NOLINTEND(cert-dcl59-cpp,misc-definitions-in-headers)

#endif  // KESTRABIN_NOTICE_LINUX_DESKTOP_DIALOG_TOOL_H_
