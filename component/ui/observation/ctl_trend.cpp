/*
 * Records four device values as curves of a trend chart and shows them in a frame of parameter
 * fields. InitParamSite creates the page's own parameter process and places the time axis around
 * the current local time. Ticking the check box loads the SC136 and CC048 groups into that process
 * and starts it. After that, the timer and IPrivateProcess_OnProcessFinished drive repeated passes
 * through CycleRefresh, and each pass adds one sample time with a value or a gap per curve.
 * TrendChanged keeps the check box, the fixed scales of curves 2 and 3 and the dummy boxes in step
 * with the chart's state.
 */
#include "component/ui/observation/ctl_trend.h"

#include <chrono>
#include <ctime>

#include "component/common/language_helpers.h"
#include "component/datamodel/data_element.h"
#include "platform/controls/collection.h"
#include "platform/controls/navigation.h"
#include "platform/runtime/context.h"
#include "platform/runtime/message_box.h"

namespace dtm {
namespace {

// Passed to MarkFieldsByResults. Since 0x10000 & 0xFF0000 is non-zero, a flag equal to it counts
// as no value.
constexpr std::int32_t kNotAnswered = 0x10000;
// Any bit of the communication-error and result-class fields: no value.
constexpr std::int32_t kNoValue = 0xFF0000;
constexpr double kYear = 31536000;  // 365 days
// Counted in the same seconds as kYear, so 120 is two minutes.
constexpr double kWindow = 120;     // the visible time window at set-up

// One curve of the chart and the element it records.
struct Channel {
  const char* path;
  bool percent;        // legend with " [%]", range from the element's range 0
  double min, max;     // the range without the element's, and the scale shown
};

// Indexed by curve number: 0 and 1 are the percent values w and x, and 2 and 3 are the zero-point
// and control-loop curves whose fixed scales TrendChanged restores.
constexpr Channel kChannel[ctlTrend::kChannels] = {
    {"SC136/wDigit", true, -10, 120},
    {"SC136/x", true, -10, 120},
    {"CC048/F24", false, -1.5, 7.5},
    {"CC048/F15", false, 0, 9},
};

// The fields of the frame: index and element path.
struct FieldDesign {
  std::int16_t index;
  const char* tag;
};
// Field order differs from kChannel: index 4 shows CC048/F15 and index 5 shows CC048/F24. Field
// looks fields up by this index, not by array position.
constexpr FieldDesign kFields[ctlTrend::kChannels] = {
    {1, "SC136/wDigit"}, {2, "SC136/x"}, {4, "CC048/F15"}, {5, "CC048/F24"}};

// The dummy boxes over the chart's right-hand scale: Left, Top, Width, Height.
struct Box {
  std::int32_t left, top, width, height;
};
// Each left value is copied into dummy_left_ by the constructor and swapped with kDummyShiftedLeft
// by TrendChanged.
constexpr Box kDummy[4] = {
    {6550, 2415, 405, 2065}, {6550, 5055, 405, 525}, {6570, 4695, 405, 130}, {7180, 2415, 405, 2520}};
// Where boxes 0 to 2 go when only the zero-point curve's scale is shown.
constexpr std::int32_t kDummyShiftedLeft[3] = {7180, 7180, 7200};

std::string TextOf(const com::Variant& value) { return value.IsEmpty() ? std::string() : value.ToString(); }

}  // namespace

// The timer starts disabled and runs only once the check box starts a recording. The German
// legends set here are replaced by element prompts when ApplyLanguage runs.
ctlTrend::ctlTrend(const runtime::Services& services)
    : PageBase(Design{"ctlTrend", "HeadlineTitle_Trend", false}, &services), loop_(services.loop) {
  trend_ = Add(std::make_shared<controls::Trend>("Trend1"));
  chk_cycle_ = Add(std::make_shared<forms::CheckBox>("chkCycle"));
  chk_cycle_->SetCaption("Zyklische Aktualisierung");
  tmr_cycle_ = Add(std::make_shared<forms::Timer>("tmrCycle", loop_));
  tmr_cycle_->SetEnabled(false);
  tmr_cycle_->SetInterval(kCycleInterval);
  frame_ = Add(std::make_shared<forms::Frame>("frmTrendValues"));
  frame_->SetCaption("Trendwerte");
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    fields_[i] = Add(std::make_shared<controls::ctlParameter>("ctlParameter", kFields[i].index), frame_.get());
    fields_[i]->SetParameterTag(kFields[i].tag);
    fields_[i]->SetValueFormat("0.0");
  }
  for (std::size_t i = 0; i < dummies_.size(); ++i) {
    dummies_[i] = Add(std::make_shared<forms::PictureBox>("picDummy", static_cast<std::int16_t>(i)));
    dummy_left_[i] = kDummy[i].left;
  }
  const char* legends[kChannels] = {"Führungsgrösse w [%]", "Regelgrösse x [%]", "Nullpunktfehler",
                                    "Regelkreis gestört"};
  for (std::int32_t c = 0; c < kChannels; ++c) trend_->SetCurveName(c, legends[c]);
  trend_->ClearCalls();

