#ifndef KESTRABIN_NOTICE_LINUX_X11_X11_LAYOUT_H_
#define KESTRABIN_NOTICE_LINUX_X11_X11_LAYOUT_H_

#include <X11/Xlib.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "notice/linux/notice_text.h"
#include "notice/linux/x11/x11_monitor.h"
#include "notice/linux/x11/x11_wide_text.h"

// The label of the dialog's one button.
inline constexpr std::string_view kOkLabel = "OK";

// The height of a line of text in `font`, without any gap between lines.
int text_height(const XFontStruct* font);

struct TextLine {
  const char* start;
  int length;
};

// The dialog's fonts: one for the notice's text and the button, and one for
// the console text under it: the same, or for text outside Latin-1 a smaller
// one with the characters of other scripts.
struct DialogFonts {
  XFontStruct* text = nullptr;
  XFontStruct* detail = nullptr;
};

// The console text as the dialog shows it: decoded, wrapped to the width of
// the dialog, and, when that makes too many lines, shortened in the middle.
struct DetailParagraph {
  static constexpr std::size_t kMaxLines = 24;

  // The text, then the "..." that stands for the lines left out.
  std::array<XChar2b, kShownConsoleTextRoom + 3> chars{};
  std::size_t length = 0;
  std::array<WideLine, kMaxLines> lines{};
  std::size_t line_count = 0;
  int top = 0;  // where its first line starts, in pixels of the window
  int line_height = 0;
  int ascent = 0;
};

// Where everything in the dialog goes, in pixels of the window, and where the
// window goes on the root window.
struct DialogLayout {
  static constexpr std::size_t kMaxLines = 16;

  std::array<TextLine, kMaxLines> lines{};
  std::size_t line_count = 0;
  DetailParagraph detail;
  int padding = 0;
  int line_height = 0;
  int ascent = 0;
  RootRect window;
  XRectangle button{};
  int stroke = 1;  // the width of the button's edge and focus ring
};

// Loads fonts sized for `dpi` and lays `text` (lines split at '\n') out with
// them, and under it `detail` (UTF-8, wrapped; none when empty), centred on
// `monitor`. A dialog too large for the monitor is set in a smaller size, and
// in the end cut to the monitor with OK still on it. Returns the fonts the
// layout was measured with (the caller frees them); the text's font is
// nullptr when the server has no font at all.
DialogFonts lay_out_dialog(Display* display, const char* text, std::string_view detail,
                           const MonitorArea& monitor, double dpi, DialogLayout& layout);

// Frees what lay_out_dialog loaded.
void free_dialog_fonts(Display* display, const DialogFonts& fonts);

#endif  // KESTRABIN_NOTICE_LINUX_X11_X11_LAYOUT_H_
