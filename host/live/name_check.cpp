#include "host/live/name_check.h"

#include <cstddef>
#include <cstdint>

namespace dtm::live {
namespace {

NameFault FaultOf(std::uint32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return NameFault::kControl;
  if (c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
      (c >= 0x2066 && c <= 0x2069)) {
    return NameFault::kDirection;
  }
  if (c == 0x2028 || c == 0x2029) return NameFault::kSeparator;
  if ((c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF) return NameFault::kZeroWidth;
  return NameFault::kNone;
}

}  // namespace

NameFault FaultOfName(std::string_view name) {
  std::size_t i = 0;
  while (i < name.size()) {
    const auto lead = static_cast<unsigned char>(name[i]);
    std::size_t length = 0;
    std::uint32_t c = 0;
    // The range the first continuation byte may take rules out overlong
    // forms, surrogates and code points past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0Fu;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07u;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return NameFault::kNotUtf8;
    }
    if (name.size() - i < length) return NameFault::kNotUtf8;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return NameFault::kNotUtf8;
      c = (c << 6) | (next & 0x3Fu);
    }
    if (const NameFault fault = FaultOf(c); fault != NameFault::kNone) return fault;
    i += length;
  }
  return NameFault::kNone;
}

}  // namespace dtm::live
