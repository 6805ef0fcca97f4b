#include "notice/linux/x11/x11_wide_text.h"

#include "notice/linux/x11/x11_shown_text.h"
#include "text/utf8.h"

namespace {

constexpr char32_t kReplacement = 0xfffd;

XChar2b to_char2b(char32_t c) {
  return XChar2b{static_cast<unsigned char>(c >> 8U), static_cast<unsigned char>(c & 0xffU)};
}

char32_t to_char32(const XChar2b& c) {
  return static_cast<char32_t>(c.byte1) << 8U | static_cast<char32_t>(c.byte2);
}

bool is_break_after(const XChar2b& c) {
  const char32_t value = to_char32(c);
  return value == '/' || value == '\\' || value == ' ';
}

// How many characters of `text` go on the line that starts it. A character
// shown as its code point is one: the line never breaks inside "<U+0444>".
std::size_t line_length(std::span<const XChar2b> text, int max_width, XFontStruct* font) {
  std::size_t fits = 0;
  std::size_t last_break = 0;
  int width = 0;
  while (fits < text.size()) {
    if (to_char32(text[fits]) == '\n') {
      return fits;
    }
    // A core font has no kerning: a text's width is its characters' widths added up.
    width += shown_width(font, text.subspan(fits, 1));
    if (fits > 0 && width > max_width) {
      return last_break > 0 ? last_break : fits;
    }
    ++fits;
    if (is_break_after(text[fits - 1])) {
      last_break = fits;
    }
  }
  return fits;
}

}  // namespace

std::size_t decode_utf8(std::string_view text, std::span<XChar2b> out) {
  std::size_t count = 0;
  while (!text.empty() && count < out.size()) {
    const Utf8Character c = read_utf8(text);
    out[count++] = to_char2b(c.value > 0xffff ? kReplacement : c.value);
    text.remove_prefix(c.bytes);
  }
  return count;
}

LineBreak break_first_line(std::span<const XChar2b> text, int max_width, XFontStruct* font) {
  const std::size_t length = line_length(text, max_width, font);
  // The newline that ended the line is no part of either line.
  const bool ended_by_newline = length < text.size() && to_char32(text[length]) == '\n';
  return LineBreak{length, ended_by_newline ? length + 1 : length};
}

std::size_t wrap_wide_text(std::span<const XChar2b> text, int max_width, XFontStruct* font,
                           std::span<WideLine> lines) {
  std::size_t count = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const LineBreak line = break_first_line(text.subspan(start), max_width, font);
    if (count < lines.size()) {
      lines[count] = WideLine{start, line.length};
    }
    ++count;
    start += line.next;
  }
  return count;
}