  chk_cycle_->On("Click", [this](forms::Args&) { CycleClicked(); });
  // The timer disables itself on each tick so it fires once per pass, and CycleRefresh enables it
  // again after starting or retrying a pass.
  tmr_cycle_->On("Timer", [this](forms::Args&) {
    tmr_cycle_->SetEnabled(false);
    CycleRefresh();
  });
  trend_->SetChangeHandler([this] { TrendChanged(); });
  EchoOn(chk_cycle_, "LostFocus");
  for (const auto& field : fields_) EchoOn(field, "LostFocus");
  EchoOn(frame_, "Click");
}

// Linear search by control index (1, 2, 4 or 5), returning null for any other index.
controls::ctlParameter* ctlTrend::Field(std::int16_t index) const {
  for (const auto& field : fields_) {
    if (field->Index() == index) return field.get();
  }
  return nullptr;
}

// Converts the loop clock's wall time to local calendar fields and then to the chart's time value,
// and throws a ComError if the conversion fails. The +1900 and +1 undo tm_year counting from 1900
// and tm_mon counting from 0.
double ctlTrend::Now() const {
  const std::time_t now = std::chrono::system_clock::to_time_t(loop_.GetClock().WallNow());
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) {
    throw com::ComError(com::vb::kInvalidProcedureCall, "The local time is not available", Name());
  }
  return controls::Trend::DateToTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                     local.tm_hour, local.tm_min, local.tm_sec, 0);
}

// ---- The steps --------------------------------------------------------------------------------

void ctlTrend::Showing() { trend_->Refresh(); }

// Must run before a recording, since it creates process_, which CycleClicked and CycleRefresh
// require. For now = T, the x range is T-31536000 to T+31536000 and the view is T to T+120.
void ctlTrend::InitParamSite() {
  runtime::DTMContext& context = *GetDtmContext();
  process_ = std::make_shared<runtime::ParamProcess>();
  process_->Init(context);
  const double now = Now();
  trend_->SetXRangeMin(0, now - kYear);
  trend_->SetXRangeMax(0, now + kYear);
  trend_->SetXAutoRange(0, true);
  trend_->SetXAutoRange(0, false);
  trend_->SetXViewMin(0, now);
  trend_->SetXViewMax(0, now + kWindow);
  trend_->SetLegend(true);
  for (std::int32_t c = 0; c < kChannels; ++c) {
    double min = kChannel[c].min;
    double max = kChannel[c].max;
    // A percent curve takes its data range from the element's range 0 when it has one, but its
    // view still uses the table values, such as -10 to 120.
    if (kChannel[c].percent) {
      auto* element = dynamic_cast<clsDataElement*>(context.Parameters().Item(kChannel[c].path).get());
      com::Variant low, high;
      if (element && element->GetRange(0, low, high)) {
        min = low.ToDouble();
        max = high.ToDouble();
      }
    }
    trend_->SetCurveRangeMin(c, min);
    trend_->SetCurveRangeMax(c, max);
    trend_->SetCurveViewMin(c, kChannel[c].min);
    trend_->SetCurveViewMax(c, kChannel[c].max);
  }
  PageBase::InitParamSite();
  GetParamHelpCtl()->ZOrder(0);
  for (std::int32_t c = 0; c < kChannels; ++c) trend_->SetCurveScale(c, true);
  trend_->SetXGrid(0, true);
}

// With no element, only the unit remains, so a percent curve's legend reads " [%]".
void ctlTrend::RenewLegend(std::size_t curve) {
  runtime::DTMContext& context = *GetDtmContext();
  auto* element = dynamic_cast<clsDataElement*>(context.Parameters().Item(kChannel[curve].path).get());
  std::string legend = element ? element->Prompt : std::string();
  if (kChannel[curve].percent) legend += " [%]";
  trend_->SetCurveName(static_cast<std::int32_t>(curve), legend);
}

void ctlTrend::ApplyLanguage(std::int32_t language_id) {
  runtime::DTMContext& context = *GetDtmContext();
  // The site, the headline's language, title and address.
  PageBase::ApplyLanguage(language_id);
  runtime::DTMDictionary& dictionary = context.Dictionary();
  for (std::size_t c = 0; c < kChannels; ++c) RenewLegend(c);
  trend_->SetXAxisTitle(0, TextOf(dictionary.GetValue("keys", "ctlTrend_scaleX", "text")));
  chk_cycle_->SetCaption(TextOf(dictionary.GetValue("keys", "chkCycle", "text")));
  frame_->SetCaption(TextOf(dictionary.GetValue("keys", "ctlTrend_frmTrendValues", "text")));
}

