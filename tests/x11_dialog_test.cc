// The notice as an X dialog on a real server (Xvfb), driven with xdotool the
// way a user's keyboard and mouse would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "child_process.h"
#include "desktop_systems.h"
#include "expected_outcomes.h"
#include "hostile_names.h"
#include "scratch_dir.h"
#include "system_root.h"
#include "x_proxy.h"
#include "x_server.h"

namespace {

using namespace std::chrono_literals;

const std::string kProgram = KESTRABIN_BINARY;
const std::string kWindowAction = WINDOW_ACTION;

// The window's place and size: X, Y, WIDTH, HEIGHT.
std::map<std::string, int> geometry(const XServer& server, const std::string& window) {
  return shell_geometry(x_tool(server, {"xdotool", "getwindowgeometry", "--shell", window}));
}

// The colours the dialog draws its two paragraphs in: the notice's text
// dark, the console text under it lighter.
constexpr const char* kTextColour = "#202020";
constexpr const char* kConsoleTextColour = "#555555";
// OK's edge, drawn on exactly the pixels the button takes.
constexpr const char* kButtonEdgeColour = "#808080";

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// ImageMagick's convert, reading `shot` (only its rows above `above`, when
// given) as a mask: white where a pixel is exactly `colour`, black elsewhere.
// Core fonts are drawn without smoothing, so every pixel of the text is the
// colour it was drawn in. The caller adds what to make of the mask.
std::vector<std::string> mask_of(const std::string& shot, const std::string& colour,
                                 std::optional<int> above) {
  std::vector<std::string> convert{"/usr/bin/convert", shot};
  if (above.has_value()) {
    convert.insert(convert.end(),
                   {"-crop", "100000x" + std::to_string(*above) + "+0+0", "+repage"});
  }
  convert.insert(convert.end(),
                 {"-fill", "black", "+opaque", colour, "-fill", "white", "-opaque", colour});
  return convert;
}

// Where a screenshot has pixels of exactly `colour`: the box around them, or
// nothing when there are none; with `above`, only in the rows above that one.
std::optional<Box> pixels_of(const std::string& shot, const std::string& colour,
                             std::optional<int> above = std::nullopt) {
  std::vector<std::string> convert = mask_of(shot, colour, above);
  convert.insert(convert.end(), {"-format", "%@ %[fx:maxima]", "info:"});
  const std::string trimmed = run_child(convert).out;
  // "WIDTHxHEIGHT+X+Y BRIGHTEST"
  std::istringstream fields(trimmed);
  Box box;
  char x = 0;
  char plus = 0;
  char plus_again = 0;
  double brightest = 0;
  fields >> box.width >> x >> box.height >> plus >> box.x >> plus_again >> box.y >> brightest;
  if (!fields || brightest == 0) {
    return std::nullopt;
  }
  return box;
}

// The notice's text above OK, whose label is drawn in the same colour.
std::optional<Box> text_above_button(const std::string& shot) {
  const auto button = pixels_of(shot, kButtonEdgeColour);
  if (!button.has_value()) {
    return std::nullopt;
  }
  return pixels_of(shot, kTextColour, button->y);
}

// How many rows the notice's first line of text takes in a screenshot's rows
// above `above`, from its tallest letter to its lowest descender: the rows
// with any text pixel, up to the first without, each row squeezed to one pixel.
int first_line_height(const std::string& shot, int above) {
  std::vector<std::string> convert = mask_of(shot, kTextColour, above);
  convert.insert(convert.end(), {"-colorspace", "gray", "-scale",
                                 "1x" + std::to_string(above) + "!", "-depth", "16", "txt:-"});
  // One line a row after the header: "0,ROW: (VALUE,...".
  std::istringstream lines(run_child(convert).out);
  int height = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t open = line.find(": (");
    if (line.starts_with('#') || open == std::string::npos) {
      continue;
    }
    if (std::strtol(line.c_str() + open + 3, nullptr, 10) > 0) {
      ++height;
    } else if (height > 0) {
      break;
    }
  }
  return height;
}

// Starts the program on `args` with `server`'s display, no terminal to fall
// back to, and no desktop dialog tool on PATH: these tests are about the
// program's own dialog, which it shows only when it finds no such tool.
std::unique_ptr<ChildProcess> start_on(const XServer& server, const std::vector<std::string>& args,
                                       ChildOptions options = {}) {
  std::vector<std::string> argv{kProgram};
  argv.insert(argv.end(), args.begin(), args.end());
  options.environment = server.program_environment();
  return std::make_unique<ChildProcess>(argv, options);
}

// Waits for the dialog on `server` and checks that the program blocks on it.
std::string dialog_on(const XServer& server, ChildProcess& child) {
  std::string window = wait_for_window(server, "Kestrabin");
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(child.running()) << "the program did not wait for the dialog";
  return window;
}

// A run shown to its dialog, pictured as `shot`, then dismissed with
// Return: the window's geometry (empty when no dialog came) and the status.
struct ShownDialog {
  std::map<std::string, int> geometry;
  int status = -1;
};

ShownDialog show_and_dismiss_on(const XServer& server, const std::vector<std::string>& args,
                                const ChildOptions& options, const std::string& shot) {
  auto child = start_on(server, args, options);
  const std::string window = dialog_on(server, *child);
  if (window.empty()) {
    ADD_FAILURE() << "no dialog";
    return {};
  }
  x_tool(server, {"import", "-window", window, shot});
  ShownDialog shown{geometry(server, window)};
  x_tool(server, {"xdotool", "key", "Return"});
  shown.status = child->finish(5s).exit_code;
  return shown;
}

class DialogTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = std::make_unique<XServer>(); }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override { ASSERT_TRUE(server_->running()) << "Xvfb did not start"; }

  static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args,
                                             const ChildOptions& options = {}) {
    return start_on(*server_, args, options);
  }

  static std::string dialog_of(ChildProcess& child) { return dialog_on(*server_, child); }

  static void save_screenshot(const std::string& window, const std::string& name) {
    x_tool(*server_, {"import", "-window", window, name});
  }

  static ShownDialog show_and_dismiss(const std::vector<std::string>& args,
                                      const ChildOptions& options, const std::string& shot) {
    return show_and_dismiss_on(*server_, args, options, shot);
  }

  static std::unique_ptr<XServer> server_;
  ScratchDir dir_;
};

std::unique_ptr<XServer> DialogTest::server_;

struct Dismissal : cases::Named {
  std::function<void(const XServer&, const std::string& window)> act;
};

void press(const XServer& server, const char* key) { x_tool(server, {"xdotool", "key", key}); }

void click_ok(const XServer& server, const std::string& window) {
  const auto g = geometry(server, window);
  // The button is centred near the bottom edge.
  const std::string x = std::to_string(g.at("WIDTH") / 2);
  const std::string y = std::to_string(g.at("HEIGHT") - 28);
  x_tool(server, {"xdotool", "mousemove", "--window", window, x, y, "click", "1"});
}

class DialogDismissal : public DialogTest, public testing::WithParamInterface<Dismissal> {};

TEST_P(DialogDismissal, EndsTheRunWithItsStatus) {
  write_file(dir_ / "movie.swf", "FWS\x05");
  auto child = start({dir_ / "movie.swf"});
  const std::string window = dialog_of(*child);
  ASSERT_FALSE(window.empty()) << "no window titled Kestrabin";

  GetParam().act(*server_, window);
  const ChildResult run = child->finish(5s);

  EXPECT_FALSE(run.timed_out) << "the dialog was not dismissed";
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "") << "an X error was reported";
  EXPECT_EQ(read_file(dir_ / "movie.swf"), "FWS\x09");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DialogDismissal,
    testing::Values(
        Dismissal{"Return", [](const XServer& s, const std::string&) { press(s, "Return"); }},
        Dismissal{"KeypadEnter",
                  [](const XServer& s, const std::string&) { press(s, "KP_Enter"); }},
        Dismissal{"Space", [](const XServer& s, const std::string&) { press(s, "space"); }},
        Dismissal{"Escape", [](const XServer& s, const std::string&) { press(s, "Escape"); }},
        Dismissal{"ClickOk", click_ok},
        Dismissal{"CloseRequest",
                  [](const XServer& s, const std::string& w) {
                    x_tool(s, {kWindowAction, "close", w});
                  }},
        // The connection is cut by the server: the notice fails, the status stands.
        Dismissal{"ClientKilled",
                  [](const XServer& s, const std::string& w) {
                    x_tool(s, {"xdotool", "windowkill", w});
                  }},
        // Our later requests on the window fail with X errors, which must
        // not end the process the way Xlib's default handler would.
        Dismissal{"DestroyedByAnotherClient",
                  [](const XServer& s, const std::string& w) {
                    x_tool(s, {kWindowAction, "destroy", w});
                  }},
        // Unfocused and destroyed with no further ado: DestroyNotify is all
        // the program hears.
        Dismissal{"OnlyDestroyedByAnotherClient",
                  [](const XServer& s, const std::string& w) {
                    x_tool(s, {kWindowAction, "destroy-only", w});
                  }}),
    CaseName());

TEST_F(DialogTest, IgnoresOtherKeysAndClicksBesideTheButton) {
  auto child = start({});
  const std::string window = dialog_of(*child);
  ASSERT_FALSE(window.empty());

  press(*server_, "a");
  press(*server_, "Tab");
  x_tool(*server_, {"xdotool", "mousemove", "--window", window, "20", "20", "click", "1"});
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(child->running()) << "dismissed by something other than OK";

  press(*server_, "Return");
  const ChildResult run = child->finish(5s);
  EXPECT_EQ(run.exit_code, status::kUsage);
}

// Where on the dialog a mouse button goes down or up, against OK's edge.
enum class Spot { OkCentre, OkLastColumn, OkLastRow, RightOfOk, BelowOk, FarFromOk };

std::pair<int, int> spot_on(Spot spot, const Box& ok) {
  const int centre_x = ok.x + ok.width / 2;
  const int centre_y = ok.y + ok.height / 2;
  switch (spot) {
    case Spot::OkCentre:
      return {centre_x, centre_y};
    case Spot::OkLastColumn:
      return {ok.x + ok.width - 1, centre_y};
    case Spot::OkLastRow:
      return {centre_x, ok.y + ok.height - 1};
    case Spot::RightOfOk:
      return {ok.x + ok.width, centre_y};
    case Spot::BelowOk:
      return {centre_x, ok.y + ok.height};
    case Spot::FarFromOk:
      return {5, 5};
  }
  return {};
}

struct PointerCase : cases::Named {
  Spot press;
  Spot release;
  bool dismisses;
};

