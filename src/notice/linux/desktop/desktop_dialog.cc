#include "notice/linux/desktop/desktop_dialog.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <string_view>

#include "console_text.h"

#include "notice/linux/desktop/dialog_tool.h"
#include "notice/linux/desktop/needed_library.h"
#include "notice/linux/desktop/path_lookup.h"
#include "notice/linux/desktop/subprocess.h"
#include "notice/linux/desktop/tool_locale.h"
#include "notice/linux/desktop/tool_text.h"
#include "notice/linux/display/display_reach.h"
#include "notice/linux/notice_interrupts.h"
#include "notice/linux/notice_text.h"

namespace {

// One run of a dialog tool: its path and arguments, and room for the
// arguments that have to be put together.
struct Command {
  std::array<char, PATH_MAX> path{};
  std::array<char, 256> title{};
  // Room for the text with every byte of the console text shown by its
  // visible form, whose one backslash kdialog needs doubled.
  std::array<char, kShownConsoleTextRoom + kConsoleTextRoom + 1024> text{};
  std::array<char, kShownConsoleTextRoom> console{};  // the console text, joined
  std::array<const char*, 10> argv{};
};

// One display variable and how to find out whether what it names answers.
struct DisplayCheck {
  const char* variable;
  DisplayReach (*reach)(const NoticeInterrupts& interrupts);
};

constexpr std::array kDisplayChecks{DisplayCheck{"WAYLAND_DISPLAY", reach_wayland_display},
                                    DisplayCheck{"DISPLAY", reach_x_display}};

bool has_display() {
  return std::any_of(kDisplayChecks.begin(), kDisplayChecks.end(), [](const DisplayCheck& check) {
    return named_display(check.variable) != nullptr;
  });
}

// False when `value` does not fit: the notice is then left to a way that
// shows it whole.
template <std::size_t N>
bool join(std::array<char, N>& buffer, const char* option, const char* value) {
  const int written = std::snprintf(buffer.data(), buffer.size(), "%s%s", option, value);
  return written > 0 && static_cast<std::size_t>(written) < buffer.size();
}

// A path with a name longer than this, in characters, cannot be wrapped by
// GTK, which breaks lines only at blanks and '/', within its dialog's width.
constexpr std::size_t kLongestWrappableRun = 60;

// zenity on GTK 3 draws no icon for an empty icon name, as the Windows box
// has none; zenity 4 draws the theme's missing-image sign for any name it
// cannot find, empty or not, and so keeps its own icon: the information
// sign, or the error sign for a failure. Which GTK it is linked against is
// read from its file, as running it to ask would cost a second start.
constexpr std::string_view kGtk3 = "libgtk-3.so.0";

// GTK's message dialog. --no-markup shows "&" and "<" as typed; --ok-label
// names the one button OK in every locale. Lines longer than the dialog wrap
// at blanks and '/'; a line with a name too long to wrap is ellipsized on the
// screen instead, and read whole by screen readers. A path too long for the
// window is shortened before zenity sees it (compose_tool_text).
bool zenity_arguments(const NoticeText& notice, Command& command) {
  const std::string_view console = unseen_console_text(notice, command.console);
  if (!join(command.title, "--title=", notice.caption) ||
      !compose_tool_text(command.text, "--text=", notice.text, console)) {
    return false;
  }
  const bool without_icon = program_needs_library(command.path.data(), kGtk3);
  const bool too_long_to_wrap = longest_unbroken_run(console) > kLongestWrappableRun;
  std::size_t count = 0;
  for (const char* argument : std::initializer_list<const char*>{
           "zenity", command.title.data(),
           !without_icon && reports_failure(notice) ? "--error" : "--info",
           without_icon ? "--icon-name=" : nullptr, "--no-markup", "--ok-label=OK",
           command.text.data(), too_long_to_wrap ? "--ellipsize" : nullptr}) {
    if (argument != nullptr) {
      command.argv[count++] = argument;
    }
  }
  command.argv[count] = nullptr;
  return true;
}

// KDE's message box, its error box for a failure: each has an icon, and
// kdialog offers no box without one. It takes the text as rich text only
// when its first line looks like HTML, which none of ours does; a lone "&"
// shows as typed, and a backslash once doubled. It wraps long lines itself.
bool kdialog_arguments(const NoticeText& notice, Command& command) {
  if (!compose_tool_text(command.text, "", notice.text,
                         unseen_console_text(notice, command.console)) ||
      !double_backslashes(command.text)) {
    return false;
  }
  command.argv = {"kdialog",           "--title", notice.caption,
                  "--ok-label",        "OK",      reports_failure(notice) ? "--error" : "--msgbox",
                  command.text.data(), nullptr};
  return true;
}

// Both tools exit with 1 when their display goes away under the window (GTK
// and Qt alike), and zenity with 5 when a timeout closes it. kdialog exits
// with 1 for arguments it refuses, too: that cannot be told apart.
constexpr int kDisplayLostStatus = 1;
constexpr int kZenityTimeoutStatus = 5;
constexpr std::array kZenityStatusesAfterShowing{kDisplayLostStatus, kZenityTimeoutStatus};
constexpr std::array kKdialogStatusesAfterShowing{kDisplayLostStatus};

constexpr DialogTool kZenity{"zenity", 1, kZenityStatusesAfterShowing, zenity_arguments};
constexpr DialogTool kKdialog{"kdialog", 2, kKdialogStatusesAfterShowing, kdialog_arguments};

// The desktop's own tool first; zenity serves any desktop.
std::span<const DialogTool> tools_for_this_desktop() {
  static constexpr std::array kKdeTools{kKdialog, kZenity};
  static constexpr std::array kOtherTools{kZenity};
  if (desktop_is("KDE")) {
    return kKdeTools;
  }
  return kOtherTools;
}

// The tools read their arguments in the locale's character set. In one that
// is not UTF-8, such as the C locale of a bare session, zenity refuses a
// text outside ASCII before it shows anything: such a text is then given as
// UTF-8. A locale that loads keeps its language for the tools' messages, with
// C.UTF-8's characters; one that names a locale not installed would leave
// the tool in C whole, so C.UTF-8 then stands for all of it.
void read_text_as_utf8(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80U; });
  if (ascii) {
    return;
  }
  const ToolLocale locale = tool_locale();
  if (locale == ToolLocale::Utf8) {
    return;
  }
  const char* all = std::getenv("LC_ALL");
  const bool whole = locale == ToolLocale::NotLoaded || (all != nullptr && *all != '\0');
  setenv(whole ? "LC_ALL" : "LC_CTYPE", "C.UTF-8", 1);
}

