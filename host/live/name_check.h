#pragma once
// Whether a file name given in the frame names one file a person can tell
// apart from every other by reading it.

#include <string_view>

namespace dtm::live {

enum class NameFault {
  kNone,
  // C0, DEL or C1: the system takes a name only up to a NUL, so such a
  // name would write or read another file than the one named.
  kControl,
  // Bytes that are no UTF-8: shown, each is the same replacement mark.
  kNotUtf8,
  // U+061C, U+200E, U+200F, U+202A–U+202E, U+2066–U+2069: shown, they
  // reorder the name around them.
  kDirection,
  // U+2028, U+2029: shown, they break the name apart.
  kSeparator,
  // U+200B, U+200C, U+200D, U+2060, U+FEFF: not shown at all.
  kZeroWidth,
};

// The first fault of `name`, read as UTF-8 (strictly: no overlong form, no
// surrogate, nothing past U+10FFFF), or kNone.
NameFault FaultOfName(std::string_view name);

}  // namespace dtm::live
