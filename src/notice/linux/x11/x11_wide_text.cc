#include "notice/linux/x11/x11_wide_text.h"

#include <array>

namespace {

constexpr char32_t kReplacement = 0xfffd;

XChar2b to_char2b(char32_t c) {
  return XChar2b{static_cast<unsigned char>(c >> 8U), static_cast<unsigned char>(c & 0xffU)};
}

char32_t to_char32(const XChar2b& c) {
  return static_cast<char32_t>(c.byte1) << 8U | static_cast<char32_t>(c.byte2);
}

// The length of the UTF-8 sequence that `lead` starts, and the bits it
// carries; 0 when it starts none.
struct Lead {
  std::size_t length;
  char32_t bits;
};

Lead read_lead(unsigned char lead) {
  if (lead < 0x80U) {
    return {1, lead};
  }
  if ((lead & 0xe0U) == 0xc0U && lead >= 0xc2U) {
    return {2, lead & 0x1fU};
  }
  if ((lead & 0xf0U) == 0xe0U) {
    return {3, lead & 0x0fU};
  }
  if ((lead & 0xf8U) == 0xf0U && lead <= 0xf4U) {
    return {4, lead & 0x07U};
  }
  return {0, 0};
}

// The character that starts `text`, and how many bytes it took: a valid
// sequence whole (overlong forms and surrogates are not), else its first byte.
struct Decoded {
  char32_t c;
  std::size_t bytes;
};

Decoded decode_one(std::string_view text) {
  const auto first = static_cast<unsigned char>(text[0]);
  const Lead lead = read_lead(first);
  if (lead.length == 0 || lead.length > text.size()) {
    return {first, 1};
  }
  char32_t c = lead.bits;
  for (std::size_t i = 1; i < lead.length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xc0U) != 0x80U) {
      return {first, 1};
    }
    c = c << 6U | (next & 0x3fU);
  }
  constexpr std::array<char32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[lead.length] || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) {
    return {first, 1};
  }
  return {c, lead.length};
}

bool is_break_after(const XChar2b& c) {
  const char32_t value = to_char32(c);
  return value == '/' || value == '\\' || value == ' ';
}

int width_of(XFontStruct* font, std::span<const XChar2b> run) {
  return XTextWidth16(font, run.data(), static_cast<int>(run.size()));
}

// How many characters of `text` go on the line that starts it.
std::size_t line_length(std::span<const XChar2b> text, int max_width, XFontStruct* font) {
  std::size_t fits = 0;
  std::size_t last_break = 0;
  while (fits < text.size()) {
    if (to_char32(text[fits]) == '\n') {
      return fits;
    }
    if (fits > 0 && width_of(font, text.first(fits + 1)) > max_width) {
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
    const Decoded decoded = decode_one(text);
    out[count++] = to_char2b(decoded.c > 0xffff ? kReplacement : decoded.c);
    text.remove_prefix(decoded.bytes);
  }
  return count;
}

std::size_t wrap_wide_text(std::span<const XChar2b> text, int max_width, XFontStruct* font,
                           std::span<WideLine> lines) {
  std::size_t count = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t length = line_length(text.subspan(start), max_width, font);
    if (count < lines.size()) {
      lines[count] = WideLine{start, length};
    }
    ++count;
    start += length;
    // The newline that ended the line is no part of either line.
    if (start < text.size() && to_char32(text[start]) == '\n') {
      ++start;
    }
  }
  return count;
}
