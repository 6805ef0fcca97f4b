// Displays that take the connection and never answer: a stopped X server, a
// dead forwarded connection, a compositor that hangs, an authorization file
// that blocks whoever opens it. The run gives every one of them the same few
// seconds, whichever way would show the notice (the desktop's tool or our own
// dialog), then ends with its outcome's status; a signal or an inherited
// alarm meanwhile acts as it would at any other time.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "expected_outcomes.h"
#include "scratch_dir.h"
#include "x_proxy.h"
#include "x_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kProgram = KESTRABIN_BINARY;
// Three seconds of set-up, and some room for a loaded machine.
constexpr auto kBound = 5s;

// A Unix socket where a compositor would be, that never answers: it takes
// connections into its backlog and says nothing (a compositor that hangs),
// or a child process takes each one, reads the request and closes it without
// a word (one that is going away). (A silent X server is XProxy's NeverAnswer.)
class MuteCompositor {
 public:
  enum class Manner { Silent, HangsUp };

  MuteCompositor(std::string path, Manner manner) : path_(std::move(path)) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    unlink(path_.c_str());
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's own cast
    listening_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                 listen(fd_, 16) == 0;
    if (listening_ && manner == Manner::HangsUp) {
      hanging_up_ = fork_reporting([this](int /*ready*/) {
                      for (;;) {
                        const int connection = accept(fd_, nullptr, nullptr);
                        if (connection >= 0) {
                          std::array<char, 64> request{};
                          [[maybe_unused]] const ssize_t got =
                              read(connection, request.data(), request.size());
                          close(connection);
                        }
                      }
                    }).pid;
      listening_ = hanging_up_ > 0;
    }
  }
  MuteCompositor(const MuteCompositor&) = delete;
  MuteCompositor& operator=(const MuteCompositor&) = delete;
  ~MuteCompositor() {
    kill_and_reap(hanging_up_);
    close(fd_);
    unlink(path_.c_str());
  }
  [[nodiscard]] bool listening() const { return listening_; }

 private:
  std::string path_;
  int fd_ = -1;
  pid_t hanging_up_ = -1;
  bool listening_ = false;
};

// How the session's display fails to answer.
enum class Silence {
  XServer,           // DISPLAY names a socket that never answers
  Compositor,        // WAYLAND_DISPLAY does
  HangingUp,         // WAYLAND_DISPLAY names one that closes each connection at once
  AuthorityFifo,     // a live X server, but XAUTHORITY is a FIFO nobody writes
  CompositorBesideX  // a silent compositor, and a live X server that DISPLAY names
};

// A session whose display never answers, and the environment of a run in it.
// Its stand-in dialog tool notes that it ran and exits at once, as if OK had
// been pressed: a run that starts it has taken a mute display for one.
class SilentSession {
 public:
  explicit SilentSession(Silence silence) {
    env_ = {"LC_ALL=C", "HOME=" + home_.path(), "XDG_RUNTIME_DIR=" + runtime_.path()};
    const bool stand_in_written =
        write_program(stand_in_, "zenity", "#!/bin/sh\n: >\"$0.ran\"\nexit 0\n");
    switch (silence) {
      case Silence::XServer:
        x_ = std::make_unique<XProxy>("", ProxyCut::NeverAnswer);
        ready_ = x_->running();
        env_.push_back("DISPLAY=" + x_->display());
        break;
      case Silence::Compositor:
      case Silence::HangingUp:
      case Silence::CompositorBesideX:
        compositor_ = std::make_unique<MuteCompositor>(runtime_ / "wayland-mute",
                                                       silence == Silence::HangingUp
                                                           ? MuteCompositor::Manner::HangsUp
                                                           : MuteCompositor::Manner::Silent);
        ready_ = compositor_->listening();
        env_.emplace_back("WAYLAND_DISPLAY=wayland-mute");
        if (silence == Silence::CompositorBesideX) {
          live_x_ = std::make_unique<XServer>();
          ready_ = ready_ && live_x_->running();
          env_.push_back("DISPLAY=" + live_x_->display());
        }
        break;
      case Silence::AuthorityFifo:
        live_x_ = std::make_unique<XServer>();
        ready_ = live_x_->running() && mkfifo((home_ / "Xauthority").c_str(), 0600) == 0;
        env_.push_back("DISPLAY=" + live_x_->display());
        env_.push_back("XAUTHORITY=" + (home_ / "Xauthority"));
        break;
    }
    ready_ = ready_ && stand_in_written;
  }

