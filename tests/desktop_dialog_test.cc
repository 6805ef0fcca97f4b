// The notice as the desktop's own dialog tool (zenity, kdialog) in a real
// session: an X server or a Wayland compositor, a session bus and its
// accessibility bus. The notice is read and its OK pressed through the
// accessibility tree, as a screen reader user would; tools that fail before
// showing anything hand over to the program's own X dialog or the terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "child_process.h"
#include "desktop_session.h"
#include "desktop_systems.h"
#include "hostile_names.h"
#include "outcome_checks.h"
#include "scratch_dir.h"
#include "syscall_trace.h"
#include "system_root.h"
#include "x_proxy.h"
#include "x_server.h"

namespace {

using namespace std::chrono_literals;

const std::string kProgram = KESTRABIN_BINARY;
const std::string kWindowAction = WINDOW_ACTION;

long count_of(const std::vector<std::string>& items, const std::string& item) {
  return std::count(items.begin(), items.end(), item);
}

// The processes `pid` has started and not yet reaped.
std::vector<pid_t> children_of(pid_t pid) {
  const std::string id = std::to_string(pid);
  std::ifstream in("/proc/" + id + "/task/" + id + "/children");
  std::vector<pid_t> children;
  for (pid_t child = 0; in >> child;) {
    children.push_back(child);
  }
  return children;
}

// True while `pid` is a live process; a zombie waiting for a parent counts as gone.
bool is_alive(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const auto name_end = stat.rfind(')');
  return name_end != std::string::npos && stat.size() > name_end + 2 && stat[name_end + 2] != 'Z';
}

// One run and what it must end with once the notice is dismissed.
struct NoticeCase : cases::Named {
  const char* before;  // the file's first bytes; nullptr: no argument, the usage notice
  const char* text;    // the notice text
  int status;
  const char* err;  // standard error, exactly
};

const NoticeCase kPatched{"Patched", "FWS\x05", "swf file version updated to 9", 0, ""};
const NoticeCase kNotSwf{"NotSwf", "ZWS\x05", "File is not swf file", status::kNotSwf,
                         "not swf file\n"};
const NoticeCase kUsage{"Usage", nullptr, kUsageText, status::kUsage, ""};

// What the dialog says: the notice's text, then, after a blank line, the
// run's console text without its newline, which reached no terminal.
std::string dialog_text(const NoticeCase& c, const ScratchDir& dir) {
  if (c.before == nullptr) {
    return c.text;
  }
  std::string console = c.status == 0 ? success_line(dir / "movie.swf", 5) : c.err;
  if (console.ends_with('\n')) {
    console.pop_back();
  }
  return std::string(c.text) + "\n\n" + console;
}

std::vector<std::string> program_args(const NoticeCase& c, const ScratchDir& dir) {
  if (c.before == nullptr) {
    return {kProgram};
  }
  write_file(dir / "movie.swf", c.before);
  return {kProgram, dir / "movie.swf"};
}

// Console text and file, exactly as without any notice.
void expect_outcome(const NoticeCase& c, const ChildResult& run, const ScratchDir& dir) {
  EXPECT_FALSE(run.timed_out) << "the run did not end";
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  if (c.before == nullptr) {
    EXPECT_EQ(run.exit_code, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    return;
  }
  const std::string path = dir / "movie.swf";
  expect_file_outcome(FileCase{{c.name}, c.before, c.status, 5, c.err}, run, path, path);
}

// An X session: Xvfb, the session bus, and a scratch directory for files.
class XSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.running()) << "Xvfb did not start";
    ASSERT_EQ(session_.failure(), "");
  }

  // The program's environment: real tools on PATH unless `path` says otherwise.
  [[nodiscard]] std::vector<std::string> environment(const std::string& path = kSystemPath) const {
    std::vector<std::string> env = session_.environment();
    env[0] = path;
    return env;
  }

  static std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv,
                                             const std::vector<std::string>& env) {
    return std::make_unique<ChildProcess>(argv, with_environment(env));
  }

  void save_screenshot(const std::string& name) const {
    x_tool(server_, {"import", "-window", "root", name});
    EXPECT_TRUE(file_exists(name)) << name;
  }

  XServer server_;
  Session session_{{"DISPLAY=" + server_.display()}};
  ScratchDir dir_;
};

// Writes a script named `name` into the folder `bin`, made if need be, with
// `mode`: a stand-in for a dialog tool.
void write_tool(const std::string& bin, const std::string& name, const std::string& script,
                mode_t mode = 0755) {
  ASSERT_TRUE(write_program(bin, name, script, mode)) << name;
}

// How much of a screenshot is in strong colours: an icon. The dialogs' own
// greys, and their text, have none.
int colourful_pixels(const std::string& shot) {
  const std::string count =
      run_child({"/usr/bin/convert", shot, "-colorspace", "HSL", "-channel", "G", "-separate",
                 "+channel", "-threshold", "40%", "-format", "%[fx:round(mean*w*h)]", "info:"})
          .out;
  return count.empty() ? -1 : std::stoi(count);
}

// Pixels of a strong red, as an error icon has.
int red_pixels(const std::string& shot) {
  const std::string count = run_child({"/usr/bin/convert", shot, "-fx", "(r>0.6&&g<0.4&&b<0.4)?1:0",
                                       "-format", "%[fx:round(mean*w*h)]", "info:"})
                                .out;
  return count.empty() ? -1 : std::stoi(count);
}

// xdotool's "--shell" geometry of the first visible window whose title
// starts with "Kestrabin" (Qt adds the tool's name after it): X, Y, WIDTH, HEIGHT.
std::map<std::string, int> notice_geometry(const XServer& server) {
  return shell_geometry(x_tool(server, {"xdotool", "search", "--onlyvisible", "--name",
                                        "^Kestrabin", "getwindowgeometry", "--shell"}));
}

// The run's console text in the desktop's dialog, where a launch from a file
// manager would send it nowhere a person looks: whole, exact and second, in
// the accessibility tree; the dialog on the screen, with no icon that says
// otherwise than the outcome.
struct ToolTextCase : cases::Named {
  const char* tool;
  const char* desktop;    // XDG_CURRENT_DESKTOP
  std::string folder;     // where the file is, under the scratch folder; repeated
  int repeats;            // times, to make a long path
  std::string file_name;  // bytes, as the file system holds them
  mode_t mode;            // writable by all, or read-only and refused
  Terminal terminal;
  int status;
  const char* notice;
  // The second paragraph, from the file's path; empty: there is none.
  std::function<std::string(const std::string& path)> console;
  // Standard error goes to a file, as `kestrabin FILE 2>log` sends it.
  bool errors_to_a_file = false;
};

