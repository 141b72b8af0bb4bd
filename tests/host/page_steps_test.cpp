// How a refusal of a person's step quotes the step. The steps themselves
// are shown through both hosts that take them (tests/host/cli,
// tests/host/live).

#include "host/frame/page_steps.h"

#include <gtest/gtest.h>

#include <string>

namespace dtm::testing {
namespace {

// Whole up to 40 characters, else the first 40 and "...", never half a
// character.
TEST(StepTextInMessage, CutsLongTextsAfterFortyCharacters) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"click cmdRead", "click cmdRead"},
      {std::string(40, 'a'), std::string(40, 'a')},
      {std::string(41, 'a'), std::string(40, 'a') + "..."},
      // "\xC3\x84" (A umlaut) is the 40th character: it stays whole.
      {std::string(39, 'a') + "\xC3\x84" + "bc", std::string(39, 'a') + "\xC3\x84" + "..."},
      {std::string(38, 'a') + "\xC3\x84\xC3\x84", std::string(38, 'a') + "\xC3\x84\xC3\x84"},
      // A byte that is no character counts as one.
      {std::string(39, 'a') + "\xFF" + "bc", std::string(39, 'a') + "\xFF" + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(frame::StepTextInMessage(c.text), c.quoted) << c.text;
}

}  // namespace
}  // namespace dtm::testing
