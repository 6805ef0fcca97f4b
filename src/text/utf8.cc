/*
 * Decodes one UTF-8 character from the start of a string. read_lead sorts the first byte by its
 * high bits into a sequence length and its payload bits. read_utf8 then folds in six bits from
 * each continuation byte and rejects overlong, surrogate and out-of-range results. Every rejection
 * gives the first byte alone, with valid false.
 */
#include "text/utf8.h"

#include <array>

namespace {

// The length of the UTF-8 sequence that `lead` starts, and the bits it
// carries; 0 when it starts none.
struct Lead {
  std::size_t length;
  char32_t bits;
};

Lead read_lead(unsigned char lead) {
  if (lead < 0x80U) {
    return {1, lead};
  }
  // 0xC0 and 0xC1 could only start overlong two-byte forms, so they are refused at the lead.
  if ((lead & 0xe0U) == 0xc0U && lead >= 0xc2U) {
    return {2, lead & 0x1fU};
  }
  if ((lead & 0xf0U) == 0xe0U) {
    return {3, lead & 0x0fU};
  }
  if ((lead & 0xf8U) == 0xf0U && lead <= 0xf4U) {
    return {4, lead & 0x07U};
  }
  return {0, 0};
}

}  // namespace

Utf8Character read_utf8(std::string_view text) {
  const auto first = static_cast<unsigned char>(text[0]);
  const Lead lead = read_lead(first);
  if (lead.length == 0 || lead.length > text.size()) {
    return {first, 1, false};
  }
  char32_t c = lead.bits;
  for (std::size_t i = 1; i < lead.length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xc0U) != 0x80U) {
      return {first, 1, false};
    }
    c = c << 6U | (next & 0x3fU);
  }
  // For example, E0 80 80 decodes to 0, which is below 0x800, so it is rejected as overlong.
  constexpr std::array<char32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[lead.length] || (c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) {
    return {first, 1, false};
  }
  return {c, lead.length, true};
}
