#include "platform/controls/search_text.h"

#include <cstdint>
#include <optional>

#include "platform/com/utf8.h"

namespace dtm::controls {
namespace {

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
  for (std::string_view rest = shown; !rest.empty();) {
    const std::optional<com::Utf8Sequence> sequence = com::FirstUtf8Sequence(rest);
    if (!sequence) {
      out += rest.front();
      rest.remove_prefix(1);
      continue;
    }
    rest.remove_prefix(sequence->length);
    if (sequence->code_point == 0xDF || sequence->code_point == 0x1E9E) {  // ß, ẞ
      out += "ss";
      continue;
    }
    com::AppendUtf8(out, Lower(sequence->code_point));
  }
  return out;
}

bool FoldedContains(std::string_view haystack, std::string_view needle) {
  const std::string folded_needle = FoldForSearch(needle);
  if (folded_needle.empty()) return false;
  return FoldForSearch(haystack).find(folded_needle) != std::string::npos;
}

}  // namespace dtm::controls
