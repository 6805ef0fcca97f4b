// The dialogs' text, in the same process: what the desktop's tools are
// given, and how our own dialog decodes, shows and wraps the console text.
// The wrapping is measured with fonts of fixed-width characters made here, as
// Xlib measures a server's font, so no server is needed.
// Xlib's headers come last: they define None, a name GoogleTest and the
// suites' helpers use.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "expected_outcomes.h"
#include "named_case.h"
// clang-format off
#include <X11/Xlib.h>
#include "cell_font.h"
#include "notice/linux/desktop/tool_text.h"
#include "notice/linux/x11/x11_shown_text.h"
#include "notice/linux/x11/x11_wide_text.h"
// clang-format on

namespace {

struct ToolTextCase : cases::Named {
  const char* text;
  std::string console;
  std::string given;  // after the option
};

class ToolText : public testing::TestWithParam<ToolTextCase> {};

TEST_P(ToolText, IsTheNoticeThenTheConsoleTextAsValidUtf8) {
  const ToolTextCase& c = GetParam();
  std::array<char, 256> out{};
  ASSERT_TRUE(compose_tool_text(out, "--text=", c.text, c.console));
  EXPECT_EQ(std::string(out.data()), "--text=" + c.given);
}

const std::string kMended = "\xef\xbf\xbd";  // U+FFFD

INSTANTIATE_TEST_SUITE_P(
    Texts, ToolText,
    testing::Values(
        ToolTextCase{"NoticeAlone", "File open error", "", "File open error"},
        ToolTextCase{"SecondParagraph", "File open error", "Permission denied",
                     "File open error\n\nPermission denied"},
        ToolTextCase{"OtherScriptsKept", "swf file version updated to 9", "/фильмы/動画.swf",
                     "swf file version updated to 9\n\n/фильмы/動画.swf"},
        ToolTextCase{"Latin1ByteMended", "x", "caf\xe9.swf", "x\n\ncaf" + kMended + ".swf"},
        // A lead byte before a byte that continues nothing ("Ãé" in Latin-1):
        // two bytes that stand alone, not one character.
        ToolTextCase{"Latin1PairMended", "x", "\xc3\xe9", "x\n\n" + kMended + kMended},
        // Each byte of a form no decoder may accept stands alone.
        ToolTextCase{"OverlongSlashMended", "x", "\xc0\xaf", "x\n\n" + kMended + kMended},
        ToolTextCase{"OverlongInThreeBytesMended", "x", "\xe0\x80\xaf",
                     "x\n\n" + kMended + kMended + kMended},
        ToolTextCase{"SurrogateMended", "x", "\xed\xa0\x80", "x\n\n" + kMended + kMended + kMended},
        ToolTextCase{"CutSequenceAtTheEnd", "x", "a\xe2\x82", "x\n\na" + kMended + kMended}),
    CaseName());

TEST(ToolText, TooLongForItsRoomIsRefusedAndStillEnded) {
  std::array<char, 16> out{};
  out.fill('#');
  EXPECT_FALSE(compose_tool_text(out, "--text=", "File open error", ""));
  EXPECT_NE(std::string_view(out.data(), out.size()).find('\0'), std::string_view::npos);
}

std::string repeated(std::string_view part, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) {
    text += part;
  }
  return text;
}

// How many lines of its dialog a tool gives a text, as the program reckons
// them to keep the window on the monitor.
struct LinesCase : cases::Named {
  std::string text;
  std::size_t lines;
};

class ToolLines : public testing::TestWithParam<LinesCase> {};

