#ifndef KESTRABIN_NOTICE_LINUX_X11_X11_LAYOUT_MEASURE_H_
#define KESTRABIN_NOTICE_LINUX_X11_X11_LAYOUT_MEASURE_H_

#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>

#include "notice/linux/x11/x11_layout.h"
#include "notice/linux/x11/x11_monitor.h"
#include "notice/linux/x11/x11_shown_text.h"
#include "notice/linux/x11/x11_wide_text.h"

// How large the dialog is in fonts already loaded, and how much it must
// shrink to fit its monitor: arithmetic on the fonts' metrics, no request to
// the server. Internal to each includer, x11_layout.cc and its test.
// NOLINTBEGIN(cert-dcl59-cpp,misc-definitions-in-headers)
namespace {

// Sizes at 96 dpi, the resolution desktops call 100 %.
constexpr int kPadding = 16;
constexpr int kLineGap = 3;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kButtonMargin = 6;  // around the label, inside the button
constexpr int kMinTextWidth = 200;
// The console text wraps at this width, or at the notice's when that is wider.
constexpr int kDetailWidth = 440;
constexpr int kParagraphGap = 10;
// A console text of more lines shows its first and last lines around "...".
constexpr std::size_t kDetailHeadLines = 10;
constexpr std::u16string_view kEllipsis = u"...";

int scaled(int size, double scale) {
  return std::max(1, static_cast<int>(std::lround(size * scale)));
}

// Wraps the console text to `width`; a text of too many lines keeps its first
// and last lines, with "..." between them. The last lines are kept in a ring
// as the wrapping goes, so a text of any number of lines ends with its end.
void wrap_detail(XFontStruct* font, int width, DetailParagraph& detail) {
  constexpr std::size_t kTailLines = DetailParagraph::kMaxLines - kDetailHeadLines - 1;
  std::array<WideLine, kTailLines> last{};
  const std::span text(detail.chars.data(), detail.length);
  std::size_t count = 0;
  for (std::size_t start = 0; start < text.size(); ++count) {
    const LineBreak line = break_first_line(text.subspan(start), width, font);
    const WideLine wrapped{start, line.length};
    if (count < DetailParagraph::kMaxLines) {
      detail.lines[count] = wrapped;
    }
    last[count % kTailLines] = wrapped;
    start += line.next;
  }
  if (count <= DetailParagraph::kMaxLines) {
    detail.line_count = count;
    return;
  }
  auto* out = detail.lines.begin() + kDetailHeadLines;
  *out++ = WideLine{detail.length, kEllipsis.size()};
  for (std::size_t i = count - kTailLines; i < count; ++i) {
    *out++ = last[i % kTailLines];
  }
  detail.line_count = DetailParagraph::kMaxLines;
}

int widest_line(XFontStruct* font, const DialogLayout& layout) {
  int widest = 0;
  for (std::size_t i = 0; i < layout.line_count; ++i) {
    widest = std::max(widest, XTextWidth(font, layout.lines[i].start, layout.lines[i].length));
  }
  return widest;
}

int widest_detail_line(XFontStruct* font, const DetailParagraph& detail) {
  int widest = 0;
  for (std::size_t i = 0; i < detail.line_count; ++i) {
    const WideLine& line = detail.lines[i];
    const auto chars = std::span(detail.chars).subspan(line.start, line.length);
    widest = std::max(widest, shown_width(font, chars));
  }
  return widest;
}

// The layout of the text and the console text in `fonts`, everything else
// scaled by `scale`, the console text wrapped within `monitor`.
void measure(const DialogFonts& fonts, double scale, const MonitorArea& monitor,
             DialogLayout& layout) {
  layout.padding = scaled(kPadding, scale);
  layout.stroke = scaled(1, scale);
  layout.ascent = fonts.text->ascent;
  layout.line_height = text_height(fonts.text) + scaled(kLineGap, scale);
  int text_width = std::max(scaled(kMinTextWidth, scale), widest_line(fonts.text, layout));
  const int text_bottom = layout.padding + static_cast<int>(layout.line_count) * layout.line_height;

  DetailParagraph& detail = layout.detail;
  detail.line_count = 0;
  int detail_height = 0;
  if (detail.length > 0) {
    const int room = std::max(1, monitor.place.width - 2 * layout.padding);
    wrap_detail(fonts.detail, std::min(room, std::max(text_width, scaled(kDetailWidth, scale))),
                detail);
    detail.ascent = fonts.detail->ascent;
    detail.line_height = text_height(fonts.detail) + scaled(kLineGap, scale);
    detail.top = text_bottom + scaled(kParagraphGap, scale);
    detail_height =
        detail.top - text_bottom + static_cast<int>(detail.line_count) * detail.line_height;
    text_width = std::max(text_width, widest_detail_line(fonts.detail, detail));
  }

  const int label_width =
      XTextWidth(fonts.text, kOkLabel.data(), static_cast<int>(kOkLabel.size()));
  const int button_width = std::max(scaled(kButtonWidth, scale), label_width + 2 * layout.padding);
  const int button_height = std::max(scaled(kButtonHeight, scale),
                                     text_height(fonts.text) + 2 * scaled(kButtonMargin, scale));
  layout.button.width = static_cast<unsigned short>(button_width);
  layout.button.height = static_cast<unsigned short>(button_height);
  layout.window.width = std::max(text_width, button_width) + 2 * layout.padding;
  layout.window.height =
      text_bottom + detail_height + layout.padding + button_height + layout.padding;
}

// How much the layout must shrink to fit the monitor: 1 when it fits.
double fit_factor(const DialogLayout& layout, const MonitorArea& monitor) {
  return std::min({1.0, static_cast<double>(monitor.place.width) / layout.window.width,
                   static_cast<double>(monitor.place.height) / layout.window.height});
}

}  // namespace
// NOLINTEND(cert-dcl59-cpp,misc-definitions-in-headers)

#endif  // KESTRABIN_NOTICE_LINUX_X11_X11_LAYOUT_MEASURE_H_