  [[nodiscard]] bool ready() const { return ready_; }

  // The run's environment with `path` as PATH (nullptr: the stand-in's
  // folder alone) and, if given, the desktop.
  [[nodiscard]] std::vector<std::string> environment(const char* path,
                                                     const std::string& desktop) const {
    std::vector<std::string> env = env_;
    env.push_back("PATH=" + (path != nullptr ? std::string(path) : stand_in_));
    if (!desktop.empty()) {
      env.push_back("XDG_CURRENT_DESKTOP=" + desktop);
    }
    return env;
  }

  [[nodiscard]] bool stand_in_ran() const { return file_exists(stand_in_ + "/zenity.ran"); }

  // The live X server beside the silent display, if any.
  [[nodiscard]] const XServer* live_x() const { return live_x_.get(); }

 private:
  ScratchDir home_;
  ScratchDir runtime_;
  std::string stand_in_ = home_ / "bin";
  std::vector<std::string> env_;
  std::unique_ptr<XProxy> x_;
  std::unique_ptr<MuteCompositor> compositor_;
  std::unique_ptr<XServer> live_x_;
  bool ready_ = false;
};

// The ways the notice may go: the desktop's tools on PATH, or none (our own dialog).
struct Way {
  const char* name;
  const char* path;
  const char* desktop;
};

constexpr Way kZenity{"Zenity", "/usr/bin:/bin", "GNOME"};
constexpr Way kKdialog{"Kdialog", "/usr/bin:/bin", "KDE"};
constexpr Way kOwnDialog{"OwnDialog", "", ""};
constexpr Way kStandIn{"StandIn", nullptr, "GNOME"};

struct SilenceCase : cases::Named {
  Silence silence;
  Way way;
};

std::string case_name(const SilenceCase& c) { return std::string(c.name) + c.way.name; }

void PrintTo(const SilenceCase& c, std::ostream* os) { *os << case_name(c); }

std::vector<SilenceCase> silence_cases(const std::vector<Way>& ways) {
  std::vector<SilenceCase> cases;
  for (const Way& way : ways) {
    cases.push_back({{"SilentX"}, Silence::XServer, way});
    cases.push_back({{"SilentWayland"}, Silence::Compositor, way});
    cases.push_back({{"WaylandHangingUp"}, Silence::HangingUp, way});
    cases.push_back({{"XauthorityFifo"}, Silence::AuthorityFifo, way});
  }
  return cases;
}

// The session a row of a table runs in; each table's rows say it their way.
const SilenceCase& session_of(const SilenceCase& c) { return c; }

// A run in a fresh session of the row's silence, on a file it refuses (so
// that the status is the run's own outcome), the notice going the row's way.
template <typename Case>
class InASilentSession : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.ready()) << "the silent display could not be made"; }

  [[nodiscard]] ChildOptions options() const {
    const Way& way = session_of(this->GetParam()).way;
    ChildOptions options;
    options.environment = session_.environment(way.path, way.desktop);
    return options;
  }

  [[nodiscard]] std::vector<std::string> not_a_movie() const {
    write_file(dir_ / "movie.swf", "ZWS\x05");
    return {kProgram, dir_ / "movie.swf"};
  }

  SilentSession session_{session_of(this->GetParam()).silence};
  ScratchDir dir_;
};

// The name of a row whose session is the point: its way to the notice.
std::string way_name(const testing::TestParamInfo<SilenceCase>& param) {
  return param.param.way.name;
}

