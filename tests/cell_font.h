#ifndef KESTRABIN_TESTS_CELL_FONT_H_
#define KESTRABIN_TESTS_CELL_FONT_H_

#include <X11/Xlib.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A font whose every character is `width` pixels wide, standing `ascent`
// above the baseline and `descent` below, as a character-cell font on the
// server is: Xlib measures it in this process, with no server.
inline XFontStruct cell_font(short width, short ascent = 0, short descent = 0) {
  XFontStruct font{};
  font.min_byte1 = 0;
  font.max_byte1 = 0xff;
  font.min_char_or_byte2 = 0;
  font.max_char_or_byte2 = 0xff;
  font.min_bounds.width = width;
  font.max_bounds.width = width;
  font.ascent = ascent;
  font.descent = descent;
  return font;
}

// A cell font with glyphs for `glyphs` alone, as a server describes one: its
// rows and columns span those characters, and every other character in them
// has all-zero metrics; it has no default character, so Xlib measures a
// character it lacks as nothing.
class PartialCellFont {
 public:
  PartialCellFont(short width, std::u16string_view glyphs) : font_(cell_font(width)) {
    const auto [low_row, high_row] = std::minmax_element(
        glyphs.begin(), glyphs.end(), [](char16_t a, char16_t b) { return (a >> 8U) < (b >> 8U); });
    const auto [low_column, high_column] =
        std::minmax_element(glyphs.begin(), glyphs.end(),
                            [](char16_t a, char16_t b) { return (a & 0xffU) < (b & 0xffU); });
    font_.min_byte1 = *low_row >> 8U;
    font_.max_byte1 = *high_row >> 8U;
    font_.min_char_or_byte2 = *low_column & 0xffU;
    font_.max_char_or_byte2 = *high_column & 0xffU;
    const std::size_t columns = font_.max_char_or_byte2 - font_.min_char_or_byte2 + 1;
    const std::size_t rows = font_.max_byte1 - font_.min_byte1 + 1;
    glyphs_.resize(rows * columns);
    for (const char16_t c : glyphs) {
      XCharStruct& glyph = glyphs_[((c >> 8U) - font_.min_byte1) * columns +
                                   ((c & 0xffU) - font_.min_char_or_byte2)];
      glyph.width = width;
    }
    font_.per_char = glyphs_.data();
    font_.default_char = 0xffff;
  }
  PartialCellFont(const PartialCellFont&) = delete;
  PartialCellFont& operator=(const PartialCellFont&) = delete;

  XFontStruct* get() { return &font_; }

 private:
  XFontStruct font_;
  std::vector<XCharStruct> glyphs_;
};

// The printable ASCII characters, the glyphs of a font for Latin text alone.
inline std::u16string printable_ascii() {
  std::u16string glyphs;
  for (char16_t c = u' '; c <= u'~'; ++c) {
    glyphs.push_back(c);
  }
  return glyphs;
}

#endif  // KESTRABIN_TESTS_CELL_FONT_H_
