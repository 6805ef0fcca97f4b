#ifndef KESTRABIN_TESTS_BIDI_OVERRIDE_H_
#define KESTRABIN_TESTS_BIDI_OVERRIDE_H_

#include <string>

// U+202E RIGHT-TO-LEFT OVERRIDE, which a file's name can hold to make the
// text after it read backwards. Put together byte by byte: a literal that
// holds it is the very thing the compiler's checks warn of.
inline const std::string kRightToLeftOverride{'\xe2', '\x80', '\xae'};

#endif  // KESTRABIN_TESTS_BIDI_OVERRIDE_H_
