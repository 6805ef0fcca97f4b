#include "text/visible_text.h"

#include <algorithm>
#include <array>

#include "text/utf8.h"

namespace {

// A run of code points, first to last.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

constexpr char32_t kDelete = 0x7F;
constexpr CodePointRange kC1Controls{0x80, 0x9F};

// Characters a dialog would lay out in another order, break a line at, or
// draw as nothing, so that a name could hide letters or move the program's
// own words: bidi controls, separators and invisible format characters.
constexpr std::array<CodePointRange, 18> kFormatCharacters{{
    {0x00AD, 0x00AD},    // soft hyphen
    {0x034F, 0x034F},    // combining grapheme joiner
    {0x061C, 0x061C},    // Arabic letter mark
    {0x115F, 0x1160},    // Hangul fillers
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180E, 0x180E},    // Mongolian vowel separator
    {0x200B, 0x200F},    // zero-width space, non-joiner and joiner; LRM, RLM
    {0x2028, 0x2029},    // line and paragraph separators
    {0x202A, 0x202E},    // bidi embeddings and overrides
    {0x2060, 0x2064},    // word joiner, invisible operators
    {0x2066, 0x2069},    // bidi isolates
    {0x206A, 0x206F},    // deprecated format characters
    {0x3164, 0x3164},    // Hangul filler
    {0xFEFF, 0xFEFF},    // zero-width no-break space, byte order mark
    {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
    {0xFFF9, 0xFFFB},    // interlinear annotation
    {0x1D173, 0x1D17A},  // musical format characters
    {0xE0000, 0xE007F},  // tags
}};

bool in(CodePointRange range, char32_t c) { return c >= range.first && c <= range.last; }

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// The form of a character that has one, written into `form`; its length, or
// 0 for a character shown as itself.
std::size_t visible_form(const Utf8Character& c, ShownVisibly which, std::array<char, 12>& form) {
  const auto named = [&form](char letter) {
    form[0] = '\\';
    form[1] = letter;
    return std::size_t{2};
  };
  if (c.valid && c.value == '\\') {
    return named('\\');
  }
  if (c.valid && c.value == '\n') {
    return named('n');
  }
  if (c.valid && c.value == '\t') {
    return named('t');
  }
  if (c.valid && c.value == '\r') {
    return named('r');
  }
  // A single byte: a C0 control or DEL, or a byte that is no character.
  const bool lone_byte = c.valid ? c.value < 0x20 || c.value == kDelete : in(kC1Controls, c.value);
  if (lone_byte) {
    form = {'\\', 'x', kHexDigits[c.value >> 4U], kHexDigits[c.value & 0xFU]};
    return 4;
  }
  if (!c.valid || !shown_visibly(c.value, which)) {
    return 0;
  }
  // \u{...}: at least four hex digits, as code points are usually written.
  std::array<char, 6> digits{};
  std::size_t count = 0;
  for (char32_t rest = c.value; rest != 0 || count < 4; rest >>= 4U) {
    digits[count++] = kHexDigits[rest & 0xFU];
  }
  std::size_t length = 0;
  for (const char letter : {'\\', 'u', '{'}) {
    form[length++] = letter;
  }
  while (count > 0) {
    form[length++] = digits[--count];
  }
  form[length++] = '}';
  return length;
}

}  // namespace

bool shown_visibly(char32_t c, ShownVisibly which) {
  if (c < 0x20 || c == kDelete || in(kC1Controls, c)) {
    return true;
  }
  return which == ShownVisibly::ControlsAndFormat &&
         std::any_of(kFormatCharacters.begin(), kFormatCharacters.end(),
                     [c](CodePointRange range) { return in(range, c); });
}

VisibleSpan write_visible(std::string_view text, ShownVisibly which, std::span<char> out) {
  VisibleSpan span;
  // The rest of the text, shortened as it is read (substr could throw, and
  // would bring the C++ runtime's exception start-up into every run).
  std::string_view rest = text;
  while (!rest.empty()) {
    const Utf8Character c = read_utf8(rest);
    std::array<char, 12> form{};
    std::size_t length = visible_form(c, which, form);
    const char* from = form.data();
    if (length == 0) {
      from = rest.data();
      length = c.bytes;
    }
    if (out.size() - span.written < length) {
      break;
    }
    std::copy_n(from, length, out.begin() + static_cast<std::ptrdiff_t>(span.written));
    rest.remove_prefix(c.bytes);
    span.read += c.bytes;
    span.written += length;
  }
  return span;
}
