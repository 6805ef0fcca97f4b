#ifndef KESTRABIN_NOTICE_LINUX_NOTICE_TEXT_H_
#define KESTRABIN_NOTICE_LINUX_NOTICE_TEXT_H_

#include <string_view>

// What the notice says: the outcome's text, and for a dialog, the run's
// console text where no terminal showed it (a launch from a file manager
// sends it nowhere a person looks), as written but for its final newline.
struct NoticeText {
  const char* text;
  const char* caption;
  std::string_view console;  // empty when a terminal showed it, or there is none
  bool failure;              // the run failed: its console text went to standard error
};

#endif  // KESTRABIN_NOTICE_LINUX_NOTICE_TEXT_H_
