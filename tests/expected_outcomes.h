#ifndef KESTRABIN_TESTS_EXPECTED_OUTCOMES_H_
#define KESTRABIN_TESTS_EXPECTED_OUTCOMES_H_

// What the suites of both programs expect, written once: the exit statuses,
// the success line, the usage text, the header cases and the file bytes.

#include <string>
#include <vector>

#include "named_case.h"
#include "scratch_dir.h"
#include "version.h"

// Exit statuses as a parent reads them, on Linux and from Wine: the low eight
// bits of the program's 0 and -1 to -9.
namespace status {
inline constexpr int kPatched = 0;
inline constexpr int kUsage = 255;
inline constexpr int kOpenFailed = 254;
inline constexpr int kReadError = 253;
inline constexpr int kShortRead = 252;
inline constexpr int kNotSwf = 251;
inline constexpr int kSeekFailed = 250;
inline constexpr int kWriteError = 249;
inline constexpr int kShortWrite = 248;
inline constexpr int kCloseFailed = 247;
}  // namespace status

// The usage notice, line for line: the first three on every platform, and
// the help each platform's package ships.
#define KESTRABIN_USAGE_LINES_1_TO_3   \
  "usage: Drag&Drop swf to this exe\n" \
  "  version " KESTRABIN_VERSION       \
  "\n"                                 \
  "  (c) 2026 the Kestrabin developers, MIT licence\n"
inline constexpr const char* kUsageText = KESTRABIN_USAGE_LINES_1_TO_3 "  Help: man kestrabin";
inline constexpr const char* kWindowsUsageText =
    KESTRABIN_USAGE_LINES_1_TO_3 "  Help: README in Start > Kestrabin or the zip";
#undef KESTRABIN_USAGE_LINES_1_TO_3

// One file, its bytes before the run, and what the run must give.
struct FileCase : cases::Named {
  std::string before;
  int status;       // eight-bit exit status
  int old_version;  // for Patched: the number in the success line
  std::string err;  // standard error, exactly
};

inline std::string success_line(const std::string& path, int old_version) {
  return path + " (original swf version=" + std::to_string(old_version) + ") update version 9";
}

// The bytes of `bytes` once patched: byte 3 is 9, nothing else differs.
inline std::string patched(std::string bytes) {
  bytes[3] = '\x09';
  return bytes;
}

// A compressed movie: the length field (38) and the zlib body must survive.
inline const std::string kCompressedMovie = std::string(
    "CWS\x0a\x26\x00\x00\x00"
    "\x78\x9c\xab\x60\x60\x8d\x67\x60\xe0\x5f\xc0\xc0\x20\xc1\xc8\xe0\xcc\xf4\xff\xff\x7f\x07"
    "\x06\x06\x06\x00\x32\xab\x05\x27",
    38);

// The header cases both programs must answer alike. `newline` ends the fixed
// diagnostics: "\n" on Linux, "\r\n" from the Windows program's text-mode
// standard error.
inline std::vector<FileCase> header_cases(const std::string& newline) {
  using std::string_literals::operator""s;
  const std::string not_swf = "not swf file" + newline;
  const std::string short_read = "fread fail" + newline;
  return {
      FileCase{"ExactlyFourBytes", "FWS\x05", status::kPatched, 5, ""},
      FileCase{"AlreadyNine", "FWS\x09\x15\x00\x00\x00rest-of-movie"s, status::kPatched, 9, ""},
      FileCase{"HighVersionIsUnsigned", "FWS\xc8\x15\x00\x00\x00body"s, status::kPatched, 200, ""},
      FileCase{"VersionZero", "FWS\x00\x15\x00\x00\x00"s, status::kPatched, 0, ""},
      FileCase{"CompressedBodyUntouched", kCompressedMovie, status::kPatched, 10, ""},
      // A text-mode stream would stop at Ctrl-Z and fold "\r\n" into "\n".
      FileCase{"VersionIsCtrlZ", "FWS\x1a\x1a\x00\x00\x00"s, status::kPatched, 26, ""},
      FileCase{"VersionIsCarriageReturn", "FWS\r\n\x00\x00\x00\r\n"s, status::kPatched, 13, ""},
      FileCase{"Zws", "ZWS\x0d\x10\x00\x00\x00lzma"s, status::kNotSwf, 0, not_swf},
      FileCase{"LowerCase", "fws\x05\x10\x00\x00\x00"s, status::kNotSwf, 0, not_swf},
      FileCase{"LowerCaseCompressed", "cWS\x05", status::kNotSwf, 0, not_swf},
      FileCase{"WrongThirdByte", "FWX\x05", status::kNotSwf, 0, not_swf},
      FileCase{"PngFile", "\x89PNG\r\n\x1a\n", status::kNotSwf, 0, not_swf},
      FileCase{"Empty", "", status::kShortRead, 0, short_read},
      FileCase{"OneByte", "F", status::kShortRead, 0, short_read},
      FileCase{"TwoBytes", "FW", status::kShortRead, 0, short_read},
      FileCase{"SignatureOnly", "FWS", status::kShortRead, 0, short_read},
  };
}

// Invocations that name no single file, given in a directory that holds
// a.swf (version 5) and b.swf (version 6): the usage notice and no file opened.
struct InvocationCase : cases::Named {
  std::vector<std::string> args;  // after the program's own path
};

inline void write_invocation_files(const ScratchDir& dir) {
  write_file(dir / "a.swf", "FWS\x05");
  write_file(dir / "b.swf", "FWS\x06");
}

inline std::vector<InvocationCase> invocation_cases() {
  return {
      InvocationCase{"NoArgument", {}},
      // As when two files are dropped onto the program at once.
      InvocationCase{"TwoFiles", {"a.swf", "b.swf"}},
      InvocationCase{"TwoFilesSameName", {"a.swf", "a.swf"}},
      InvocationCase{"EmptyArgument", {""}},
      InvocationCase{"EmptyThenFile", {"", "a.swf"}},
  };
}

#endif  // KESTRABIN_TESTS_EXPECTED_OUTCOMES_H_