TEST_P(ToolLines, BreakWhereTheToolsBreak) {
  EXPECT_EQ(tool_lines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ToolLines,
    testing::Values(LinesCase{"Empty", "", 0}, LinesCase{"FullLine", std::string(20, 'n'), 1},
                    LinesCase{"OneMoreLetter", std::string(21, 'n'), 2},
                    // "/home/me/folder/" then "movie.swf": the name is never split.
                    LinesCase{"AfterTheLastSlashThatFits", "/home/me/folder/movie.swf", 2},
                    LinesCase{"AfterABlank", "movie.swf (original swf version=5)", 2},
                    LinesCase{"EachNewline", "a\n\nb", 3},
                    // Twenty letters of two bytes each fill one line.
                    LinesCase{"TwoBytesALetter", "/" + repeated("к", 19), 1}),
    CaseName());

// A console text too long for the tool's window is shortened in its middle:
// its start, a line of "…", and its end, with the file's name and the
// program's own words; the window then fits the monitor. A shorter one is
// given whole.
struct FitCase : cases::Named {
  std::string console;
  bool cut;
  std::string end;  // what the text given must end with
};

class ToolConsoleFit : public testing::TestWithParam<FitCase> {};

TEST_P(ToolConsoleFit, KeepsTheStartAndTheEndWithinTheLines) {
  const FitCase& c = GetParam();
  const ToolConsoleText shown = fit_console_text(c.console);
  EXPECT_EQ(shown.cut, c.cut);
  std::string given = std::string(shown.start);
  if (shown.cut) {
    EXPECT_FALSE(shown.start.empty()) << "the path's start left out";
    EXPECT_TRUE(c.console.starts_with(shown.start));
    EXPECT_TRUE(c.console.ends_with(shown.end));
    EXPECT_LT(shown.start.size() + shown.end.size(), c.console.size());
    given += std::string(kToolCutMarker) + std::string(shown.end);
  }
  EXPECT_LE(tool_lines(given), kToolConsoleLines) << given;
  EXPECT_TRUE(given.ends_with(c.end)) << given;

  std::vector<char> out(3 * c.console.size() + 64);
  ASSERT_TRUE(compose_tool_text(out, "--text=", "swf file version updated to 9", c.console));
  const std::string composed(out.data());
  EXPECT_EQ(composed, "--text=swf file version updated to 9\n\n" + given);
  EXPECT_EQ(composed.find(kMended), std::string::npos) << "a character cut in two";
}

// What the success line has after the path.
const std::string kSuccessTail = success_line("", 5);

INSTANTIATE_TEST_SUITE_P(
    Shapes, ToolConsoleFit,
    testing::Values(FitCase{"Failure", "Permission denied", false, "Permission denied"},
                    FitCase{"ShortPath", "/home/me/movie.swf" + kSuccessTail, false,
                            "/home/me/movie.swf" + kSuccessTail},
                    FitCase{"AllTheLines", repeated("x\n", 23) + "x", false, "\nx"},
                    FitCase{"OneLineTooMany", repeated("x\n", 24) + "x", true, "\nx"},
                    FitCase{"ManyShortFolders",
                            "/home/me" + repeated("/abcdefgh", 220) + "/movie.swf" + kSuccessTail,
                            true, "/movie.swf" + kSuccessTail},
                    FitCase{"FoldersNamedNewline",
                            "/tmp" + repeated("/\n", 600) + "/movie.swf" + kSuccessTail, true,
                            "/\n/movie.swf" + kSuccessTail},
                    FitCase{"OneHugeName",
                            "/tmp" + repeated("/abcdefgh", 60) + "/" + std::string(251, 'n') +
                                ".swf" + kSuccessTail,
                            true, "/" + std::string(251, 'n') + ".swf" + kSuccessTail},
                    // A name of more lines than the end has: the program's words are still there.
                    FitCase{"NameOfNewlines",
                            "/tmp/" + std::string(250, '\n') + ".swf" + kSuccessTail, true,
                            "\n.swf" + kSuccessTail},
                    FitCase{"OtherScripts",
                            "/home/me" + repeated("/фильмы 動画", 150) + "/кино.swf" + kSuccessTail,
                            true, "/кино.swf" + kSuccessTail}),
    CaseName());

// What kdialog is given so that it shows the text as it is: a backslash,
// which it would read with the next character as an escape, doubled.
struct BackslashCase : cases::Named {
  std::string text;
  std::string given;
};

class KdialogText : public testing::TestWithParam<BackslashCase> {};

TEST_P(KdialogText, DoublesEachBackslash) {
  std::array<char, 64> out{};
  std::copy(GetParam().text.begin(), GetParam().text.end(), out.begin());
  ASSERT_TRUE(double_backslashes(out));
  EXPECT_EQ(std::string(out.data()), GetParam().given);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KdialogText,
    testing::Values(BackslashCase{"None", "/home/me/movie.swf", "/home/me/movie.swf"},
                    BackslashCase{"Empty", "", ""},
                    BackslashCase{"NewlineEscape", "/a\\nb.swf", "/a\\\\nb.swf"},
                    BackslashCase{"Doubled", "a\\\\b", "a\\\\\\\\b"},
                    BackslashCase{"AtBothEnds", "\\x\\", "\\\\x\\\\"},
                    BackslashCase{"OnlyBackslashes", "\\\\\\", "\\\\\\\\\\\\"}),
    CaseName());

// Doubled, a text must still fit with its null character; one that would
// not is left as it was.
TEST(KdialogText, TooLongOnceDoubledIsLeftAsItWas) {
  std::array<char, 8> fits{'a', '\\', 'b', '\\', 'c', '\0'};
  ASSERT_TRUE(double_backslashes(fits));
  EXPECT_EQ(std::string(fits.data()), "a\\\\b\\\\c");
  std::array<char, 7> tight{'a', '\\', 'b', '\\', 'c', '\0'};
  EXPECT_FALSE(double_backslashes(tight));
  EXPECT_EQ(std::string(tight.data()), "a\\b\\c");
  std::array<char, 3> unterminated{'a', '\\', 'b'};
  EXPECT_FALSE(double_backslashes(unterminated));
}

struct RunCase : cases::Named {
  std::string text;
  std::size_t longest;  // characters, not bytes
};

class UnbrokenRun : public testing::TestWithParam<RunCase> {};

TEST_P(UnbrokenRun, CountsCharactersBetweenBlanksAndSlashes) {
  EXPECT_EQ(longest_unbroken_run(GetParam().text), GetParam().longest);
}

INSTANTIATE_TEST_SUITE_P(Texts, UnbrokenRun,
                         testing::Values(RunCase{"Empty", "", 0},
                                         RunCase{"Folders", "/a/bbb/cc", 3},
                                         RunCase{"Blanks", "ab cdef g", 4},
                                         RunCase{"NewlineBreaks", "abc\nde", 3},
                                         RunCase{"TwoBytesALetter", "/фильмы/x", 6},
                                         RunCase{"OneLongName", "/" + std::string(70, 'n'), 70}),
                         CaseName());

std::vector<XChar2b> decoded(std::string_view text) {
  std::vector<XChar2b> chars(text.size());
  chars.resize(decode_utf8(text, chars));
  return chars;
}

std::string encoded(const std::vector<XChar2b>& chars, const WideLine& line) {
  std::u16string wide;
  for (std::size_t i = line.start; i < line.start + line.length; ++i) {
    wide.push_back(static_cast<char16_t>(chars[i].byte1 << 8U | chars[i].byte2));
  }
  std::string text;
  for (const char16_t c : wide) {  // the cases hold ASCII and two-byte letters only
    if (c < 0x80) {
      text.push_back(static_cast<char>(c));
    } else {
      text.push_back(static_cast<char>(0xc0 | (c >> 6U)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3fU)));
    }
  }
  return text;
}