class SilentDisplay : public InASilentSession<SilenceCase> {};

TEST_P(SilentDisplay, EndsInAFewSecondsWithTheStatus) {
  const auto start = Clock::now();
  const ChildResult run = run_child(not_a_movie(), options(), 30s);
  const auto took = Clock::now() - start;

  EXPECT_LT(took, kBound) << "the run waited for the display";
  ASSERT_TRUE(run.exited) << (run.timed_out ? "still waiting after 30 s" : "killed");
  EXPECT_EQ(run.exit_code, status::kNotSwf);
  EXPECT_EQ(run.err, "not swf file\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(read_file(dir_ / "movie.swf"), "ZWS\x05");
  EXPECT_FALSE(session_.stand_in_ran()) << "a dialog tool was started on the mute display";
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SilentDisplay,
    testing::ValuesIn(silence_cases({kZenity, kKdialog, kOwnDialog, kStandIn})),
    [](const testing::TestParamInfo<SilenceCase>& param) { return case_name(param.param); });

// With a terminal, the notice goes there once the display has had its few
// seconds, and waits for Enter. A hang-up the caller ignores (nohup) that
// comes meanwhile changes nothing.
struct TerminalCase {
  SilenceCase session;
  int ignored_signal;  // sent while the display is waited for; 0: none
};

std::string case_name(const TerminalCase& c) {
  return case_name(c.session) +
         (c.ignored_signal != 0 ? std::string("Ignoring") + sigabbrev_np(c.ignored_signal) : "");
}

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << case_name(c); }

const SilenceCase& session_of(const TerminalCase& c) { return c.session; }

class SilentDisplayWithATerminal : public InASilentSession<TerminalCase> {};

TEST_P(SilentDisplayWithATerminal, TheNoticeGoesToTheTerminal) {
  const TerminalCase& c = GetParam();
  ChildOptions options = this->options();
  options.terminal = Terminal::Pseudo;
  if (c.ignored_signal != 0) {
    options.ignored_signals = {c.ignored_signal};
  }
  const auto start = Clock::now();
  ChildProcess child(not_a_movie(), options);
  if (c.ignored_signal != 0) {
    std::this_thread::sleep_for(1200ms);
    ASSERT_TRUE(child.running()) << "the set-up was over before the signal";
    kill(child.pid(), c.ignored_signal);
  }

  ASSERT_TRUE(child.wait_for_output("Press Enter to close.", kBound))
      << "no notice on the terminal";
  EXPECT_LT(Clock::now() - start, kBound);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(child.running()) << "the notice did not wait for Enter";
  child.type("\n");
  const ChildResult run = child.finish(5s);

  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exit_code, status::kNotSwf);
  EXPECT_NE(run.out.find("[Kestrabin]\r\nFile is not swf file\r\n"), std::string::npos) << run.out;
  EXPECT_FALSE(session_.stand_in_ran()) << "a dialog tool was started on the mute display";
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, SilentDisplayWithATerminal,
    testing::Values(TerminalCase{{{"SilentX"}, Silence::XServer, kZenity}, 0},
                    TerminalCase{{{"SilentX"}, Silence::XServer, kOwnDialog}, 0},
                    TerminalCase{{{"SilentWayland"}, Silence::Compositor, kZenity}, 0},
                    TerminalCase{{{"XauthorityFifo"}, Silence::AuthorityFifo, kOwnDialog}, 0},
                    TerminalCase{{{"WaylandHangingUp"}, Silence::HangingUp, kStandIn}, 0},
                    TerminalCase{{{"SilentX"}, Silence::XServer, kZenity}, SIGHUP},
                    TerminalCase{{{"SilentX"}, Silence::XServer, kOwnDialog}, SIGHUP},
                    TerminalCase{{{"SilentWayland"}, Silence::Compositor, kZenity}, SIGHUP}),
    [](const testing::TestParamInfo<TerminalCase>& param) { return case_name(param.param); });

