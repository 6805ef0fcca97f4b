#ifndef KESTRABIN_NOTICE_LINUX_X11_X11_WIDE_TEXT_H_
#define KESTRABIN_NOTICE_LINUX_X11_X11_WIDE_TEXT_H_

#include <X11/Xlib.h>

#include <cstddef>
#include <span>
#include <string_view>

// Text that may be in any script, such as a path, as the server's 16-bit
// characters: what XDrawString16 draws with a font in ISO 10646 encoding.

// Decodes UTF-8 `text` into `out` and returns how many characters it holds.
// A byte that starts no valid sequence stands for itself (a path in a Latin-1
// locale), and a character beyond 16 bits for U+FFFD; text past `out`'s room
// is left out.
std::size_t decode_utf8(std::string_view text, std::span<XChar2b> out);

// A line of wrapped text: `length` characters from `start`.
struct WideLine {
  std::size_t start = 0;
  std::size_t length = 0;
};

// The first line of `text` no wider than `max_width` as `font` shows it (a
// character it has no glyph for as its code point, x11_shown_text.h): up to
// the first newline, else after the last '/', '\' or blank that fits, else
// after the last character that fits (a path of one long name). It holds at
// least one character of a text that does not start with a newline. Returns
// its length and where the next line starts: past the newline that ended it.
struct LineBreak {
  std::size_t length = 0;
  std::size_t next = 0;
};
LineBreak break_first_line(std::span<const XChar2b> text, int max_width, XFontStruct* font);

// Breaks `text` into lines as break_first_line does, one after another.
// Returns how many lines there are, which may be more than `lines` has room
// for; those past its room are not stored.
std::size_t wrap_wide_text(std::span<const XChar2b> text, int max_width, XFontStruct* font,
                           std::span<WideLine> lines);

#endif  // KESTRABIN_NOTICE_LINUX_X11_X11_WIDE_TEXT_H_
