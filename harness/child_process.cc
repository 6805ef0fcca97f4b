/*
 * Starts programs and collects what they write. ChildProcess forks, and in the child exec_child
 * applies each ChildOptions setting before execve; the parent keeps the read ends of the stdout
 * and stderr pipes, or the pty master. collect, wait_for_output and finish drain those descriptors
 * through poll. finish also reaps the child and kills its whole group at the deadline, and the
 * destructor does the same for any child never reaped. share_with_root and enter_root give a
 * process its own mount namespace, with host folders bound into another system root.
 */
#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

// Points `fd` at a pipe nobody will ever read: a write to it fails with EPIPE.
void make_readerless(int fd) {
  // Closing the read end leaves the write end with no reader. dup2 puts that end on fd, and the
  // spare descriptor is closed unless it already is fd.
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0 || dup2(ends[1], fd) < 0) {
    std::perror("readerless pipe");
    _exit(126);
  }
  close(ends[0]);
  if (ends[1] != fd) {
    close(ends[1]);
  }
}

void set_standard_streams(const ChildOptions& options) {
  for (const int fd : options.readerless_streams) {
    make_readerless(fd);
  }
  for (const int fd : options.closed_streams) {
    close(fd);
  }
}

// Sets the child's limit `resource` to `limit`, soft and hard; negative: leaves it.
void set_limit(int resource, long limit) {
  // Soft and hard are set equal, so an unprivileged child cannot raise the limit back.
  if (limit < 0) {
    return;
  }
  const auto value = static_cast<rlim_t>(limit);
  const rlimit rl{value, value};
  if (setrlimit(static_cast<__rlimit_resource>(resource), &rl) != 0) {
    std::perror("setrlimit");
    _exit(126);
  }
}

void ignore_signals(const std::vector<int>& signals) {
  for (const int signal : signals) {
    std::signal(signal, SIG_IGN);
  }
}

[[noreturn]] void exec_child(const std::vector<std::string>& argv, const ChildOptions& options) {
  // Each setup failure ends the child with 126 and a failed execve with 127. The root is entered
  // first, so the chdir and the execve of argv[0] resolve inside it; privileges are dropped last,
  // because chroot, the mounts and raising limits need root.
  if (!options.root.empty() && !enter_root(options.root, options.shared)) {
    _exit(126);
  }
  set_standard_streams(options);
  ignore_signals(options.ignored_signals);
  set_limit(RLIMIT_FSIZE, options.file_size_limit);
  set_limit(RLIMIT_NOFILE, options.open_files_limit);
  // args and env point into argv and options.environment, which stay alive until execve.
  std::vector<char*> args = c_strings(argv);
  std::vector<char*> env = c_strings(options.environment);
  // With empty_argv the array holds only the terminating null, yet execve still runs argv[0] as
  // the path.
  if (options.empty_argv) {
    args.assign(1, nullptr);
  }
  if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0) {
    std::perror("chdir");
    _exit(126);
  }
  if (options.run_as >= 0) {
    const auto id = static_cast<uid_t>(options.run_as);
    // setgroups and setgid must come before setuid: once the user id is dropped, the group calls
    // would be refused.
    if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) {
      std::perror("dropping privileges");
      _exit(126);
    }
  }
  execve(argv[0].c_str(), args.data(), env.data());
  std::perror("execve");
  _exit(127);
}

// The child leads its own session, so this also ends anything it started,
// such as a program it traces.
void kill_group(pid_t pid) {
  // kill(-pid) reaches the process group, whose id is pid because the child leads its own session
  // (through setsid, or forkpty). If that fails, the child alone is signalled.
  if (kill(-pid, SIGKILL) != 0) {
    kill(pid, SIGKILL);
  }
}

// Keeps the pty master from leaking into children started later.
void set_cloexec(int fd) { fcntl(fd, F_SETFD, FD_CLOEXEC); }

// Mounts our `folder` at the same place under `root`, made where missing.
bool bind_into(const std::string& root, const std::string& folder) {
  // folder is absolute, so "/tmp" under "/srv/r" gives "/srv/r/tmp". Errors from making the
  // directory are ignored, and the mount reports any failure. MS_REC carries the mounts beneath
  // folder along too.
  const std::string target = root + folder;
  std::error_code ignored;
  std::filesystem::create_directories(target, ignored);
  if (mount(folder.c_str(), target.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
    std::perror(("bind " + folder).c_str());
    return false;
  }
  return true;
}

}  // namespace

bool share_with_root(const std::string& root, const std::vector<std::string>& shared) {
  // Making / recursively private first keeps the binds made next from propagating back to the
  // host's namespace.
  if (unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    std::perror("a mount namespace of its own");
    return false;
  }
  // Stops at the first folder that fails, both here and in all_of below; binds made before it stay
  // in this namespace.
  for (const char* system : {"/dev", "/proc", "/sys", "/tmp"}) {
    if (!bind_into(root, system)) {
      return false;
    }
  }
  return std::all_of(shared.begin(), shared.end(),
                     [&root](const std::string& folder) { return bind_into(root, folder); });
}

bool enter_root(const std::string& root, const std::vector<std::string>& shared) {
  if (!share_with_root(root, shared)) {
    return false;
  }
  if (chroot(root.c_str()) != 0 || chdir("/") != 0) {
    std::perror(("chroot " + root).c_str());
    return false;
  }
  return true;
}

