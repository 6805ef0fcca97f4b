#ifndef KESTRABIN_TESTS_SHORTCUT_INFO_H_
#define KESTRABIN_TESTS_SHORTCUT_INFO_H_

#include <map>
#include <string>

// What the test-only shortcut_info program (shortcut_info-win32.cc) prints of
// a shortcut, one NAME=VALUE line each, and how the suites read it back.
namespace shortcut_info {

inline constexpr const char* kTarget = "target";
inline constexpr const char* kArguments = "arguments";
inline constexpr const char* kWorkingDirectory = "working_directory";
inline constexpr const char* kIcon = "icon";  // PATH,INDEX
inline constexpr const char* kDescription = "description";

// The fields of the program's output; its C runtime ends lines with "\r\n".
inline std::map<std::string, std::string> fields_of(const std::string& out) {
  std::map<std::string, std::string> fields;
  std::size_t at = 0;
  while (at < out.size()) {
    auto end = out.find('\n', at);
    if (end == std::string::npos) {
      end = out.size();
    }
    std::string line = out.substr(at, end - at);
    if (line.ends_with('\r')) {
      line.pop_back();
    }
    const auto equals = line.find('=');
    if (equals != std::string::npos) {
      fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    at = end + 1;
  }
  return fields;
}

}  // namespace shortcut_info

#endif  // KESTRABIN_TESTS_SHORTCUT_INFO_H_
