/*
 * Maps a HART response code to its result class through a table of code ranges. Each row also
 * holds whether the class is flagged, and any message box and action.
 */
#include "component/datamodel/response_codes.h"

#include "platform/runtime/message_box.h"

namespace dtm {
namespace {

using namespace response_class;

constexpr ResponseCodeClass kResponseCodeClasses[] = {
    {0, 0, kAccepted, false},
    {2, 4, kInvalidValue, true},
    {5, 5, kTooFewDataBytes, true},
    {6, 6, kDeviceSpecific, true},
    {7, 7, kWriteProtected, true, "device_write_protected", runtime::kStyleOkStop,
     ResponseAction::kWriteProtected},
    {8, 15, kCommandSpecific, true},
    {16, 16, kWriteProtected, true},
    {32, 32, kBusy, true, "device_busy", runtime::kStyleYesNoExclamation,
     ResponseAction::kBusy},
    {64, 64, kNotImplemented, true},
};

constexpr ResponseCodeClass kOtherCodes{1, 127, kOther, false};

}  // namespace

const ResponseCodeClass& ClassOfResponseCode(std::int32_t response_code) {
  // Example: 0xA0 masks to 32, the busy row. Codes 1, 17 to 31, 33 to 63 and 65 to 127 match no
  // row and get kOtherCodes.
  const std::int32_t code = response_code & 0x7F;
  for (const ResponseCodeClass& row : kResponseCodeClasses) {
    if (code >= row.first && code <= row.last) return row;
  }
  return kOtherCodes;
}

}  // namespace dtm
