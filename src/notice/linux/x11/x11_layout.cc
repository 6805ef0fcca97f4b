#include "notice/linux/x11/x11_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "notice/linux/x11/x11_layout_measure.h"
#include "notice/linux/x11/x11_shown_text.h"

namespace {

// Sizes at 96 dpi, the resolution desktops call 100 %.
constexpr double kReferenceDpi = 96.0;
constexpr double kPointsPerInch = 72.0;
constexpr double kTextPoints = 10.0;
// Text outside Latin-1 is set a size smaller, in a font with its characters.
constexpr double kDetailPoints = 9.0;
// Below this size the server's outline rasteriser drops thin stems (i, l):
// a small screen gets tighter spacing instead.
constexpr int kSmallestPixelSize = 11;
constexpr int kFitAttempts = 8;

struct FontName {
  const char* before_size;
  const char* after_size;
};

// Scalable outline fonts first, each asked for at the pixel size: a sans
// (gsfonts-x11), then the serif that xfonts-scalable brings; then bitmap
// Helvetica, and the fixed font the server scales itself, which every server has.
constexpr std::array kTextFonts{
    FontName{"-urw-nimbus sans l-regular-r-normal--", "-*-*-*-p-*-iso8859-1"},
    FontName{"-bitstream-bitstream charter-medium-r-normal--", "-*-*-*-p-*-iso8859-1"},
    FontName{"-*-helvetica-medium-r-normal--", "-*-*-*-p-*-iso8859-1"},
    FontName{"-misc-fixed-medium-r-*--", "-*-*-*-c-*-iso8859-1"},
};

// The same in ISO 10646 encoding, for a path in any script: a serif with the
// Latin scripts (xfonts-scalable), then GNU Unifont with every script of the
// first 64K characters (xfonts-unifont), then the fixed font with many
// (xfonts-base); failing all, the text's own fonts.
constexpr std::array kDetailFonts{
    FontName{"-bitstream-bitstream charter-medium-r-normal--", "-*-*-*-p-*-iso10646-1"},
    FontName{"-gnu-unifont-medium-r-normal-sans-", "-*-*-*-c-*-iso10646-1"},
    FontName{"-misc-fixed-medium-r-normal--", "-*-*-*-c-*-iso10646-1"},
};

XFontStruct* load_first(Display* display, std::span<const FontName> names, int pixel_size) {
  for (const FontName& font_name : names) {
    std::array<char, 96> name{};
    std::snprintf(name.data(), name.size(), "%s%d%s", font_name.before_size, pixel_size,
                  font_name.after_size);
    if (XFontStruct* font = XLoadQueryFont(display, name.data())) {
      return font;
    }
  }
  return nullptr;
}

XFontStruct* load_text_font(Display* display, int pixel_size) {
  XFontStruct* font = load_first(display, kTextFonts, pixel_size);
  return font != nullptr ? font : XLoadQueryFont(display, "fixed");
}

// Control characters (a path may hold them) are in hardly any font: they
// choose none, and are shown as their code points where missing.
bool draws_all(const XFontStruct* font, std::span<const XChar2b> text) {
  return std::all_of(text.begin(), text.end(), [font](const XChar2b& c) {
    return (c.byte1 == 0 && c.byte2 < 0x20) || has_glyph(font, c);
  });
}

// The first of kDetailFonts that draws every character of `text`, else the
// last one the server has.
XFontStruct* load_detail_font(Display* display, int pixel_size, std::span<const XChar2b> text) {
  XFontStruct* chosen = nullptr;
  for (const FontName& name : kDetailFonts) {
    XFontStruct* font = load_first(display, std::span(&name, 1), pixel_size);
    if (font == nullptr) {
      continue;
    }
    if (chosen != nullptr) {
      XFreeFont(display, chosen);
    }
    chosen = font;
    if (draws_all(font, text)) {
      break;
    }
  }
  return chosen;
}

bool is_latin1(const DetailParagraph& paragraph) {
  const std::span text(paragraph.chars.data(), paragraph.length);
  return std::all_of(text.begin(), text.end(), [](const XChar2b& c) { return c.byte1 == 0; });
}

// The console text's size for the notice's `pixel_size`: smaller, but not
// below the smallest legible size unless the notice's own is.
int detail_pixel_size(int pixel_size) {
  const auto smaller = static_cast<int>(std::lround(pixel_size * kDetailPoints / kTextPoints));
  return std::max(std::min(kSmallestPixelSize, pixel_size), smaller);
}

void split_lines(const char* text, DialogLayout& layout) {
  layout.line_count = 0;
  const char* start = text;
  while (layout.line_count < DialogLayout::kMaxLines) {
    const char* end = std::strchr(start, '\n');
    const int length =
        end != nullptr ? static_cast<int>(end - start) : static_cast<int>(std::strlen(start));
    layout.lines[layout.line_count++] = TextLine{start, length};
    if (end == nullptr) {
      break;
    }
    start = end + 1;
  }
}

// OK sits centred at the bottom, also when the window was cut to the monitor.
void place_button(DialogLayout& layout) {
  layout.button.x =
      static_cast<short>(std::max(0, (layout.window.width - layout.button.width) / 2));
  layout.button.y =
      static_cast<short>(std::max(0, layout.window.height - layout.padding - layout.button.height));
}

}  // namespace

