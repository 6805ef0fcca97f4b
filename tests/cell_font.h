#ifndef KESTRABIN_TESTS_CELL_FONT_H_
#define KESTRABIN_TESTS_CELL_FONT_H_

#include <X11/Xlib.h>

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

#endif  // KESTRABIN_TESTS_CELL_FONT_H_