std::string success_of(const std::string& path) { return success_line(path, 5); }
std::string denied(const std::string& /*path*/) { return "Permission denied"; }
std::string none(const std::string& /*path*/) { return ""; }
// What the tools are given for a name that is not UTF-8: U+FFFD for the byte.
std::string success_with_latin1_mended(const std::string& path) {
  std::string text = success_line(path, 5);
  const auto at = text.find('\xe9');
  return at == std::string::npos ? text : text.replace(at, 1, "\xef\xbf\xbd");
}

// Why `tool` of `system` cannot be run here, for a skip; empty when it can.
std::string cannot_run(const DesktopSystem& system, const std::string& tool) {
  if (std::string why = cannot_enter(system.root); !why.empty()) {
    return why;
  }
  if (!file_exists(system.root + "/usr/bin/" + tool)) {
    return tool + " is not installed (scripts/install-deps.sh installs it)";
  }
  return {};
}

class DialogToolConsoleText
    : public testing::TestWithParam<std::tuple<DesktopSystem, ToolTextCase>> {
 protected:
  ScratchDir dir_;
};

TEST_P(DialogToolConsoleText, IsTheSecondParagraphWhereNoTerminalShowedIt) {
  const auto& [system, c] = GetParam();
  if (const std::string why = cannot_run(system, c.tool); !why.empty()) {
    GTEST_SKIP() << why;
  }
  XServerOptions display;
  display.root = system.root;
  const XServer server(display);
  ASSERT_TRUE(server.running());
  const int user = unprivileged_user();
  Session session({"DISPLAY=" + server.display()}, user, system.root);
  ASSERT_EQ(session.failure(), "");
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  std::string folder = dir_.path();
  for (int i = 0; i < c.repeats; ++i) {
    folder += "/" + c.folder;
    ASSERT_TRUE(mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) << folder;
  }
  const std::string path = folder + "/" + c.file_name;
  write_file(path, "FWS\x05");
  ASSERT_EQ(chmod(path.c_str(), c.mode), 0);

  auto env = session.environment();
  env.push_back(std::string("XDG_CURRENT_DESKTOP=") + c.desktop);
  ChildOptions options = session.options();
  options.environment = env;
  options.terminal = c.terminal;
  const std::vector<std::string> argv =
      c.errors_to_a_file
          ? std::vector<std::string>{"/bin/sh", "-c", R"sh(exec "$0" "$1" 2>"$(mktemp)")sh",
                                     kProgram, path}
          : std::vector<std::string>{kProgram, path};
  ChildProcess child(argv, options);

  const auto notice = accessible_notice(env, user);
  ASSERT_NO_FATAL_FAILURE(expect_notice_dialog(notice, c.tool));
  const std::string console = c.console(path);
  EXPECT_EQ(text_labels(*notice),
            std::vector<std::string>{console.empty() ? c.notice : c.notice + ("\n\n" + console)});
  const auto g = notice_geometry(server);
  const std::string shot =
      std::string("desktop-dialog-console-text-") + system.name + "-" + c.name + ".png";
  x_tool(server, {"import", "-window", "root", "-crop",
                  std::to_string(g.at("WIDTH")) + "x" + std::to_string(g.at("HEIGHT")) + "+" +
                      std::to_string(g.at("X")) + "+" + std::to_string(g.at("Y")),
                  shot});
  EXPECT_TRUE(child.running()) << "the run did not wait for the notice";
  press_ok(env, user);
  const ChildResult run = child.finish(10s);
  EXPECT_EQ(run.exit_code, c.status);

  // Wholly on a 1024x768 screen, however long the path.
  EXPECT_GE(g.at("X"), 0);
  EXPECT_GE(g.at("Y"), 0);
  EXPECT_LE(g.at("X") + g.at("WIDTH"), 1024);
  EXPECT_LE(g.at("Y") + g.at("HEIGHT"), 768);
  // zenity on GTK 3 shows no icon, as the Windows box shows none. kdialog,
  // and zenity 4, have no box without one: each shows its error sign for a
  // failure and its information sign for success, never a grey placeholder.
  if (std::string(c.tool) == "zenity" && system.zenity_without_icon) {
    EXPECT_LT(colourful_pixels(shot), 20) << "an icon in " << shot;
  } else {
    EXPECT_EQ(red_pixels(shot) > 100, c.status != 0) << "the wrong sign in " << shot;
    EXPECT_GT(colourful_pixels(shot), 50) << "no sign, or a placeholder, in " << shot;
  }
}

const std::string kLongFolder = "a-folder-with-a-rather-long-name";

// The success line for the file `path` as the dialogs show it: its name as `shown`.
std::function<std::string(const std::string&)> success_shown_as(const std::string& shown) {
  return [shown](const std::string& path) {
    return success_line(path.substr(0, path.rfind('/') + 1) + shown, 5);
  };
}

