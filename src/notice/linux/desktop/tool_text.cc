#include "notice/linux/desktop/tool_text.h"

#include <algorithm>

#include "text/utf8.h"

namespace {

constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD in UTF-8
constexpr std::string_view kParagraphBreak = "\n\n";

// Appends to `out` from `used` on; false when `text` does not fit with the
// null character that ends it.
bool append(std::span<char> out, std::size_t& used, std::string_view text) {
  if (text.size() >= out.size() - used) {
    return false;
  }
  std::copy(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(used));
  used += text.size();
  return true;
}

bool append_valid_utf8(std::span<char> out, std::size_t& used, std::string_view text) {
  while (!text.empty()) {
    const Utf8Character c = read_utf8(text);
    if (!append(out, used, c.valid ? text.substr(0, c.bytes) : kReplacement)) {
      return false;
    }
    text.remove_prefix(c.bytes);
  }
  return true;
}

}  // namespace

bool compose_tool_text(std::span<char> out, const char* option, const char* text,
                       std::string_view console) {
  if (out.empty()) {
    return false;
  }
  std::size_t used = 0;
  const bool fits = append(out, used, option) && append_valid_utf8(out, used, text) &&
                    (console.empty() ||
                     (append(out, used, kParagraphBreak) && append_valid_utf8(out, used, console)));
  out[used] = '\0';
  return fits;
}

std::size_t longest_unbroken_run(std::string_view text) {
  std::size_t longest = 0;
  std::size_t run = 0;
  while (!text.empty()) {
    const Utf8Character c = read_utf8(text);
    text.remove_prefix(c.bytes);
    run = c.value == ' ' || c.value == '/' || c.value == '\n' ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

bool double_backslashes(std::span<char> text) {
  const auto end = std::find(text.begin(), text.end(), '\0');
  if (end == text.end()) {
    return false;
  }
  const auto length = static_cast<std::size_t>(end - text.begin());
  const auto backslashes = static_cast<std::size_t>(std::count(text.begin(), end, '\\'));
  if (length + backslashes >= text.size()) {
    return false;
  }
  // From the end, so that each character moves once and is never overwritten
  // before it is moved.
  std::size_t to = length + backslashes;
  text[to] = '\0';
  for (std::size_t from = length; from > 0; --from) {
    const char c = text[from - 1];
    text[--to] = c;
    if (c == '\\') {
      text[--to] = c;
    }
  }
  return true;
}
