/*
 * Sets up a desktop session for tests and uses the accessibility notice script to read, check and
 * press the "Kestrabin" notice. Session's constructor first gives the home and runtime folders to
 * the user, then starts a session dbus-daemon, then turns the accessibility bus on. It stops at
 * the first step that fails and keeps the reason in failure_ instead of throwing. base() is the
 * environment the bus starts with, environment() adds the bus address, and options() runs a
 * program with that environment as the session's user in its root. accessible_notice turns the
 * script's tab-separated output into an AccessibleWindow.
 */
#include "desktop_session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <utility>

#include "system_root.h"

namespace {

using namespace std::chrono_literals;

const std::string kAtspiNotice = KESTRABIN_ATSPI_NOTICE;

// A backslash before 'n' becomes a newline and a backslash before any other character keeps only
// that character, so "a\\nb" gives a, newline, b and "x\\\\y" gives "x\\y"; a backslash at the
// very end is kept.
std::string unescape(const std::string& field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      text.push_back(field[++i] == 'n' ? '\n' : field[i]);
    } else {
      text.push_back(field[i]);
    }
  }
  return text;
}

// Options that run a child as `user` (when it is one) with `environment`, in
// the system `root` when there is one.
ChildOptions as_user(std::vector<std::string> environment, int user, const std::string& root = {}) {
  ChildOptions options;
  options.environment = std::move(environment);
  options.run_as = user;
  return in_root(std::move(options), root);
}

}  // namespace

ChildOptions with_environment(std::vector<std::string> environment) {
  ChildOptions options;
  options.environment = std::move(environment);
  return options;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Session::Session(std::vector<std::string> display, int user, std::string root)
    : display_(std::move(display)), user_(user), root_(std::move(root)) {
  // A negative user means the session keeps the caller's identity; the folders must belong to the
  // user before the bus runs as that user, and the user id also serves as the group id.
  if (user_ >= 0) {
    for (const std::string& folder : {home_.path(), runtime_.path()}) {
      if (chown(folder.c_str(), static_cast<uid_t>(user_), static_cast<gid_t>(user_)) != 0) {
        failure_ = "cannot give " + folder + " to the session's user";
        return;
      }
    }
  }
  // The bus gets base() and not environment(), since its own address does not exist until it
  // listens.
  bus_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork",
                               "--address=unix:path=" + (runtime_ / "bus"), "--print-address=1"},
      as_user(base(), user_, root_));
  // The bus prints its address only once it is listening, so this wait tells whether it started.
  if (!bus_->wait_for_output("unix:path=", 10s)) {
    failure_ = "dbus-daemon did not start";
    return;
  }
  // Runs with options() so the script reaches this session's bus as this session's user.
  const ChildResult enable =
      run_child({"/usr/bin/python3", kAtspiNotice, "enable"}, options(), 20s);
  if (enable.exit_code != 0) {
    failure_ = "cannot turn the accessibility bus on: " + enable.err;
  }
}

std::vector<std::string> Session::environment() const {
  return joined(base(), {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + (runtime_ / "bus")});
}

ChildOptions Session::options(const std::string& path) const {
  std::vector<std::string> env = environment();
  if (!path.empty()) {
    // Index 0 is PATH, because base() puts kSystemPath first and joined keeps the order.
    env[0] = path;
  }
  return as_user(std::move(env), user_, root_);
}

std::vector<std::string> Session::base() const {
  return joined(
      {kSystemPath, "LC_ALL=C", "HOME=" + home_.path(), "XDG_RUNTIME_DIR=" + runtime_.path()},
      display_);
}

std::optional<AccessibleWindow> accessible_notice(const std::vector<std::string>& env, int user) {
  const ChildResult run =
      run_child({"/usr/bin/python3", kAtspiNotice, "show", "Kestrabin"}, as_user(env, user), 30s);
  if (run.exit_code != 0) {
    ADD_FAILURE() << "not in the accessibility tree: " << run.err;
    return std::nullopt;
  }
  AccessibleWindow window;
  std::istringstream lines(run.out);
  // Lines with an unknown tag or the wrong number of fields are skipped; a second "window" line
  // overwrites the first.
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) {
      fields.push_back(unescape(field));
    }
    if (fields.size() == 2 && fields[0] == "application") {
      window.application = fields[1];
    } else if (fields.size() == 3 && fields[0] == "window") {
      window.role = fields[1];
      window.name = fields[2];
    } else if (fields.size() == 2 && fields[0] == "label") {
      window.labels.push_back(fields[1]);
    } else if (fields.size() == 2 && fields[0] == "button") {
      window.buttons.push_back(fields[1]);
    }
  }
  return window;
}

std::vector<std::string> text_labels(const AccessibleWindow& window) {
  std::vector<std::string> text;
  for (const std::string& label : window.labels) {
    // Labels {"Kestrabin", "Done", "OK"} with name "Kestrabin" and buttons {"OK"} give {"Done"}.
    if (label != window.name &&
        std::find(window.buttons.begin(), window.buttons.end(), label) == window.buttons.end()) {
      text.push_back(label);
    }
  }
  return text;
}

void expect_notice_dialog(const std::optional<AccessibleWindow>& notice,
                          const std::string& application) {
  // On failure ASSERT_TRUE returns only from this helper, so the caller's test goes on.
  ASSERT_TRUE(notice.has_value());
  EXPECT_EQ(notice->application, application);
  EXPECT_EQ(notice->role, "dialog");
  EXPECT_EQ(notice->name, "Kestrabin");
  EXPECT_EQ(notice->buttons, std::vector<std::string>{"OK"});
}

void press_ok(const std::vector<std::string>& env, int user) {
  const ChildResult run = run_child({"/usr/bin/python3", kAtspiNotice, "press", "Kestrabin", "OK"},
                                    as_user(env, user), 30s);
  EXPECT_EQ(run.exit_code, 0) << "could not press OK: " << run.err;
}
