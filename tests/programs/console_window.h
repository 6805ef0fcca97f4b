#ifndef KESTRABIN_TESTS_CONSOLE_WINDOW_H_
#define KESTRABIN_TESTS_CONSOLE_WINDOW_H_

#include <optional>
#include <string>

// What the test-only console_window program (console_window-win32.cc) prints of
// a run and its console window, and how the suites read it back.
namespace console_window {

struct Shown {
  int status;             // the low eight bits, as the other suites read a status
  std::string code_page;  // the console's output code page once the run ended
  std::string text;       // what the console's cells show
};

// The program's output: the status and the code page, a line each, then the
// text; nothing when it printed less.
inline std::optional<Shown> shown_of(const std::string& out) {
  const auto first = out.find('\n');
  const auto second = first == std::string::npos ? first : out.find('\n', first + 1);
  if (second == std::string::npos) {
    return std::nullopt;
  }
  return Shown{static_cast<int>(std::stoul(out.substr(0, first)) & 0xFFU),
               out.substr(first + 1, second - first - 1), out.substr(second + 1)};
}

}  // namespace console_window

#endif  // KESTRABIN_TESTS_CONSOLE_WINDOW_H_
