// The notice's own logic in this process, where a slip shows as a wrong value
// rather than a dialog a few pixels off or a tool not found seconds into an
// end-to-end suite: finding the desktop and its tools, reading a tool's end,
// the resolution, the monitor, and the dialog's size.
// Xlib's headers come last: they define None and Bool, names GoogleTest and
// the suites' helpers use.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "named_case.h"
#include "scratch_dir.h"
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include "cell_font.h"
#include "notice/linux/desktop/dialog_tool.h"
#include "notice/linux/desktop/path_lookup.h"
#include "notice/linux/desktop/tool_locale.h"
#include "notice/linux/x11/x11_dpi_sources.h"
#include "notice/linux/x11/x11_layout_measure.h"
#include "notice/linux/x11/x11_monitor_choice.h"
// clang-format on

namespace {

// Sets an environment variable for one test, or unsets it (nullptr), and
// puts it back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() {
    if (old_.has_value()) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct DesktopCase : cases::Named {
  const char* current_desktop;  // XDG_CURRENT_DESKTOP; nullptr: unset
  const char* asked;
  bool is;
};

class DesktopIs : public testing::TestWithParam<DesktopCase> {};

TEST_P(DesktopIs, MatchesWholeEntriesOfTheList) {
  const DesktopCase& c = GetParam();
  const ScopedVariable desktop("XDG_CURRENT_DESKTOP", c.current_desktop);
  EXPECT_EQ(desktop_is(c.asked), c.is);
}

INSTANTIATE_TEST_SUITE_P(Lists, DesktopIs,
                         testing::Values(DesktopCase{"Unset", nullptr, "KDE", false},
                                         DesktopCase{"Empty", "", "KDE", false},
                                         DesktopCase{"Alone", "KDE", "KDE", true},
                                         DesktopCase{"LastOfTwo", "ubuntu:GNOME", "GNOME", true},
                                         DesktopCase{"FirstOfTwo", "KDE:plasma", "KDE", true},
                                         DesktopCase{"NotInTheList", "ubuntu:GNOME", "KDE", false},
                                         DesktopCase{"AfterAnEmptyEntry", ":KDE", "KDE", true},
                                         DesktopCase{"PrefixIsNotTheName", "KDEX", "KDE", false},
                                         DesktopCase{"SuffixIsNotTheName", "XKDE", "KDE", false},
                                         DesktopCase{"CaseCounts", "kde", "KDE", false}),
                         CaseName());

// PATH entries, written with the folders of a scratch tree: "{tools}" holds
// an executable "tool", "{plain}" a "tool" that is not executable, "{dir}" a
// folder named "tool"; "{}" is the scratch tree itself, which has none.
struct PathCase : cases::Named {
  const char* path;  // PATH; nullptr: unset
  const char* tool;
  const char* found;  // where, as a PATH entry is written; nullptr: nowhere
};

class FindOnPath : public testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(write_program(dir_ / "tools", "tool", "#!/bin/sh\n"));
    ASSERT_TRUE(write_program(dir_ / "plain", "tool", "#!/bin/sh\n", 0644));
    ASSERT_EQ(mkdir((dir_ / "dir").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ / "dir/tool").c_str(), 0755), 0);
  }

  // `text` with each "{NAME}" made the scratch tree's folder NAME.
  std::string expand(std::string text) const {
    for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at)) {
      const std::size_t end = text.find('}', at);
      const std::string folder = text.substr(at + 1, end - at - 1);
      const std::string path = folder.empty() ? dir_.path() : dir_ / folder;
      text.replace(at, end - at + 1, path);
      at += path.size();
    }
    return text;
  }

  ScratchDir dir_;
};