// Checks each display the session names before a tool may wait on it for
// ever; one that does not answer is unset, so that neither the tool nor the
// rest of the notice uses it. Answers when any display is left.
DisplayReach keep_displays_that_answer(const NoticeInterrupts& interrupts) {
  bool any = false;
  for (const DisplayCheck& check : kDisplayChecks) {
    if (named_display(check.variable) == nullptr) {
      continue;
    }
    const DisplayReach reach = check.reach(interrupts);
    if (reach == DisplayReach::Interrupted) {
      return reach;
    }
    any = any || reach == DisplayReach::Answers;
    if (reach != DisplayReach::Answers) {
      unsetenv(check.variable);
    }
  }
  return any ? DisplayReach::Answers : DisplayReach::NoAnswer;
}

// The tools in turn, on the displays that answer. Apart from the check for a
// display, so that a run without one never sets up the commands' room on the
// stack: its pages would be touched, and faulted in, on every run.
[[gnu::noinline]] NoticeResult show_with_a_tool(const NoticeText& notice,
                                                NoticeInterrupts& interrupts) {
  bool displays_checked = false;
  for (const DialogTool& tool : tools_for_this_desktop()) {
    Command command;
    if (!find_on_path(tool.name, command.path) || !tool.fill_arguments(notice, command)) {
      continue;
    }
    // Only once there is a tool to start: our own dialog checks X itself.
    if (!displays_checked) {
      displays_checked = true;
      interrupts.hold();
      const DisplayReach reach = keep_displays_that_answer(interrupts);
      if (reach != DisplayReach::Answers) {
        return reach == DisplayReach::Interrupted ? NoticeResult::Ended : NoticeResult::NotShown;
      }
    }
    read_text_as_utf8(command.text.data());
    const SubprocessResult run =
        run_subprocess(command.path.data(), command.argv.data(), interrupts);
    if (run.end == SubprocessEnd::Interrupted) {
      return NoticeResult::Ended;
    }
    const NoticeResult result = result_of(run, tool);
    if (result != NoticeResult::NotShown) {
      return result;
    }
  }
  return NoticeResult::NotShown;
}

}  // namespace

NoticeResult show_desktop_dialog(const NoticeText& notice, NoticeInterrupts& interrupts) {
  if (!has_display()) {
    return NoticeResult::NotShown;
  }
  return show_with_a_tool(notice, interrupts);
}
