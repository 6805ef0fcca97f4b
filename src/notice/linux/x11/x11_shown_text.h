#ifndef KESTRABIN_NOTICE_LINUX_X11_X11_SHOWN_TEXT_H_
#define KESTRABIN_NOTICE_LINUX_X11_X11_SHOWN_TEXT_H_

#include <X11/Xlib.h>

#include <cstddef>
#include <span>

// Text as the dialog shows it in one font. The server draws a character the
// font has no glyph for as the font's default character, often an empty box,
// or as nothing; the dialog shows it instead as its code point, "<U+0444>",
// in the font's own ASCII, and measures and wraps it as such.

// How many characters a character without a glyph is shown as: "<U+0444>".
inline constexpr std::size_t kCodePointLength = 8;

// Whether `font` has a glyph of its own for `c`: not when `c` lies outside
// its rows or columns, nor when its metrics there are all zero, which is how
// the server marks a character the font lacks.
bool has_glyph(const XFontStruct* font, const XChar2b& c);

// How much of a text show_in_font took and gave.
struct ShownSpan {
  std::size_t read = 0;     // characters of the text
  std::size_t written = 0;  // characters of its shown form
};

// Writes the start of `text` as `font` shows it into `out`: whole characters
// only, as many as `out` has room for.
ShownSpan show_in_font(std::span<const XChar2b> text, const XFontStruct* font,
                       std::span<XChar2b> out);

// The width in pixels of `text` as `font` shows it.
int shown_width(XFontStruct* font, std::span<const XChar2b> text);

#endif  // KESTRABIN_NOTICE_LINUX_X11_X11_SHOWN_TEXT_H_
