#ifndef KESTRABIN_NOTICE_LINUX_DESKTOP_TOOL_TEXT_H_
#define KESTRABIN_NOTICE_LINUX_DESKTOP_TOOL_TEXT_H_

#include <cstddef>
#include <span>
#include <string_view>

// The text a desktop dialog tool is given: `option`, the notice's `text`,
// and, after a blank line, the `console` text when there is one to show,
// shortened in its middle where it is too long for the dialog (fit_console_text).
// Both tools take only valid UTF-8 (zenity refuses anything else before it
// shows a window), so a byte that starts no valid sequence, as in a name
// from a Latin-1 locale, becomes U+FFFD, as kdialog itself would show it.
// Written into `out` with a null character after it; false when it does not fit.
bool compose_tool_text(std::span<char> out, const char* option, const char* text,
                       std::string_view console);

// The tools' windows grow with their text and are never shortened to the
// monitor, so the console text is kept to this many lines of this many
// characters: zenity 4 fits 18 to 20 of the widest letters in a line of its
// dialog, and 24 lines under the notice keep the window, whichever tool's,
// within a monitor 768 pixels high.
inline constexpr std::size_t kToolConsoleLines = 24;
inline constexpr std::size_t kToolLineColumns = 20;
// Of those, the lines the path's start keeps; its end, with the file's name
// and the outcome, takes the rest but one, the line of the marker.
inline constexpr std::size_t kToolStartLines = 4;
// Stands, on a line of its own, for the middle left out: U+2026, the
// ellipsis, in UTF-8.
inline constexpr std::string_view kToolCutMarker = "\n\xe2\x80\xa6\n";

// How many lines `text` takes, kToolLineColumns characters to a line, broken
// as the tools break it: at a newline, else after the last blank or '/' that
// fits, else after the last character that fits.
std::size_t tool_lines(std::string_view text);

// The console text as a tool shows it: whole when it takes at most
// kToolConsoleLines lines, else its start and its end, to be shown around
// kToolCutMarker. Neither cuts a character in two.
struct ToolConsoleText {
  std::string_view start;
  std::string_view end;
  bool cut = false;
};
ToolConsoleText fit_console_text(std::string_view console);

// kdialog reads "\n" in its text as a line break and "\\" as one backslash,
// so a name holding either would be shown as something else. Doubles each
// backslash of the null-terminated `text`, in place, so that kdialog shows
// the text as given; false, leaving it as it was, when it does not fit.
bool double_backslashes(std::span<char> text);

// The most characters in a row of `text` with no blank or '/' among them:
// where a dialog tool could break a line, which it does nowhere else.
std::size_t longest_unbroken_run(std::string_view text);

#endif  // KESTRABIN_NOTICE_LINUX_DESKTOP_TOOL_TEXT_H_
