#ifndef KESTRABIN_TESTS_DESKTOP_SESSION_H_
#define KESTRABIN_TESTS_DESKTOP_SESSION_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_dir.h"

// A desktop session for the suites that meet the notice as a screen reader
// user does (tests/atspi_notice.py reads and presses it). Uses GoogleTest.

// The programs' PATH in a session unless a test says otherwise.
inline constexpr const char* kSystemPath = "PATH=/usr/bin:/bin";

ChildOptions with_environment(std::vector<std::string> environment);

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b);

// What a desktop session gives its programs: the display, a home, a runtime
// directory and a session bus, whose accessibility bus is marked in use, as a
// running screen reader marks it (Qt exposes its widgets only then). The bus
// knows the display, as a real session's does: on X the accessibility bus's
// address is then also put on the root window, which Qt reads at start-up;
// without it Qt 5 may ask the registry before it has connected, and stay out.
//
// With `user` (and run as root), the whole session is that user's: its
// folders, its bus, and the programs started with its options(). With
// `root`, it is that system root's: its bus and the programs started with
// its options() are that system's own (see enter_root).
class Session {
 public:
  explicit Session(std::vector<std::string> display, int user = -1, std::string root = {});

  [[nodiscard]] const std::string& failure() const { return failure_; }
  [[nodiscard]] int user() const { return user_; }
  [[nodiscard]] const std::string& runtime_dir() const { return runtime_.path(); }

  // A program's environment in this session; PATH comes first.
  [[nodiscard]] std::vector<std::string> environment() const;

  // What a program of the session starts with: its environment, with PATH
  // replaced when `path` is given, and its user.
  [[nodiscard]] ChildOptions options(const std::string& path = {}) const;

 private:
  [[nodiscard]] std::vector<std::string> base() const;

  std::vector<std::string> display_;
  int user_;
  std::string root_;
  ScratchDir home_;
  ScratchDir runtime_;  // mkdtemp makes it private (0700), as the runtime directory must be
  std::unique_ptr<ChildProcess> bus_;
  std::string failure_;
};

// A window as the accessibility tree shows it to a screen reader.
struct AccessibleWindow {
  std::string application;
  std::string role;
  std::string name;
  std::vector<std::string> labels;
  std::vector<std::string> buttons;
};

// What the window's labels say, but for the caption and the button's name:
// zenity 4 shows the caption as a heading and names its button with a label
// of its own, each its own label in the tree.
std::vector<std::string> text_labels(const AccessibleWindow& window);

// The top-level window titled "Kestrabin" in the session whose environment
// is `env` (and whose user is `user`), waited for; nullopt (and the reason in the test log) when it
// never appears in the tree.
std::optional<AccessibleWindow> accessible_notice(const std::vector<std::string>& env,
                                                  int user = -1);

// The notice as a screen reader meets it: the tool's dialog, named after the
// caption, with one push button, OK.
void expect_notice_dialog(const std::optional<AccessibleWindow>& notice,
                          const std::string& application);

// Presses the notice's OK through the accessibility tree, as a screen reader
// user does.
void press_ok(const std::vector<std::string>& env, int user = -1);

#endif  // KESTRABIN_TESTS_DESKTOP_SESSION_H_
