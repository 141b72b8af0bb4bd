#include "platform/controls/search_text.h"

#include <cstdint>
#include <optional>

namespace dtm::controls {
namespace {

// The code point at `at` and its length in bytes; nullopt for a byte that
// starts no well-formed sequence.
std::optional<std::pair<char32_t, std::size_t>> Decode(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t point = 0;
  if (lead < 0x80) return std::pair{static_cast<char32_t>(lead), std::size_t{1}};
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    point = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    point = (point << 6) | (byte(at + i) & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    return std::nullopt;
  }
  return std::pair{point, length};
}

void Encode(char32_t point, std::string& out) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// The lower case of the capitals of the Latin, Greek and Cyrillic letters
// the device's and the pages' texts can hold; any other code point as it is.
char32_t Lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // À..Þ but ×
  if (c == 0x130) return U'i';                              // İ
  if (c == 0x178) return 0xFF;                                // Ÿ
  // Latin Extended-A: capitals and small letters alternate, the capital
  // first, with a shift of the pairing between 0x139 and 0x148 and after 0x178.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 0) ? c + 1 : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

}  // namespace

std::string WithoutAccelerator(std::string_view caption) {
  std::string shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      shown += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
      shown += '&';
      ++i;
    }
  }
  return shown;
}

std::string FoldForSearch(std::string_view text) {
  const std::string shown = WithoutAccelerator(text);
  std::string out;
  out.reserve(shown.size());
  for (std::size_t at = 0; at < shown.size();) {
    const auto decoded = Decode(shown, at);
    if (!decoded) {
      out += shown[at++];
      continue;
    }
    const auto [point, length] = *decoded;
    at += length;
    if (point == 0xDF || point == 0x1E9E) {  // ß, ẞ
      out += "ss";
      continue;
    }
    Encode(Lower(point), out);
  }
  return out;
}

bool FoldedContains(std::string_view haystack, std::string_view needle) {
  const std::string folded_needle = FoldForSearch(needle);
  if (folded_needle.empty()) return false;
  return FoldForSearch(haystack).find(folded_needle) != std::string::npos;
}

}  // namespace dtm::controls