std::vector<char*> c_strings(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  // One extra slot for the null that ends the array.
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) {
    pointers.push_back(const_cast<char*>(s.c_str()));
  }
  pointers.push_back(nullptr);
  return pointers;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildOptions& options) {
  std::array<int, 2> err_pipe{};
  // Under a pty there is no separate stderr: err_fd_ stays -1, and the child's standard streams
  // are all the pty slave.
  if (options.terminal == Terminal::Pseudo) {
    int master = -1;
    pid_ = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      exec_child(argv, options);
    }
    out_fd_ = master;
    set_cloexec(master);
    return;
  }

  std::array<int, 2> out_pipe{};
  // O_CLOEXEC keeps our pipe ends out of every execve; the dup2 copies onto 0 to 2 do not carry
  // the flag, so they stay open in the program.
  if (pipe2(out_pipe.data(), O_CLOEXEC) != 0 || pipe2(err_pipe.data(), O_CLOEXEC) != 0) {
    std::perror("pipe2");
    std::abort();
  }
  pid_ = fork();
  if (pid_ == 0) {
    // The child leads a new session and group with no controlling terminal, which kill_group
    // relies on.
    setsid();
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    exec_child(argv, options);
  }
  // The parent must close its write ends, or its reads would never see end of file after the child
  // exits.
  close(out_pipe[1]);
  close(err_pipe[1]);
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
}

ChildProcess::~ChildProcess() {
  // A child that was never reaped is killed with its group and waited for, so no zombie outlives
  // the object.
  if (!reaped_ && pid_ > 0) {
    kill_group(pid_);
    waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0) {
    close(out_fd_);
  }
  if (err_fd_ >= 0) {
    close(err_fd_);
  }
}

// Reads whatever is ready on the output descriptors, for at most `timeout`.
void ChildProcess::collect(std::chrono::milliseconds timeout) {
  std::array<pollfd, 2> fds{pollfd{out_fd_, POLLIN, 0}, pollfd{err_fd_, POLLIN, 0}};
  const int ms = static_cast<int>(timeout.count());
  // A timeout or a poll error returns with nothing read. poll skips descriptors already set to -1.
  if (poll(fds.data(), fds.size(), ms) <= 0) {
    return;
  }
  std::array<char, 4096> buffer{};
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // POLLHUP and POLLERR count as well, so a closed stream gets one read that sees its end, and
    // is then closed.
    if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      continue;
    }
    const ssize_t got = read(fds[i].fd, buffer.data(), buffer.size());
    int& fd = i == 0 ? out_fd_ : err_fd_;
    if (got > 0) {
      (i == 0 ? result_.out : result_.err).append(buffer.data(), static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      close(fd);  // end of output; under a pty EIO means the child closed it
      fd = -1;
    }
  }
}

bool ChildProcess::wait_for_output(const std::string& needle, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Only stdout (or the pty) is searched. Each collect waits at most 50 ms, so the deadline is
  // checked again even when nothing arrives.
  while (result_.out.find(needle) == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || (out_fd_ < 0 && err_fd_ < 0)) {
      return false;
    }
    collect(std::min(left, std::chrono::milliseconds(50)));
  }
  return true;
}

bool ChildProcess::running() {
  if (reaped_) {
    return false;
  }
  // The status is stored when the child is reaped, so finish can decode it later; a child already
  // reaped is never waited on again.
  if (waitpid(pid_, &wait_status_, WNOHANG) == pid_) {
    reaped_ = true;
  }
  return !reaped_;
}

void ChildProcess::type(const std::string& keys) const {
  if (write(out_fd_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    std::perror("write to pty");
  }
}

void ChildProcess::hang_up() {
  close(out_fd_);
  out_fd_ = -1;
}

ChildResult ChildProcess::finish(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Loops until the child is reaped and both streams are closed, so output written just before
  // exit is still collected. Once both streams are closed it sleeps 2 ms between checks. At the
  // deadline, a child that has already exited is not marked as timed out.
  while (running() || out_fd_ >= 0 || err_fd_ >= 0) {
    if (Clock::now() >= deadline) {
      if (running()) {
        result_.timed_out = true;
        kill_group(pid_);
      }
      break;
    }
    if (out_fd_ < 0 && err_fd_ < 0) {
      usleep(2000);
      continue;
    }
    collect(std::chrono::milliseconds(20));
  }
  // After the kill above, this blocking wait returns once SIGKILL has taken effect.
  if (!reaped_) {
    waitpid(pid_, &wait_status_, 0);
    reaped_ = true;
  }
  if (WIFEXITED(wait_status_)) {
    result_.exited = true;
    result_.exit_code = WEXITSTATUS(wait_status_);
  } else if (WIFSIGNALED(wait_status_)) {
    result_.signal = WTERMSIG(wait_status_);
  }
  return result_;
}

ReportingChild fork_reporting(const std::function<void(int ready)>& body) {
  std::array<int, 2> ready{};
  // The write end closes on exec, so if body execs, the parent's read of ready sees end of file
  // once no other copy is open.
  if (pipe2(ready.data(), O_CLOEXEC) != 0) {
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    body(ready[1]);
    // _exit skips atexit handlers and the stdio flushes that this forked copy would otherwise
    // repeat.
    _exit(127);
  }
  // The parent closes its write end even when fork failed.
  close(ready[1]);
  if (pid < 0) {
    close(ready[0]);
    return {};
  }
  return {pid, ready[0]};
}

void kill_and_reap(pid_t pid) {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

ChildResult run_child(const std::vector<std::string>& argv, const ChildOptions& options,
                      std::chrono::milliseconds timeout) {
  ChildProcess child(argv, options);
  return child.finish(timeout);
}

int unprivileged_user() {
  constexpr int kNobody = 65534;
  return geteuid() == 0 ? kNobody : -1;
}
