/*
 * Runs the device's output tests from a simulation page. Four buttons each ask for confirmation,
 * write a test command and then follow its effect through the frame's process. The process's
 * completion calls back into IPrivateProcess_OnProcessFinished, which takes the results into the
 * displayed status flags. It then picks the next step from shared state: m_InitialRead for the
 * first read of the parameter groups, m_Action and m_Step for the running test, and m_Cancel for
 * an abort requested through a field's state change. The position transmitter test writes its
 * command and then the test value; the other three poll their output until kWatch has passed and
 * then report completion.
 */
#include "component/ui/actions/ctl_simulation.h"

#include "component/common/language_helpers.h"
#include "component/ui/framework/result_walk.h"
#include "component/datamodel/data_element.h"
#include "platform/runtime/context.h"
#include "platform/runtime/message_box.h"

namespace dtm {
namespace {

// Or-ed into the status flags of the displayed elements when a request fails; MarkDisplayOk
// removes it again by replacing the flags outright.
constexpr std::int32_t kCommError = 0xF0000;
constexpr std::int32_t kErrorField = 0xFF0000;       // communication error and response class

// Shown in the second field, which is locked while a request runs; the position transmitter test
// writes it as its second step.
constexpr const char* kTestValue = "SC128Tr15/Par2";
// Its validity is set while a test runs and cleared by Finish and ReleaseParamSite; its value
// carries the running test's index.
constexpr const char* kCancelEntry = "SC133";
// Receives the test's index and a zero value before the test command is written.
constexpr const char* kActionState = "SC134";
// The elements the communication marks cover; the three outputs keep
// their information bit.
constexpr const char* kOutputs[] = {"SC136FaultAl", "SC136GW1", "SC136GW2"};

// An empty variant gives an empty string rather than going through ToString.
std::string TextOf(const com::Variant& value) { return value.IsEmpty() ? std::string() : value.ToString(); }

// Throws a ComError instead of returning null, so callers can bind the result to a reference; an
// element of another type counts as missing too.
clsDataElement& ElementOf(runtime::DTMContext& context, const std::string& path) {
  const DataElementPtr element = context.Parameters().Item(path);
  auto* data_element = dynamic_cast<clsDataElement*>(element.get());
  if (!data_element) {
    throw com::ComError(com::vb::kInvalidProcedureCall, "No data element " + path, "ctlSimulation");
  }
  return *data_element;
}

// The dictionary text that names a test in its question, its message and
// their titles; empty when the dictionary has none.
std::string ActionTextOf(runtime::DTMContext& context, std::int32_t action) {
  // Every action outside 1 to 3 falls to the GW2 key, so 4, but also 0 or 9, reads "action_SW2".
  const char* text_key = action == 1   ? "action_fault_alarm"
                         : action == 2 ? "action_posit_trans"
                         : action == 3 ? "action_SW1"
                                       : "action_SW2";
  return TextOf(context.Dictionary().GetValue("keys", text_key, "text"));
}

}  // namespace

// One row of the test table: the action number the buttons pass, the command element written to
// start the test, the index stored in the action state and cancel entries, and the output element
// polled afterwards.
struct ctlSimulation::Test {
  std::int32_t action;
  const char* command;
  std::uint8_t index;
  const char* polled;  // "" for the position transmitter, which writes its test value instead
};

const ctlSimulation::Test& ctlSimulation::TestOf(std::int32_t action) {
  static const Test tests[] = {
      {1, "SC132Inx3", 3, "SC136FaultAl"},
      {2, "SC132Inx6", 6, ""},
      {3, "SC132Inx4", 4, "SC136GW1"},
      {4, "SC132Inx5", 5, "SC136GW2"},
  };
  // Actions 1 to 4 pick their own row and anything else the fault alarm row, so TestOf(0) and
  // TestOf(7) both return the entry with command "SC132Inx3".
  return tests[(action >= 1 && action <= 4 ? action : 1) - 1];
}

ctlSimulation::ctlSimulation(const runtime::Services& services)
    : PageBase(Design{"ctlSimulation", "HeadlineTitle_Simulation", true}, &services) {
  frame_ = Add(std::make_shared<forms::Frame>("frmSimulation"));
  frame_->SetCaption("Simulation");
  // Tags and labels pair up by position; position 1 is the test value field, which the page locks
  // and unlocks as fields_[1].
  constexpr const char* kTags[] = {"SC136FaultAl", kTestValue, "SC136GW1", "SC136GW2", kCancelEntry};
  constexpr const char* kLabels[] = {"Störmeldung", "x-Test Stellungsmelder", "SW Grenzkontakt GW1",
                                     "SW Grenzkontakt GW2", "Laufende Aktion abbrechen"};
  for (std::int16_t i = 0; i < 5; ++i) {
    fields_[i] = Add(std::make_shared<controls::ctlParameter>("ctlParameter", i), frame_.get());
    fields_[i]->SetParameterTag(kTags[i]);
    fields_[i]->SetLabelText(kLabels[i]);
    fields_[i]->SetValueFormat("0.0##");
  }
  cmd_fault_alarm_ = Add(std::make_shared<forms::CommandButton>("cmdTestFaultAlarm"), frame_.get());
  cmd_fault_alarm_->SetCaption("Störmeldung testen");
  cmd_posit_trans_ = Add(std::make_shared<forms::CommandButton>("cmdTestPositTrans"), frame_.get());
  cmd_posit_trans_->SetCaption("Stellungsmelder testen");
  cmd_sw1_ = Add(std::make_shared<forms::CommandButton>("cmdTestSW1"), frame_.get());
  cmd_sw1_->SetCaption("SW Grenzkontakt GW1 testen");
  cmd_sw2_ = Add(std::make_shared<forms::CommandButton>("cmdTestSW2"), frame_.get());
  cmd_sw2_->SetCaption("SW Grenzkontakt GW2 testen");

  const std::shared_ptr<forms::CommandButton> buttons[] = {cmd_fault_alarm_, cmd_posit_trans_, cmd_sw1_,
                                                           cmd_sw2_};
  for (std::int32_t action = 1; action <= 4; ++action) {
    // Each button passes its own action number 1 to 4, matching the rows of TestOf.
    buttons[action - 1]->On("Click", [this, action](forms::Args&) { TestClicked(action); });
    EchoOn(buttons[action - 1], "LostFocus");
  }
  for (const auto& field : fields_) {
    EchoOn(field, "LostFocus");
    // The cancel entry's command started or ended: the running test ends
    // at the next completion, whatever the state.
    field->On("StateChanged", [this](forms::Args& args) {
      // The cancel is only recorded here; OnProcessFinished acts on it at the next completion, and
      // TestClicked clears it when an output test starts.
      if (!args.empty() && args[0].ToLong() == 4) m_Cancel = true;
    });
  }
  EchoOn(frame_, "Click");
}

// ---- The skeleton's steps ---------------------------------------------------------------------

void ctlSimulation::InitParamSite() {
  PageBase::InitParamSite();
  GetParamHelpCtl()->ZOrder(0);
  // The buttons come on at once; ReadStatus switches them off again while it reads.
  EnableTestButtons(true);
  m_InitialRead = false;
}

bool ctlSimulation::ReleaseParamSite() {
  // A page that has started a test since it was made marks the cancel entry invalid and notifies
  // its listeners before the site is released.
  if (m_Action != 0) {
    runtime::DTMContext& context = *GetDtmContext();
    clsDataElement& cancel = ElementOf(context, kCancelEntry);
    cancel.SetValidity(false);
    context.Parameters().NotifyChanged(context.Parameters().Item(kCancelEntry), "");
  }
  PageBase::ReleaseParamSite();
  return true;
}

// The test buttons do not follow the lock: EnableTestButtons governs them.
void ctlSimulation::SetLockState(bool enabled) { ParamSite().EnableInput(enabled); }

// ---- The page's operations --------------------------------------------------------------------

void ctlSimulation::EnableTestButtons(bool enable) {
  runtime::DTMContext& context = *GetDtmContext();
  // The fault alarm button needs both `enable` and a user level other than 0, and the other three
  // copy its state, so with user level 0 every button stays off even for EnableTestButtons(true).
  cmd_fault_alarm_->SetEnabled(enable && context.User().UserLevel() != 0);
  const bool others = cmd_fault_alarm_->Enabled() && enable;
  cmd_posit_trans_->SetEnabled(others);
  cmd_sw1_->SetEnabled(others);
  cmd_sw2_->SetEnabled(others);
  // Visibility depends only on the validity of each test's element, never on `enable`.
  cmd_posit_trans_->SetVisible(ElementOf(context, kTestValue).Validity());
  cmd_sw1_->SetVisible(ElementOf(context, "SC136/GW1").Validity());
  cmd_sw2_->SetVisible(ElementOf(context, "SC136/GW2").Validity());
}

void ctlSimulation::ReadStatus() {
  runtime::ParamProcess& process = *Process();
  // A request already running is left alone and this read is skipped.
  if (process.IsBusy()) return;
  std::int32_t error = 0;
  process.Reset(error);
  if (!DTM()) return;
  runtime::DTMContext& context = *GetDtmContext();
  // The three groups are added, and m_InitialRead set, only when the process holds no elements;
  // the flag lets the completion be recognised as the end of this read.
  if (process.IsEmpty()) {
    m_InitialRead = true;
    for (const char* group : {"SC130Tr6/", "SC128Tr15/", "SC136/"}) {
      process.AddElement(context.Parameters().Item(group), false, error);
    }
  }
  fields_[1]->SetLocked(true);
  // The page passes itself as the callback, so the completion arrives at
  // IPrivateProcess_OnProcessFinished.
  process.Start(std::dynamic_pointer_cast<IPrivateProcess>(shared_from_this()), 0, false, error);
  if (error != 0) {
    fields_[1]->SetLocked(false);
    process.Abort();
    // No completion follows: the next one must not be taken for the end
    // of this read.
    m_InitialRead = false;
    context.MessageBox(LanguageHelpers::GetLangText(context, "error_at_connect"), runtime::kStyleOk);
    // The failure also shows on the outputs and the test value, not only in the message.
    MarkDisplayError();
    return;
  }
  EnableTestButtons(false);
  StartActivity();
}

// StartOne has three outcomes: kNotStarted returns false with no message; kFailed unlocks the
// field, tells the user and marks the display; success locks the field and disables the buttons
// until Finish.
bool ctlSimulation::StartAction(const std::string& path, bool write) {
  const OneStart started = StartOne(path, write);
  if (started == OneStart::kNotStarted) return false;
  if (started == OneStart::kFailed) {
    fields_[1]->SetLocked(false);
    runtime::DTMContext& context = *GetDtmContext();
    context.MessageBox(LanguageHelpers::GetLangText(context, "error_at_connect"), runtime::kStyleOk);
    MarkDisplayError();
    return false;
  }
  fields_[1]->SetLocked(true);
  EnableTestButtons(false);
  return true;
}

void ctlSimulation::TestClicked(std::int32_t action) {
  if (!DTM()) return;
  // A test runs, or the first read: its buttons are off, and a click that
  // slipped through must not start a second sequence.
  if (Process()->IsBusy()) return;
  runtime::DTMContext& context = *GetDtmContext();
  const Test& test = TestOf(action);
  // The position transmitter (action 2) polls no output, so it needs neither m_Cancel, m_Step nor
  // m_DisplayPath; OnProcessFinished dispatches it before looking at m_Cancel.
  const bool watches_output = action != 2;
  if (watches_output) m_Cancel = false;
  // Kept for the done message of step 3 in OutputTestStep.
  m_ActionText = ActionTextOf(context, action);
  const std::string question = LanguageHelpers::GetLangText(context, "action_request", com::Variant(m_ActionText));
  // Declining returns before m_Action or any element is changed.
  if (context.MessageBox(question, runtime::kStyleOkCancelQuestionSecondDefault, m_ActionText) != runtime::kIdOk) return;
  m_Action = action;
  if (watches_output) m_Step = 1;
  clsDataElement& state = ElementOf(context, kActionState);
  state.nParamIndex = test.index;
  state.TransientValue = com::Variant(std::int16_t{0});
  context.Parameters().NotifyChanged(context.Parameters().Item(kActionState), "");
  if (watches_output) m_DisplayPath = test.polled;
  // If the command does not start, the cancel entry stays invalid and no activity is shown.
  if (!StartAction(test.command, true)) return;
  clsDataElement& cancel = ElementOf(context, kCancelEntry);
  cancel.SetValidity(true);
  // The cancel entry becomes valid carrying the test's index, e.g. 4 for the GW1 test.
  cancel.TransientValue = com::Variant(static_cast<std::int16_t>(test.index));
  context.Parameters().NotifyChanged(context.Parameters().Item(kCancelEntry), "");
  StartActivity();
}

void ctlSimulation::MarkDisplayError() {
  runtime::DTMContext& context = *GetDtmContext();
  for (const char* path : kOutputs) {
    const DataElementPtr element = context.Parameters().Item(path);
    // Error bits are or-ed into the existing flags, so the outputs keep what they had; the test
    // value gets no information bit.
    element->IPrivateDataElement_StatusFlags(element->IPrivateDataElement_StatusFlags() | kCommError |
                                             flags::kInformation);
    context.Parameters().NotifyChanged(element, "");
  }
  const DataElementPtr value = context.Parameters().Item(kTestValue);
  value->IPrivateDataElement_StatusFlags(value->IPrivateDataElement_StatusFlags() | kCommError);
  context.Parameters().NotifyChanged(value, "");
}

void ctlSimulation::MarkDisplayOk() {
  runtime::DTMContext& context = *GetDtmContext();
  for (const char* path : kOutputs) {
    const DataElementPtr element = context.Parameters().Item(path);
    // Assigning replaces the flags outright, which clears any error bits an earlier
    // MarkDisplayError set.
    element->IPrivateDataElement_StatusFlags(flags::kDynamic | flags::kInformation);
    context.Parameters().NotifyChanged(element, "");
  }
  const DataElementPtr value = context.Parameters().Item(kTestValue);
  value->IPrivateDataElement_StatusFlags(flags::kDynamic);
  context.Parameters().NotifyChanged(value, "");
}

std::int32_t ctlSimulation::FlagsOf(const std::string& path) const {
  // Reads the flags as the last TakeResults left them; their error bits decide the next step.
  return GetDtmContext()->Parameters().Item(path)->IPrivateDataElement_StatusFlags();
}

void ctlSimulation::ShowConnectionLost() {
  runtime::DTMContext& context = *GetDtmContext();
  context.MessageBox(TextOf(context.Dictionary().GetValue("DTMruntime", "comm_con_aborted", "text")),
                     runtime::kStyleOk);
}

// ---- The sequences ----------------------------------------------------------------------------

void ctlSimulation::IPrivateProcess_OnProcessFinished(const std::string& process_id,
                                                      const std::optional<com::Variant>&) {
  // Completions of processes this page does not own are ignored.
  if (!DTM() || !OwnsProcess(process_id)) return;
  // The end of a request arrives from the event loop: what fails in it is
  // the page's to report, never the loop's.
  try {
    TakeResults();
    Process()->Abort();
    // A running position transmitter test is checked before m_InitialRead, and the initial read
    // before m_Cancel, so a cancel raised during the first read does not cut it short.
    if (m_Action == 2) {
      PositionTransmitterStep();
    } else if (m_InitialRead) {
      m_InitialRead = false;
      fields_[1]->SetLocked(false);
      EnableTestButtons(true);
      StopAnimation();
    } else if (m_Action == 0 || m_Cancel) {
      Finish();
    } else {
      OutputTestStep();
    }
  } catch (const com::ComError& error) {
    // Only ComError is caught, and shown only while a context exists.
    if (runtime::DTMContext* context = GetDtmContext()) context->ShowError(error.Description());
  }
}

void ctlSimulation::TakeResults() {
  runtime::DTMContext& context = *GetDtmContext();
  bool failed = false;
  // Example: results good, bad, good mark the display Ok, then Error, then Error.
  WalkResults(context, context.CommMan().GetResults(Process()->ProcessID()),
              context.CommMan().IsConnected(), kActionCommError, [&](const WalkedResult& result) {
                // The display shows a failure once any result failed: a
                // later good one does not make it look read.
                failed = failed || !IsGoodResult(result);
                if (failed) {
                  MarkDisplayError();
                } else {
                  MarkDisplayOk();
                }
              });
}

void ctlSimulation::PositionTransmitterStep() {
  // The command element's flags decide: error bits with write protection end the test at once;
  // other error bits report the lost connection but still go on to write the test value.
  const std::int32_t flags = FlagsOf(TestOf(2).command);
  if ((flags & kErrorField) != 0) {
    if (flags::IsWriteProtected(flags)) {
      Finish();
      return;
    }
    ShowConnectionLost();
    StopAnimation();
  }
  // With m_Action at 0, the completion of the test value write goes to Finish. The sequence is:
  // command write, completion here, test value write, then completion and Finish.
  m_Action = 0;
  Continue(kTestValue, true);
}

void ctlSimulation::OutputTestStep() {
  // The command element is checked on every completion of the test, each poll of the output
  // included.
  const std::int32_t command_flags = FlagsOf(TestOf(m_Action).command);
  if ((command_flags & kErrorField) != 0) {
    if (flags::IsWriteProtected(command_flags)) {
      Finish();
      return;
    }
    ShowConnectionLost();
    // After a lost connection the switch still runs once, and the next completion goes to Finish
    // through m_Cancel.
    m_Cancel = true;
    StopAnimation();
  }
  const loop::Clock::TimePoint now = GetServices()->loop.GetClock().Now();
  // Step 1 follows the command write and starts the watch; step 2 polls the output until the
  // deadline passes; step 3 runs on the completion of the poll after that.
  switch (m_Step) {
    case 1:
      m_Step = 2;
      m_Deadline = now + kWatch;
      Continue(m_DisplayPath, false);
      break;
    case 2: {
      const std::int32_t output_flags = FlagsOf(m_DisplayPath);
      if ((output_flags & kErrorField) != 0) {
        // A write-protected output cancels without the connection message; any other error bit
        // shows it too.
        if (!flags::IsWriteProtected(output_flags)) ShowConnectionLost();
        m_Cancel = true;
        StopAnimation();
      }
      // Passing the deadline only changes the step; the poll below is still issued, and its
      // completion shows the done message.
      if (now > m_Deadline) m_Step = 3;
      Continue(m_DisplayPath, false);
      break;
    }
    case 3: {
      runtime::DTMContext& context = *GetDtmContext();
      context.MessageBox(LanguageHelpers::GetLangText(context, "action_done", com::Variant(m_ActionText)),
                         runtime::kStyleOkInformation, m_ActionText);
      Finish();
      break;
    }
    // Any other step starts no request.
    default:
      break;
  }
}

void ctlSimulation::Continue(const std::string& path, bool write) {
  // A request that does not start ends the sequence, so the buttons are not left disabled.
  if (!StartAction(path, write)) Finish();
}

// m_Action and m_Step stay as they are; TestClicked sets them anew for the next test.
void ctlSimulation::Finish() {
  runtime::DTMContext& context = *GetDtmContext();
  fields_[1]->SetLocked(false);
  EnableTestButtons(true);
  ElementOf(context, kCancelEntry).SetValidity(false);
  context.Parameters().NotifyChanged(context.Parameters().Item(kCancelEntry), "");
  StopAnimation();
}

}  // namespace dtm