std::vector<ToolTextCase> tool_text_cases() {
  std::vector<ToolTextCase> rows{
      ToolTextCase{"ZenityRefused", "zenity", "GNOME", "", 0, "movie.swf", 0444, Terminal::None,
                   status::kOpenFailed, "File open error", denied},
      ToolTextCase{"KdialogRefused", "kdialog", "KDE", "", 0, "movie.swf", 0444, Terminal::None,
                   status::kOpenFailed, "File open error", denied},
      ToolTextCase{"ZenityFromATerminal", "zenity", "GNOME", "", 0, "movie.swf", 0666,
                   Terminal::Pseudo, 0, "swf file version updated to 9", none},
      ToolTextCase{"KdialogRefusedFromATerminal", "kdialog", "KDE", "", 0, "movie.swf", 0444,
                   Terminal::Pseudo, status::kOpenFailed, "File open error", none},
      // The terminal showed no error text: it went to a file.
      ToolTextCase{"ZenityRefusedFromATerminalIntoAFile", "zenity", "GNOME", "", 0, "movie.swf",
                   0444, Terminal::Pseudo, status::kOpenFailed, "File open error", denied, true},
      // The session's locale is C: the tools still get the names as UTF-8.
      ToolTextCase{"ZenityOtherScripts", "zenity", "GNOME", "фильмы", 1, "動画 فيلم.swf", 0666,
                   Terminal::None, 0, "swf file version updated to 9", success_of},
      ToolTextCase{"KdialogOtherScripts", "kdialog", "KDE", "фильмы", 1, "動画 فيلم.swf", 0666,
                   Terminal::None, 0, "swf file version updated to 9", success_of},
      ToolTextCase{"ZenityLatin1Name", "zenity", "GNOME", "", 0, "caf\xe9.swf", 0666,
                   Terminal::None, 0, "swf file version updated to 9", success_with_latin1_mended},
      // A path of several lines wraps at its slashes (a longer one is
      // shortened: DialogToolLongPath).
      ToolTextCase{"ZenityLongPath", "zenity", "GNOME", kLongFolder, 6, "movie.swf", 0666,
                   Terminal::None, 0, "swf file version updated to 9", success_of},
      ToolTextCase{"KdialogLongPath", "kdialog", "KDE", kLongFolder, 6, "movie.swf", 0666,
                   Terminal::None, 0, "swf file version updated to 9", success_of},
      // A name too long to wrap is shortened on the screen, and read whole.
      ToolTextCase{"ZenityLongName", "zenity", "GNOME", std::string(200, 'n'), 1, "movie.swf", 0666,
                   Terminal::None, 0, "swf file version updated to 9", success_of}};
  // Each hostile name in each tool; the rows' names last the run.
  static std::deque<std::string> names;
  for (const HostileName& hostile : kHostileNames) {
    for (const auto& [tool, desktop, label] :
         {std::tuple{"zenity", "GNOME", "Zenity"}, std::tuple{"kdialog", "KDE", "Kdialog"}}) {
      names.push_back(std::string(label) + hostile.name);
      rows.push_back(ToolTextCase{names.back().c_str(), tool, desktop, "", 0, hostile.file_name,
                                  0666, Terminal::None, 0, "swf file version updated to 9",
                                  success_shown_as(hostile.shown)});
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Tools, DialogToolConsoleText,
                         testing::Combine(kDesktopSystems, testing::ValuesIn(tool_text_cases())),
                         JoinedCaseNames());

// Both streams of a tool that then shows the real dialog carry noise: none
// of it may reach the run's console.
void write_noisy_tool(const std::string& bin, const std::string& tool) {
  write_tool(bin, tool,
             "#!/bin/sh\n"
             "echo '" +
                 tool +
                 ": noise on standard output'\n"
                 "echo 'Gtk-Message: noise on standard error' >&2\n"
                 "exec /usr/bin/" +
                 tool + " \"$@\"\n");
}

// A desktop's tool: zenity anywhere, kdialog on KDE, whose text is given as
// is ("Drag&Drop" is no markup and no accelerator).
struct ToolRow : cases::Named {
  const char* tool;
  const char* desktop;  // XDG_CURRENT_DESKTOP
};

// Both tools, each on its desktop.
const auto kDialogTools =
    testing::Values(ToolRow{{"Zenity"}, "zenity", "GNOME"}, ToolRow{{"Kdialog"}, "kdialog", "KDE"});

// One system's session, with its own X server and session bus, for one of
// its dialog tools and a `Row` of a table; skipped, saying why, where that
// system or that tool is not here.
template <typename Row>
class DialogToolSession : public testing::TestWithParam<std::tuple<DesktopSystem, ToolRow, Row>> {
 protected:
  void SetUp() override {
    const auto& [system, tool, row] = this->GetParam();
    if (const std::string why = cannot_run(system, tool.tool); !why.empty()) {
      GTEST_SKIP() << why;
    }
    XServerOptions display;
    display.root = system.root;
    server_ = std::make_unique<XServer>(display);
    ASSERT_TRUE(server_->running());
    session_ = std::make_unique<Session>(std::vector<std::string>{"DISPLAY=" + server_->display()},
                                         -1, system.root);
    ASSERT_EQ(session_->failure(), "");
  }

  // What the program starts with in the session, on the tool's desktop;
  // PATH replaced when `path` is given.
  [[nodiscard]] ChildOptions options(const std::string& path = {}) const {
    ChildOptions options = session_->options(path);
    options.environment.push_back(std::string("XDG_CURRENT_DESKTOP=") +
                                  std::get<1>(this->GetParam()).desktop);
    return options;
  }

  std::unique_ptr<XServer> server_;
  std::unique_ptr<Session> session_;
  ScratchDir dir_;
};

class DialogToolNotice : public DialogToolSession<NoticeCase> {};

TEST_P(DialogToolNotice, IsReadByScreenReadersAndOkEndsTheRun) {
  const auto& [system, tool, c] = GetParam();
  write_noisy_tool(dir_ / "bin", tool.tool);
  const ChildOptions options = this->options("PATH=" + (dir_ / "bin") + ":/usr/bin:/bin");
  ChildProcess child(program_args(c, dir_), options);

  const auto notice = accessible_notice(options.environment);
  ASSERT_NO_FATAL_FAILURE(expect_notice_dialog(notice, tool.tool));
  EXPECT_EQ(text_labels(*notice), std::vector<std::string>{dialog_text(c, dir_)});
  x_tool(*server_,
         {"import", "-window", "root",
          std::string("desktop-dialog-") + system.name + "-" + tool.name + "-" + c.name + ".png"});
  EXPECT_TRUE(child.running()) << "the run did not wait for the notice";

  press_ok(options.environment);
  expect_outcome(c, child.finish(10s), dir_);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, DialogToolNotice,
                         testing::Combine(kDesktopSystems, kDialogTools,
                                          testing::Values(kPatched, kNotSwf, kUsage)),
                         JoinedCaseNames());

// Every way a person dismisses the tool's dialog (Return on OK, Escape, the
// window's close button) ends the run with its own status, whatever status
// the tool itself exits with for each.
struct DismissalRow : cases::Named {
  // xdotool's arguments after the window's id; empty: a close request.
  std::vector<std::string> keys;
};

class DialogToolDismissal : public DialogToolSession<DismissalRow> {};

TEST_P(DialogToolDismissal, EndsTheRunWithItsStatus) {
  const DismissalRow& way = std::get<2>(GetParam());
  ChildProcess child(program_args(kNotSwf, dir_), options());

  // The title starts with the caption (Qt 5 adds the tool's name to it).
  std::string window =
      x_tool(*server_, {"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Kestrabin"});
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty()) << "no dialog";
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(child.running()) << "the run did not wait for the notice";
  if (way.keys.empty()) {
    x_tool(*server_, {kWindowAction, "close", window});
  } else {
    std::vector<std::string> argv{"xdotool", "windowfocus", "--sync", window, "key"};
    argv.insert(argv.end(), way.keys.begin(), way.keys.end());
    x_tool(*server_, argv);
  }
  expect_outcome(kNotSwf, child.finish(10s), dir_);
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogToolDismissal,
                         testing::Combine(kDesktopSystems, kDialogTools,
                                          testing::Values(DismissalRow{{"Return"}, {"Return"}},
                                                          DismissalRow{{"Escape"}, {"Escape"}},
                                                          DismissalRow{{"CloseButton"}, {}})),
                         JoinedCaseNames());

// The session's locale, as a person's login sets it, with a name outside
// ASCII: whatever it names, installed or not, the tool shows the notice. A
// locale that is named but not installed (as on minimal systems, where only
// C and C.UTF-8 are) leaves a tool in C, which refuses such a text before it
// shows anything.
struct LocaleRow : cases::Named {
  std::vector<std::string> variables;
};

class DialogToolLocale : public DialogToolSession<LocaleRow> {};

TEST_P(DialogToolLocale, ShowsANameOutsideAscii) {
  const auto& [system, tool, locale] = GetParam();
  ChildOptions options = this->options();
  std::erase_if(options.environment,
                [](const std::string& variable) { return variable.starts_with("LC_ALL="); });
  options.environment.insert(options.environment.end(), locale.variables.begin(),
                             locale.variables.end());
  const std::string path = dir_ / "caf\xc3\xa9 \xd1\x84\xd0\xb8\xd0\xbb\xd1\x8c\xd0\xbc.swf";
  write_file(path, "FWS\x05");
  ChildProcess child({kProgram, path}, options);

  const auto notice = accessible_notice(session_->environment());
  ASSERT_NO_FATAL_FAILURE(expect_notice_dialog(notice, tool.tool));
  EXPECT_EQ(text_labels(*notice),
            std::vector<std::string>{"swf file version updated to 9\n\n" + success_line(path, 5)});
  press_ok(session_->environment());
  const ChildResult run = child.finish(10s);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_file(path), "FWS\x09");
}

