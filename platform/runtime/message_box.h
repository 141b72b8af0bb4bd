#pragma once
// The styles a message box takes and the answers it gives, with the values
// of the Windows message box: a style is a button set, an icon and the
// default button added together; an answer is the code of the button
// pressed. Every box of the component names its style here, by what the
// person sees.

#include <cstdint>

namespace dtm::runtime {

// Button sets (style & kButtonsMask).
constexpr std::int32_t kButtonsOk = 0;
constexpr std::int32_t kButtonsOkCancel = 1;
constexpr std::int32_t kButtonsAbortRetryIgnore = 2;
constexpr std::int32_t kButtonsYesNoCancel = 3;
constexpr std::int32_t kButtonsYesNo = 4;
constexpr std::int32_t kButtonsRetryCancel = 5;
constexpr std::int32_t kButtonsCancelTryAgainContinue = 6;
constexpr std::int32_t kButtonsMask = 0xF;

// Icons.
constexpr std::int32_t kIconStop = 16;
constexpr std::int32_t kIconQuestion = 32;
constexpr std::int32_t kIconExclamation = 48;
constexpr std::int32_t kIconInformation = 64;

// The default button when it is not the first (style & kDefaultButtonMask).
constexpr std::int32_t kDefaultSecond = 256;
constexpr std::int32_t kDefaultThird = 512;
constexpr std::int32_t kDefaultButtonMask = 0xF00;

// The styles the component's boxes use.
constexpr std::int32_t kStyleOk = kButtonsOk;
constexpr std::int32_t kStyleOkStop = kButtonsOk | kIconStop;
constexpr std::int32_t kStyleOkInformation = kButtonsOk | kIconInformation;
// OK has no second button: the box falls back to OK.
constexpr std::int32_t kStyleOkInformationSecondDefault = kStyleOkInformation | kDefaultSecond;
constexpr std::int32_t kStyleOkCancelQuestionSecondDefault =
    kButtonsOkCancel | kIconQuestion | kDefaultSecond;
constexpr std::int32_t kStyleYesNoStop = kButtonsYesNo | kIconStop;
constexpr std::int32_t kStyleYesNoExclamation = kButtonsYesNo | kIconExclamation;
constexpr std::int32_t kStyleYesNoSecondDefault = kButtonsYesNo | kDefaultSecond;
constexpr std::int32_t kStyleYesNoQuestionSecondDefault =
    kButtonsYesNo | kIconQuestion | kDefaultSecond;

// Answers: the button pressed.
constexpr std::int32_t kIdOk = 1;
constexpr std::int32_t kIdCancel = 2;
constexpr std::int32_t kIdAbort = 3;
constexpr std::int32_t kIdRetry = 4;
constexpr std::int32_t kIdIgnore = 5;
constexpr std::int32_t kIdYes = 6;
constexpr std::int32_t kIdNo = 7;
constexpr std::int32_t kIdTryAgain = 10;
constexpr std::int32_t kIdContinue = 11;

}  // namespace dtm::runtime
