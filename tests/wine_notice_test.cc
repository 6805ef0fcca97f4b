// The Windows notice, MessageBoxA, under Wine on a real X server (Xvfb),
// dismissed with the keyboard as a user would, and the console window behind
// it, read back as its characters. No window manager runs, so Wine draws the
// frame and caption itself, as Windows does.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "console_window.h"
#include "expected_outcomes.h"
#include "named_case.h"
#include "scratch_dir.h"
#include "windows_build.h"
#include "wine_prefix.h"
#include "x_server.h"

namespace {

using namespace std::chrono_literals;

// The build CTest names: each suite runs once for each build.
const WindowsBuild& kBuild = windows_build_under_test();
const std::string& kExe = kBuild.exe;

// One X server and one prefix, whose programs all use that server.
std::unique_ptr<XServer> g_server;
std::unique_ptr<WinePrefix> g_prefix;

class WineDisplayEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (!file_exists(kExe)) {
      return;  // each case skips, saying why
    }
    g_server = std::make_unique<XServer>();
    if (!g_server->running()) {
      return;
    }
    g_prefix = std::make_unique<WinePrefix>(kBuild, g_server->display());
    std::printf("wine prefix booted in %lld ms\n",
                static_cast<long long>(g_prefix->boot_time().count()));
    // Unmanaged windows: Wine draws the caption bar that a window manager would.
    managed_off_ = g_prefix->set_registry_value(R"(HKCU\Software\Wine\X11 Driver)", "Managed", "N");
  }
  void TearDown() override {
    g_prefix.reset();
    g_server.reset();
  }
  static bool managed_off() { return managed_off_; }

 private:
  static bool managed_off_;
};

bool WineDisplayEnvironment::managed_off_ = false;

[[maybe_unused]] testing::Environment* const kWineEnvironment =
    testing::AddGlobalTestEnvironment(new WineDisplayEnvironment);

class WineNotice : public testing::Test {
 protected:
  void SetUp() override {
    if (!file_exists(kExe)) {
      GTEST_SKIP() << kExe << " is not built: the " << kBuild.name << " preset makes it";
    }
    ASSERT_TRUE(g_server->running()) << "Xvfb did not start";
    ASSERT_TRUE(g_prefix != nullptr && g_prefix->ready())
        << "wineboot failed:\n"
        << (g_prefix != nullptr ? g_prefix->boot_log() : "");
    ASSERT_TRUE(WineDisplayEnvironment::managed_off());
  }

  [[nodiscard]] std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = g_prefix->command({kExe});
    argv.insert(argv.end(), args.begin(), args.end());
    ChildOptions options;
    options.environment = g_prefix->environment();
    options.working_directory = dir_.path();
    return std::make_unique<ChildProcess>(argv, options);
  }

  // Waits for the notice and checks that the program blocks on it.
  static std::string notice_of(ChildProcess& child) {
    // A 32-bit Wine process on a busy machine can take seconds to start.
    std::string window = wait_for_window(*g_server, "Kestrabin", 30s);
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(child.running()) << "the program did not wait for the notice";
    return window;
  }

  // The box's text and the height it is set in, read through USER32.
  struct ShownText {
    int height = 0;
    std::string text;
  };

  [[nodiscard]] static ShownText shown_text() {
    ChildOptions options;
    options.environment = g_prefix->environment();
    const ChildResult read =
        run_child(g_prefix->command({kBuild.notice_text, "Kestrabin"}), options, 30s);
    const auto end_of_height = read.out.find('\n');
    EXPECT_TRUE(read.exited && read.exit_code == 0 && end_of_height != std::string::npos)
        << "notice_text: " << read.err;
    if (end_of_height == std::string::npos) {
      return {};
    }
    return {std::stoi(read.out.substr(0, end_of_height)), read.out.substr(end_of_height + 1)};
  }

  static void press_return(const std::string& window) {
    x_tool(*g_server, {"xdotool", "windowfocus", window});
    x_tool(*g_server, {"xdotool", "key", "Return"});
  }

  ScratchDir dir_;
};