INSTANTIATE_TEST_SUITE_P(
    Locales, DialogToolLocale,
    testing::Combine(kDesktopSystems, kDialogTools,
                     testing::Values(LocaleRow{{"C"}, {"LANG=C"}},
                                     LocaleRow{{"CUtf8"}, {"LANG=C.UTF-8"}},
                                     LocaleRow{{"MissingUtf8"}, {"LANG=en_US.UTF-8"}},
                                     // LC_ALL decides over LANG, whatever each is called.
                                     LocaleRow{{"AllCOverUtf8"}, {"LC_ALL=C", "LANG=C.UTF-8"}},
                                     LocaleRow{{"MissingMessagesOnly"},
                                               {"LANG=C.UTF-8", "LC_MESSAGES=de_DE.UTF-8"}},
                                     LocaleRow{{"MissingAll"}, {"LC_ALL=de_DE.UTF-8"}})),
    JoinedCaseNames());

// Each hostile name under each of the session's locales a login may set,
// installed or not: exactly one dialog, which Return ends, shows every
// character of the name for what it is, on the screen; the run ends with its
// status, and byte 3 alone has changed.
class DialogToolHostileName : public DialogToolSession<HostileNameInLocale> {};

TEST_P(DialogToolHostileName, OneDialogEndedByReturnShowsEveryCharacter) {
  const auto& [system, tool, row] = GetParam();
  ChildOptions options = this->options();
  std::erase_if(options.environment,
                [](const std::string& variable) { return variable.starts_with("LC_ALL="); });
  const std::vector<std::string> login = login_environment(*row.locale);
  ASSERT_FALSE(login.empty()) << row.locale->lang << " cannot be made here";
  options.environment.insert(options.environment.end(), login.begin(), login.end());
  // A folder outside ASCII: a tool left in C would refuse the whole text.
  const std::string folder = dir_ / "фильмы";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/" + row.hostile->file_name;
  write_file(path, "FWS\x05");
  ChildProcess child({kProgram, path}, options);

  const auto notice = accessible_notice(session_->environment());
  ASSERT_NO_FATAL_FAILURE(expect_notice_dialog(notice, tool.tool));
  EXPECT_EQ(text_labels(*notice),
            std::vector<std::string>{"swf file version updated to 9\n\n" +
                                     success_line(folder + "/" + row.hostile->shown, 5)});
  const auto g = notice_geometry(*server_);
  EXPECT_GE(g.at("X"), 0);
  EXPECT_GE(g.at("Y"), 0);
  EXPECT_LE(g.at("X") + g.at("WIDTH"), 1024);
  EXPECT_LE(g.at("Y") + g.at("HEIGHT"), 768);
  std::string window =
      x_tool(*server_, {"xdotool", "search", "--onlyvisible", "--name", "^Kestrabin"});
  window = window.substr(0, window.find('\n'));
  x_tool(*server_, {"xdotool", "windowfocus", "--sync", window, "key", "Return"});

  const ChildResult run = child.finish(10s);
  EXPECT_FALSE(run.timed_out) << "Return did not end the run: a second notice, or none ended";
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_file(path), "FWS\x09");
}

INSTANTIATE_TEST_SUITE_P(Names, DialogToolHostileName,
                         testing::Combine(kDesktopSystems, kDialogTools,
                                          testing::ValuesIn(hostile_names_in_locales())),
                         JoinedCaseNames());

// A path too long for the tool's window, of any shape: the dialog shows its
// start, a line of "…" and its end, with the file's name and the outcome,
// and the whole window, OK with it, stays on the screen.
struct LongPathRow : cases::Named {
  std::string folder;  // repeated to make the path long
  int repeats;
  std::string file_name;
  std::string end;  // what the dialog's text ends with
};

class DialogToolLongPath : public DialogToolSession<LongPathRow> {};

TEST_P(DialogToolLongPath, IsShortenedInItsMiddleAndTheWindowFitsTheScreen) {
  const auto& [system, tool, row] = GetParam();
  std::string path = dir_.path();
  for (int i = 0; i < row.repeats; ++i) {
    path += "/" + row.folder;
    ASSERT_TRUE(mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) << path;
  }
  path += "/" + row.file_name;
  write_file(path, "FWS\x05");
  const ChildOptions options = this->options();
  ChildProcess child({kProgram, path}, options);

  const auto notice = accessible_notice(options.environment);
  ASSERT_NO_FATAL_FAILURE(expect_notice_dialog(notice, tool.tool));
  const std::vector<std::string> labels = text_labels(*notice);
  ASSERT_EQ(labels.size(), 1U);
  const std::string& text = labels[0];
  const std::string top_folder = path.substr(0, path.find('/', 1) + 1);
  EXPECT_TRUE(text.starts_with("swf file version updated to 9\n\n" + top_folder)) << text;
  EXPECT_NE(text.find("\n\u2026\n"), std::string::npos) << "no mark where the path is cut";
  EXPECT_TRUE(text.ends_with(success_line(row.end, 5))) << text;

  const auto g = notice_geometry(*server_);
  x_tool(*server_, {"import", "-window", "root",
                    std::string("desktop-dialog-long-path-") + system.name + "-" + tool.name + "-" +
                        row.name + ".png"});
  EXPECT_GE(g.at("X"), 0);
  EXPECT_GE(g.at("Y"), 0);
  std::istringstream screen(x_tool(*server_, {"xdotool", "getdisplaygeometry"}));
  int screen_width = 0;
  int screen_height = 0;
  ASSERT_TRUE(screen >> screen_width >> screen_height);
  EXPECT_LE(g.at("X") + g.at("WIDTH"), screen_width) << "wider than the screen";
  EXPECT_LE(g.at("Y") + g.at("HEIGHT"), screen_height) << "taller than the screen";
  press_ok(options.environment);
  EXPECT_EQ(child.finish(10s).exit_code, 0);
  EXPECT_EQ(read_file(path), "FWS\x09");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DialogToolLongPath,
    testing::Combine(
        kDesktopSystems, kDialogTools,
        testing::Values(
            // About 2,000 and 3,900 characters in names each too short to
            // leave unwrapped: the window grew past the screen.
            LongPathRow{{"ShortFolders"}, "abcdefgh", 220, "movie.swf", "/movie.swf"},
            LongPathRow{{"ShortFoldersToTheLimit"}, "abcdefgh", 430, "movie.swf", "/movie.swf"},
            LongPathRow{{"FoldersNamedNewline"}, "\n", 600, "movie.swf", "/movie.swf"},
            // Names of the widest letters, each of a line of its own.
            LongPathRow{
                {"WideLetterFolders"}, std::string(19, 'W'), 150, "movie.swf", "/movie.swf"},
            // The longest name a file may have, which neither tool can wrap:
            // kdialog itself elides such a line in its middle as well.
            LongPathRow{{"HugeName"},
                        "abcdefgh",
                        40,
                        std::string(251, 'n') + ".swf",
                        std::string(5, 'n') + ".swf"},
            LongPathRow{{"NameOfNewlines"}, "abcdefgh", 4, std::string(200, '\n') + ".swf", ".swf"},
            // The longest name, every byte a control, four times as long shown.
            LongPathRow{{"HugeNameOfControls"},
                        "abcdefgh",
                        4,
                        std::string(251, '\x01') + ".swf",
                        R"(\x01\x01.swf)"})),
    JoinedCaseNames());

