#ifndef KESTRABIN_SYSTEM_ERROR_H_
#define KESTRABIN_SYSTEM_ERROR_H_

// Writes the platform's text for errno, with no prefix and a newline, on
// standard error, as the C library's error routine writes it when given no
// prefix. Each platform has its own implementation file, chosen by the build.
void write_system_error();

#endif  // KESTRABIN_SYSTEM_ERROR_H_