struct NoticeCase : cases::Named {
  std::vector<std::string> args;
  int status;  // the low eight bits, as Wine hands them to Linux
  const char* out;
  const char* notice;  // the box's text, exactly
};

class NoticeOutcome : public WineNotice, public testing::WithParamInterface<NoticeCase> {};

TEST_P(NoticeOutcome, ShownAfterTheConsoleTextThenTheStatus) {
  const NoticeCase& c = GetParam();
  const std::vector<std::string> movies{"movie.swf", "ムービー.swf"};
  for (const std::string& movie : movies) {
    write_file(dir_ / movie, "FWS\x05");
  }
  write_file(dir_ / "zws.swf", "ZWS\x05");
  auto child = start(c.args);

  const std::string window = notice_of(*child);
  ASSERT_FALSE(window.empty()) << "no window titled Kestrabin";
  EXPECT_EQ(shown_text().text, c.notice);
  if (*c.out != '\0') {
    EXPECT_TRUE(child->wait_for_output(c.out, 1s)) << "the success line came after the notice";
  }
  press_return(window);
  const ChildResult run = child->finish(10s);

  EXPECT_FALSE(run.timed_out) << "Return did not dismiss the notice";
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, c.status);
  EXPECT_EQ(run.out, c.out);
  // Only the movie a patched run names changes.
  for (const std::string& movie : movies) {
    const bool patched = c.status == 0 && c.args == std::vector<std::string>{movie};
    EXPECT_EQ(read_file(dir_ / movie), patched ? "FWS\x09" : "FWS\x05") << movie;
  }
}

// A Japanese name, outside the prefix's ANSI code page, is patched and
// noticed like any other.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, NoticeOutcome,
    testing::Values(NoticeCase{"Patched",
                               {"movie.swf"},
                               0,
                               "movie.swf (original swf version=5) update version 9",
                               "swf file version updated to 9"},
                    NoticeCase{"PatchedJapaneseName",
                               {"ムービー.swf"},
                               0,
                               "ムービー.swf (original swf version=5) update version 9",
                               "swf file version updated to 9"},
                    NoticeCase{"Usage", {}, status::kUsage, "", kWindowsUsageText},
                    NoticeCase{
                        "OpenFailed", {"missing.swf"}, status::kOpenFailed, "", "File open error"},
                    NoticeCase{"NotSwf", {"zws.swf"}, status::kNotSwf, "", "File is not swf file"}),
    CaseName());

// The usage text's four lines reach the box, and each stays on one line of
// it: the text is set in four times the height of a one-line notice, where a
// line broken in the middle of a phrase would take five or more. The
// one-line notice is kept as the project's picture of the Windows notice.
TEST_F(WineNotice, SetsEachLineOfTheUsageTextOnALineOfItsOwn) {
  write_file(dir_ / "movie.swf", "FWS\x05");
  std::map<std::string, int> heights;
  for (const auto& [name, args] :
       std::map<std::string, std::vector<std::string>>{{"usage", {}}, {"patched", {"movie.swf"}}}) {
    auto child = start(args);
    const std::string window = notice_of(*child);
    ASSERT_FALSE(window.empty());
    heights[name] = shown_text().height;
    const std::string shot = "windows-notice-" + name + ".png";
    x_tool(*g_server, {"/usr/bin/import", "-window", window, shot});
    const std::string colours = run_child({"/usr/bin/convert", shot, "-format", "%k", "info:"}).out;
    EXPECT_GE(std::stoi(colours.empty() ? "0" : colours), 3) << name << " notice looks blank";
    press_return(window);
    EXPECT_FALSE(child->finish(10s).timed_out);
  }
  EXPECT_GT(heights["patched"], 0);
  EXPECT_EQ(heights["usage"], 4 * heights["patched"]);
}

