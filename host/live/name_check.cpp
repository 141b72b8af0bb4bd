/*
 * Reads a name as UTF-8 one code point at a time and returns the class of the first code point
 * that faults, or kNotUtf8 at the first bad sequence.
 */
#include "host/live/name_check.h"

#include <cstdint>
#include <optional>

#include "platform/com/utf8.h"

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
  while (!name.empty()) {
    const std::optional<com::Utf8Sequence> sequence = com::FirstUtf8Sequence(name);
    // Bytes that do not decode end the walk at once, so no later fault is reported.
    if (!sequence) return NameFault::kNotUtf8;
    if (const NameFault fault = FaultOf(sequence->code_point); fault != NameFault::kNone) return fault;
    // Steps past the whole sequence, e.g. two bytes for U+00E9. An empty name returns kNone.
    name.remove_prefix(sequence->length);
  }
  return NameFault::kNone;
}

}  // namespace dtm::live
