/*
 * Decides how 16-bit characters appear in a core X font. has_glyph reads the font's row and column
 * bounds and its per-character metrics. show_in_font copies each character that has a glyph and
 * replaces each one without a glyph by an eight-character code point form. shown_width adds up,
 * through XTextWidth16, the widths of that shown form, so measuring goes through the same
 * substitution as drawing.
 */
#include "notice/linux/x11/x11_shown_text.h"

#include <array>
#include <numeric>
#include <string_view>

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

XChar2b ascii(char c) { return XChar2b{0, static_cast<unsigned char>(c)}; }

// "<U+" and four hex digits, as many as a 16-bit character has, then ">".
void write_code_point(const XChar2b& c, std::span<XChar2b, kCodePointLength> out) {
  // For example, byte1 0x04 and byte2 0x44 give 0x0444; digit 0 takes bits 12 to 15 (0) and the
  // others take 4, 4 and 4, which writes "<U+0444>".
  const unsigned value = static_cast<unsigned>(c.byte1) << 8U | c.byte2;
  out[0] = ascii('<');
  out[1] = ascii('U');
  out[2] = ascii('+');
  for (std::size_t digit = 0; digit < 4; ++digit) {
    out[3 + digit] = ascii(kHexDigits[(value >> (12U - 4U * digit)) & 0xfU]);
  }
  out[kCodePointLength - 1] = ascii('>');
}

// The width of one character as `font` shows it.
int char_width(XFontStruct* font, const XChar2b& c) {
  // Eight slots hold either form of one character, so show_in_font never stops short here.
  std::array<XChar2b, kCodePointLength> shown{};
  const ShownSpan span = show_in_font(std::span(&c, 1), font, shown);
  return XTextWidth16(font, shown.data(), static_cast<int>(span.written));
}

}  // namespace

bool has_glyph(const XFontStruct* font, const XChar2b& c) {
  if (c.byte1 < font->min_byte1 || c.byte1 > font->max_byte1 || c.byte2 < font->min_char_or_byte2 ||
      c.byte2 > font->max_char_or_byte2) {
    return false;
  }
  if (font->per_char == nullptr) {
    return true;  // every character the same size: the server does not say which exist
  }
  // per_char is laid out row by row over byte1, with max minus min plus one columns per row; with
  // columns 0x20 to 0x7E that is 95, so the second row's 0x21 is at index 95 + 1.
  const unsigned columns = font->max_char_or_byte2 - font->min_char_or_byte2 + 1;
  const XCharStruct& glyph =
      font->per_char[(c.byte1 - font->min_byte1) * columns + (c.byte2 - font->min_char_or_byte2)];
  return glyph.width != 0 || glyph.lbearing != 0 || glyph.rbearing != 0 || glyph.ascent != 0 ||
         glyph.descent != 0;
}

ShownSpan show_in_font(std::span<const XChar2b> text, const XFontStruct* font,
                       std::span<XChar2b> out) {
  ShownSpan span;
  for (const XChar2b& c : text) {
    const bool drawn = has_glyph(font, c);
    const std::size_t length = drawn ? 1 : kCodePointLength;
    // The room check comes before any write, so a code point form that would not fit whole ends
    // the loop, and read counts only characters written in full.
    if (out.size() - span.written < length) {
      break;
    }
    if (drawn) {
      out[span.written] = c;
    } else {
      write_code_point(c, out.subspan(span.written).first<kCodePointLength>());
    }
    span.written += length;
    ++span.read;
  }
  return span;
}

int shown_width(XFontStruct* font, std::span<const XChar2b> text) {
  return std::accumulate(text.begin(), text.end(), 0, [font](int width, const XChar2b& c) {
    return width + char_width(font, c);
  });
}
