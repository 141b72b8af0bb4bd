// The named styles and answers of the message box: each name stands for the
// Windows value the pages have always asked with, and its box defaults to
// the button its name says.

#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/message_box.h"
#include "platform/runtime/services.h"

namespace dtm::runtime {
namespace {

struct StyleCase {
  const char* name;
  std::int32_t style;
  std::int32_t value;           // the Windows style value, written out
  std::int32_t default_answer;  // the button a box of that style defaults to
};

const StyleCase kStyleCases[] = {
    {"Ok", kStyleOk, 0, 1},
    {"OkStop", kStyleOkStop, 16, 1},
    {"OkInformation", kStyleOkInformation, 64, 1},
    {"OkInformationSecondDefault", kStyleOkInformationSecondDefault, 320, 1},
    {"OkCancelQuestionSecondDefault", kStyleOkCancelQuestionSecondDefault, 289, 2},
    {"YesNoStop", kStyleYesNoStop, 20, 6},
    {"YesNoExclamation", kStyleYesNoExclamation, 52, 6},
    {"YesNoSecondDefault", kStyleYesNoSecondDefault, 260, 7},
    {"YesNoQuestionSecondDefault", kStyleYesNoQuestionSecondDefault, 292, 7},
};

class NamedStyle : public ::testing::TestWithParam<StyleCase> {};

TEST_P(NamedStyle, HasTheWindowsValueAndDefault) {
  EXPECT_EQ(GetParam().style, GetParam().value);
  EXPECT_EQ(DefaultButton(GetParam().style), GetParam().default_answer);
}

INSTANTIATE_TEST_SUITE_P(Table, NamedStyle, ::testing::ValuesIn(kStyleCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct AnswerCase {
  const char* name;
  std::int32_t answer;
  std::int32_t value;
  const char* label;  // as a box labels the button
};

const AnswerCase kAnswerCases[] = {
    {"Ok", kIdOk, 1, "OK"},          {"Cancel", kIdCancel, 2, "Cancel"},
    {"Abort", kIdAbort, 3, "Abort"}, {"Retry", kIdRetry, 4, "Retry"},
    {"Ignore", kIdIgnore, 5, "Ignore"}, {"Yes", kIdYes, 6, "Yes"},
    {"No", kIdNo, 7, "No"},
};

class NamedAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(NamedAnswer, HasTheWindowsValueAndLabel) {
  EXPECT_EQ(GetParam().answer, GetParam().value);
  EXPECT_EQ(ButtonName(GetParam().answer), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Table, NamedAnswer, ::testing::ValuesIn(kAnswerCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace dtm::runtime
