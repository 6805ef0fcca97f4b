#ifndef KESTRABIN_TESTS_WINE_SUITE_H_
#define KESTRABIN_TESTS_WINE_SUITE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "child_process.h"
#include "scratch_dir.h"
#include "shell_execute.h"
#include "swf_cases.h"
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

// Hands `movie` (made a version 5 movie; a Unix path) to the program as a
// drop onto the shortcut `lnk` (a Windows path) or Send To does: the shell
// opens the shortcut with the file, from `working_directory`. Wine starts the
// program without handing its process back, so the file is watched until it
// is patched or 30 s have passed.
inline ::testing::AssertionResult shortcut_patches(const std::string& lnk, const std::string& movie,
                                                   const std::string& working_directory) {
  using namespace std::chrono_literals;
  write_file(movie, "FWS\x05");
  ChildOptions options;
  options.environment = g_prefix->environment();
  options.working_directory = working_directory;
  const ChildResult sent =
      run_child(g_prefix->command({windows_build_under_test().shell_execute, "", lnk,
                                   std::string(1, '"').append(windows_path(movie)).append(1, '"')}),
                options, 60s);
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
