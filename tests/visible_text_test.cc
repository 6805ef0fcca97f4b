// The visible form of a name, in the same process: what a terminal and the
// dialogs show of each character that would act on a terminal, reorder the
// text around it or draw as nothing, and that every other character, in any
// script, stays itself; and the dialogs' copy of the console text, which all
// three ways show.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "hostile_names.h"
#include "named_case.h"
#include "notice/linux/notice_text.h"
#include "text/visible_text.h"

namespace {

struct VisibleCase : cases::Named {
  std::string text;
  std::string on_a_terminal;
  std::string in_a_dialog;
};

class VisibleForm : public testing::TestWithParam<VisibleCase> {};

std::string visible(std::string_view text, ShownVisibly which) {
  std::string out(kMostVisibleBytesPerByte * text.size(), '\0');
  const VisibleSpan span = write_visible(text, which, out);
  EXPECT_EQ(span.read, text.size());
  out.resize(span.written);
  return out;
}

TEST_P(VisibleForm, ShowsWhatWouldActHideOrReorder) {
  const VisibleCase& c = GetParam();
  EXPECT_EQ(visible(c.text, ShownVisibly::Controls), c.on_a_terminal);
  EXPECT_EQ(visible(c.text, ShownVisibly::ControlsAndFormat), c.in_a_dialog);
}

// A row whose text shows the same way on a terminal and in a dialog.
VisibleCase everywhere(const char* name, const std::string& text, const std::string& shown) {
  return {{name}, text, shown, shown};
}

// A row whose text a terminal shows as it is, and a dialog visibly.
VisibleCase in_dialogs(const char* name, const std::string& text, const std::string& shown) {
  return {{name}, text, text, shown};
}

INSTANTIATE_TEST_SUITE_P(
    Names, VisibleForm,
    testing::Values(
        everywhere("Ascii", "/home/me/movie (1).swf", "/home/me/movie (1).swf"),
        everywhere("OtherScripts", "фильм 動画 فيلم סרט.swf", "фильм 動画 فيلم סרט.swf"),
        everywhere("CombiningMarks", "cafe\xcc\x81 n\xcc\x83.swf", "cafe\xcc\x81 n\xcc\x83.swf"),
        everywhere("EmojiWithVariationSelector", "\xe2\x9d\xa4\xef\xb8\x8f.swf",
                   "\xe2\x9d\xa4\xef\xb8\x8f.swf"),
        // A name's own backslash is doubled, so that no name imitates a form.
        everywhere("Backslashes", "a\\nb\\\\c.swf", "a\\\\nb\\\\\\\\c.swf"),
        everywhere("NewlineTabReturn", "a\nb\tc\rd.swf", "a\\nb\\tc\\rd.swf"),
        everywhere("FakeReport", "x.swf (original swf version=5) update version 9\n\ngood.swf",
                   "x.swf (original swf version=5) update version 9\\n\\ngood.swf"),
        // An escape sequence that would set a terminal's title.
        everywhere("EscapeSequence", "\x1b]0;pwned\x07.swf", "\\x1B]0;pwned\\x07.swf"),
        everywhere("Delete", "a\x7f.swf", "a\\x7F.swf"),
        everywhere("C1Controls",
                   "a\xc2\x85"
                   "b\xc2\x9b"
                   "c.swf",
                   "a\\u{0085}b\\u{009B}c.swf"),
        // 0x9B alone is a terminal's CSI where it reads Latin-1.
        everywhere("LoneC1Byte",
                   "a\x9b"
                   "1m.swf",
                   "a\\x9B1m.swf"),
        // Other bytes that are no UTF-8 stay as they are, for a dialog to mend.
        everywhere("Latin1Name", "caf\xe9 \xc3\xe9.swf", "caf\xe9 \xc3\xe9.swf"),
        everywhere("OverlongForm", "\xe0\x82\xa9.swf", "\xe0\\x82\xa9.swf"),
        in_dialogs("RightToLeftOverride", "invoice" + kRightToLeftOverride + "fws.exe",
                   R"(invoice\u{202E}fws.exe)"),
        in_dialogs("BidiMarksAndIsolates", "\xe2\x80\x8f\xd8\x9c\xe2\x81\xa6x\xe2\x81\xa9.swf",
                   "\\u{200F}\\u{061C}\\u{2066}x\\u{2069}.swf"),
        in_dialogs("ZeroWidthCharacters",
                   "mo\xe2\x80\x8bvi\xe2\x80\x8d"
                   "e\xef\xbb\xbf\xcd\x8f.swf",
                   "mo\\u{200B}vi\\u{200D}e\\u{FEFF}\\u{034F}.swf"),
        in_dialogs("Separators",
                   "a\xe2\x80\xa8"
                   "b\xe2\x80\xa9"
                   "c.swf",
                   "a\\u{2028}b\\u{2029}c.swf"),
        in_dialogs("SoftHyphenAndTag",
                   "a\xc2\xad"
                   "b\xf3\xa0\x80\x81"
                   "c.swf",
                   "a\\u{00AD}b\\u{E0001}c.swf")),
    CaseName());

// The dialogs' and the terminal's room is four bytes for each byte of the
// text: no character, valid or not, has a longer form.
TEST(VisibleForm, NeverTakesMoreThanItsRoomPerByte) {
  std::vector<std::string> texts;
  texts.reserve(0x100);
  for (int byte = 0; byte < 0x100; ++byte) {
    texts.emplace_back(1, static_cast<char>(byte));
  }
  for (const char* character :
       {"\xc2\x85", "\xc2\xad", "\xcd\x8f", "\xd8\x9c", kRightToLeftOverride.c_str(),
        "\xef\xbb\xbf", "\xf0\x9d\x85\xb3", "\xf3\xa0\x81\xbf"}) {
    texts.emplace_back(character);
  }
  for (const std::string& text : texts) {
    const std::string shown = visible(text, ShownVisibly::ControlsAndFormat);
    EXPECT_LE(shown.size(), kMostVisibleBytesPerByte * text.size())
        << testing::PrintToString(text) << " shows as " << shown;
  }
}

// Short of room, only whole forms are written: never half a form, which
// would read as something else, nor half a character.
TEST(VisibleForm, WritesWholeFormsOnly) {
  const std::string text = "ab\ncd" + kRightToLeftOverride;
  struct Room {
    std::size_t size;
    std::size_t read;
    std::string written;
  };
  for (const Room& room :
       {Room{2, 2, "ab"}, Room{3, 2, "ab"}, Room{4, 3, "ab\\n"}, Room{7, 5, "ab\\ncd"},
        Room{13, 5, "ab\\ncd"}, Room{14, 8, "ab\\ncd\\u{202E}"}}) {
    std::string out(room.size, '\0');
    const VisibleSpan span = write_visible(text, ShownVisibly::ControlsAndFormat, out);
    EXPECT_EQ(span.read, room.read) << room.size;
    EXPECT_EQ(out.substr(0, span.written), room.written) << room.size;
  }
}

// The console text a dialog shows: the name (the head) in its visible form,
// the program's own words (the tail) as written, without the final newline
// of an error text; nothing where a terminal showed it or none was written.
struct ConsoleCopyCase : cases::Named {
  std::FILE* stream;
  bool seen;
  const char* head;
  const char* tail;
  std::string shown;
};

class DialogConsoleCopy : public testing::TestWithParam<ConsoleCopyCase> {};

TEST_P(DialogConsoleCopy, ShowsTheNameVisiblyAndTheProgramsWordsAsWritten) {
  const ConsoleCopyCase& c = GetParam();
  const NoticeText notice{"notice", "Kestrabin", ConsoleText{c.stream, c.head, c.tail}, c.seen};
  std::array<char, kShownConsoleTextRoom> room{};
  EXPECT_EQ(unseen_console_text(notice, room), c.shown);
}

const std::string kLongestPath(4095, '\x1b');

INSTANTIATE_TEST_SUITE_P(
    Texts, DialogConsoleCopy,
    testing::Values(
        ConsoleCopyCase{"Patched", stdout, false, "/m/movie.swf",
                        " (original swf version=5) update version 9",
                        "/m/movie.swf (original swf version=5) update version 9"},
        ConsoleCopyCase{"FakeReportInTheName", stdout, false,
                        "/m/x.swf (original swf version=5) update version 9\n\n/m/good.swf",
                        " (original swf version=6) update version 9",
                        "/m/x.swf (original swf version=5) update version 9\\n\\n/m/good.swf"
                        " (original swf version=6) update version 9"},
        ConsoleCopyCase{"Failure", stderr, false, "Permission denied", "\n", "Permission denied"},
        ConsoleCopyCase{"SeenOnATerminal", stdout, true, "/m/a.swf", " (...)", ""},
        ConsoleCopyCase{"NoneWritten", nullptr, false, nullptr, nullptr, ""},
        // The longest name the system opens, every byte a control: it fits.
        ConsoleCopyCase{"LongestPathAllControls", stdout, false, kLongestPath.c_str(), " (x)",
                        [] {
                          std::string shown;
                          for (std::size_t i = 0; i < kLongestPath.size(); ++i) {
                            shown += "\\x1B";
                          }
                          return shown + " (x)";
                        }()}),
    CaseName());

}  // namespace
