#pragma once
// How the data model takes the response code of a HART reply: the result
// class it writes into the element's status flags (bits 0xF00000), whether
// that class ends the transaction for the element (no value is decoded and
// the device state keeps what it had), and the message box it raises.

#include <cstdint>

namespace dtm {

// The result classes of an element's last transaction.
namespace response_class {
constexpr std::int32_t kAccepted = 0;
constexpr std::int32_t kNotImplemented = 0x100000;
constexpr std::int32_t kBusy = 0x200000;
constexpr std::int32_t kWriteProtected = 0x300000;  // also "access restricted"
constexpr std::int32_t kInvalidValue = 0x400000;    // invalid selection, too large, too small
constexpr std::int32_t kTooFewDataBytes = 0x500000;
constexpr std::int32_t kDeviceSpecific = 0x600000;
constexpr std::int32_t kCommandSpecific = 0x700000;
constexpr std::int32_t kOther = 0xF00000;  // the value is still decoded
}  // namespace response_class

// What a class does beyond its flags.
enum class ResponseAction {
  kNone,
  // The communication is told, so that a transfer ends its other writes.
  kWriteProtected,
  // The device is retried silently for the busy window; the class, and the
  // message, only once the window has passed.
  kBusy,
};

struct ResponseCodeClass {
  std::int32_t first = 0;  // the codes, from first to last
  std::int32_t last = 0;
  std::int32_t result_class = response_class::kAccepted;
  bool flagged = false;
  const char* message = nullptr;  // the language key of its box; nullptr for none
  std::int32_t style = 0;         // the box's style
  ResponseAction action = ResponseAction::kNone;
};

// The class of a response code; only its low seven bits count (0xA0 is
// busy). A code no row names is of class kOther, not flagged.
const ResponseCodeClass& ClassOfResponseCode(std::int32_t response_code);

}  // namespace dtm