TEST_P(FindOnPath, TakesTheFirstAbsoluteEntryWithAnExecutableFile) {
  const PathCase& c = GetParam();
  const std::optional<std::string> path =
      c.path != nullptr ? std::optional(expand(c.path)) : std::nullopt;
  const ScopedVariable variable("PATH", path.has_value() ? path->c_str() : nullptr);
  // A relative entry would be taken from here.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  std::array<char, PATH_MAX> found{};
  const bool was_found = find_on_path(c.tool, found);
  std::filesystem::current_path(here);

  ASSERT_EQ(was_found, c.found != nullptr);
  if (c.found != nullptr) {
    EXPECT_EQ(std::string(found.data()), expand(c.found));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, FindOnPath,
    testing::Values(PathCase{"OneEntry", "{tools}", "tool", "{tools}/tool"},
                    PathCase{"NotExecutableSkipped", "{plain}:{tools}", "tool", "{tools}/tool"},
                    PathCase{"FolderSkipped", "{dir}:{tools}", "tool", "{tools}/tool"},
                    PathCase{"FirstWins", "{tools}:{tools}/../tools", "tool", "{tools}/tool"},
                    PathCase{"OnlyNotExecutable", "{plain}", "tool", nullptr},
                    PathCase{"EmptyEntriesSkipped", "::{tools}:", "tool", "{tools}/tool"},
                    // "." and an empty entry name the folder the run started in.
                    PathCase{"RelativeEntrySkipped", "tools", "tool", nullptr},
                    PathCase{"EmptyPath", "", "tool", nullptr},
                    PathCase{"OtherName", "{tools}", "zenity", nullptr},
                    PathCase{"TrailingSlash", "{tools}/", "tool", "{tools}//tool"},
                    // The C library's own default when PATH is unset.
                    PathCase{"UnsetIsBinThenUsrBin", nullptr, "sh", "/bin/sh"}),
    CaseName());

// An entry whose path with the name does not fit in PATH_MAX is passed over,
// not cut to a path that names something else.
TEST(FindOnPathLimits, EntryTooLongForAPathIsPassedOver) {
  const std::string too_long = "/" + std::string(PATH_MAX, 'x');
  const ScopedVariable variable("PATH", (too_long + ":/bin").c_str());
  std::array<char, PATH_MAX> found{};
  ASSERT_TRUE(find_on_path("sh", found));
  EXPECT_STREQ(found.data(), "/bin/sh");
}

// The locale a tool will take, as the C library loads it: what is installed
// decides, not how the variables spell it. Every system has C and, with a
// C library of today, C.UTF-8; none has a locale for the made-up xx_XX.
struct ToolLocaleCase : cases::Named {
  const char* all;       // LC_ALL; nullptr: unset
  const char* messages;  // LC_MESSAGES; nullptr: unset
  const char* lang;      // LANG; nullptr: unset
  ToolLocale locale;
};

class ToolLocaleIs : public testing::TestWithParam<ToolLocaleCase> {};

TEST_P(ToolLocaleIs, WhatTheCLibraryLoads) {
  const ToolLocaleCase& c = GetParam();
  const ScopedVariable all("LC_ALL", c.all);
  const ScopedVariable ctype("LC_CTYPE", nullptr);
  const ScopedVariable messages("LC_MESSAGES", c.messages);
  const ScopedVariable lang("LANG", c.lang);
  EXPECT_EQ(tool_locale(), c.locale);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, ToolLocaleIs,
    testing::Values(
        ToolLocaleCase{"NothingSet", nullptr, nullptr, nullptr, ToolLocale::OtherText},
        ToolLocaleCase{"C", nullptr, nullptr, "C", ToolLocale::OtherText},
        ToolLocaleCase{"CUtf8", nullptr, nullptr, "C.UTF-8", ToolLocale::Utf8},
        ToolLocaleCase{"CUtf8SpelledShort", nullptr, nullptr, "C.utf8", ToolLocale::Utf8},
        ToolLocaleCase{"AllOverLang", "C", nullptr, "C.UTF-8", ToolLocale::OtherText},
        ToolLocaleCase{"MissingUtf8Lang", nullptr, nullptr, "xx_XX.UTF-8", ToolLocale::NotLoaded},
        ToolLocaleCase{"MissingMessagesOnly", nullptr, "xx_XX.UTF-8", "C.UTF-8",
                       ToolLocale::NotLoaded},
        ToolLocaleCase{"MissingAll", "xx_XX.UTF-8", nullptr, "C.UTF-8", ToolLocale::NotLoaded},
        // No locale is called so: its spelling says UTF-8, the system has none.
        ToolLocaleCase{"NamedUtf8ButNone", nullptr, nullptr, "UTF-8", ToolLocale::NotLoaded}),
    CaseName());

// A tool as the program knows it: the status closing its window gives, and
// the others its window may end with.
struct ToolStatuses {
  int closed;
  std::vector<int> after_showing;
};

const ToolStatuses kZenity{1, {1, 5}};
const ToolStatuses kKdialog{2, {1}};

struct ToolEndCase : cases::Named {
  SubprocessEnd end;
  int status;
  const char* said;  // the start of its standard error
  ToolStatuses tool;
  NoticeResult result;
};

class ToolEnd : public testing::TestWithParam<ToolEndCase> {};

TEST_P(ToolEnd, ReadsAsTheNoticesEnd) {
  const ToolEndCase& c = GetParam();
  SubprocessResult run;
  run.end = c.end;
  run.status = c.status;
  std::strncpy(run.error_head.data(), c.said, run.error_head.size() - 1);
  const DialogTool tool{"tool", c.tool.closed, c.tool.after_showing, nullptr};
  EXPECT_EQ(result_of(run, tool), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ToolEnd,
    testing::Values(
        ToolEndCase{"NotStarted", SubprocessEnd::NotStarted, 0, "", kZenity,
                    NoticeResult::NotShown},
        ToolEndCase{"Ok", SubprocessEnd::Exited, 0, "", kZenity, NoticeResult::Dismissed},
        ToolEndCase{"ZenityClosed", SubprocessEnd::Exited, 1, "", kZenity, NoticeResult::Dismissed},
        ToolEndCase{"KdialogClosed", SubprocessEnd::Exited, 2, "", kKdialog,
                    NoticeResult::Dismissed},
        // Statuses a window that was up may end with: a timeout, the display
        // lost (kdialog's 1, also what it gives for arguments it refuses).
        ToolEndCase{"ZenityTimedOut", SubprocessEnd::Exited, 5, "", kZenity, NoticeResult::Ended},
        ToolEndCase{"KdialogLostItsDisplay", SubprocessEnd::Exited, 1, "", kKdialog,
                    NoticeResult::Ended},
        // Statuses only an error gives, before anything is shown: the next way follows.
        ToolEndCase{"ZenityRefusedItsArguments", SubprocessEnd::Exited, 255,
                    "This option is not available. Please see --help for all possible usages.\n",
                    kZenity, NoticeResult::NotShown},
        ToolEndCase{"ZenityExitsTwo", SubprocessEnd::Exited, 2, "", kZenity,
                    NoticeResult::NotShown},
        ToolEndCase{"KdialogExitsFive", SubprocessEnd::Exited, 5, "", kKdialog,
                    NoticeResult::NotShown},
        ToolEndCase{"LoaderFailed", SubprocessEnd::Exited, 127,
                    "error while loading shared libraries\n", kKdialog, NoticeResult::NotShown},
        // A crash is the tool's own failure; a signal from outside (a
        // force-quit, the OOM killer) most likely met its window.
        ToolEndCase{"Aborted", SubprocessEnd::Signalled, SIGABRT, "", kKdialog,
                    NoticeResult::NotShown},
        ToolEndCase{"Segfaulted", SubprocessEnd::Signalled, SIGSEGV, "", kZenity,
                    NoticeResult::NotShown},
        ToolEndCase{"Killed", SubprocessEnd::Signalled, SIGKILL, "", kZenity, NoticeResult::Ended},
        ToolEndCase{"Terminated", SubprocessEnd::Signalled, SIGTERM, "", kKdialog,
                    NoticeResult::Ended},
        // A signal numbered as the closing status is no closing.
        ToolEndCase{"SignalNumberedAsClosed", SubprocessEnd::Signalled, SIGHUP, "", kZenity,
                    NoticeResult::Ended},
        ToolEndCase{"GtkFoundNoDisplay", SubprocessEnd::Exited, 1,
                    "(zenity:12): Gtk-WARNING **: cannot open display: :5\n", kZenity,
                    NoticeResult::NotShown},
        ToolEndCase{"QtFoundNoDisplay", SubprocessEnd::Signalled, SIGABRT,
                    "qt.qpa.xcb: could not connect to display :5\n", kKdialog,
                    NoticeResult::NotShown},
        ToolEndCase{"OtherComplaintAboutADisplay", SubprocessEnd::Exited, 1,
                    "Gtk-WARNING **: Theme parsing error: display: no such property\n", kZenity,
                    NoticeResult::Dismissed}),
    CaseName());

struct ResourceCase : cases::Named {
  const char* resources;  // nullptr: the desktop stored none
  double dpi;             // 0: no usable value
};

class ResourceDpi : public testing::TestWithParam<ResourceCase> {};

TEST_P(ResourceDpi, ReadsAPlausibleXftDpi) {
  EXPECT_DOUBLE_EQ(resource_dpi(GetParam().resources), GetParam().dpi);
}

INSTANTIATE_TEST_SUITE_P(
    Resources, ResourceDpi,
    testing::Values(
        ResourceCase{"None", nullptr, 0}, ResourceCase{"Empty", "", 0},
        ResourceCase{"Alone", "Xft.dpi:\t96\n", 96},
        ResourceCase{"AmongOthers", "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 192},
        ResourceCase{"LastLineWithoutNewline", "Xft.antialias:\t1\nXft.dpi:\t144", 144},
        ResourceCase{"BlanksBeforeTheColon", "Xft.dpi \t: 120\n", 120},
        ResourceCase{"Fraction", "Xft.dpi:\t110.5\n", 110.5},
        ResourceCase{"Lowest", "Xft.dpi:\t48\n", 48},
        ResourceCase{"Highest", "Xft.dpi:\t480\n", 480}, ResourceCase{"Zero", "Xft.dpi:\t0\n", 0},
        ResourceCase{"BelowTheLowest", "Xft.dpi:\t47.9\n", 0},
        ResourceCase{"TenTimesTooMany", "Xft.dpi:\t960\n", 0},
        ResourceCase{"TenThousand", "Xft.dpi:\t10000\n", 0},
        ResourceCase{"Negative", "Xft.dpi:\t-96\n", 0}, ResourceCase{"NoValue", "Xft.dpi:\n", 0},
        ResourceCase{"NotANumber", "Xft.dpi:\tlarge\n", 0},
        ResourceCase{"LongerName", "Xft.dpiscale:\t2\n", 0},
        ResourceCase{"InsideAnotherValue", "Xcursor.theme:\tXft.dpi: 192\n", 0}),
    CaseName());

struct MonitorSizeCase : cases::Named {
  int height;     // pixels
  int height_mm;  // 0: unknown
  double least;   // dpi; 0: none
  double most;
};

class MeasuredDpi : public testing::TestWithParam<MonitorSizeCase> {};

TEST_P(MeasuredDpi, FollowsFromAPlausibleSize) {
  const MonitorSizeCase& c = GetParam();
  const double dpi = measured_dpi(MonitorArea{{0, 0, 1024, c.height}, c.height_mm});
  EXPECT_GE(dpi, c.least);
  EXPECT_LE(dpi, c.most);
}

INSTANTIATE_TEST_SUITE_P(Monitors, MeasuredDpi,
                         testing::Values(MonitorSizeCase{"Unknown", 768, 0, 0, 0},
                                         MonitorSizeCase{"NegativeMillimetres", 768, -203, 0, 0},
                                         MonitorSizeCase{"At96", 768, 203, 95.5, 96.5},
                                         MonitorSizeCase{"At192", 768, 101, 192.5, 193.5},
                                         // A size given in centimetres, not millimetres.
                                         MonitorSizeCase{"Centimetres", 768, 20, 0, 0},
                                         MonitorSizeCase{"WallSized", 768, 2000, 0, 0}),
                         CaseName());

XRRMonitorInfo monitor(int x, int y, int width, int height, bool primary = false) {
  XRRMonitorInfo info{};
  info.x = x;
  info.y = y;
  info.width = width;
  info.height = height;
  info.primary = primary ? True : False;
  return info;
}

struct PickCase : cases::Named {
  std::vector<XRRMonitorInfo> monitors;
  std::optional<std::pair<int, int>> pointer;  // nullopt: on another screen
  int chosen;                                  // index; -1: none
};

class MonitorPick : public testing::TestWithParam<PickCase> {};

TEST_P(MonitorPick, TakesThePointersThenThePrimaryThenTheFirst) {
  const PickCase& c = GetParam();
  const auto [x, y] = c.pointer.value_or(std::pair(0, 0));
  const XRRMonitorInfo* chosen = pick(c.monitors, c.pointer.has_value(), x, y);
  EXPECT_EQ(chosen == nullptr ? -1 : static_cast<int>(chosen - c.monitors.data()), c.chosen);
}

// Two 1024x768 monitors side by side, the second the primary one.
const std::vector<XRRMonitorInfo> kSideBySide{monitor(0, 0, 1024, 768),
                                              monitor(1024, 0, 1024, 768, true)};

INSTANTIATE_TEST_SUITE_P(
    Monitors, MonitorPick,
    testing::Values(PickCase{"None", {}, std::pair(10, 10), -1},
                    PickCase{"PointerOnTheFirst", kSideBySide, std::pair(10, 10), 0},
                    PickCase{"PointerOnTheSecond", kSideBySide, std::pair(1500, 10), 1},
                    PickCase{"PointerOnTheFirstsLastColumn", kSideBySide, std::pair(1023, 767), 0},
                    PickCase{"PointerOnTheSecondsFirstColumn", kSideBySide, std::pair(1024, 0), 1},
                    PickCase{"PointerOffEveryMonitor", kSideBySide, std::pair(5000, 10), 1},
                    PickCase{"PointerBelowEveryMonitor", kSideBySide, std::pair(10, 768), 1},
                    PickCase{"PointerOnAnotherScreen", kSideBySide, std::nullopt, 1},
                    PickCase{"NoPrimary",
                             {monitor(0, 0, 800, 600), monitor(800, 0, 800, 600)},
                             std::nullopt,
                             0},
                    // Monitors may overlap (a mirrored pair): the first that holds it.
                    PickCase{"Overlapping",
                             {monitor(0, 0, 1024, 768), monitor(0, 0, 1024, 768, true)},
                             std::pair(10, 10),
                             0}),
    CaseName());

struct ClipCase : cases::Named {
  RootRect area;
  std::optional<RootRect> clipped;  // nullopt: wholly off the screen
};

class MonitorClip : public testing::TestWithParam<ClipCase> {};

TEST_P(MonitorClip, CutsToTheScreen) {
  const ClipCase& c = GetParam();
  const RootRect screen{0, 0, 1024, 768};
  RootRect area = c.area;
  ASSERT_EQ(clip_to(screen, area), c.clipped.has_value());
  if (c.clipped.has_value()) {
    EXPECT_EQ(area.x, c.clipped->x);
    EXPECT_EQ(area.y, c.clipped->y);
    EXPECT_EQ(area.width, c.clipped->width);
    EXPECT_EQ(area.height, c.clipped->height);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Areas, MonitorClip,
    testing::Values(ClipCase{"Inside", {100, 100, 200, 100}, RootRect{100, 100, 200, 100}},
                    ClipCase{"TheScreen", {0, 0, 1024, 768}, RootRect{0, 0, 1024, 768}},
                    ClipCase{"PastTheRight", {800, 0, 800, 600}, RootRect{800, 0, 224, 600}},
                    ClipCase{"PastTheBottom", {0, 700, 300, 300}, RootRect{0, 700, 300, 68}},
                    ClipCase{"BeforeTheOrigin", {-100, -50, 300, 300}, RootRect{0, 0, 200, 250}},
                    ClipCase{"Around", {-10, -10, 2000, 2000}, RootRect{0, 0, 1024, 768}},
                    ClipCase{"TouchingTheRightEdge", {1024, 0, 100, 100}, std::nullopt},
                    ClipCase{"BelowTheScreen", {0, 768, 100, 100}, std::nullopt},
                    ClipCase{"Empty", {10, 10, 0, 0}, std::nullopt}),
    CaseName());

constexpr short kCell = 8;  // pixels a character, in the font below
constexpr short kAscent = 11;
constexpr short kDescent = 3;

// The notice's lines, and the console text as the dialog decodes it.
struct LayoutCase : cases::Named {
  std::vector<std::string> lines;
  std::u16string detail;
  double scale;
  int monitor_width;
};

class DialogMeasure : public testing::TestWithParam<LayoutCase> {};

// What a person sees of the layout: every line and OK inside the window, the
// lines one under another, the console text under the notice and within the
// monitor, OK below both and at least as large as its label.
TEST_P(DialogMeasure, HoldsEveryPartInsideTheWindow) {
  const LayoutCase& c = GetParam();
  XFontStruct font = cell_font(kCell, kAscent, kDescent);
  const DialogFonts fonts{&font, &font};
  DialogLayout layout;
  for (const std::string& line : c.lines) {
    layout.lines[layout.line_count++] = TextLine{line.data(), static_cast<int>(line.size())};
  }
  for (const char16_t unit : c.detail) {
    layout.detail.chars[layout.detail.length++] =
        XChar2b{static_cast<unsigned char>(unit >> 8U), static_cast<unsigned char>(unit & 0xffU)};
  }
  const MonitorArea monitor{{0, 0, c.monitor_width, 768}, 0};

  measure(fonts, c.scale, monitor, layout);

  const int padding = layout.padding;
  EXPECT_GE(padding, 1);
  std::size_t widest = 0;
  for (const std::string& line : c.lines) {
    widest = std::max(widest, line.size());
  }
  EXPECT_GE(layout.window.width, static_cast<int>(widest) * kCell + 2 * padding);
  EXPECT_GE(layout.line_height, kAscent + kDescent);
  const int text_bottom = padding + static_cast<int>(c.lines.size()) * layout.line_height;
  const int button_top = layout.window.height - padding - layout.button.height;
  EXPECT_GE(button_top, text_bottom) << "OK over the text";
  EXPECT_GE(static_cast<int>(layout.button.width), 2 * kCell + 2 * padding) << "OK cuts its label";
  EXPECT_GE(static_cast<int>(layout.button.height), kAscent + kDescent);
  EXPECT_LE(static_cast<int>(layout.button.width), layout.window.width - 2 * padding);

  const DetailParagraph& detail = layout.detail;
  if (c.detail.empty()) {
    EXPECT_EQ(detail.line_count, 0U);
    return;
  }
  ASSERT_GT(detail.line_count, 0U);
  EXPECT_GT(detail.top, text_bottom - layout.line_height) << "console text over the notice";
  EXPECT_LE(detail.top + static_cast<int>(detail.line_count) * detail.line_height, button_top)
      << "console text under OK";
  std::size_t next = 0;  // where the text not yet shown starts
  for (std::size_t i = 0; i < detail.line_count; ++i) {
    const WideLine& line = detail.lines[i];
    const int width = static_cast<int>(line.length) * kCell;
    EXPECT_LE(width, c.monitor_width - 2 * padding) << "line " << i << " wider than the monitor";
    EXPECT_LE(width + 2 * padding, layout.window.width) << "line " << i << " wider than the window";
    EXPECT_GE(line.start, next) << "line " << i << " repeats the one before";
    for (std::size_t skipped = next; skipped < line.start; ++skipped) {
      EXPECT_EQ(c.detail[skipped], u' ') << "letter " << skipped << " lost in the wrapping";
    }
    next = line.start + line.length;
  }
  EXPECT_EQ(next, c.detail.size()) << "the end of the console text lost";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DialogMeasure,
    testing::Values(
        LayoutCase{"OneShortLine", {"File error"}, u"", 1.0, 1024},
        LayoutCase{"FourLines", {"usage: one", "two", "three", "  Help: four"}, u"", 1.0, 1024},
        LayoutCase{"LineWiderThanTheMinimum", {std::string(60, 'w')}, u"", 1.0, 1024},
        LayoutCase{"Doubled", {"File error"}, u"", 2.0, 1024},
        LayoutCase{"Halved", {"File error"}, u"", 0.5, 1024},
        LayoutCase{
            "ConsoleText", {"File open error"}, u"/tmp/movie.swf: Permission denied", 1.0, 1024},
        // A path of one unbroken name, wider than the screen: broken within it.
        LayoutCase{"ConsoleTextWiderThanTheScreen",
                   {"swf file version updated to 9"},
                   std::u16string(300, u'n'),
                   1.0,
                   320},
        LayoutCase{"ConsoleTextInOtherScripts",
                   {"File open error"},
                   u"/tmp/\u043f\u0430\u043f\u043a\u0430/\u5f88\u957f.swf: Permission denied",
                   1.0,
                   1024}),
    CaseName());

// A console text of more lines than the dialog holds: its first lines,
// "...", and its last lines, which are the text's own end however many lines
// come before it.
struct DetailEndCase : cases::Named {
  std::u16string detail;
  int columns;  // the width it wraps to, in characters
};

class DialogDetailEnds : public testing::TestWithParam<DetailEndCase> {};

TEST_P(DialogDetailEnds, AreTheTextsFirstAndLastLines) {
  const DetailEndCase& c = GetParam();
  XFontStruct font = cell_font(kCell, kAscent, kDescent);
  DetailParagraph detail;
  ASSERT_LE(c.detail.size(), detail.chars.size());
  for (const char16_t unit : c.detail) {
    detail.chars[detail.length++] =
        XChar2b{static_cast<unsigned char>(unit >> 8U), static_cast<unsigned char>(unit & 0xffU)};
  }
  const int width = c.columns * kCell;
  std::vector<WideLine> all(c.detail.size() + 1);
  all.resize(wrap_wide_text(std::span(detail.chars).first(detail.length), width, &font, all));

  wrap_detail(&font, width, detail);

  const auto shown = std::span(detail.lines).first(detail.line_count);
  const auto same = [](const WideLine& a, const WideLine& b) {
    return a.start == b.start && a.length == b.length;
  };
  if (all.size() <= DetailParagraph::kMaxLines) {
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), all.begin(), all.end(), same));
    return;
  }
  ASSERT_EQ(shown.size(), DetailParagraph::kMaxLines);
  const std::size_t head = 10;
  const std::size_t tail = DetailParagraph::kMaxLines - head - 1;
  EXPECT_TRUE(std::equal(shown.begin(), shown.begin() + head, all.begin(), same));
  EXPECT_EQ(shown[head].start, detail.length) << "no \"...\" after the first lines";
  EXPECT_EQ(shown[head].length, 3U);
  EXPECT_TRUE(std::equal(shown.end() - tail, shown.end(), all.end() - tail, same))
      << "the last lines shown are not the text's last";
  const WideLine& last = shown.back();
  EXPECT_EQ(last.start + last.length, c.detail.size()) << "the text's end is not shown";
}

std::u16string repeated(std::u16string_view part, std::size_t times) {
  std::u16string text;
  for (std::size_t i = 0; i < times; ++i) {
    text += part;
  }
  return text;
}

const std::u16string kSuccessEnd = u"/movie.swf (original swf version=5) update version 9";

INSTANTIATE_TEST_SUITE_P(
    Texts, DialogDetailEnds,
    testing::Values(
        DetailEndCase{"AllLinesFit", u"/tmp" + repeated(u"/\n", 22) + kSuccessEnd, 60},
        DetailEndCase{"OneLineTooMany", u"/tmp" + repeated(u"/\n", 24) + kSuccessEnd, 60},
        // Folders named "\n", more of them than lines were ever kept.
        DetailEndCase{"FoldersOfNewlines", u"/tmp" + repeated(u"/\n", 600) + kSuccessEnd, 60},
        DetailEndCase{"ManyShortFolders", u"/tmp" + repeated(u"/abc", 1000) + kSuccessEnd, 4},
        // One long name, broken anywhere: 4,000 characters in lines of 3.
        DetailEndCase{"OneLongName", u"/tmp/" + std::u16string(4000, u'n') + kSuccessEnd, 3}),
    CaseName());

// A console text in letters its font lacks is set as their code points,
// "<U+0444>": the window is as wide as that line, not as the letters.
TEST(DialogMeasureCodePoints, WidensTheWindowToTheCodePoints) {
  XFontStruct text_font = cell_font(kCell, kAscent, kDescent);
  PartialCellFont latin(kCell, printable_ascii());
  const DialogFonts fonts{&text_font, latin.get()};
  DialogLayout layout;
  layout.lines[layout.line_count++] = TextLine{"x", 1};
  for (const char16_t letter : std::u16string_view(u"\u0444\u0438\u043b\u044c\u043c")) {
    layout.detail.chars[layout.detail.length++] = XChar2b{
        static_cast<unsigned char>(letter >> 8U), static_cast<unsigned char>(letter & 0xffU)};
  }

  measure(fonts, 1.0, MonitorArea{{0, 0, 1024, 768}, 0}, layout);

  EXPECT_EQ(layout.detail.line_count, 1U);
  EXPECT_GE(layout.window.width, 5 * 8 * kCell + 2 * layout.padding);
}

struct FitCase : cases::Named {
  int window_width;
  int window_height;
  int monitor_width;
  int monitor_height;
  double factor;
};

class DialogFit : public testing::TestWithParam<FitCase> {};

TEST_P(DialogFit, ShrinksByTheTighterSide) {
  const FitCase& c = GetParam();
  DialogLayout layout;
  layout.window = RootRect{0, 0, c.window_width, c.window_height};
  const MonitorArea monitor{{0, 0, c.monitor_width, c.monitor_height}, 0};
  EXPECT_DOUBLE_EQ(fit_factor(layout, monitor), c.factor);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DialogFit,
                         testing::Values(FitCase{"Fits", 400, 150, 1024, 768, 1.0},
                                         FitCase{"Exactly", 1024, 768, 1024, 768, 1.0},
                                         FitCase{"TooWide", 800, 100, 400, 768, 0.5},
                                         FitCase{"TooTall", 400, 300, 1024, 120, 0.4},
                                         FitCase{"TighterSideWins", 800, 400, 400, 100, 0.25},
                                         FitCase{"NarrowAndTall", 400, 150, 200, 600, 0.5}),
                         CaseName());

}  // namespace
