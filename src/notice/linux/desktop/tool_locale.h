#ifndef KESTRABIN_NOTICE_LINUX_DESKTOP_TOOL_LOCALE_H_
#define KESTRABIN_NOTICE_LINUX_DESKTOP_TOOL_LOCALE_H_

// The locale a dialog tool started with our environment will take, as the C
// library loads it for setlocale(LC_ALL, ""), which GTK and Qt call: by what
// the system has installed, not by the variables' spelling.
enum class ToolLocale {
  Utf8,       // it loads, and reads text as UTF-8
  OtherText,  // it loads, and reads text in another character set (C, Latin-1)
  NotLoaded,  // a category names a locale that is not installed: the tool falls back to C
};

ToolLocale tool_locale();

#endif  // KESTRABIN_NOTICE_LINUX_DESKTOP_TOOL_LOCALE_H_