// The real tool failing as it starts: the next way shows the notice (our
// own dialog after zenity, zenity after kdialog on KDE), and it is the only
// one. A status the tool's window may also end with (kdialog's 1, for
// arguments it refuses as for a display lost under its window) ends the run
// without another notice.
struct StartFailureRow : cases::Named {
  const char* before;    // shell lines before the tool is started
  const char* argument;  // put before the program's arguments; empty: none
  bool kdialog_followed;
};

class DialogToolFailsAtStart : public DialogToolSession<StartFailureRow> {};

// The process behind the X window `window`, from its _NET_WM_PID; 0 when it has none.
pid_t window_pid(const XServer& server, const std::string& window) {
  const std::string said = x_tool(server, {"xprop", "-id", window, "_NET_WM_PID"});
  const auto equals = said.find("= ");
  return equals == std::string::npos ? 0 : std::stoi(said.substr(equals + 2));
}

std::string process_name(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

TEST_P(DialogToolFailsAtStart, TheNextWayShowsTheNotice) {
  const auto& [system, tool, row] = GetParam();
  const std::string bin = dir_ / "bin";
  const std::string argument = *row.argument == '\0' ? "" : std::string(" ") + row.argument;
  write_tool(bin, tool.tool,
             std::string("#!/bin/sh\n") + row.before + "exec /usr/bin/" + tool.tool + argument +
                 " \"$@\"\n");
  ChildProcess child(program_args(kPatched, dir_), options("PATH=" + bin + ":/usr/bin:/bin"));

  const bool kdialog = std::string(tool.tool) == "kdialog";
  if (kdialog && !row.kdialog_followed) {
    expect_outcome(kPatched, child.finish(10s), dir_);
    EXPECT_EQ(wait_for_window(*server_, "Kestrabin", 0ms), "") << "a window outlived the run";
    return;
  }
  const std::string window = wait_for_window(*server_, "Kestrabin", 10s);
  ASSERT_FALSE(window.empty()) << "no notice followed the tool that failed";
  std::this_thread::sleep_for(500ms);
  const std::string windows =
      x_tool(*server_, {"xdotool", "search", "--onlyvisible", "--name", "^Kestrabin"});
  EXPECT_EQ(std::count(windows.begin(), windows.end(), '\n'), 1) << "not exactly one notice";
  const pid_t owner = window_pid(*server_, window);
  if (kdialog) {
    EXPECT_EQ(process_name(owner), "zenity") << "the notice after kdialog is not zenity's";
  } else {
    EXPECT_EQ(owner, child.pid()) << "the notice after zenity is not our own dialog";
  }
  x_tool(*server_, {"xdotool", "windowfocus", "--sync", window, "key", "Return"});
  expect_outcome(kPatched, child.finish(10s), dir_);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DialogToolFailsAtStart,
    testing::Combine(kDesktopSystems, kDialogTools,
                     testing::Values(
                         // Too small a stack: either tool crashes before its window.
                         StartFailureRow{{"Crashes"}, "ulimit -s 16\n", "", true},
                         // zenity exits with 255, kdialog with 1.
                         StartFailureRow{{"RefusesItsArguments"}, "", "--no-such-option", false})),
    JoinedCaseNames());

// A hang-up, Ctrl-C or kill while the notice waits: the run ends with its
// status, and takes the tool with it rather than leave a dialog behind.
class ZenityInterrupted : public XSessionTest, public testing::WithParamInterface<int> {};

TEST_P(ZenityInterrupted, EndsTheRunWithItsStatusAndTheTool) {
  auto child = start(program_args(kPatched, dir_), environment());
  ASSERT_TRUE(accessible_notice(environment()).has_value());
  const std::vector<pid_t> tools = children_of(child->pid());
  ASSERT_EQ(tools.size(), 1U) << "expected the run to have started one tool";
  ASSERT_TRUE(is_alive(tools[0]));

  kill(child->pid(), GetParam());
  expect_outcome(kPatched, child->finish(10s), dir_);
  EXPECT_FALSE(is_alive(tools[0])) << "the tool outlived the run";
}

INSTANTIATE_TEST_SUITE_P(Signals, ZenityInterrupted, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

// A signal the caller chose to ignore (a hang-up under nohup, Ctrl-C for a
// shell's background job) leaves the notice up, the desktop's or our own;
// one it did not ignore still ends it, and the run keeps its status.
struct IgnoredSignalCase : cases::Named {
  const char* path;  // PATH: the desktop's tools, or none (our own dialog)
  int signal;
};

class IgnoredSignal : public XSessionTest, public testing::WithParamInterface<IgnoredSignalCase> {};

TEST_P(IgnoredSignal, LeavesTheNoticeUp) {
  const IgnoredSignalCase& c = GetParam();
  ChildOptions options = with_environment(environment(c.path));
  options.ignored_signals = {c.signal};
  ChildProcess child(program_args(kPatched, dir_), options);
  const std::string window = wait_for_window(server_, "Kestrabin", 10s);
  ASSERT_FALSE(window.empty()) << "no notice";

  kill(child.pid(), c.signal);
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(child.running()) << "an ignored " << sigabbrev_np(c.signal) << " ended the notice";
  EXPECT_FALSE(wait_for_window(server_, "Kestrabin", 1s).empty()) << "the notice went away";

  kill(child.pid(), SIGTERM);
  expect_outcome(kPatched, child.finish(10s), dir_);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, IgnoredSignal,
    testing::Values(IgnoredSignalCase{"ZenityUnderNohup", kSystemPath, SIGHUP},
                    IgnoredSignalCase{"ZenityInTheBackground", kSystemPath, SIGINT},
                    IgnoredSignalCase{"OwnDialogUnderNohup", "PATH=/nonexistent", SIGHUP},
                    IgnoredSignalCase{"OwnDialogInTheBackground", "PATH=/nonexistent", SIGINT}),
    CaseName());

// An interrupted run ends its tool: SIGTERM, then SIGKILL if it lingers past
// a second. The run never waits longer than that, nor signals a process that
// is no longer its tool, also when its caller ignores SIGCHLD (the kernel
// would then reap the tool unasked).
struct ToolEndCase : cases::Named {
  const char* tool;  // the stand-in's script
  bool caller_ignores_sigchld;
  std::chrono::milliseconds within;  // from the interrupt to the run's end
};

class ToolEndedOnInterrupt : public XSessionTest,
                             public testing::WithParamInterface<ToolEndCase> {};

TEST_P(ToolEndedOnInterrupt, WithinItsTime) {
  const ToolEndCase& c = GetParam();
  const std::string bin = dir_ / "bin";
  write_tool(bin, "zenity", c.tool);
  ChildOptions options = with_environment(environment("PATH=" + bin));
  if (c.caller_ignores_sigchld) {
    options.ignored_signals = {SIGCHLD};
  }
  ChildProcess child(program_args(kPatched, dir_), options);
  for (int i = 0; i < 200 && !file_exists(bin + "/zenity.started"); ++i) {
    std::this_thread::sleep_for(25ms);
  }
  const std::vector<pid_t> tools = children_of(child.pid());
  ASSERT_EQ(tools.size(), 1U) << "expected the run to have started one tool";

  const auto interrupted = std::chrono::steady_clock::now();
  kill(child.pid(), SIGINT);
  const ChildResult run = child.finish(10s);
  const auto took = std::chrono::steady_clock::now() - interrupted;

  expect_outcome(kPatched, run, dir_);
  EXPECT_LT(took, c.within);
  EXPECT_FALSE(is_alive(tools[0])) << "the tool outlived the run";
}

// The stand-ins mark that they have started, then wait as a dialog does.
constexpr const char* kWaitingTool = "#!/bin/sh\n: >\"$0.started\"\nexec /usr/bin/sleep 60\n";
constexpr const char* kStubbornTool =
    "#!/bin/sh\ntrap '' TERM\n: >\"$0.started\"\nexec /usr/bin/sleep 60\n";

INSTANTIATE_TEST_SUITE_P(
    Tools, ToolEndedOnInterrupt,
    testing::Values(ToolEndCase{"EndsOnTerm", kWaitingTool, false, 500ms},
                    ToolEndCase{"EndsOnTermCallerIgnoresSigchld", kWaitingTool, true, 500ms},
                    ToolEndCase{"IgnoresTerm", kStubbornTool, false, 2s},
                    ToolEndCase{"IgnoresTermCallerIgnoresSigchld", kStubbornTool, true, 2s}),
    CaseName());

// The real tool, its dialog up, ended from outside (a force-quit, the OOM
// killer): the user may have read the notice, so no other one follows, and
// the run ends with its own status.
struct KilledTool : cases::Named {
  const char* tool;
  const char* desktop;  // XDG_CURRENT_DESKTOP
  int signal;
};

class DialogToolKilled : public XSessionTest, public testing::WithParamInterface<KilledTool> {};

TEST_P(DialogToolKilled, NoOtherNoticeFollows) {
  const KilledTool& c = GetParam();
  auto env = environment();
  env.push_back(std::string("XDG_CURRENT_DESKTOP=") + c.desktop);
  auto child = start(program_args(kPatched, dir_), env);
  const auto notice = accessible_notice(env);
  ASSERT_NO_FATAL_FAILURE(expect_notice_dialog(notice, c.tool));
  const std::vector<pid_t> tools = children_of(child->pid());
  ASSERT_EQ(tools.size(), 1U) << "expected the run to have started one tool";

  ASSERT_EQ(kill(tools[0], c.signal), 0);
  // Its own window, titled alike, goes with its connection.
  for (int i = 0; i < 100 && is_alive(tools[0]); ++i) {
    std::this_thread::sleep_for(50ms);
  }
  std::this_thread::sleep_for(300ms);

  EXPECT_EQ(wait_for_window(server_, "Kestrabin"), "") << "another notice followed";
  EXPECT_TRUE(children_of(child->pid()).empty()) << "another tool was started";
  expect_outcome(kPatched, child->finish(10s), dir_);
}

INSTANTIATE_TEST_SUITE_P(Tools, DialogToolKilled,
                         testing::Values(KilledTool{"ZenityTerminated", "zenity", "GNOME", SIGTERM},
                                         KilledTool{"ZenityKilled", "zenity", "GNOME", SIGKILL},
                                         KilledTool{"KdialogTerminated", "kdialog", "KDE", SIGTERM},
                                         KilledTool{"KdialogKilled", "kdialog", "KDE", SIGKILL}),
                         CaseName());

// A tool in the stand-in's place, alone on PATH, on a display that answers:
// where it showed nothing (it could not be executed, said it cannot reach
// the display, exited with a status only an error gives, or crashed), the
// program's own X dialog follows; otherwise the run ends with it, as it may
// have shown the notice before it ended.
struct StandIn : cases::Named {
  const char* tool;     // the file name on PATH
  const char* desktop;  // XDG_CURRENT_DESKTOP
  const char* script;
  mode_t mode;
  bool falls_through;
};

class DialogToolStandIn : public XSessionTest, public testing::WithParamInterface<StandIn> {};

TEST_P(DialogToolStandIn, FailureBeforeShowingFallsThroughToOurDialog) {
  const StandIn& s = GetParam();
  const std::string bin = dir_ / "bin";
  write_tool(bin, s.tool, s.script, s.mode);
  auto env = environment("PATH=" + bin);
  env.push_back(std::string("XDG_CURRENT_DESKTOP=") + s.desktop);
  auto child = start(program_args(kPatched, dir_), env);

  if (s.falls_through) {
    const std::string window = wait_for_window(server_, "Kestrabin");
    ASSERT_FALSE(window.empty()) << "no dialog followed the failed tool";
    const std::string pid = x_tool(server_, {"xprop", "-id", window, "_NET_WM_PID"});
    EXPECT_EQ(pid, "_NET_WM_PID(CARDINAL) = " + std::to_string(child->pid()) + "\n")
        << "the dialog is not the program's own";
    x_tool(server_, {"xdotool", "key", "--window", window, "Return"});
  }
  expect_outcome(kPatched, child->finish(10s), dir_);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, DialogToolStandIn,
    testing::Values(
        StandIn{"CannotBeExecuted", "zenity", "GNOME", "#!/nonexistent/interpreter\n", 0755, true},
        StandIn{"NotExecutable", "zenity", "GNOME", "#!/bin/sh\nexit 0\n", 0644, true},
        StandIn{"CannotOpenDisplay", "zenity", "GNOME",
                "#!/bin/sh\n"
                "echo 'noise on standard output'\n"
                "echo '(zenity:1): Gtk-WARNING **: cannot open display: :0' >&2\n"
                "exit 1\n",
                0755, true},
        StandIn{"QtCannotConnect", "kdialog", "KDE",
                "#!/bin/sh\n"
                "echo 'qt.qpa.xcb: could not connect to display :0' >&2\n"
                "kill -ABRT $$\n",
                0755, true},
        StandIn{"ErrorStatus", "zenity", "GNOME",
                "#!/bin/sh\necho 'Unknown option --no-wrap' >&2\nexit 255\n", 0755, true},
        StandIn{"Aborts", "zenity", "GNOME", "#!/bin/sh\necho 'noise' >&2\nkill -ABRT $$\n", 0755,
                true},
        StandIn{"Segfaults", "kdialog", "KDE", "#!/bin/sh\nkill -SEGV $$\n", 0755, true},
        // Ended from outside, as a force-quit ends a window the user sees.
        StandIn{"Terminated", "zenity", "GNOME", "#!/bin/sh\nkill -TERM $$\n", 0755, false},
        StandIn{"TimedOut", "zenity", "GNOME", "#!/bin/sh\nexit 5\n", 0755, false},
        StandIn{"ClosedByTheUser", "zenity", "GNOME", "#!/bin/sh\necho 'noise' >&2\nexit 1\n", 0755,
                false},
        StandIn{"Ok", "zenity", "GNOME", "#!/bin/sh\necho 'noise' >&2\nexit 0\n", 0755, false},
        StandIn{"KdialogClosedByTheUser", "kdialog", "KDE", "#!/bin/sh\nexit 2\n", 0755, false},
        // The display lost under its window, or arguments it refused.
        StandIn{"KdialogExitsOne", "kdialog", "KDE", "#!/bin/sh\nexit 1\n", 0755, false},
        StandIn{"KdialogErrorStatus", "kdialog", "KDE", "#!/bin/sh\nexit 3\n", 0755, true},
        // KDE named anywhere in the desktop list, but as a whole entry only.
        StandIn{"KdialogInADesktopList", "kdialog", "X-Test:KDE", "#!/bin/sh\nexit 2\n", 0755,
                false},
        // Elsewhere kdialog is not the desktop's tool, and zenity is missing.
        StandIn{"KdialogOutsideKde", "kdialog", "GNOME", "#!/bin/sh\nexit 0\n", 0755, true},
        StandIn{"KdialogForAnotherNameStartingKde", "kdialog", "KDEX", "#!/bin/sh\nexit 0\n", 0755,
                true}),
    CaseName());

// PATH entries that are not absolute, and empty ones (meaning "."), name the
// folder the run started in: a tool found there is never started.
TEST_F(XSessionTest, RelativePathEntriesAreSkipped) {
  const std::string bin = dir_ / "bin";
  for (const std::string& folder : {bin, dir_.path()}) {
    write_tool(folder, "zenity", "#!/bin/sh\ntouch \"$0.ran\"\nexit 0\n");
  }
  ChildOptions options = with_environment(environment("PATH=bin::."));
  options.working_directory = dir_.path();
  ChildProcess child(program_args(kPatched, dir_), options);

  const std::string window = wait_for_window(server_, "Kestrabin");
  ASSERT_FALSE(window.empty()) << "no dialog of our own followed";
  x_tool(server_, {"xdotool", "key", "--window", window, "Return"});
  expect_outcome(kPatched, child.finish(10s), dir_);
  EXPECT_FALSE(file_exists(bin + "/zenity.ran"));
  EXPECT_FALSE(file_exists(dir_ / "zenity.ran"));
}

// Started with 0 to 2 closed, the run's own descriptors land there; the
// tool's standard streams must still be its own, or its complaint about the
// display is lost and its failure taken for a closed window.
TEST_F(XSessionTest, StandardStreamsClosedStillTellAFailureFromAClose) {
  const std::string bin = dir_ / "bin";
  write_tool(bin, "zenity",
             "#!/bin/sh\n"
             "echo '(zenity:1): Gtk-WARNING **: cannot open display: :0' >&2\n"
             "exit 1\n");
  ChildOptions options = with_environment(environment("PATH=" + bin));
  options.closed_streams = {0, 1, 2};
  ChildProcess child(program_args(kPatched, dir_), options);

  const std::string window = wait_for_window(server_, "Kestrabin");
  ASSERT_FALSE(window.empty()) << "the failed tool was taken for a closed notice";
  x_tool(server_, {"xdotool", "key", "--window", window, "Return"});
  const ChildResult run = child.finish(10s);
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_file(dir_ / "movie.swf"), patched(kPatched.before));
}

// The tools are there but no display can be reached: each fails before
// showing anything, and so does the program's own dialog. Without a terminal
// there is no notice; nothing the tools wrote reaches the console.
struct Unreachable : cases::Named {
  std::vector<std::string> display;
};

class UnreachableDisplay : public testing::TestWithParam<Unreachable> {};

TEST_P(UnreachableDisplay, EndsWithTheStatusAndOnlyTheConsoleText) {
  ScratchDir dir;
  ChildOptions options;
  options.environment =
      joined({kSystemPath, "LC_ALL=C", "HOME=" + dir.path(), "XDG_RUNTIME_DIR=" + dir.path()},
             GetParam().display);
  const ChildResult run = run_child(program_args(kNotSwf, dir), options, 20s);
  expect_outcome(kNotSwf, run, dir);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, UnreachableDisplay,
    testing::Values(Unreachable{"X", {"DISPLAY=:999"}},
                    Unreachable{"WaylandOnly", {"WAYLAND_DISPLAY=kestrabin-no-compositor"}},
                    Unreachable{"KdeOnX", {"DISPLAY=:999", "XDG_CURRENT_DESKTOP=KDE"}}),
    CaseName());

// With a terminal, the notice ends up there, clean of the tools' complaints.
TEST(UnreachableDisplayWithTerminal, TheNoticeIsOnTheTerminal) {
  ScratchDir dir;
  ChildOptions options;
  options.terminal = Terminal::Pseudo;
  options.environment = {kSystemPath,          "LC_ALL=C",
                         "HOME=" + dir.path(), "XDG_RUNTIME_DIR=" + dir.path(),
                         "DISPLAY=:999",       "XDG_CURRENT_DESKTOP=KDE"};
  ChildProcess child(program_args(kNotSwf, dir), options);
  ASSERT_TRUE(child.wait_for_output("Press Enter to close.", 20s));
  child.type("\n");
  const ChildResult run = child.finish(10s);

  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, status::kNotSwf);
  EXPECT_NE(run.out.find("[Kestrabin]\r\nFile is not swf file\r\n"), std::string::npos) << run.out;
  for (const char* noise : {"display", "Gtk", "qt."}) {
    EXPECT_EQ(run.out.find(noise), std::string::npos) << noise << " in:\n" << run.out;
  }
}