bool ctlTrend::ReleaseParamSite() {
  // Returns true without calling the base release, after clearing the box and releasing the site
  // and process_.
  chk_cycle_->SetValue(com::Variant(std::int16_t{0}));
  ParamSite().Release();
  if (process_) process_->Release();
  return true;
}

void ctlTrend::OnParameterChanged(const DataElementPtr& element) {
  // A change to one channel's element renews only that curve's legend.
  if (element) {
    const std::string name = element->IPrivateDataElement_Name();
    for (std::size_t c = 0; c < kChannels; ++c) {
      if (name == kChannel[c].path) RenewLegend(c);
    }
  }
  PageBase::OnParameterChanged(element);
}

void ctlTrend::OnParameterSetChanged() {
  ParamSite().ParameterSetChanged();
  for (std::size_t c = 0; c < kChannels; ++c) RenewLegend(c);
  RenewHeadlineTitle();
}

// The check box stays usable whatever the lock and the user level.
void ctlTrend::SetLockState(bool enabled) { ParamSite().EnableInput(enabled); }

// All four fields are returned as marked, copied from the array.
std::vector<std::shared_ptr<controls::ctlParameter>> ctlTrend::MarkedFields() const {
  return {fields_.begin(), fields_.end()};
}

// ---- The recording ------------------------------------------------------------------------------

void ctlTrend::CycleClicked() {
  // Any value but 1 counts as unchecked: the timer stops, a running pass is aborted and the chart
  // leaves follow mode.
  if (chk_cycle_->Value().ToInteger() != 1) {
    tmr_cycle_->SetEnabled(false);
    if (process_ && process_->IsBusy()) process_->Abort();
    trend_->SetFollowMode(false);
    return;
  }
  // A process still running, or no process before InitParamSite, makes the click do nothing.
  if (!process_ || process_->IsBusy()) return;
  std::int32_t error = 0;
  process_->Reset(error);
  runtime::DTMContext* context = GetDtmContext();
  if (!context) return;
  // The groups and the gap are added only when the process holds no elements after Reset.
  if (process_->IsEmpty()) {
    process_->AddElement(context->Parameters().Item("SC136/"), false, error);
    process_->AddElement(context->Parameters().Item("CC048/"), false, error);
    // A new recording does not join the samples drawn before it.
    trend_->SetSampleTime(0, Now());
    for (std::int32_t c = 0; c < kChannels; ++c) trend_->SampleGap(c, true);
  }
  process_->Start(std::dynamic_pointer_cast<IPrivateProcess>(shared_from_this()), 0, false, error);
  // On success, the timer schedules the next pass and the chart follows new samples. On failure,
  // the box is cleared and the parameters are marked with a communication error.
  if (error == 0) {
    tmr_cycle_->SetEnabled(true);
    trend_->SetFollowMode(true);
    return;
  }
  chk_cycle_->SetValue(com::Variant(std::int16_t{0}));
  context->MessageBox(LanguageHelpers::GetLangText(*context, "error_at_connect"), runtime::kStyleOk);
  MarkParamsCommError();
  trend_->SetFollowMode(false);
}

// Starts the next pass only when the timer is not pending, no pass is running and the process is
// still active from CycleClicked. It is reached both from the tick, which disables the timer
// first, and from the end of a pass, which clears cycle_busy_. The next pass therefore starts at
// whichever comes later: a pass shorter than the interval is followed by the tick, a longer one by
// its own finish.
void ctlTrend::CycleRefresh() {
  runtime::DTMContext* context = GetDtmContext();
  if (!context || tmr_cycle_->Enabled() || cycle_busy_ || !process_ || !process_->IsBusy()) return;
  cycle_busy_ = true;
  std::int32_t error = 0;
  // A pass needs the channel: the runtime would open a lost connection
  // again on its own, and the cycle is to stop when the channel is gone.
  if (context->CommMan().Online()) {
    process_->Start(std::dynamic_pointer_cast<IPrivateProcess>(shared_from_this()), 0, false, error);
  } else {
    error = runtime::ParamProcess::kNoCommunication;
  }
  // The timer is re-armed as soon as a pass starts, so the interval counts from the start of the
  // pass.
  if (error == 0) {
    tmr_cycle_->SetEnabled(true);
    return;
  }
  cycle_busy_ = false;
  if (context->CommMan().Online()) {
    // The channel is still there: the next tick tries again.
    tmr_cycle_->SetEnabled(true);
    return;
  }
  // With the channel gone, the recording stops: the box is cleared, the user is told and the
  // parameters are marked.
  chk_cycle_->SetValue(com::Variant(std::int16_t{0}));
  context->MessageBox(LanguageHelpers::GetLangText(*context, "cycle_refresh_impossible"), runtime::kStyleOk);
  MarkParamsCommError();
}

