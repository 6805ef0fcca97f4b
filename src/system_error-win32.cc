#include <cstdio>

#include "system_error.h"

// msvcrt's own routine writes the text to a console in one piece, where its
// stdio (under Wine at least) writes an unbuffered stream a byte at a time.
// Nothing is kept: the console window of a Windows run shows the text.
void write_system_error() { std::perror(nullptr); }
