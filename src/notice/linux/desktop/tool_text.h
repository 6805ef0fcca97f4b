#ifndef KESTRABIN_NOTICE_LINUX_DESKTOP_TOOL_TEXT_H_
#define KESTRABIN_NOTICE_LINUX_DESKTOP_TOOL_TEXT_H_

#include <cstddef>
#include <span>
#include <string_view>

// The text a desktop dialog tool is given: `option`, the notice's `text`,
// and, after a blank line, the `console` text when there is one to show. Both tools
// take only valid UTF-8 (zenity refuses anything else before it shows a
// window), so a byte that starts no valid sequence, as in a name from a
// Latin-1 locale, becomes U+FFFD, as kdialog itself would show it. Written
// into `out` with a null character after it; false when it does not fit.
bool compose_tool_text(std::span<char> out, const char* option, const char* text,
                       std::string_view console);

// kdialog reads "\n" in its text as a line break and "\\" as one backslash,
// so a name holding either would be shown as something else. Doubles each
// backslash of the null-terminated `text`, in place, so that kdialog shows
// the text as given; false, leaving it as it was, when it does not fit.
bool double_backslashes(std::span<char> text);

// The most characters in a row of `text` with no blank or '/' among them:
// where a dialog tool could break a line, which it does nowhere else.
std::size_t longest_unbroken_run(std::string_view text);

#endif  // KESTRABIN_NOTICE_LINUX_DESKTOP_TOOL_TEXT_H_