// Each finished pass adds one sample time shared by all four curves, then tries to start the next
// pass.
void ctlTrend::IPrivateProcess_OnProcessFinished(const std::string&, const std::optional<com::Variant>&) {
  runtime::DTMContext* context = GetDtmContext();
  if (!context) return;
  // The end of a read arrives from the event loop: its failure is the
  // page's to report, and the recording goes on.
  try {
    runtime::Parameters& parameters = context->Parameters();
    // Each field follows the read of its own group, so a refused status
    // read leaves its channels marked, and they get gaps below.
    MarkFieldsByResults(*context, context->CommMan().GetResults(process_->ProcessID()), kNotAnswered);
    trend_->SetSampleTime(0, Now());
    for (std::int32_t c = 0; c < kChannels; ++c) {
      const DataElementPtr element = parameters.Item(kChannel[c].path);
      // A gap is drawn when any of bits 16 to 23 of the status flags is set or the link is down.
      // For example, flags 0x010000 give a gap, while 0x000100 gives a value.
      if ((element->IPrivateDataElement_StatusFlags() & kNoValue) != 0 || !context->CommMan().IsConnected()) {
        trend_->SampleGap(c, true);
      } else {
        trend_->SampleValue(c, element->IPrivateDataElement_TransientValue().ToDouble());
      }
    }
  } catch (const com::ComError& error) {
    context->ShowError(error.Description());
  }
  // Reached after a caught ComError too, so one bad pass does not end the cycle.
  cycle_busy_ = false;
  CycleRefresh();
}

// Runs on every chart change. Dummies 0 to 2 show with the zero-point curve and dummy 3 with the
// loop-fault curve. When only the zero-point curve is visible, boxes 0 to 2 move right, such as
// box 0 from 6550 to 7180.
void ctlTrend::TrendChanged() {
  runtime::DTMContext* context = GetDtmContext();
  try {
    const controls::Trend::State& state = trend_->GetState();
    const bool zero_point = state.curves[2].visible;
    const bool loop_fault = state.curves[3].visible;
    for (std::size_t i = 0; i < 3; ++i) dummies_[i]->SetVisible(zero_point);
    dummies_[3]->SetVisible(loop_fault);
    for (std::size_t i = 0; i < 3; ++i) {
      dummy_left_[i] = zero_point && !loop_fault ? kDummyShiftedLeft[i] : kDummy[i].left;
    }
    // The check box mirrors the chart's follow mode, so leaving follow mode on the chart shows as
    // unchecked.
    chk_cycle_->SetValue(com::Variant(std::int16_t{state.follow_mode ? std::int16_t{1} : std::int16_t{0}}));
    // Curves 2 and 3 are put back on their fixed scales whatever the change did to them.
    trend_->SetCurveViewMin(2, kChannel[2].min);
    trend_->SetCurveViewMax(2, kChannel[2].max);
    trend_->SetCurveViewMin(3, kChannel[3].min);
    trend_->SetCurveViewMax(3, kChannel[3].max);
  } catch (const com::ComError& error) {
    if (context) context->ShowError(error.Description());
  }
}

// ---- Navigation --------------------------------------------------------------------------------

std::shared_ptr<controls::Collection> ctlTrend::IPrivateNavigation_GetDictKeys(
    controls::Navigation& navigation, const std::string& key) {
  // Adds the chart to the base keys under the page prefix plus "scaleX", at the path made of the
  // page name, a dot and the chart name.
  auto keys = PageBase::IPrivateNavigation_GetDictKeys(navigation, key);
  auto entry = std::make_shared<controls::DictKeyList>("Trend", Prefix() + "scaleX",
                                                        Name() + "." + trend_->Name());
  keys->Add(com::Variant(com::ObjectPtr(entry)), entry->ControlPath());
  return keys;
}

bool ctlTrend::IPrivateNavigation_ShowControl(const std::string& path, bool show, const std::string&) {
  runtime::DTMContext* context = GetDtmContext();
  if (!context) return false;
  const auto navigation = GetNavigation();
  if (!navigation || !navigation->IsPathValid(context, Name(), path)) return false;
  // The chart is highlighted in place of being navigated to.
  if (path == trend_->Name() || path == Name() + "." + trend_->Name()) {
    trend_->SetBackColor(show ? kSelectedBack : kPlainBack);
    return false;
  }
  // Any other valid path is passed to the navigation together with this page's controls.
  return navigation->ShowControl(context, path, &Controls(), nullptr, show);
}

}  // namespace dtm
