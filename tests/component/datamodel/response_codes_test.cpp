// The response codes that raise a box or act beyond their class: write
// protection (7) tells the communication, busy (32, whatever the top bit)
// waits for its window; access restricted (16) shares write protection's
// class but neither tells nor asks. How each class reaches the element's
// flags is shown with the decoding (hart_response_test.cpp).

#include "component/datamodel/response_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace dtm {
namespace {

TEST(ResponseCodeClass, OnlyWriteProtectionAndBusyRaiseABox) {
  struct Case {
    std::int32_t code;
    std::int32_t result_class;
    const char* message;  // "" for none
    std::int32_t style;
    ResponseAction action;
  };
  const Case cases[] = {
      {0x07, 0x300000, "device_write_protected", 16, ResponseAction::kWriteProtected},
      {0x87, 0x300000, "device_write_protected", 16, ResponseAction::kWriteProtected},
      {0x10, 0x300000, "", 0, ResponseAction::kNone},
      {0x20, 0x200000, "device_busy", 52, ResponseAction::kBusy},
      {0xA0, 0x200000, "device_busy", 52, ResponseAction::kBusy},
      {0x60, 0xF00000, "", 0, ResponseAction::kNone},
      {0x05, 0x500000, "", 0, ResponseAction::kNone},
      {0x00, 0x000000, "", 0, ResponseAction::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const ResponseCodeClass& taken = ClassOfResponseCode(c.code);
    EXPECT_EQ(taken.result_class, c.result_class);
    EXPECT_EQ(std::string(taken.message ? taken.message : ""), c.message);
    EXPECT_EQ(taken.style, c.style);
    EXPECT_EQ(taken.action, c.action);
  }
}

}  // namespace
}  // namespace dtm