// weston's headless back end: a Wayland session with no X server at all.
class Compositor {
 public:
  // The weston of this machine, or of the system `root`.
  explicit Compositor(const std::string& runtime_dir, const std::string& root = {})
      : socket_(runtime_dir + "/" + kName) {
    if (!file_exists(root + "/usr/bin/weston")) {
      failure_ = "weston is not installed (scripts/install-deps.sh installs it)";
      return;
    }
    weston_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/weston", "--backend=headless-backend.so",
                                 std::string("--socket=") + kName, "--no-config", "--idle-time=0"},
        in_root(with_environment({kSystemPath, "XDG_RUNTIME_DIR=" + runtime_dir}), root));
    for (int i = 0; i < 100 && !file_exists(socket_); ++i) {
      std::this_thread::sleep_for(50ms);
    }
    if (!file_exists(socket_)) {
      failure_ = "weston could not start a headless compositor here: " + weston_->finish(1s).err;
    }
  }

  [[nodiscard]] const std::string& failure() const { return failure_; }
  static constexpr const char* kName = "kestrabin-wayland";

 private:
  std::string socket_;
  std::unique_ptr<ChildProcess> weston_;
  std::string failure_;
};

// The desktop's tool passed over (it cannot be executed) in a Wayland
// session, with a terminal to fall back to. A signal that comes in between,
// before the next way has begun, ends the notice: nothing appears on the
// terminal. strace holds the tool's execve back for a moment, while the run
// waits for it with the signals held, to make room for the signal.
struct BetweenWaysCase : cases::Named {
  bool interrupted;
};