int text_height(const XFontStruct* font) { return font->ascent + font->descent; }

void free_dialog_fonts(Display* display, const DialogFonts& fonts) {
  if (fonts.detail != nullptr && fonts.detail != fonts.text) {
    XFreeFont(display, fonts.detail);
  }
  if (fonts.text != nullptr) {
    XFreeFont(display, fonts.text);
  }
}

DialogFonts lay_out_dialog(Display* display, const char* text, std::string_view detail,
                           const MonitorArea& monitor, double dpi, DialogLayout& layout) {
  split_lines(text, layout);
  DetailParagraph& paragraph = layout.detail;
  paragraph.length = decode_utf8(detail, std::span(paragraph.chars).first(kShownConsoleTextRoom));
  for (std::size_t i = 0; i < kEllipsis.size(); ++i) {
    paragraph.chars[paragraph.length + i] = XChar2b{0, static_cast<unsigned char>(kEllipsis[i])};
  }
  double scale = dpi / kReferenceDpi;
  int pixel_size = static_cast<int>(std::lround(kTextPoints * dpi / kPointsPerInch));
  DialogFonts fonts;
  int loaded_size = 0;
  for (int attempt = 1;; ++attempt) {
    if (pixel_size != loaded_size) {
      free_dialog_fonts(display, fonts);
      fonts.text = load_text_font(display, pixel_size);
      // Latin-1 text, the most common, is set in the text's own font, only
      // lighter: fonts of all 65,536 characters are loaded only for others,
      // as their metrics alone take the server milliseconds and the program
      // a megabyte.
      fonts.detail = fonts.text;
      if (fonts.text != nullptr && !is_latin1(paragraph)) {
        XFontStruct* detail_font =
            load_detail_font(display, detail_pixel_size(pixel_size),
                             std::span(paragraph.chars.data(), paragraph.length));
        fonts.detail = detail_font != nullptr ? detail_font : fonts.text;
      }
      loaded_size = pixel_size;
    }
    if (fonts.text == nullptr) {
      return fonts;
    }
    measure(fonts, scale, monitor, layout);
    // Text does not shrink exactly in step with its size: measure again.
    const double fit = fit_factor(layout, monitor);
    if (fit >= 1.0 || attempt == kFitAttempts) {
      break;
    }
    scale *= fit;
    pixel_size = std::max(kSmallestPixelSize, static_cast<int>(pixel_size * fit));
  }
  RootRect& window = layout.window;
  const RootRect& area = monitor.place;
  window.width = std::min(window.width, area.width);
  window.height = std::min(window.height, area.height);
  place_button(layout);
  window.x = area.x + (area.width - window.width) / 2;
  window.y = area.y + (area.height - window.height) / 2;
  return fonts;
}
