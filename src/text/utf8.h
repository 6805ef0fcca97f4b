#ifndef KESTRABIN_TEXT_UTF8_H_
#define KESTRABIN_TEXT_UTF8_H_

#include <cstddef>
#include <string_view>

// One character read from the start of UTF-8 text.
struct Utf8Character {
  char32_t value;
  std::size_t bytes;  // how many bytes it took, at least 1
  bool valid;         // false: the first byte starts no valid sequence, and stands alone
};

// Reads the character that starts `text`, which must not be empty. Overlong
// forms, surrogates and values past U+10FFFF are not valid: the first byte
// then stands alone, with its own value (as a Latin-1 name would read).
Utf8Character read_utf8(std::string_view text);

#endif  // KESTRABIN_TEXT_UTF8_H_
