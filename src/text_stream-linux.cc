#include "text_stream.h"

// A terminal takes the bytes in its locale's encoding, as every program's.
void write_text(std::FILE* stream, const char* head, const char* tail) {
  std::fprintf(stream, "%s%s", head, tail);
}
