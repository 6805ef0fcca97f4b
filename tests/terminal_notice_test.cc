// The notice on a controlling terminal with no display: it follows the run's
// console text, waits for Enter, and the run keeps its exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "expected_outcomes.h"
#include "hostile_names.h"
#include "named_case.h"
#include "scratch_dir.h"

namespace {

using namespace std::chrono_literals;

const std::string kProgram = KESTRABIN_BINARY;
constexpr const char* kPrompt = "Press Enter to close.";

// The terminal turns "\n" into "\r\n"; compare the text as it was written.
std::string without_carriage_returns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// What the terminal shows after the prompt once the wait is over: the key
// the terminal echoed, if any, then the newline that closes the prompt's line.
std::string after_prompt(const std::string& out) {
  const std::string text = without_carriage_returns(out);
  const std::size_t at = text.rfind(kPrompt);
  return at == std::string::npos ? "(no prompt)" : text.substr(at + std::strlen(kPrompt));
}

// A new session whose controlling terminal is a fresh pty.
ChildOptions on_terminal(const std::string& working_directory = "") {
  ChildOptions options;
  options.terminal = Terminal::Pseudo;
  options.working_directory = working_directory;
  return options;
}

struct TerminalCase : cases::Named {
  const char* file_bytes;  // nullptr: no file is made
  bool pass_path;
  int status;
  std::string console;  // what the run writes before its notice
  std::string notice;
};

class TerminalNotice : public testing::TestWithParam<TerminalCase> {
 protected:
  // Starts the program on a pty for the case, in a scratch directory.
  std::vector<std::string> argv_for(const TerminalCase& c) {
    if (c.file_bytes != nullptr) {
      write_file(dir_ / "movie.swf", c.file_bytes);
    }
    std::vector<std::string> argv{kProgram};
    if (c.pass_path) {
      argv.emplace_back("movie.swf");
    }
    return argv;
  }

  ScratchDir dir_;
};

TEST_P(TerminalNotice, FollowsConsoleTextAndWaitsForEnter) {
  const TerminalCase& c = GetParam();
  ChildProcess child(argv_for(c), on_terminal(dir_.path()));

  ASSERT_TRUE(child.wait_for_output(kPrompt, 5s)) << "no prompt on the terminal";
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(child.running()) << "the notice did not wait for Enter";
  child.type("\n");
  const ChildResult run = child.finish(5s);

  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, c.status);
  const std::string expected = c.console + "\n[Kestrabin]\n" + c.notice + "\n" + kPrompt + " \n";
  EXPECT_EQ(without_carriage_returns(run.out), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, TerminalNotice,
    testing::Values(TerminalCase{"Patched", "FWS\x05", true, 0,
                                 "movie.swf (original swf version=5) update version 9",
                                 "swf file version updated to 9"},
                    TerminalCase{"Usage", nullptr, false, status::kUsage, "", kUsageText},
                    TerminalCase{"OpenFailed", nullptr, true, status::kOpenFailed,
                                 "No such file or directory\n", "File open error"},
                    TerminalCase{"NotSwf", "ZWS\x05", true, status::kNotSwf, "not swf file\n",
                                 "File is not swf file"},
                    TerminalCase{"ShortRead", "FW", true, status::kShortRead, "fread fail\n",
                                 "File read error"}),
    CaseName());

// Ways the wait ends other than Enter: end of file typed, the terminal gone.
// The prompt's line is closed, so the shell's prompt starts on a line of its own.
TEST(TerminalNoticeEnds, OnEndOfFile) {
  ChildProcess child({kProgram}, on_terminal());
  ASSERT_TRUE(child.wait_for_output(kPrompt, 5s));
  child.type("\x04");
  const ChildResult run = child.finish(5s);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exit_code, status::kUsage);
  EXPECT_EQ(after_prompt(run.out), " \n");
}

TEST(TerminalNoticeEnds, OnHangUpWithTheRunsStatus) {
  ScratchDir dir;
  write_file(dir / "movie.swf", "FWS\x05");
  ChildProcess child({kProgram, dir / "movie.swf"}, on_terminal());
  ASSERT_TRUE(child.wait_for_output(kPrompt, 5s));
  child.hang_up();
  const ChildResult run = child.finish(5s);
  EXPECT_FALSE(run.timed_out);
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(read_file(dir / "movie.swf"), "FWS\x09");
}

// Signals that come while the notice waits end the wait, not the run: it ends
// with its own status (here a refused file's) rather than the signal's.
struct Interruption : cases::Named {
  std::function<void(ChildProcess&)> interrupt;
  // What the terminal then shows after the prompt; nullptr once it is gone.
  const char* after_prompt;
};

class TerminalNoticeInterrupted : public testing::TestWithParam<Interruption> {};