// The console window behind the box, read back as its characters, as a person
// reads it: a name in Cyrillic, Japanese and Latin-1 letters shows as those
// letters whatever code page the console is set to, and the run leaves that
// code page as it found it for whoever types in the window next. The same
// run's text written to a file is its UTF-8 bytes, as before.
struct ConsoleWindowCase : cases::Named {
  // Empty: the movie is dropped onto the program from Explorer, which has no
  // console, so the run opens a window of its own in the system's code page.
  // Else the run is typed into a cmd window set to this code page.
  std::string code_page;
  bool redirected;  // cmd sends the run's standard output to a file
  int status;
};

class ConsoleWindow : public WineNotice, public testing::WithParamInterface<ConsoleWindowCase> {
 protected:
  [[nodiscard]] console_window::Shown shown_for(const std::string& named) const {
    const ConsoleWindowCase& c = GetParam();
    const std::string exe = quoted(windows_path(kExe));
    std::vector<std::string> args{kBuild.console_window, "Kestrabin"};
    if (c.code_page.empty()) {
      args.insert(args.end(), {"drop", windows_path(kExe), quoted(named)});
    } else {
      std::string command = exe + " " + quoted(named);
      if (c.redirected) {
        command = "cmd /c \"" + command + " > out.txt\"";
      }
      args.insert(args.end(), {"console", c.code_page, command});
    }
    ChildOptions options;
    options.environment = g_prefix->environment();
    options.working_directory = dir_.path();
    const ChildResult read = run_child(g_prefix->command(args), options, 90s);
    EXPECT_TRUE(read.exited && read.exit_code == 0) << "console_window: " << read.err;
    const std::optional<console_window::Shown> shown = console_window::shown_of(read.out);
    if (!shown.has_value()) {
      ADD_FAILURE() << "console_window printed " << read.out;
      return {-1, "", ""};
    }
    return *shown;
  }

  static std::string quoted(const std::string& text) { return '"' + text + '"'; }
};

TEST_P(ConsoleWindow, ShowsTheNamesOwnLetters) {
  const ConsoleWindowCase& c = GetParam();
  const std::string folder = dir_ / "My Movies ムービー Ünïcødé";
  std::filesystem::create_directory(folder);
  const std::string movie = folder + "/фильм é.swf";
  const bool patches = c.status == status::kPatched;
  write_file(movie, "FWS\x05");
  const std::string named = windows_path(patches ? movie : folder + "/пропавший é.swf");
  const std::string text = patches ? success_line(named, 5) : "No such file or directory";

  const console_window::Shown shown = shown_for(named);

  EXPECT_EQ(shown.status, c.status);
  if (!c.code_page.empty()) {
    EXPECT_EQ(shown.code_page, c.code_page) << "the run changed the console's code page";
  }
  if (c.redirected) {
    EXPECT_EQ(shown.text, "");
    EXPECT_EQ(read_file(dir_ / "out.txt"), text);
  } else {
    EXPECT_EQ(shown.text, text);
  }
  EXPECT_EQ(read_file(movie), patches ? "FWS\x09" : "FWS\x05");
}

INSTANTIATE_TEST_SUITE_P(
    Names, ConsoleWindow,
    testing::Values(ConsoleWindowCase{"DroppedFromExplorer", "", false, status::kPatched},
                    ConsoleWindowCase{"CmdInCodePage437", "437", false, status::kPatched},
                    ConsoleWindowCase{"CmdInCodePage1251", "1251", false, status::kPatched},
                    ConsoleWindowCase{"CmdInUtf8", "65001", false, status::kPatched},
                    ConsoleWindowCase{"CmdSystemError", "850", false, status::kOpenFailed},
                    ConsoleWindowCase{"CmdRedirectedToAFile", "850", true, status::kPatched}),
    CaseName());

}  // namespace