class SignalBetweenTwoWays : public testing::TestWithParam<BetweenWaysCase> {};

TEST_P(SignalBetweenTwoWays, EndsTheNoticeBeforeTheTerminal) {
  Session session({std::string("WAYLAND_DISPLAY=") + Compositor::kName});
  ASSERT_EQ(session.failure(), "");
  Compositor compositor(session.runtime_dir());
  if (!compositor.failure().empty()) {
    GTEST_SKIP() << compositor.failure();
  }
  ScratchDir dir;
  write_tool(dir / "bin", "zenity", "#!/nonexistent/interpreter\n");
  ChildOptions options = with_environment(session.environment());
  options.environment[0] = "PATH=" + (dir / "bin");
  options.terminal = Terminal::Pseudo;
  allow_tracing(options);
  write_file(dir / "movie.swf", "ZWS\x05");
  ChildProcess child({"/usr/bin/strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=execve", "-P",
                      dir / "bin/zenity", "-e", "inject=execve:delay_enter=1500000", "--", kProgram,
                      dir / "movie.swf"},
                     options);

  if (GetParam().interrupted) {
    std::vector<pid_t> run;
    std::vector<pid_t> tool;
    for (int i = 0; i < 200 && tool.empty(); ++i) {
      std::this_thread::sleep_for(25ms);
      run = children_of(child.pid());
      tool = run.empty() ? run : children_of(run[0]);
    }
    ASSERT_FALSE(tool.empty()) << "the run started no tool";
    kill(run[0], SIGINT);
  } else {
    ASSERT_TRUE(child.wait_for_output("Press Enter to close.", 10s)) << "no notice on the terminal";
    child.type("\n");
  }
  const ChildResult result = child.finish(10s);

  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.exit_code, status::kNotSwf);
  EXPECT_NE(result.out.find("not swf file"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("[Kestrabin]") == std::string::npos, GetParam().interrupted)
      << result.out;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalBetweenTwoWays,
                         testing::Values(BetweenWaysCase{"None", false},
                                         BetweenWaysCase{"Interrupt", true}),
                         CaseName());

