#ifndef KESTRABIN_TEXT_STREAM_H_
#define KESTRABIN_TEXT_STREAM_H_

#include <cstdio>

// Writes `head` then `tail` to `stream` as one text: to a file or a pipe
// their bytes as they are, and to a Windows console the characters they name
// in the run's own encoding, whatever code page the console is set to (it
// would show the bytes as its code page's letters). Where the stream is
// unbuffered, in one write. Nothing is reported: a text that does not reach
// its stream is lost, as when its reader has gone.
// Each platform has its own implementation file, chosen by the build.
void write_text(std::FILE* stream, const char* head, const char* tail);

#endif  // KESTRABIN_TEXT_STREAM_H_