class DialogPointer : public DialogTest, public testing::WithParamInterface<PointerCase> {};

// A click counts where a button press and its release both fall on OK, as
// with any push button: pressing and dragging off takes it back.
TEST_P(DialogPointer, DismissesOnlyWhenPressedAndReleasedOnOk) {
  const PointerCase& c = GetParam();
  auto child = start({});
  const std::string window = dialog_of(*child);
  ASSERT_FALSE(window.empty());
  const std::string shot = std::string("dialog-pointer-") + c.name + ".png";
  save_screenshot(window, shot);
  const auto ok = pixels_of(shot, kButtonEdgeColour);
  ASSERT_TRUE(ok.has_value()) << "no OK button drawn";

  const auto [press_x, press_y] = spot_on(c.press, *ok);
  const auto [release_x, release_y] = spot_on(c.release, *ok);
  x_tool(*server_, {"xdotool", "mousemove", "--window", window, std::to_string(press_x),
                    std::to_string(press_y), "mousedown", "1", "mousemove", "--window", window,
                    std::to_string(release_x), std::to_string(release_y), "mouseup", "1"});
  std::this_thread::sleep_for(300ms);

  EXPECT_EQ(!child->running(), c.dismisses);
  if (child->running()) {
    press(*server_, "Return");
  }
  const ChildResult run = child->finish(5s);
  EXPECT_EQ(run.exit_code, status::kUsage);
}

INSTANTIATE_TEST_SUITE_P(
    PressAndRelease, DialogPointer,
    testing::Values(PointerCase{"OnOk", Spot::OkCentre, Spot::OkCentre, true},
                    PointerCase{"OnOksLastColumn", Spot::OkLastColumn, Spot::OkLastColumn, true},
                    PointerCase{"OnOksLastRow", Spot::OkLastRow, Spot::OkLastRow, true},
                    PointerCase{"OnePixelRightOfOk", Spot::RightOfOk, Spot::RightOfOk, false},
                    PointerCase{"OnePixelBelowOk", Spot::BelowOk, Spot::BelowOk, false},
                    PointerCase{"DraggedOffOk", Spot::OkCentre, Spot::FarFromOk, false},
                    PointerCase{"DraggedOntoOk", Spot::FarFromOk, Spot::OkCentre, false},
                    PointerCase{"MovedWithinOk", Spot::OkCentre, Spot::OkLastColumn, true}),
    CaseName());

