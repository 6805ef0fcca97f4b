#ifndef KESTRABIN_TESTS_WINE_SUITE_H_
#define KESTRABIN_TESTS_WINE_SUITE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "expected_outcomes.h"
#include "scratch_dir.h"
#include "shell_execute.h"
#include "shortcut_info.h"
#include "windows_build.h"
#include "wine_prefix.h"

// One Wine prefix, with no display, for every case of a suite that includes
// this header, booted before the first case (that takes seconds) for the build
// under test; left null when that build's program is not built, so that each
// case can skip, saying why.
namespace wine_suite {

inline std::unique_ptr<WinePrefix> g_prefix;

class PrefixEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    if (file_exists(windows_build_under_test().exe)) {
      g_prefix = std::make_unique<WinePrefix>(windows_build_under_test());
    }
  }
  void TearDown() override { g_prefix.reset(); }
};

[[maybe_unused]] inline testing::Environment* const kPrefixEnvironment =
    testing::AddGlobalTestEnvironment(new PrefixEnvironment);

// `text` in double quotes, as a Windows command line quotes a path.
inline std::string in_quotes(const std::string& text) {
  return std::string(1, '"').append(text).append(1, '"');
}

// Runs `args` (a Windows program and its arguments) in the suite's prefix,
// from `working_directory`, with `extra_environment` added to the prefix's.
inline ChildResult run_in_prefix(const std::vector<std::string>& args,
                                 const std::string& working_directory, std::chrono::seconds timeout,
                                 const std::vector<std::string>& extra_environment = {}) {
  ChildOptions options;
  options.environment = g_prefix->environment();
  options.environment.insert(options.environment.end(), extra_environment.begin(),
                             extra_environment.end());
  options.working_directory = working_directory;
  ChildResult run = run_child(g_prefix->command(args), options, timeout);
  // Wine hands a program it cannot start at once to start.exe, which on a
  // loaded machine can fail too, before the program has run at all: that
  // launch tells nothing of the program, and is made once more.
  constexpr const char* kNotStarted =
      "Application could not be started, or no application associated with the specified file.";
  if (run.out.find(kNotStarted) != std::string::npos ||
      run.err.find(kNotStarted) != std::string::npos) {
    run = run_child(g_prefix->command(args), options, timeout);
  }
  return run;
}

// What the shortcut `lnk` (a Windows path) holds, read through the shell by
// the build's shortcut_info (shortcut_info.h).
inline std::map<std::string, std::string> shortcut_fields(const std::string& lnk,
                                                          const std::string& working_directory) {
  using namespace std::chrono_literals;
  const ChildResult read =
      run_in_prefix({windows_build_under_test().shortcut_info, lnk}, working_directory, 60s);
  EXPECT_EQ(read.exit_code, 0) << lnk << ": " << read.out << read.err;
  return shortcut_info::fields_of(read.out);
}

// Hands `movie` (made a version 5 movie; a Unix path) to the program as a
// drop onto the shortcut `lnk` (a Windows path) or Send To does: the shell
// opens the shortcut with the file, from `working_directory`. Wine starts the
// program without handing its process back, so the file is watched until it
// is patched or 30 s have passed.
inline ::testing::AssertionResult shortcut_patches(const std::string& lnk, const std::string& movie,
                                                   const std::string& working_directory) {
  using namespace std::chrono_literals;
  write_file(movie, "FWS\x05");
  const ChildResult sent = run_in_prefix(
      {windows_build_under_test().shell_execute, "", lnk, in_quotes(windows_path(movie))},
      working_directory, 60s);
  if (sent.exit_code != shell_execute_status::kNoProcess && sent.exit_code != status::kPatched) {
    return ::testing::AssertionFailure()
           << "shell_execute ended with " << sent.exit_code << ": " << sent.out << sent.err;
  }
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (read_file(movie) != "FWS\x09") {
    if (std::chrono::steady_clock::now() > deadline) {
      return ::testing::AssertionFailure() << movie << " was not patched within 30 s";
    }
    std::this_thread::sleep_for(100ms);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace wine_suite

#endif  // KESTRABIN_TESTS_WINE_SUITE_H_
