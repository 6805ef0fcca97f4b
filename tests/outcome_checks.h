#ifndef KESTRABIN_TESTS_OUTCOME_CHECKS_H_
#define KESTRABIN_TESTS_OUTCOME_CHECKS_H_

// The GoogleTest checks of a run against what was expected of it, and the
// fixture of the suites whose every case runs on a movie of its own.

#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "expected_outcomes.h"
#include "scratch_dir.h"

// A parameterised suite whose every case starts in a fresh scratch
// directory, with the path of the movie it runs on there.
template <typename Case>
class MovieCaseTest : public testing::TestWithParam<Case> {
 protected:
  ScratchDir dir_;
  const std::string path_ = dir_ / "movie.swf";
};

// Checks a run of `c`: status, standard error, and either the success line
// naming `printed` with the file at `path` patched, or nothing on standard
// output with the file as it was.
inline void expect_file_outcome(const FileCase& c, const ChildResult& run,
                                const std::string& printed, const std::string& path) {
  EXPECT_EQ(run.exit_code, c.status);
  EXPECT_EQ(run.err, c.err);
  if (c.status == 0) {
    EXPECT_EQ(run.out, success_line(printed, c.old_version));
    EXPECT_EQ(read_file(path), patched(c.before));
  } else {
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_file(path), c.before);
  }
}

// The usage outcome: its status, no console text, both files as written.
inline void expect_usage_outcome(const ChildResult& run, const ScratchDir& dir) {
  EXPECT_EQ(run.exit_code, status::kUsage);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(dir / "a.swf"), "FWS\x05");
  EXPECT_EQ(read_file(dir / "b.swf"), "FWS\x06");
}

#endif  // KESTRABIN_TESTS_OUTCOME_CHECKS_H_