TEST_F(DialogTest, IsATitledCentredDialog) {
  auto child = start({});
  const std::string window = dialog_of(*child);
  ASSERT_FALSE(window.empty());

  const std::string props = x_tool(*server_, {"xprop", "-id", window});
  EXPECT_NE(props.find("WM_NAME(STRING) = \"Kestrabin\""), std::string::npos) << props;
  EXPECT_NE(props.find("_NET_WM_NAME(UTF8_STRING) = \"Kestrabin\""), std::string::npos) << props;
  EXPECT_NE(props.find("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos)
      << props;
  EXPECT_NE(props.find("WM_DELETE_WINDOW"), std::string::npos) << props;

  const auto g = geometry(*server_, window);
  EXPECT_NEAR(g.at("X") + g.at("WIDTH") / 2.0, 1024 / 2.0, 1.0);
  EXPECT_NEAR(g.at("Y") + g.at("HEIGHT") / 2.0, 768 / 2.0, 1.0);

  press(*server_, "Return");
  EXPECT_EQ(child->finish(5s).exit_code, status::kUsage);
}

// The numbers of a 32-bit property as xprop prints them ("0x3, 0x24, ...").
std::vector<unsigned long> property_numbers(const XServer& server, const std::string& window,
                                            const std::string& name) {
  const std::string line = x_tool(server, {"xprop", "-id", window, name});
  std::vector<unsigned long> numbers;
  std::istringstream values(line.substr(line.find('=') + 1));
  for (std::string value; std::getline(values, value, ',');) {
    numbers.push_back(std::stoul(value, nullptr, 0));
  }
  return numbers;
}

// What a window manager reads: an icon at the sizes task bars use, a window
// that can be moved and closed but neither maximized nor minimized, and a
// fixed size.
TEST_F(DialogTest, TellsTheWindowManagerItsIconAndFixedSize) {
  auto child = start({});
  const std::string window = dialog_of(*child);
  ASSERT_FALSE(window.empty());

  const std::string icon = x_tool(*server_, {"xprop", "-id", window, "_NET_WM_ICON"});
  for (const char* size : {"Icon (16 x 16)", "Icon (32 x 32)", "Icon (48 x 48)"}) {
    EXPECT_NE(icon.find(size), std::string::npos) << icon.substr(0, 200);
  }

  const auto motif = property_numbers(*server_, window, "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5U);
  constexpr unsigned long kFunctionsGiven = 1;
  constexpr unsigned long kAll = 1;
  constexpr unsigned long kMinimize = 8;
  constexpr unsigned long kMaximize = 16;
  constexpr unsigned long kClose = 32;
  EXPECT_NE(motif[0] & kFunctionsGiven, 0U);
  EXPECT_EQ(motif[1] & (kAll | kMinimize | kMaximize), 0U);
  EXPECT_NE(motif[1] & kClose, 0U);

  const std::string hints = x_tool(*server_, {"xprop", "-id", window, "WM_NORMAL_HINTS"});
  const auto g = geometry(*server_, window);
  const std::string size = std::to_string(g.at("WIDTH")) + " by " + std::to_string(g.at("HEIGHT"));
  EXPECT_NE(hints.find("minimum size: " + size), std::string::npos) << hints;
  EXPECT_NE(hints.find("maximum size: " + size), std::string::npos) << hints;

  press(*server_, "Return");
  EXPECT_EQ(child->finish(5s).exit_code, status::kUsage);
}

// OK is the only control, and the ring round it shows that Return and Space
// reach it: drawn in the focus colour while the window has the keyboard.
TEST_F(DialogTest, RingsOkWhileItHasTheKeyboard) {
  auto child = start({});
  const std::string window = dialog_of(*child);
  ASSERT_FALSE(window.empty());
  save_screenshot(window, "dialog-focused.png");
  const std::string pixels = run_child({"/usr/bin/convert", "dialog-focused.png", "txt:-"}).out;
  EXPECT_NE(pixels.find("#3070C0"), std::string::npos) << "no focus ring on OK";
  press(*server_, "Return");
  EXPECT_EQ(child->finish(5s).exit_code, status::kUsage);
}

// The usage text's four lines each get a line: its dialog is taller than the
// one-line notice by three lines, and both are drawn above OK, not blank (OK
// alone would pass a count of colours). The patched run has a terminal, which
// shows its console text, so its notice is one line.
TEST_F(DialogTest, DrawsEveryLineOfTheText) {
  write_file(dir_ / "movie.swf", "FWS\x05");
  ChildOptions on_a_terminal;
  on_a_terminal.terminal = Terminal::Pseudo;
  std::map<std::string, int> heights;
  std::map<std::string, int> text_heights;
  for (const auto& [name, args] : std::map<std::string, std::vector<std::string>>{
           {"usage", {}}, {"patched", {dir_ / "movie.swf"}}}) {
    auto child = start(args, on_a_terminal);
    const std::string window = dialog_of(*child);
    ASSERT_FALSE(window.empty());
    const std::string shot = "dialog-" + name + ".png";
    save_screenshot(window, shot);
    const std::string colours = run_child({"/usr/bin/convert", shot, "-format", "%k", "info:"}).out;
    EXPECT_GE(std::stoi(colours.empty() ? "0" : colours), 3) << name << " dialog looks blank";
    heights[name] = geometry(*server_, window).at("HEIGHT");
    const auto text = text_above_button(shot);
    EXPECT_TRUE(text.has_value()) << name << ": no text above OK";
    text_heights[name] = text.has_value() ? text->height : 0;
    press(*server_, "Return");
    child->finish(5s);
  }
  EXPECT_GT(heights["usage"], heights["patched"] + 30);
  EXPECT_GT(text_heights["patched"], 8);
  EXPECT_GT(text_heights["usage"], text_heights["patched"] + 30);
}

// Where a run's console text went decides whether the dialog shows it: a run
// launched from a file manager sends it nowhere a person looks, and the
// dialog shows it under the notice; a terminal shows it itself.
struct ConsoleTextCase : cases::Named {
  const char* movie;  // the file's bytes; nullptr: no argument, the usage notice
  mode_t mode;        // the file's mode: writable by all, or read-only and refused
  Terminal terminal;
  int status;
  bool second_paragraph;
};

// On this machine's X server, and on Debian 13's, which has no X font
// package, with the program run in that system.
class DialogConsoleText
    : public testing::TestWithParam<std::tuple<DesktopSystem, ConsoleTextCase>> {
 protected:
  ScratchDir dir_;
};

TEST_P(DialogConsoleText, ShownUnderTheNoticeWhereNoTerminalShowedIt) {
  const auto& [system, c] = GetParam();
  if (const std::string why = cannot_enter(system.root); !why.empty()) {
    GTEST_SKIP() << why;
  }
  XServerOptions display;
  display.root = system.root;
  const XServer server(display);
  ASSERT_TRUE(server.running());
  std::vector<std::string> args;
  ChildOptions options = in_root({}, system.root);
  options.terminal = c.terminal;
  if (c.movie != nullptr) {
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    write_file(dir_ / "movie.swf", c.movie);
    ASSERT_EQ(chmod((dir_ / "movie.swf").c_str(), c.mode), 0);
    args.push_back(dir_ / "movie.swf");
    // Root may write anything: the run drops to an unprivileged user.
    options.run_as = unprivileged_user();
  }
  const std::string shot =
      std::string("dialog-console-text-") + system.name + "-" + c.name + ".png";
  const ShownDialog shown = show_and_dismiss_on(server, args, options, shot);
  ASSERT_FALSE(shown.geometry.empty());
  EXPECT_EQ(shown.status, c.status);
  const auto& g = shown.geometry;

  const auto notice = pixels_of(shot, kTextColour);
  const auto console = pixels_of(shot, kConsoleTextColour);
  ASSERT_TRUE(notice.has_value()) << "the notice's text is not drawn";
  EXPECT_EQ(console.has_value(), c.second_paragraph);
  if (console.has_value()) {
    // Under the notice's first line, and above OK, whose label is drawn in
    // the text colour too.
    EXPECT_GT(console->y, notice->y + 10);
    EXPECT_LT(console->y + console->height, notice->y + notice->height - 20);
    EXPECT_LE(console->x + console->width, g.at("WIDTH"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, DialogConsoleText,
    testing::Combine(kDesktopSystems,
                     testing::Values(ConsoleTextCase{"PatchedFromAFileManager", "FWS\x05", 0666,
                                                     Terminal::None, 0, true},
                                     ConsoleTextCase{"RefusedFromAFileManager", "FWS\x05", 0444,
                                                     Terminal::None, status::kOpenFailed, true},
                                     ConsoleTextCase{"NotSwfFromAFileManager", "ZWS\x05", 0666,
                                                     Terminal::None, status::kNotSwf, true},
                                     ConsoleTextCase{"PatchedFromATerminal", "FWS\x05", 0666,
                                                     Terminal::Pseudo, 0, false},
                                     ConsoleTextCase{"RefusedFromATerminal", "FWS\x05", 0444,
                                                     Terminal::Pseudo, status::kOpenFailed, false},
                                     ConsoleTextCase{"UsageHasNone", nullptr, 0, Terminal::None,
                                                     status::kUsage, false})),
    JoinedCaseNames());

// A path of 1,000 characters, and names in other scripts: the console text
// wraps within the dialog, which stays wholly on a 1024x768 screen with OK
// on it, its text drawn; a path of nearly 4,096 is shortened in the middle.
struct LongPathCase : cases::Named {
  std::string folder;  // repeated to make the path
  int repeats;
  std::size_t at_least = 1000;  // characters in the path
};

class DialogLongPath : public DialogTest, public testing::WithParamInterface<LongPathCase> {};

TEST_P(DialogLongPath, WrapsWithinTheScreen) {
  const LongPathCase& c = GetParam();
  std::string path = dir_.path();
  for (int i = 0; i < c.repeats; ++i) {
    path += "/" + c.folder;
    ASSERT_TRUE(mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) << path;
  }
  path += "/movie.swf";
  write_file(path, "FWS\x05");
  const std::string shot = std::string("dialog-long-path-") + c.name + ".png";
  const ShownDialog shown = show_and_dismiss({path}, {}, shot);
  ASSERT_FALSE(shown.geometry.empty());
  EXPECT_EQ(shown.status, 0);
  const auto& g = shown.geometry;

  EXPECT_GE(path.size(), c.at_least);
  EXPECT_GE(g.at("X"), 0);
  EXPECT_GE(g.at("Y"), 0);
  EXPECT_LE(g.at("X") + g.at("WIDTH"), 1024);
  EXPECT_LE(g.at("Y") + g.at("HEIGHT"), 768);
  const auto notice = pixels_of(shot, kTextColour);
  const auto console = pixels_of(shot, kConsoleTextColour);
  ASSERT_TRUE(notice.has_value() && console.has_value()) << "the text is not drawn";
  // Several lines of it, not one cut at the edge, all of them above OK,
  // whose label is drawn in the notice's colour.
  EXPECT_GT(console->height, 60);
  EXPECT_LT(console->y + console->height, notice->y + notice->height - 20);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DialogLongPath,
    testing::Values(LongPathCase{"Latin", "a-folder-with-a-rather-long-name", 31},
                    // One name with no place to break: it breaks anywhere.
                    LongPathCase{"OneLongName", std::string(200, 'n'), 5},
                    // Two bytes a letter in UTF-8: the width is measured in letters.
                    LongPathCase{"Cyrillic", "папка-с-длинным-именем", 23},
                    LongPathCase{"ChineseAndArabic", "很长的文件夹名称-مجلد-طويل", 25},
                    // Near the longest path Linux opens: shortened in the middle.
                    LongPathCase{"NearTheLongest", std::string(250, 'l'), 15, 3750}),
    CaseName());

// A server without font packages has only its own "fixed" font, ISO 8859-1,
// which has no glyph for Cyrillic and would draw each letter as an empty box.
// The dialog shows such a letter as its code point: a name in Cyrillic looks
// pixel for pixel like a twin that spells those code points out in ASCII,
// measured and wrapped at its blanks the same way. Such a server is this
// machine's told to use its built-in fonts alone, or Debian 13's Xvfb with
// no font package installed, where the program runs too.
struct FontlessServer : cases::Named {
  std::string root;       // the system the server and the program are from; empty: this one
  const char* font_path;  // -fp; empty: the server's own default
};

class DialogBuiltInFont : public testing::TestWithParam<FontlessServer> {};

TEST_P(DialogBuiltInFont, ShowsLettersWithoutAGlyphAsTheirCodePoints) {
  const FontlessServer& c = GetParam();
  if (const std::string why = cannot_enter(c.root); !why.empty()) {
    GTEST_SKIP() << why;
  }
  XServerOptions options;
  options.font_path = c.font_path;
  options.root = c.root;
  const XServer server(options);
  ASSERT_TRUE(server.running());
  ScratchDir dir;
  const ChildOptions program = in_root({}, c.root);
  // The dialog of a run on a movie called `name`, pictured as `shot`: the
  // window's place and size.
  const auto show = [&server, &dir, &program](const std::string& name, const std::string& shot) {
    write_file(dir / name, "FWS\x05");
    const ShownDialog shown = show_and_dismiss_on(server, {dir / name}, program, shot);
    EXPECT_EQ(shown.status, 0) << name;
    return shown.geometry;
  };
  const std::string cyrillic_shot = std::string("dialog-built-in-font-cyrillic-") + c.name + ".png";
  const std::string spelled_shot = std::string("dialog-built-in-font-spelled-") + c.name + ".png";
  const auto cyrillic = show("кино фильм видео клип.swf", cyrillic_shot);
  const auto spelled = show(
      "<U+043A><U+0438><U+043D><U+043E> <U+0444><U+0438><U+043B><U+044C><U+043C> "
      "<U+0432><U+0438><U+0434><U+0435><U+043E> <U+043A><U+043B><U+0438><U+043F>.swf",
      spelled_shot);
  ASSERT_FALSE(cyrillic.empty() || spelled.empty());
  // The console text takes several lines, so their breaks are compared too.
  const auto console = pixels_of(cyrillic_shot, kConsoleTextColour);
  ASSERT_TRUE(console.has_value()) << "the console text is not drawn";
  EXPECT_GT(console->height, 40);

  EXPECT_EQ(cyrillic, spelled);
  // ImageMagick writes how many pixels differ to standard error.
  const ChildResult compared =
      run_child({"/usr/bin/compare", "-metric", "AE", cyrillic_shot, spelled_shot, "/dev/null"});
  EXPECT_EQ(compared.err, "0") << "the Cyrillic name is not drawn as its code points";
}

INSTANTIATE_TEST_SUITE_P(Servers, DialogBuiltInFont,
                         testing::Values(FontlessServer{{"BuiltInsOnly"}, "", "built-ins"},
                                         FontlessServer{
                                             {"Debian13WithoutFontPackages"}, kDebian13.root, ""}),
                         CaseName());

// The server dies under the dialog: the program ends promptly with the
// outcome's status, and the file stays patched.
TEST(DialogServerLoss, EndsWithinTwoSecondsWithTheStatus) {
  XServer server;
  ASSERT_TRUE(server.running());
  ScratchDir dir;
  write_file(dir / "movie.swf", "FWS\x05");
  const auto child = start_on(server, {dir / "movie.swf"});
  ASSERT_FALSE(wait_for_window(server, "Kestrabin").empty());

  server.kill_now();
  const auto killed = std::chrono::steady_clock::now();
  const ChildResult run = child->finish(5s);
  const auto took = std::chrono::steady_clock::now() - killed;

  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_LT(took, 2s);
  EXPECT_EQ(read_file(dir / "movie.swf"), "FWS\x09");
}

struct ScaleCase : cases::Named {
  const char* monitor;   // xrandr's geometry, with millimetres, of the one monitor; empty: Xvfb's
  const char* resource;  // the desktop's resources; empty: none
  double least;          // the dialog's height against one at 96 dpi
  double most;
};

class DialogScale : public testing::TestWithParam<ScaleCase> {
 protected:
  // The height of the usage dialog on a fresh server, and its screenshot.
  static int dialog_height(const std::string& monitor, const std::string& resource,
                           const std::string& screenshot) {
    XServer server;
    EXPECT_TRUE(server.running());
    if (!monitor.empty()) {
      x_tool(server, {"xrandr", "--setmonitor", "only", monitor, "screen"});
    }
    if (!resource.empty()) {
      ScratchDir dir;
      write_file(dir / "resources", resource + "\n");
      x_tool(server, {"xrdb", "-nocpp", "-merge", dir / "resources"});
    }
    auto child = start_on(server, {});
    const std::string window = wait_for_window(server, "Kestrabin");
    EXPECT_FALSE(window.empty());
    if (window.empty()) {
      return 0;
    }
    x_tool(server, {"import", "-window", window, screenshot});
    const int height = geometry(server, window).at("HEIGHT");
    press(server, "Return");
    EXPECT_EQ(child->finish(5s).exit_code, status::kUsage);
    return height;
  }
};

TEST_P(DialogScale, FollowsTheDesktopsResolution) {
  const ScaleCase& c = GetParam();
  const int reference = dialog_height("", "Xft.dpi: 96", "dialog-96dpi.png");
  const int height = dialog_height(c.monitor, c.resource, std::string("dialog-") + c.name + ".png");
  ASSERT_GT(reference, 0);
  EXPECT_GE(height, c.least * reference) << "at 96 dpi: " << reference << ", here: " << height;
  EXPECT_LE(height, c.most * reference) << "at 96 dpi: " << reference << ", here: " << height;
}

INSTANTIATE_TEST_SUITE_P(
    Resolutions, DialogScale,
    testing::Values(
        ScaleCase{"ResourceAt192", "", "Xft.dpi: 192", 1.8, 2.3},
        // No resource: the monitor's own size in millimetres tells.
        ScaleCase{"MonitorAt192", "1024/135x768/101+0+0", "", 1.8, 2.3},
        // The desktop's choice wins over what the monitor measures.
        ScaleCase{"ResourceOverMonitor", "1024/135x768/101+0+0", "Xft.dpi: 96", 0.95, 1.05},
        // A resource no screen could have is a mistake: the monitor tells.
        ScaleCase{"ResourceAt960Ignored", "1024/135x768/101+0+0", "Xft.dpi: 960", 1.8, 2.3},
        ScaleCase{"ResourceAt0Ignored", "1024/135x768/101+0+0", "Xft.dpi: 0", 1.8, 2.3}),
    CaseName());

struct MonitorCase : cases::Named {
  int pointer_x;
  int monitor_left;  // of the 512-pixel-wide monitor that holds the pointer
};

class DialogMonitors : public testing::TestWithParam<MonitorCase> {};

// One 1024x768 screen shown as two monitors side by side: the dialog is
// centred on the one with the pointer, not across the seam.
TEST_P(DialogMonitors, CentresOnTheMonitorWithThePointer) {
  XServer server;
  ASSERT_TRUE(server.running());
  x_tool(server, {"xrandr", "--setmonitor", "left", "512/135x768/203+0+0", "screen"});
  x_tool(server, {"xrandr", "--setmonitor", "right", "512/135x768/203+512+0", "none"});
  ASSERT_NE(x_tool(server, {"xrandr", "--listmonitors"}).find("Monitors: 2"), std::string::npos);
  x_tool(server, {"xdotool", "mousemove", std::to_string(GetParam().pointer_x), "300"});

  auto child = start_on(server, {});
  const std::string window = wait_for_window(server, "Kestrabin");
  ASSERT_FALSE(window.empty());
  const auto g = geometry(server, window);
  const int left = GetParam().monitor_left;
  EXPECT_GE(g.at("X"), left);
  EXPECT_LE(g.at("X") + g.at("WIDTH"), left + 512);
  EXPECT_NEAR(g.at("X") + g.at("WIDTH") / 2.0, left + 256, 1.0);
  EXPECT_NEAR(g.at("Y") + g.at("HEIGHT") / 2.0, 768 / 2.0, 1.0);
  press(server, "Return");
  EXPECT_EQ(child->finish(5s).exit_code, status::kUsage);
}

INSTANTIATE_TEST_SUITE_P(Pointer, DialogMonitors,
                         testing::Values(MonitorCase{"OnTheRight", 800, 512},
                                         MonitorCase{"OnTheLeft", 100, 0}),
                         CaseName());

struct ScreenCase : cases::Named {
  int width;
  int height;
};

class DialogSmallScreen : public testing::TestWithParam<ScreenCase> {};

// On a screen smaller than the dialog would be, it is set smaller and still
// lies wholly on the screen, OK included, its text no smaller than a person
// can read: an 11-pixel font, though its lines may be set closer.
TEST_P(DialogSmallScreen, FitsOnTheScreenInLegibleText) {
  const ScreenCase& c = GetParam();
  XServerOptions options;
  options.screen = std::to_string(c.width) + "x" + std::to_string(c.height) + "x24";
  XServer server(options);
  ASSERT_TRUE(server.running());
  auto child = start_on(server, {});
  const std::string window = wait_for_window(server, "Kestrabin");
  ASSERT_FALSE(window.empty());
  const auto g = geometry(server, window);
  EXPECT_GE(g.at("X"), 0);
  EXPECT_GE(g.at("Y"), 0);
  EXPECT_LE(g.at("X") + g.at("WIDTH"), c.width);
  EXPECT_LE(g.at("Y") + g.at("HEIGHT"), c.height);
  const std::string shot = std::string("dialog-small-screen-") + c.name + ".png";
  x_tool(server, {"import", "-window", window, shot});
  const auto ok = pixels_of(shot, kButtonEdgeColour);
  ASSERT_TRUE(ok.has_value()) << "no OK button drawn";
  const auto text = pixels_of(shot, kTextColour, ok->y);
  ASSERT_TRUE(text.has_value()) << "no text above OK";
  constexpr int kSmallestLinePixels = 11;
  // "usage: Drag&Drop ..." from the top of D to the foot of g at 11 pixels.
  constexpr int kSmallestGlyphRows = 9;
  EXPECT_GE(text->height, 3 * kSmallestLinePixels);
  EXPECT_GE(first_line_height(shot, ok->y), kSmallestGlyphRows);
  press(server, "Return");
  EXPECT_EQ(child->finish(5s).exit_code, status::kUsage);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DialogSmallScreen,
                         testing::Values(ScreenCase{"Short", 320, 120},
                                         ScreenCase{"NarrowAndTall", 200, 600},
                                         ScreenCase{"Tiny", 160, 90}),
                         CaseName());

struct BrokenDisplayCase : cases::Named {
  ProxyCut cut;
  const char* movie;  // the file's first bytes
  int status;
  const char* err;    // all of standard error: the program's own text, nothing from Xlib
  const char* after;  // the file's bytes after the run
};

class DialogBrokenDisplay : public testing::TestWithParam<BrokenDisplayCase> {};

// A display whose connection breaks while it is being set up is no display:
// the run keeps its outcome's status, and Xlib neither prints nor exits.
TEST_P(DialogBrokenDisplay, KeepsTheStatusAndSaysNothing) {
  const BrokenDisplayCase& c = GetParam();
  XServer server;
  ASSERT_TRUE(server.running());
  const XProxy proxy(server.display(), c.cut);
  ASSERT_TRUE(proxy.running());
  ScratchDir dir;
  write_file(dir / "movie.swf", c.movie);
  ChildOptions options;
  options.environment = {"PATH=" + dir.path(), "DISPLAY=" + proxy.display()};

  const ChildResult run = run_child({kProgram, dir / "movie.swf"}, options, 15s);

  EXPECT_FALSE(run.timed_out);
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exit_code, c.status);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(read_file(dir / "movie.swf"), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, DialogBrokenDisplay,
    testing::Values(
        BrokenDisplayCase{"BeforeReplyPatched", ProxyCut::BeforeReply, "FWS\x05", 0, "", "FWS\x09"},
        BrokenDisplayCase{"MidReplyPatched", ProxyCut::MidReply, "FWS\x05", 0, "", "FWS\x09"},
        BrokenDisplayCase{"AfterReplyPatched", ProxyCut::AfterReply, "CWS\x05", 0, "", "CWS\x09"},
        BrokenDisplayCase{"MidReplyNotSwf", ProxyCut::MidReply, "abcd", status::kNotSwf,
                          "not swf file\n", "abcd"},
        BrokenDisplayCase{"AfterReplyNotSwf", ProxyCut::AfterReply, "abcd", status::kNotSwf,
                          "not swf file\n", "abcd"}),
    CaseName());

// Displays that are no display: one nobody listens at, one that accepts the
// connection and never answers (it holds the run up for a few seconds, not
// for ever), and a server that admits only clients with its cookie, which
// refuses us (xcb would write the server's reason to standard error). There
// is no terminal either: the notice fails, silently, and the status stands.
enum class NoDisplay { Unreachable, Silent, Refusing };

struct NoDisplayCase : cases::Named {
  NoDisplay display;
  const char* movie;  // the file's first bytes
};

class DialogNoDisplay : public testing::TestWithParam<NoDisplayCase> {
 protected:
  // The DISPLAY the run is given; empty when its server could not be made.
  std::string display_for(NoDisplay display) {
    switch (display) {
      case NoDisplay::Unreachable:
        return ":999";
      case NoDisplay::Silent:
        proxy_ = std::make_unique<XProxy>("", ProxyCut::NeverAnswer);
        return proxy_->running() ? proxy_->display() : "";
      case NoDisplay::Refusing: {
        const std::string cookies = dir_ / "cookies";
        run_child({"/usr/bin/xauth", "-f", cookies, "add", ":0", "MIT-MAGIC-COOKIE-1",
                   "0123456789abcdef0123456789abcdef"});
        XServerOptions options;
        options.auth_file = cookies;
        server_ = std::make_unique<XServer>(options);
        return file_exists(cookies) && server_->running() ? server_->display() : "";
      }
    }
    return "";
  }

  ScratchDir dir_;
  std::unique_ptr<XProxy> proxy_;
  std::unique_ptr<XServer> server_;
};

TEST_P(DialogNoDisplay, PatchesAndSaysNothing) {
  const NoDisplayCase& c = GetParam();
  const std::string display = display_for(c.display);
  ASSERT_FALSE(display.empty()) << "the display could not be made";
  write_file(dir_ / "movie.swf", c.movie);
  ChildOptions options;
  options.environment = {"PATH=" + dir_.path(), "DISPLAY=" + display};

  const ChildResult run = run_child({kProgram, dir_ / "movie.swf"}, options, 15s);

  EXPECT_FALSE(run.timed_out) << "still waiting for the display";
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(dir_ / "movie.swf"), patched(c.movie));
}

INSTANTIATE_TEST_SUITE_P(Displays, DialogNoDisplay,
                         testing::Values(NoDisplayCase{"Unreachable", NoDisplay::Unreachable,
                                                       "CWS\x06"},
                                         NoDisplayCase{"Silent", NoDisplay::Silent, "FWS\x05"},
                                         NoDisplayCase{"Refusing", NoDisplay::Refusing, "FWS\x05"}),
                         CaseName());

// Each hostile name under each locale a login may set, in our own dialog:
// one window, on the screen, with the console text drawn under the notice,
// which Return ends with the run's status; byte 3 alone has changed. What
// the dialog draws is the dialogs' copy of the console text
// (DialogConsoleCopy, in visible_text_test).
class DialogHostileName : public DialogTest,
                          public testing::WithParamInterface<HostileNameInLocale> {};

TEST_P(DialogHostileName, OneWindowThatReturnEnds) {
  const HostileNameInLocale& c = GetParam();
  const std::string path = dir_ / c.hostile->file_name;
  write_file(path, "FWS\x05");
  ChildOptions options;
  options.environment = server_->program_environment();
  const std::vector<std::string> login = login_environment(*c.locale);
  ASSERT_FALSE(login.empty()) << c.locale->lang << " cannot be made here";
  options.environment.insert(options.environment.end(), login.begin(), login.end());
  auto child = std::make_unique<ChildProcess>(std::vector<std::string>{kProgram, path}, options);
  const std::string window = dialog_on(*server_, *child);
  ASSERT_FALSE(window.empty()) << "no dialog";
  const std::string shot = std::string("dialog-hostile-name-") + c.name + ".png";
  x_tool(*server_, {"import", "-window", window, shot});
  const auto g = geometry(*server_, window);
  x_tool(*server_, {"xdotool", "key", "Return"});
  const ChildResult run = child->finish(5s);

  EXPECT_FALSE(run.timed_out) << "Return did not end the run";
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_file(path), "FWS\x09");
  EXPECT_TRUE(pixels_of(shot, kConsoleTextColour).has_value()) << "no console text in " << shot;
  EXPECT_GE(g.at("X"), 0);
  EXPECT_GE(g.at("Y"), 0);
  EXPECT_LE(g.at("X") + g.at("WIDTH"), 1024);
  EXPECT_LE(g.at("Y") + g.at("HEIGHT"), 768);
}

INSTANTIATE_TEST_SUITE_P(Names, DialogHostileName, testing::ValuesIn(hostile_names_in_locales()),
                         CaseName());

}  // namespace
