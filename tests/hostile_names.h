#ifndef KESTRABIN_TESTS_HOSTILE_NAMES_H_
#define KESTRABIN_TESTS_HOSTILE_NAMES_H_

#include <deque>
#include <string>
#include <vector>

#include "named_case.h"

// U+202E RIGHT-TO-LEFT OVERRIDE, which a file's name can hold to make the
// text after it read backwards. Put together byte by byte: a literal that
// holds it is the very thing the compiler's checks warn of.
inline const std::string kRightToLeftOverride{'\xe2', '\x80', '\xae'};

// A file named so as to make the dialog lie, hide letters or act on the
// tool, and the name as every dialog shows it (text/visible_text.h).
struct HostileName {
  const char* name;
  std::string file_name;
  std::string shown;
};

inline const std::vector<HostileName> kHostileNames{
    // Backslashes are no escapes, to either tool or to a reader.
    {"Backslashes", R"(a\nb\\c\td.swf)", R"(a\\nb\\\\c\\td.swf)"},
    // Read right to left from U+202E, it would seem to end in ".swf".
    {"RightToLeftOverride", "invoice" + kRightToLeftOverride + "fws.exe",
     R"(invoice\u{202E}fws.exe)"},
    // Its newlines would make a second report, naming another file.
    {"FakeReport", "x.swf (original swf version=5) update version 9\n\ngood.swf",
     "x.swf (original swf version=5) update version 9\\n\\ngood.swf"},
    {"ZeroWidthCharacters",
     "mo\xe2\x80\x8bvi\xe2\x80\x8d"
     "e\xef\xbb\xbf.swf",
     R"(mo\u{200B}vi\u{200D}e\u{FEFF}.swf)"},
    {"Controls",
     "a\tb\x1b]0;t\x07"
     "c\rd.swf",
     R"(a\tb\x1B]0;t\x07c\rd.swf)"},
};

// Locales a login may set: the C locale, UTF-8, and a UTF-8 locale the
// system does not have installed.
struct LoginLocale {
  const char* name;
  const char* variable;
};

inline const std::vector<LoginLocale> kLoginLocales{
    {"C", "LANG=C"}, {"CUtf8", "LANG=C.UTF-8"}, {"MissingUtf8", "LANG=en_US.UTF-8"}};

// A table's row: one hostile name under one login locale.
struct HostileNameInLocale : cases::Named {
  const HostileName* hostile;
  const char* locale;  // LANG=...
};

// Every hostile name under every login locale, each row named after both.
inline std::vector<HostileNameInLocale> hostile_names_in_locales() {
  static std::deque<std::string> names;  // the rows' names last the run
  std::vector<HostileNameInLocale> rows;
  for (const HostileName& hostile : kHostileNames) {
    for (const LoginLocale& locale : kLoginLocales) {
      names.push_back(std::string(hostile.name) + locale.name);
      rows.push_back(HostileNameInLocale{{names.back().c_str()}, &hostile, locale.variable});
    }
  }
  return rows;
}

#endif  // KESTRABIN_TESTS_HOSTILE_NAMES_H_