// What DISPLAY names beside the compositor. Each display is checked on its
// own: one that does not answer is left out, and the notice goes to the other.
enum class XBeside { None, Dead, Silent, Live };

struct WaylandCase : cases::Named {
  XBeside x;
  const DesktopSystem& system;
};

class WaylandSession : public testing::TestWithParam<WaylandCase> {};

TEST_P(WaylandSession, TheNoticeIsZenitysAndOkEndsTheRun) {
  std::unique_ptr<XServer> live;
  std::unique_ptr<XProxy> silent;
  std::vector<std::string> display{std::string("WAYLAND_DISPLAY=") + Compositor::kName};
  switch (GetParam().x) {
    case XBeside::None:
      break;
    case XBeside::Dead:
      display.emplace_back("DISPLAY=:999");
      break;
    case XBeside::Silent:
      silent = std::make_unique<XProxy>("", ProxyCut::NeverAnswer);
      ASSERT_TRUE(silent->running());
      display.push_back("DISPLAY=" + silent->display());
      break;
    case XBeside::Live:
      live = std::make_unique<XServer>();
      ASSERT_TRUE(live->running());
      display.push_back("DISPLAY=" + live->display());
      break;
  }
  const std::string& root = GetParam().system.root;
  if (const std::string why = cannot_enter(root); !why.empty()) {
    GTEST_SKIP() << why;
  }
  Session session(display, -1, root);
  ASSERT_EQ(session.failure(), "");
  Compositor compositor(session.runtime_dir(), root);
  if (!compositor.failure().empty()) {
    GTEST_SKIP() << compositor.failure();
  }
  ScratchDir dir;
  const auto env = session.environment();
  ChildProcess child(program_args(kUsage, dir), session.options());

  const auto notice = accessible_notice(env);
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(notice->application, "zenity");
  EXPECT_EQ(notice->name, "Kestrabin");
  EXPECT_EQ(count_of(notice->labels, kUsageText), 1);
  // Under Wayland GTK draws the title bar itself, with a close button of its own.
  EXPECT_EQ(count_of(notice->buttons, "OK"), 1);
  EXPECT_TRUE(child.running()) << "the run did not wait for the notice";

  press_ok(env);
  expect_outcome(kUsage, child.finish(10s), dir);
}

INSTANTIATE_TEST_SUITE_P(Displays, WaylandSession,
                         testing::Values(WaylandCase{"WaylandOnly", XBeside::None, kDebian12},
                                         WaylandCase{"DeadX", XBeside::Dead, kDebian12},
                                         WaylandCase{"SilentX", XBeside::Silent, kDebian12},
                                         WaylandCase{"LiveX", XBeside::Live, kDebian12},
                                         // zenity 4, natively on Wayland
                                         WaylandCase{"Debian13WaylandOnly", XBeside::None,
                                                     kDebian13}),
                         CaseName());

}  // namespace