// A silent compositor beside a live X server: the compositor is passed over
// after its few seconds, and the notice appears on X.
class SilentWaylandBesideX : public InASilentSession<SilenceCase> {};

TEST_P(SilentWaylandBesideX, TheNoticeAppearsOnX) {
  ChildProcess child(not_a_movie(), options());

  const std::string window = wait_for_window(*session_.live_x(), "Kestrabin", 15s);
  ASSERT_FALSE(window.empty()) << "no notice on X within 15 s";
  EXPECT_TRUE(child.running()) << "the run did not wait for its notice";
  kill(child.pid(), SIGTERM);
  const ChildResult run = child.finish(10s);
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exit_code, status::kNotSwf);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SilentWaylandBesideX,
    testing::Values(SilenceCase{{"BesideX"}, Silence::CompositorBesideX, kZenity},
                    SilenceCase{{"BesideX"}, Silence::CompositorBesideX, kKdialog},
                    SilenceCase{{"BesideX"}, Silence::CompositorBesideX, kOwnDialog}),
    way_name);

// A hang-up, Ctrl-C or kill while the display is being waited for ends the
// notice, not the run: the status is the outcome's.
struct SignalCase {
  SilenceCase session;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << case_name(c.session) << " " << sigabbrev_np(c.signal);
}

const SilenceCase& session_of(const SignalCase& c) { return c.session; }

class SignalDuringSetUp : public InASilentSession<SignalCase> {};

TEST_P(SignalDuringSetUp, TheStatusIsTheOutcomes) {
  const SignalCase& c = GetParam();
  ChildProcess child(not_a_movie(), options());

  std::this_thread::sleep_for(1200ms);
  ASSERT_TRUE(child.running()) << "the set-up was over before the signal";
  kill(child.pid(), c.signal);
  const ChildResult run = child.finish(10s);

  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exit_code, status::kNotSwf);
  EXPECT_EQ(run.err, "not swf file\n");
}

std::vector<SignalCase> signal_cases() {
  std::vector<SignalCase> cases;
  for (const SilenceCase& session : silence_cases({kZenity, kOwnDialog})) {
    if (session.silence == Silence::HangingUp) {
      continue;  // nothing is waited for
    }
    if (session.silence == Silence::Compositor && session.way.path[0] == '\0') {
      continue;  // our own dialog does not use Wayland, so it never waits for one
    }
    for (const int signal : {SIGINT, SIGHUP, SIGTERM}) {
      cases.push_back({session, signal});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringSetUp, testing::ValuesIn(signal_cases()),
                         [](const testing::TestParamInfo<SignalCase>& param) {
                           return case_name(param.param.session) + sigabbrev_np(param.param.signal);
                         });

// The caller's alarm (a watchdog around the run) is the caller's: the wait
// for the display neither cancels nor takes it, and it ends the run on time.
class InheritedAlarm : public InASilentSession<SilenceCase> {};

TEST_P(InheritedAlarm, StillFires) {
  std::vector<std::string> argv{"/usr/bin/perl", "-e", "alarm 2; exec @ARGV or die"};
  const std::vector<std::string> run_on = not_a_movie();
  argv.insert(argv.end(), run_on.begin(), run_on.end());

  const auto start = Clock::now();
  const ChildResult run = run_child(argv, options(), 20s);
  const auto took = Clock::now() - start;

  EXPECT_FALSE(run.exited) << "the run outlived its alarm, status " << run.exit_code;
  EXPECT_EQ(run.signal, SIGALRM);
  EXPECT_LT(took, 2500ms);
}

INSTANTIATE_TEST_SUITE_P(Ways, InheritedAlarm,
                         testing::Values(SilenceCase{{"SilentX"}, Silence::XServer, kZenity},
                                         SilenceCase{{"SilentX"}, Silence::XServer, kOwnDialog}),
                         way_name);

}  // namespace
