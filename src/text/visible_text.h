#ifndef KESTRABIN_TEXT_VISIBLE_TEXT_H_
#define KESTRABIN_TEXT_VISIBLE_TEXT_H_

#include <cstddef>
#include <span>
#include <string_view>

// Text from outside the program, such as a file's name, shown so that no
// character in it can hide, reorder or invent what is shown around it. Such
// a character is written as a form a name cannot imitate, since a name's own
// backslash is shown doubled:
//   \\        a backslash
//   \n \t \r  a newline, a tab, a carriage return
//   \xNN      any other C0 control or DEL, and a byte of 0x80 to 0x9F that
//             is no UTF-8 character (a control where read as Latin-1)
//   \u{NNNN}  a C1 control and, where asked, a bidi control, a line or
//             paragraph separator or an invisible format character
// Every other character is its own bytes, as is a byte from 0xA0 up that is
// no UTF-8 character: text in every script reads as before.

// What is shown by its visible form.
enum class ShownVisibly {
  Controls,           // a terminal: what would act on it instead of being shown
  ControlsAndFormat,  // a dialog: also what reorders text or draws as nothing
};

// No byte of text takes more than this many bytes in its visible form.
inline constexpr std::size_t kMostVisibleBytesPerByte = 4;

// How much of a text write_visible took and gave.
struct VisibleSpan {
  std::size_t read = 0;
  std::size_t written = 0;
};

// Writes the start of `text` in its visible form into `out`: whole forms
// only, as many as `out` has room for. All of it fits where `out` holds
// kMostVisibleBytesPerByte bytes for each byte of `text`.
VisibleSpan write_visible(std::string_view text, ShownVisibly which, std::span<char> out);

// Whether the character `c` is shown by its visible form.
bool shown_visibly(char32_t c, ShownVisibly which);

#endif  // KESTRABIN_TEXT_VISIBLE_TEXT_H_
