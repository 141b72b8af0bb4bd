#include "platform/runtime/services.h"

#include <array>

namespace dtm::runtime {

namespace {

// Button codes of each button set (style & kButtonsMask), in the order the
// box shows them; 0 marks a position the set does not have.
constexpr std::array<std::array<std::int32_t, 3>, 7> kButtonSets = {{
    {kIdOk, 0, 0},                          // kButtonsOk
    {kIdOk, kIdCancel, 0},                  // kButtonsOkCancel
    {kIdAbort, kIdRetry, kIdIgnore},        // kButtonsAbortRetryIgnore
    {kIdYes, kIdNo, kIdCancel},             // kButtonsYesNoCancel
    {kIdYes, kIdNo, 0},                     // kButtonsYesNo
    {kIdRetry, kIdCancel, 0},               // kButtonsRetryCancel
    {kIdCancel, kIdTryAgain, kIdContinue},  // kButtonsCancelTryAgainContinue
}};

}  // namespace

std::string ButtonName(std::int32_t answer) {
  switch (answer) {
    case kIdOk: return "OK";
    case kIdCancel: return "Cancel";
    case kIdAbort: return "Abort";
    case kIdRetry: return "Retry";
    case kIdIgnore: return "Ignore";
    case kIdYes: return "Yes";
    case kIdNo: return "No";
    default: return std::to_string(answer);
  }
}

std::int32_t DefaultButton(std::int32_t style) {
  const auto set = static_cast<std::size_t>(style & kButtonsMask);
  if (set >= kButtonSets.size()) return kIdOk;  // an unknown set shows OK
  const auto& buttons = kButtonSets[set];
  const auto position = static_cast<std::size_t>((style & kDefaultButtonMask) >> 8);
  // Windows falls back to the first button when the style names one the
  // box does not have.
  if (position >= buttons.size() || buttons[position] == 0) return buttons[0];
  return buttons[position];
}

std::int32_t RecordingMessageSink::MessageBox(const std::string& text, std::int32_t style,
                                              const std::string& title) {
  entries.push_back({Entry::kBox, text, style, title});
  if (answers.empty()) return DefaultButton(style);
  const std::int32_t answer = answers.front();
  answers.pop_front();
  return answer;
}

void RecordingMessageSink::ShowError(const std::string& text) {
  entries.push_back({Entry::kError, text, 0, {}});
}

void RecordingMessageSink::Report(const std::string& text) {
  entries.push_back({Entry::kReport, text, 0, {}});
}

}  // namespace dtm::runtime
