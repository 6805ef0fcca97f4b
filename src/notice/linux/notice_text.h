#ifndef KESTRABIN_NOTICE_LINUX_NOTICE_TEXT_H_
#define KESTRABIN_NOTICE_LINUX_NOTICE_TEXT_H_

#include <span>
#include <string_view>

#include "console_text.h"
#include "text/visible_text.h"

// What the notice says: the outcome's text and caption, and the run's
// console text, which a dialog shows too where no terminal showed it.
struct NoticeText {
  const char* text;
  const char* caption;
  ConsoleText console;  // as the run wrote it
  bool console_seen;    // it went to a terminal, which shows it already
};

// The notice for `text` and `caption`, with the run's console text. Where
// the console text went is asked at once: our own dialog puts standard error
// aside while it lives, and its terminal could no longer be seen then.
NoticeText notice_text_of(const char* text, const char* caption);

// The room a dialog's copy of the console text may take: every character
// of a name may be shown by its visible form.
inline constexpr std::size_t kShownConsoleTextRoom = kMostVisibleBytesPerByte * kConsoleTextRoom;

// The console text for a dialog to show under the notice's text, joined in
// `room` and without its final newline, with the name in it in its visible
// form (text/visible_text.h): a name cannot hide its letters, reorder the
// program's words or imitate them. Empty where a terminal showed it, or
// where there is none (or it does not fit kShownConsoleTextRoom, which no
// text a Linux run writes does not). A launch from a file manager sends it nowhere a person looks.
// Joined only once a dialog is to be shown, so a run without one spends
// nothing on it.
std::string_view unseen_console_text(const NoticeText& notice, std::span<char> room);

// Whether the run failed: its console text went to standard error.
bool reports_failure(const NoticeText& notice);

#endif  // KESTRABIN_NOTICE_LINUX_NOTICE_TEXT_H_
