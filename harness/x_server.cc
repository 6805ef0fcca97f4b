/*
 * Starts a private Xvfb in a forked child and learns its display from the number Xvfb writes on a
 * pipe once ready. Helpers then run X tools against that server, parse xdotool's geometry output
 * and poll for a window by title. The destructor, or an earlier kill_now, kills and reaps the
 * server.
 */
#include "x_server.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "system_root.h"

namespace {

// Xvfb prints the display number it chose on this descriptor once it is ready.
std::string read_display_number(int fd) {
  std::string number;
  char c = 0;
  // Reads byte by byte up to the newline; if Xvfb exits before writing, the read ends and the
  // number stays empty.
  while (read(fd, &c, 1) == 1 && c != '\n') {
    number.push_back(c);
  }
  return number;
}

}  // namespace

XServer::XServer(const XServerOptions& options) {
  const ReportingChild child = fork_reporting([&options](int ready) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<std::string> argv{"/usr/bin/Xvfb", "-displayfd", std::to_string(ready),
                                  "-screen",       "0",          options.screen,
                                  "-nolisten",     "tcp",        "-noreset"};
    if (options.dpi > 0) {
      argv.insert(argv.end(), {"-dpi", std::to_string(options.dpi)});
    }
    if (!options.auth_file.empty()) {
      argv.insert(argv.end(), {"-auth", options.auth_file});
    }
    if (!options.font_path.empty()) {
      argv.insert(argv.end(), {"-fp", options.font_path});
    }
    // When the root cannot be entered, the child exits with 126 rather than running this machine's
    // Xvfb.
    if (!options.root.empty() && !enter_root(options.root, shared_with_roots())) {
      _exit(126);
    }
    // The pipe's end must outlive the exec: Xvfb writes the display to it.
    fcntl(ready, F_SETFD, 0);
    std::vector<char*> args = c_strings(argv);
    execv(args[0], args.data());
  });
  pid_ = child.pid;
  // A negative descriptor means no pipe was set up, so there is no display to wait for.
  if (child.ready < 0) {
    return;
  }
  const std::string number = read_display_number(child.ready);
  close(child.ready);
  // An empty number means Xvfb never became ready, so the child is killed and display() stays
  // empty; "3" would give ":3".
  if (number.empty()) {
    kill_now();
    return;
  }
  display_ = ":" + number;
}

XServer::~XServer() { kill_now(); }

void XServer::kill_now() {
  kill_and_reap(pid_);
  // Resetting the pid makes running() false and keeps the destructor's later call from signalling
  // the same pid again.
  pid_ = -1;
}

std::vector<std::string> XServer::environment() const {
  return {"PATH=/usr/bin:/bin", "LC_ALL=C", "DISPLAY=" + display_};
}

std::vector<std::string> XServer::program_environment() const {
  return {"PATH=" + empty_path_.path(), "LC_ALL=C", "DISPLAY=" + display_};
}

std::string x_socket_path(const std::string& display) {
  // ":3" maps to "/tmp/.X11-unix/X3"; the first character is dropped, so the name must start with
  // the colon.
  return "/tmp/.X11-unix/X" + display.substr(1);
}

std::string x_tool(const XServer& server, const std::vector<std::string>& argv) {
  ChildOptions options;
  options.environment = server.environment();
  std::vector<std::string> full = argv;
  // A bare name such as "xdotool" becomes "/usr/bin/xdotool"; a name with a slash is run as given.
  if (full[0].find('/') == std::string::npos) {
    full[0] = "/usr/bin/" + full[0];
  }
  return run_child(full, options, std::chrono::seconds(10)).out;
}

std::map<std::string, int> shell_geometry(const std::string& xdotool_output) {
  std::istringstream lines(xdotool_output);
  std::map<std::string, int> values;
  for (std::string line; std::getline(lines, line);) {
    // The WINDOW line holds an id, not a geometry value, so it is skipped.
    if (const auto eq = line.find('='); eq != std::string::npos && line.substr(0, eq) != "WINDOW") {
      // try_emplace keeps the first value per key, so with several windows the first one's X, Y,
      // WIDTH and HEIGHT win.
      values.try_emplace(line.substr(0, eq), std::stoi(line.substr(eq + 1)));
    }
  }
  return values;
}

std::string wait_for_window(const XServer& server, const std::string& title,
                            std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    // The anchors make xdotool's name search match the whole title; its output lists one window id
    // per line.
    std::string found = x_tool(server, {"xdotool", "search", "--name", "^" + title + "$"});
    // Only a complete first line counts, and it is returned without its newline; otherwise the
    // loop sleeps 50 ms and searches again.
    if (const auto end = found.find('\n'); end != std::string::npos) {
      return found.substr(0, end);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}