TEST_P(TerminalNoticeInterrupted, RunKeepsItsStatus) {
  ScratchDir dir;
  write_file(dir / "movie.swf", "ZWS\x05");
  ChildProcess child({kProgram, dir / "movie.swf"}, on_terminal());
  ASSERT_TRUE(child.wait_for_output(kPrompt, 5s));

  GetParam().interrupt(child);
  const ChildResult run = child.finish(5s);

  EXPECT_FALSE(run.timed_out) << "the notice kept waiting";
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exit_code, status::kNotSwf);
  EXPECT_EQ(read_file(dir / "movie.swf"), "ZWS\x05");
  if (GetParam().after_prompt != nullptr) {
    EXPECT_EQ(after_prompt(run.out), GetParam().after_prompt);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TerminalNoticeInterrupted,
    testing::Values(
        // The terminal itself sends SIGINT to the run, and echoes the key.
        Interruption{"CtrlC", [](ChildProcess& c) { c.type("\x03"); }, " ^C\n"},
        Interruption{"Interrupt", [](ChildProcess& c) { kill(c.pid(), SIGINT); }, " \n"},
        Interruption{"HangUpSignal", [](ChildProcess& c) { kill(c.pid(), SIGHUP); }, " \n"},
        Interruption{"Terminate", [](ChildProcess& c) { kill(c.pid(), SIGTERM); }, " \n"},
        Interruption{"TerminalGone", [](ChildProcess& c) { c.hang_up(); }, nullptr}),
    CaseName());

// A signal the caller chose to ignore (a hang-up under nohup, Ctrl-C for a
// shell's background job) stays ignored: the notice goes on waiting.
struct IgnoredSignal : cases::Named {
  int signal;
};

class TerminalNoticeIgnoring : public testing::TestWithParam<IgnoredSignal> {};

TEST_P(TerminalNoticeIgnoring, GoesOnWaiting) {
  ChildOptions options = on_terminal();
  options.ignored_signals = {GetParam().signal};
  ChildProcess child({kProgram}, options);
  ASSERT_TRUE(child.wait_for_output(kPrompt, 5s));

  kill(child.pid(), GetParam().signal);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(child.running()) << "an ignored " << sigabbrev_np(GetParam().signal)
                               << " ended the notice";
  child.type("\n");
  const ChildResult run = child.finish(5s);
  ASSERT_TRUE(run.exited) << "ended by signal " << run.signal;
  EXPECT_EQ(run.exit_code, status::kUsage);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalNoticeIgnoring,
                         testing::Values(IgnoredSignal{"HangUpUnderNohup", SIGHUP},
                                         IgnoredSignal{"InterruptInTheBackground", SIGINT}),
                         CaseName());

// Typed text before Enter is consumed by the notice, and nothing else is read.
TEST(TerminalNoticeEnds, OnlyAtTheEndOfALine) {
  ChildProcess child({kProgram}, on_terminal());
  ASSERT_TRUE(child.wait_for_output(kPrompt, 5s));
  child.type("abc");
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(child.running());
  child.type("\n");
  const ChildResult run = child.finish(5s);
  EXPECT_EQ(run.exit_code, status::kUsage);
}

// A name that would act on the terminal (an escape sequence can set its
// title, clear it or move the cursor) reaches it in its visible form, the
// same as in a dialog; the same run with its output in a file writes the
// name's bytes, which whoever reads the file may rely on.
struct TerminalNameCase : cases::Named {
  std::string file_name;
  std::string shown;  // on the terminal
};

class TerminalName : public testing::TestWithParam<TerminalNameCase> {
 protected:
  // Runs `argv` on a pty and ends its notice; what the terminal showed.
  static std::string shown_on_terminal(const std::vector<std::string>& argv,
                                       const std::string& working_directory) {
    ChildProcess child(argv, on_terminal(working_directory));
    EXPECT_TRUE(child.wait_for_output(kPrompt, 5s)) << "no prompt on the terminal";
    child.type("\n");
    const ChildResult run = child.finish(5s);
    EXPECT_EQ(run.exit_code, status::kPatched);
    return without_carriage_returns(run.out);
  }

  ScratchDir dir_;
};

TEST_P(TerminalName, IsShownNotActedOn) {
  const TerminalNameCase& c = GetParam();
  write_file(dir_ / c.file_name, "FWS\x05");
  const std::string shown = shown_on_terminal({kProgram, c.file_name}, dir_.path());
  EXPECT_EQ(shown.rfind(success_line(c.shown, 5), 0), 0U) << shown;

  write_file(dir_ / c.file_name, "FWS\x05");
  shown_on_terminal({"/bin/sh", "-c", R"(exec "$0" "$1" > out.txt)", kProgram, c.file_name},
                    dir_.path());
  EXPECT_EQ(read_file(dir_ / "out.txt"), success_line(c.file_name, 5));
  EXPECT_EQ(read_file(dir_ / c.file_name), "FWS\x09");
}

INSTANTIATE_TEST_SUITE_P(
    Names, TerminalName,
    testing::Values(TerminalNameCase{"TitleEscape", "\x1b]0;pwned\x07.swf",
                                     "\\x1B]0;pwned\\x07.swf"},
                    TerminalNameCase{"ClearScreen", "a\x1b[2J\x1b[H.swf", "a\\x1B[2J\\x1B[H.swf"},
                    // 0x9B is CSI where the terminal reads Latin-1.
                    TerminalNameCase{"LoneCsiByte",
                                     "a\x9b"
                                     "2J.swf",
                                     "a\\x9B2J.swf"},
                    TerminalNameCase{"NewlineAndBackslash", "a\nb\\c.swf", "a\\nb\\\\c.swf"},
                    // A terminal lays out no bidi text: such characters stay themselves there.
                    TerminalNameCase{"OrdinaryAndBidi", "фильм " + kRightToLeftOverride + ".swf",
                                     "фильм " + kRightToLeftOverride + ".swf"}),
    CaseName());

}  // namespace
