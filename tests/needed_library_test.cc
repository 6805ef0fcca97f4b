// Which libraries a program needs, read from its file without running it:
// what tells zenity on GTK 3 from zenity 4. Real programs of this machine and
// of the Debian 13 root, and copies cut short, which must read as "no".
#include "notice/linux/desktop/needed_library.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "named_case.h"
#include "scratch_dir.h"

namespace {

const std::string kDebian13Root = KESTRABIN_DEBIAN13_ROOT;

struct NeededCase : cases::Named {
  std::string program;
  const char* library;
  bool needed;
};

class NeededLibrary : public testing::TestWithParam<NeededCase> {};

TEST_P(NeededLibrary, ReadFromTheProgramsFile) {
  const NeededCase& c = GetParam();
  ASSERT_TRUE(file_exists(c.program)) << c.program << " is missing: scripts/install-deps.sh";
  EXPECT_EQ(program_needs_library(c.program.c_str(), c.library), c.needed);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, NeededLibrary,
    testing::Values(
        NeededCase{{"ZenityOnGtk3"}, "/usr/bin/zenity", "libgtk-3.so.0", true},
        NeededCase{{"ZenityOnGtk3IsNotGtk4"}, "/usr/bin/zenity", "libgtk-4.so.1", false},
        NeededCase{{"Zenity4"}, kDebian13Root + "/usr/bin/zenity", "libgtk-4.so.1", true},
        NeededCase{{"Zenity4IsNotGtk3"}, kDebian13Root + "/usr/bin/zenity", "libgtk-3.so.0", false},
        // The name whole: neither a prefix of it nor a longer one.
        NeededCase{{"ThisTestNeedsLibc"}, "/proc/self/exe", "libc.so.6", true},
        NeededCase{{"APrefixIsNotTheName"}, "/proc/self/exe", "libc.so", false},
        NeededCase{{"ALongerNameIsNotTheName"}, "/proc/self/exe", "libc.so.6.1", false},
        // Debian's ldconfig is static-pie: a dynamic section that needs nothing.
        NeededCase{{"StaticProgram"}, "/sbin/ldconfig", "libc.so.6", false},
        NeededCase{{"Script"}, "/usr/bin/ldd", "libc.so.6", false},
        NeededCase{{"Directory"}, "/usr/bin", "libc.so.6", false}),
    CaseName{});

// A program that is not there, or is cut short, reads as needing nothing, and is never read past
// its end: within its identification, its header, its program headers, and before its dynamic
// section.
TEST(NeededLibrary, ProgramCutShortNeedsNothing) {
  const std::string whole = read_file("/proc/self/exe");
  ASSERT_TRUE(program_needs_library("/proc/self/exe", "libc.so.6"));
  const ScratchDir dir;
  EXPECT_FALSE(program_needs_library((dir / "missing").c_str(), "libc.so.6"));
  const std::string copy = dir / "cut";
  for (const std::size_t length : std::initializer_list<std::size_t>{
           0, 4, 16, 63, 64, 100, 600, 1000, 4096, 8192, 12000, 16384}) {
    if (length >= whole.size()) {
      continue;
    }
    write_file(copy, whole.substr(0, length));
    EXPECT_FALSE(program_needs_library(copy.c_str(), "libc.so.6")) << length << " bytes";
  }
}

}  // namespace
