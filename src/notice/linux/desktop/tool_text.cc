#include "notice/linux/desktop/tool_text.h"

#include <algorithm>

#include "text/utf8.h"

namespace {

// The text from `offset` on, and up to `end`, each held within the text:
// string_view's substr would throw past its end, and so bring the C++
// runtime's exception start-up into every run of the program.
std::string_view from(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return {text.data() + offset, text.size() - offset};
}

std::string_view up_to(std::string_view text, std::size_t end) {
  return {text.data(), std::min(end, text.size())};
}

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
    if (!append(out, used, c.valid ? up_to(text, c.bytes) : kReplacement)) {
      return false;
    }
    text.remove_prefix(c.bytes);
  }
  return true;
}

bool append_console_text(std::span<char> out, std::size_t& used, std::string_view console) {
  const ToolConsoleText shown = fit_console_text(console);
  return append(out, used, kParagraphBreak) && append_valid_utf8(out, used, shown.start) &&
         (!shown.cut ||
          (append(out, used, kToolCutMarker) && append_valid_utf8(out, used, shown.end)));
}

bool is_break(char32_t c) { return c == ' ' || c == '/'; }

// How many lines a text takes, and how many of its bytes the first lines hold.
struct WrappedText {
  std::size_t lines = 0;
  std::size_t fitting = 0;
};

// Wraps `text` as tool_lines says; `fitting` is the length of its start that
// takes at most `most` lines.
WrappedText wrap_in_columns(std::string_view text, std::size_t most) {
  WrappedText wrapped{text.empty() ? 0U : 1U, text.size()};
  const auto start_line_at = [&](std::size_t offset) {
    if (++wrapped.lines == most + 1) {
      wrapped.fitting = offset;
    }
  };
  std::size_t column = 0;
  std::size_t break_column = 0;  // the columns up to the line's last break; 0: none yet
  std::size_t after_break = 0;   // where the text after that break starts
  for (std::size_t offset = 0; offset < text.size();) {
    const Utf8Character c = read_utf8(from(text, offset));
    if (c.value == '\n') {
      start_line_at(offset);
      column = 0;
      break_column = 0;
    } else {
      if (column == kToolLineColumns) {
        // What follows the last break moves to the next line with this character.
        start_line_at(break_column > 0 ? after_break : offset);
        column = break_column > 0 ? column - break_column : 0;
        break_column = 0;
      }
      ++column;
      if (is_break(c.value)) {
        break_column = column;
        after_break = offset + c.bytes;
      }
    }
    offset += c.bytes;
  }
  return wrapped;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xc0U) == 0x80U; }

// The first character's start at `offset` or after it.
std::size_t character_start(std::string_view text, std::size_t offset) {
  while (offset < text.size() && is_continuation_byte(text[offset])) {
    ++offset;
  }
  return offset;
}

// Where the longest end of `text` that takes at most `lines` lines starts.
std::size_t end_that_fits(std::string_view text, std::size_t lines) {
  std::size_t low = 0;
  std::size_t high = text.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (tool_lines(from(text, character_start(text, middle))) <= lines) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return character_start(text, low);
}

}  // namespace

std::size_t tool_lines(std::string_view text) { return wrap_in_columns(text, 0).lines; }

ToolConsoleText fit_console_text(std::string_view console) {
  if (tool_lines(console) <= kToolConsoleLines) {
    return ToolConsoleText{console, {}, false};
  }
  const std::size_t end = end_that_fits(console, kToolConsoleLines - kToolStartLines - 1);
  const std::string_view before_end = up_to(console, end);
  const std::size_t start = wrap_in_columns(before_end, kToolStartLines).fitting;
  return ToolConsoleText{up_to(before_end, start), from(console, end), true};
}

bool compose_tool_text(std::span<char> out, const char* option, const char* text,
                       std::string_view console) {
  if (out.empty()) {
    return false;
  }
  std::size_t used = 0;
  const bool fits = append(out, used, option) && append_valid_utf8(out, used, text) &&
                    (console.empty() || append_console_text(out, used, console));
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
