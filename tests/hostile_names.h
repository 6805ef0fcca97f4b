#ifndef KESTRABIN_TESTS_HOSTILE_NAMES_H_
#define KESTRABIN_TESTS_HOSTILE_NAMES_H_

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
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

// Locales a login may set: the C locale, UTF-8, a UTF-8 locale the system
// does not have installed, and Latin-1, which is made here.
struct LoginLocale {
  const char* name;
  const char* lang;
  bool made_here;  // by login_environment, with localedef
};

inline const std::vector<LoginLocale> kLoginLocales{{"C", "C", false},
                                                    {"CUtf8", "C.UTF-8", false},
                                                    {"MissingUtf8", "en_US.UTF-8", false},
                                                    {"Latin1", "fr_FR.ISO-8859-1", true}};

// The variables a login sets for `locale`. A locale made here is made once,
// by localedef, in a folder of the build tree that LOCPATH then names (the
// build tree is the same in another system's root); empty when it cannot
// be made (scripts/install-deps.sh installs what it needs).
inline std::vector<std::string> login_environment(const LoginLocale& locale) {
  const std::string lang = std::string("LANG=") + locale.lang;
  if (!locale.made_here) {
    return {lang};
  }
  static const std::string folder = [] {
    std::string path = std::filesystem::current_path().string() + "/made-locales";
    std::filesystem::create_directories(path);
    return path;
  }();
  const std::string made = folder + "/" + locale.lang;
  if (!std::filesystem::exists(made + "/LC_CTYPE")) {
    const std::string name(locale.lang);
    const auto dot = name.find('.');
    const ChildResult run = run_child(
        {"/usr/bin/localedef", "-i", name.substr(0, dot), "-f", name.substr(dot + 1), made});
    if (run.exit_code != 0) {
      return {};
    }
  }
  return {lang, "LOCPATH=" + folder};
}

// A table's row: one hostile name under one login locale.
struct HostileNameInLocale : cases::Named {
  const HostileName* hostile;
  const LoginLocale* locale;
};

// Every hostile name under every login locale, each row named after both.
inline std::vector<HostileNameInLocale> hostile_names_in_locales() {
  static std::deque<std::string> names;  // the rows' names last the run
  std::vector<HostileNameInLocale> rows;
  for (const HostileName& hostile : kHostileNames) {
    for (const LoginLocale& locale : kLoginLocales) {
      names.push_back(std::string(hostile.name) + locale.name);
      rows.push_back(HostileNameInLocale{{names.back().c_str()}, &hostile, &locale});
    }
  }
  return rows;
}

#endif  // KESTRABIN_TESTS_HOSTILE_NAMES_H_