struct WrapCase : cases::Named {
  std::string text;
  int max_width;  // in characters of the font below
  std::vector<std::string> lines;
  bool latin_font = false;  // a font of printable ASCII alone, else one of every character
};

class WideTextWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(WideTextWrap, BreaksWhereAPersonWouldWithinTheWidth) {
  const WrapCase& c = GetParam();
  constexpr short kCharWidth = 7;
  XFontStruct every = cell_font(kCharWidth);
  PartialCellFont latin(kCharWidth, printable_ascii());
  XFontStruct* font = c.latin_font ? latin.get() : &every;
  const std::vector<XChar2b> chars = decoded(c.text);
  std::array<WideLine, 8> lines{};
  const std::size_t count = wrap_wide_text(chars, c.max_width * kCharWidth, font, lines);
  ASSERT_EQ(count, c.lines.size());
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) {
    EXPECT_EQ(encoded(chars, lines[i]), c.lines[i]) << "line " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WideTextWrap,
    testing::Values(
        WrapCase{"Fits", "/a/b.swf", 8, {"/a/b.swf"}},
        WrapCase{"AfterTheLastSlashThatFits", "/home/me/movie.swf", 10, {"/home/me/", "movie.swf"}},
        WrapCase{"AfterABlank", "x.swf (original)", 8, {"x.swf ", "(origina", "l)"}},
        WrapCase{"AnywhereInOneLongName", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        WrapCase{"AtEachNewline", "ab\n\ncd", 10, {"ab", "", "cd"}},
        // Letters, not bytes, fill the width.
        WrapCase{"TwoBytesALetter", "/фильмы/кино", 8, {"/фильмы/", "кино"}},
        // Narrower than one letter: one letter a line, never none.
        WrapCase{"NarrowerThanALetter", "abc", 0, {"a", "b", "c"}},
        // A letter the font lacks takes the width of "<U+0444>", eight characters.
        WrapCase{"CodePointsMeasured", "ab/фф", 12, {"ab/", "ф", "ф"}, true},
        // ... and is never split: one a line when it is wider than the line.
        WrapCase{"CodePointNeverSplit", "фa", 4, {"ф", "a"}, true}),
    CaseName());

TEST(WideTextWrap, CountsLinesPastItsRoom) {
  XFontStruct font = cell_font(7);
  const std::vector<XChar2b> chars = decoded("a\nb\nc\nd");
  std::array<WideLine, 2> lines{};
  EXPECT_EQ(wrap_wide_text(chars, 100, &font, lines), 4U);
  EXPECT_EQ(encoded(chars, lines[1]), "b");
}

// Whether a font has a glyph, read from its metrics as Xlib reads them: a
// font with rows 0x00 to 0x04 and columns 0x41 to 0x5a, of which only A, Z
// and U+0444 are drawn.
struct GlyphCase : cases::Named {
  char16_t c;
  bool has;
};

class FontGlyph : public testing::TestWithParam<GlyphCase> {};

TEST_P(FontGlyph, IsThereOnlyWhereTheFontDrawsIt) {
  PartialCellFont font(7, u"AZ\u0444");
  const char16_t c = GetParam().c;
  EXPECT_EQ(has_glyph(font.get(), XChar2b{static_cast<unsigned char>(c >> 8U),
                                          static_cast<unsigned char>(c & 0xffU)}),
            GetParam().has);
}

INSTANTIATE_TEST_SUITE_P(Characters, FontGlyph,
                         testing::Values(GlyphCase{"FirstColumn", u'A', true},
                                         GlyphCase{"LastColumn", u'Z', true},
                                         GlyphCase{"InALaterRow", u'\u0444', true},
                                         GlyphCase{"ZeroMetrics", u'B', false},
                                         // Column A, as in the first row, but not drawn.
                                         GlyphCase{"ZeroMetricsInALaterRow", u'\u0441', false},
                                         GlyphCase{"BeforeTheColumns", u'@', false},
                                         GlyphCase{"AfterTheColumns", u'[', false},
                                         GlyphCase{"AfterTheRows", u'\u0544', false}),
                         CaseName());

// A font whose characters all have one size sends no metrics of each: the
// server does not say which it lacks, and every one in its range counts.
TEST(FontGlyph, EveryCharacterOfACellFontInItsRange) {
  XFontStruct font = cell_font(7);
  font.max_byte1 = 0x04;
  EXPECT_TRUE(has_glyph(&font, XChar2b{0x04, 0x44}));
  EXPECT_FALSE(has_glyph(&font, XChar2b{0x05, 0x44}));
}

// What a font of printable ASCII alone shows of a text, given `room` for it.
struct ShownCase : cases::Named {
  std::string text;
  std::size_t room;
  std::string shown;
  std::size_t read;  // characters of the text
};

class ShownText : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownText, ShowsWhatTheFontLacksAsItsCodePoint) {
  const ShownCase& c = GetParam();
  PartialCellFont font(7, printable_ascii());
  const std::vector<XChar2b> text = decoded(c.text);
  std::vector<XChar2b> out(c.room);
  const ShownSpan span = show_in_font(text, font.get(), out);
  EXPECT_EQ(span.read, c.read);
  ASSERT_LE(span.written, out.size());
  EXPECT_EQ(encoded(out, WideLine{0, span.written}), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShownText,
    testing::Values(ShownCase{"AsciiAsItIs", "/a b.swf", 64, "/a b.swf", 8},
                    ShownCase{"Cyrillic", "/фa.swf", 64, "/<U+0444>a.swf", 7},
                    // Four hex digits, capitals: any 16-bit character, Latin-1 too.
                    ShownCase{"HexInCapitals", "é動", 64, "<U+00E9><U+52D5>", 2},
                    ShownCase{"ControlCharacter", "a\tb", 64, "a<U+0009>b", 3},
                    ShownCase{"BeyondSixteenBits", "\xf0\x9f\x8e\xac", 64, "<U+FFFD>", 1},
                    // Whole characters only: what does not fit is left for later.
                    ShownCase{"NoRoomForTheCodePoint", "aф", 8, "a", 1},
                    ShownCase{"RoomForOneCodePoint", "фa", 8, "<U+0444>", 1},
                    ShownCase{"NoRoom", "a", 0, "", 0}),
    CaseName());

TEST(ShownText, MeasuresWhatTheFontLacksAsItsCodePoint) {
  PartialCellFont font(7, printable_ascii());
  EXPECT_EQ(shown_width(font.get(), decoded("aф")), 9 * 7);
}

struct DecodeCase : cases::Named {
  std::string text;
  std::vector<unsigned> chars;
};

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, GivesTheServersCharacters) {
  const std::vector<XChar2b> got = decoded(GetParam().text);
  std::vector<unsigned> values;
  values.reserve(got.size());
  for (const XChar2b& c : got) {
    values.push_back(static_cast<unsigned>(c.byte1) << 8U | c.byte2);
  }
  EXPECT_EQ(values, GetParam().chars);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf8Decode,
                         testing::Values(DecodeCase{"Ascii", "a/", {'a', '/'}},
                                         DecodeCase{
                                             "ThreeScripts", "ф動ف", {0x0444, 0x52d5, 0x0641}},
                                         // A name from a Latin-1 locale reads as Latin-1.
                                         DecodeCase{"Latin1Byte", "caf\xe9", {'c', 'a', 'f', 0xe9}},
                                         // Past 16 bits the server has no character: U+FFFD.
                                         DecodeCase{"Emoji", "\xf0\x9f\x8e\xac", {0xfffd}},
                                         DecodeCase{"CutSequence", "\xe2\x82", {0xe2, 0x82}}),
                         CaseName());

}  // namespace
