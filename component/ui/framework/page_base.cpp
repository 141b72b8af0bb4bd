/*
 * Base of parameter pages hosted by a DTM frame. The constructor builds the child controls: a
 * headline when a title key is set, the parameter site, and the help panel. A communicating page
 * also gets a timer, three images and two shapes for its activity display. IDtmActiveXControl_Init
 * registers the page with the GUI manager and prepares the site, and PrepareToRelease or the
 * Terminate event undoes this through Forget. Runtime notifications act only while Initialised()
 * holds. Transfers run through m_Process: StartTransfer or StartOne start it, and
 * IPrivateProcess_OnProcessFinished marks the fields by the results, re-enables the buttons and
 * stops the activity display.
 */
#include "component/ui/framework/page_base.h"

#include <algorithm>
#include <set>

#include "component/common/lang_supp.h"
#include "component/common/language_helpers.h"
#include "component/datamodel/data_element.h"
#include "component/ui/framework/ctl_monitor.h"
#include "component/ui/framework/param_link.h"
#include "component/ui/framework/result_walk.h"
#include "platform/controls/navigation.h"
#include "platform/runtime/context.h"
#include "platform/runtime/documents.h"
#include "platform/runtime/message_box.h"

namespace dtm {
namespace {

constexpr std::int32_t kCommError = 0xF0000;         // the whole communication-error field
constexpr std::int32_t kNotAnswered = 0x10000;       // a plain communication error
constexpr std::int32_t kInformationOnly = 1;         // the information-value flag alone
// Any bit of the communication-error and result-class fields: no value read.
constexpr std::int32_t kNoValueBits = 0xFF0000;

// Both the kind and the name must match: rfind with position 0 tests only the prefix, so "cmdRead"
// counts and a command button named "btnRead" does not.
bool IsCommandButton(const forms::Control& control) {
  return control.Kind() == forms::ControlKind::kCommandButton && control.Name().rfind("cmd", 0) == 0;
}

// An Empty variant yields "" instead of being converted, so a missing dictionary entry gives an
// empty text.
std::string TextOf(const com::Variant& value) { return value.IsEmpty() ? std::string() : value.ToString(); }

}  // namespace

// The services are copied into the optional, so the caller's object need not outlive the page.
PageBase::PageBase(Design design, const runtime::Services* services)
    : forms::UserControl(design.class_name), design_(std::move(design)) {
  if (services) services_.emplace(*services);
  // A communicating page cannot be built without services, because its timer is bound to
  // services_->loop.
  if (design_.communicates && !services_) {
    throw com::ComError(com::vb::kInvalidProcedureCall, "A communicating page needs its services",
                        design_.class_name);
  }
  if (!design_.title_key.empty()) {
    // Without services the headline is built bare and gets its shell and install folder later, in
    // IDtmActiveXControl_Init.
    headline_ = services_ ? Add(std::make_shared<ctlHeadline>(&services_->shell, services_->install_folder))
                          : Add(std::make_shared<ctlHeadline>());
  }
  site_ = Add(std::make_shared<controls::ctlParamSite>("ctlParamSite1"));
  help_ = Add(std::make_shared<controls::ctlParamHelp>("ctlParamHelp1"));
  if (design_.communicates) {
    timer_ = Add(std::make_shared<forms::Timer>("Kommunikationstimer", services_->loop));
    timer_->On("Timer", [this](forms::Args&) { ActivityTick(); });
    // The three images match the three values m_ComState cycles through in ActivityTick, and the
    // two shapes are the lamps it swaps.
    for (std::int16_t i = 0; i < 3; ++i) {
      img_com_.push_back(Add(std::make_shared<forms::Control>(forms::ControlKind::kImage, "imgCom", i)));
    }
    for (std::int16_t i = 0; i < 2; ++i) {
      shp_state_.push_back(Add(std::make_shared<forms::Control>(forms::ControlKind::kShape, "shpState", i)));
    }
    // Starts the display hidden with m_ComState at 0.
    ResetActivity();
  }

  // The Showing hook runs first. ShowControl with an empty path returns false until the page is
  // initialised.
  On("Show", [this](forms::Args&) {
    Showing();
    IPrivateNavigation_ShowControl("", true, "");
  });
  On("EnterFocus", [this](forms::Args&) {
    IPrivateNavigation_ShowControl("", true, "");
    if (Initialised()) GetDtmContext()->GUIMan().GUIGotFocus(m_InvokeID);
  });
  On("ExitFocus", [this](forms::Args&) {
    if (Initialised()) GetDtmContext()->GUIMan().GUILostFocus(m_InvokeID);
  });
  On("Terminate", [this](forms::Args&) {
    // A page that never registered, or that was already released, has nothing to undo.
    if (m_InvokeID.empty()) return;
    // The frame destroys the page without releasing it: nothing may stop
    // the page from letting go.
    const std::string id = m_InvokeID;
    // A ComError from the runtime is swallowed here so that Forget below always runs.
    try {
      if (runtime::DTMContext* context = GetDtmContext()) context->GUIMan().UnregisterGUI(id);
      Unregistered(id);
    } catch (const com::ComError&) {
    }
    Forget();
  });
  On("AmbientChanged", [this](forms::Args& args) {
    // Only a LocaleID change matters, and only for a registered page; the primary language of the
    // ambient locale is applied.
    if (args.empty() || args[0].ToString() != "LocaleID" || m_InvokeID.empty()) return;
    LocaleChanged(LangSupp::PrimaryLangId(AmbientLocaleID()));
  });
}

PageBase::~PageBase() = default;

runtime::DTMContext* PageBase::GetDtmContext() const {
  // Null before Init and after Forget, so every caller that may run outside that window must check
  // the result.
  if (!m_DTM) return nullptr;
  return com::QueryInterface<runtime::DTMContext>(m_DTM->GetProperty("DTMContext")).get();
}

const runtime::Services* PageBase::GetServices() const {
  // The constructor's copy wins; otherwise the context's services are used, and null is returned
  // when there is neither.
  if (services_) return &*services_;
  runtime::DTMContext* context = GetDtmContext();
  return context ? &context->GetServices() : nullptr;
}

std::shared_ptr<controls::Navigation> PageBase::GetNavigation() const {
  runtime::DTMContext* context = GetDtmContext();
  // Null when there is no context or the context has no DTM state.
  if (!context || !context->DTMState()) return nullptr;
  return com::QueryInterface<controls::Navigation>(context->DTMState()->GetProperty("Navigation"));
}

// ---- IDtmActiveXControl -----------------------------------------------------------------

bool PageBase::IDtmActiveXControl_Init(const std::string& invoke_id,
                                       const std::string& function_call,
                                       const com::ObjectPtr& dtm) {
  // Init is accepted once: it needs a non-empty id and a dtm object, and a second call while
  // registered returns false and changes nothing.
  const bool accepted = !invoke_id.empty() && dtm && m_InvokeID.empty();
  if (accepted) {
    m_DTM = dtm;
    m_InvokeID = invoke_id;
    runtime::DTMContext& context = *GetDtmContext();
    // The last argument is false only for an invoke id ending in '$', for example "A1$", and true
    // for "A1".
    context.GUIMan().RegisterGUI(m_InvokeID, std::dynamic_pointer_cast<IPrivateGUI>(shared_from_this()),
                                 m_InvokeID.back() != '$');
    // A headline built without services gets its surroundings from the context now that one
    // exists.
    if (headline_ && !services_) {
      headline_->SetSurroundings(&context.GetServices().shell, context.GetServices().install_folder);
    }
    // The order matters: the Registered hook, then the site, then the protocol lines, and
    // FirstAction last, so that it sees a fully initialised site.
    Registered();
    InitParamSite();
    if (WritesItsLifeToTheProtocol()) {
      if (auto monitor = ctlMonitor::Find(context)) {
        monitor->MonitorHeading(monitor->GetText("Start function") + " (" + context.SystemTag() + ")");
        monitor->MonitorLine(monitor->GetText("Invoke-ID = ") + m_InvokeID);
        runtime::FunctionCall call;
        // The Function-ID line is written only when the function call text parses.
        if (call.Parse(function_call, context)) {
          monitor->MonitorLine(monitor->GetText("Function-ID = ") + std::to_string(call.FunctionID()));
        }
      }
    }
    FirstAction();
  }
  // This runs even when Init was refused, so the display is left hidden either way.
  if (design_.communicates) ResetActivity();
  return accepted;
}

bool PageBase::IDtmActiveXControl_PrepareToRelease() {
  // Releasing a page that is not registered succeeds at once. A false from ReleaseParamSite stops
  // the release and leaves the page registered.
  if (m_InvokeID.empty()) return true;
  if (!ReleaseParamSite()) return false;
  // Nothing may fire on a released page.
  for (const forms::ControlPtr& control : Controls()) {
    // Every Timer child is disabled, not only the communication timer.
    if (auto* timer = dynamic_cast<forms::Timer*>(control.get())) timer->SetEnabled(false);
  }
  if (design_.communicates) StopActivity();
  // The page is hidden only when its window exists.
  if (hWnd() != 0) SetVisible(false);
  runtime::DTMContext& context = *GetDtmContext();
  if (WritesItsLifeToTheProtocol()) {
    if (auto monitor = ctlMonitor::Find(context)) {
      monitor->MonitorHeading(monitor->GetText("Exit function") + " (" + context.SystemTag() + ")");
      monitor->MonitorLine(monitor->GetText("Invoke-ID = ") + m_InvokeID);
    }
  }
  // The copy keeps the id for Unregistered, since Forget clears m_InvokeID right after.
  const std::string id = m_InvokeID;
  context.GUIMan().UnregisterGUI(id);
  Unregistered(id);
  Forget();
  return true;
}

void PageBase::Forget() {
  // After this, GetDtmContext returns null and Init can accept a new registration.
  m_DTM = nullptr;
  m_InvokeID.clear();
}

// ---- IPrivateGUI ----------------------------------------------------------------------------

bool PageBase::IPrivateGUI_CloseGUI() {
  // An unregistered page closes at once; otherwise closing is the result of the full release.
  return m_InvokeID.empty() ? true : IDtmActiveXControl_PrepareToRelease();
}

// The runtime reaches only registered pages; a released page does nothing.
void PageBase::IPrivateGUI_LockStateChanged(bool locked) {
  // The flag is inverted: a locked state disables input and buttons.
  if (Initialised()) SetLockState(!locked);
}

void PageBase::IPrivateGUI_ParameterChanged(const DataElementPtr& element) {
  if (Initialised()) OnParameterChanged(element);
}

void PageBase::IPrivateGUI_ParameterSetChanged() {
  if (Initialised()) OnParameterSetChanged();
}

void PageBase::IPrivateGUI_ValidateParameters() {
  if (Initialised()) ValidateParamSite();
}

void PageBase::IPrivateGUI_SetLanguage(std::int32_t language_id) {
  if (Initialised()) ApplyLanguage(language_id);
}

// The value comes from LangSupp::PrimaryLangId in the AmbientChanged handler.
void PageBase::LocaleChanged(std::int32_t primary_language) { ApplyLanguage(primary_language); }

// ---- The steps --------------------------------------------------------------------------------

void PageBase::InitParamSite() {
  runtime::DTMContext& context = *GetDtmContext();
  // Only communicating pages get a process; for any other page m_Process stays null, and
  // StartTransfer and StartOne return early.
  if (design_.communicates) {
    m_Process = std::make_shared<runtime::ParamProcess>();
    m_Process->Init(context);
  }
  site_->Init(context, m_InvokeID, std::make_shared<clsParamLink>());
  // When the manager is locked, input is disabled at once. The language and parameter-set calls
  // that follow fill the texts, values and title.
  if (context.GUIMan().LockState()) SetLockState(false);
  ApplyLanguage(context.GUIMan().Language());
  OnParameterSetChanged();
}

void PageBase::ApplyLanguage(std::int32_t language_id) {
  runtime::DTMContext& context = *GetDtmContext();
  site_->SetLanguage(language_id);
  // Control texts are looked up with the page's Prefix().
  LanguageHelpers::SetControlTexts(context, Prefix(), Controls());
  if (headline_) {
    // The headline takes the manager's language, not the one of the call.
    headline_->SpachID(context.GUIMan().Language());
    // The title comes from the "keys" section under title_key; a missing entry leaves an empty
    // title.
    m_Title = TextOf(context.Dictionary().GetValue("keys", design_.title_key, "text"));
    RenewHeadlineTitle();
    // The company URL is set only when the private dialog is enabled.
    if (context.PrivateDialogEnabled()) {
      headline_->SetCompanyURL(TextOf(context.Dictionary().GetValue("keys", "companyURL", "text")));
    }
  }
  if (SetsButtonToolTips()) {
    for (const forms::ControlPtr& button : CommandButtons()) {
      // The key is the prefix joined to the button name: prefix "P" and button "cmdRead" give
      // "PcmdRead".
      const std::string tooltip_key = Prefix() + button->Name();
      button->SetToolTipText(TextOf(context.Dictionary().GetValue("keys", tooltip_key, "tooltip")));
    }
  }
}

bool PageBase::ReleaseParamSite() {
  // Always reports success here; IDtmActiveXControl_PrepareToRelease stops only on false.
  site_->Release();
  if (m_Process) m_Process->Release();
  return true;
}

void PageBase::OnParameterChanged(const DataElementPtr& element) {
  site_->ParameterChanged(element);
  RenewHeadlineTitle();
}

void PageBase::OnParameterSetChanged() {
  site_->ParameterSetChanged();
  RenewHeadlineTitle();
}

void PageBase::ValidateParamSite() { site_->ValidateParameters(); }

void PageBase::SetLockState(bool enabled) {
  site_->EnableInput(enabled);
  for (const forms::ControlPtr& button : CommandButtons()) {
    // A button is enabled only when input is enabled and the user level is not 0; at level 0 every
    // button stays disabled.
    button->SetEnabled(enabled && GetDtmContext()->User().UserLevel() != 0);
  }
}

void PageBase::RenewHeadlineTitle() {
  if (!headline_) return;
  runtime::DTMContext* context = GetDtmContext();
  // A DataChangedState of 1 marks the title, so "Settings" becomes "Settings (*)". Without a
  // context the plain title shows.
  const bool changed = context && context->Parameters().DataChangedState() == 1;
  headline_->SetTitle(changed ? m_Title + " (*)" : m_Title);
}

std::vector<forms::ControlPtr> PageBase::CommandButtons() const {
  // Rebuilt from Controls() on every call, so buttons added later are included.
  std::vector<forms::ControlPtr> buttons;
  for (const forms::ControlPtr& control : Controls()) {
    if (IsCommandButton(*control)) buttons.push_back(control);
  }
  return buttons;
}

// ---- IPrivateNavigation ---------------------------------------------------------------------

void PageBase::IPrivateNavigation_InitControl(controls::Navigation& navigation, const com::Variant&) {
  navigation.InitControl(Controls());
}

std::shared_ptr<controls::Collection> PageBase::IPrivateNavigation_FindParameters(
    controls::Navigation& navigation, const std::string& search_text, const std::string&) {
  return navigation.FindParameters(Name(), search_text, Controls());
}

std::shared_ptr<controls::Collection> PageBase::IPrivateNavigation_GetDictKeys(
    controls::Navigation& navigation, const std::string&) {
  return navigation.GetDictKeys(Name(), Prefix(), Controls());
}

bool PageBase::IPrivateNavigation_ShowControl(const std::string& path, bool show,
                                              const std::string&) {
  // Returns false when the page is not initialised, there is no navigation, or the path is invalid
  // for this page.
  if (!Initialised()) return false;
  const auto navigation = GetNavigation();
  if (!navigation) return false;
  runtime::DTMContext* context = GetDtmContext();
  if (!navigation->IsPathValid(context, Name(), path)) return false;
  // The tab holding the path is selected only when showing.
  if (show) SelectTabOf(*navigation, path);
  return navigation->ShowControl(context, path, &Controls(), nullptr, show);
}

void PageBase::Echo(const forms::ControlPtr& control) {
  if (!Initialised()) return;
  if (const auto navigation = GetNavigation()) {
    // The control is reported with an empty path and show false.
    navigation->ShowControl(GetDtmContext(), "", nullptr, control, false);
  }
}

void PageBase::EchoOn(const forms::ControlPtr& control, const std::string& event) {
  // The weak pointer keeps the handler from holding the control alive; once the control is gone,
  // the event does nothing.
  std::weak_ptr<forms::Control> weak = control;
  control->On(event, [this, weak](forms::Args&) {
    if (const auto c = weak.lock()) Echo(c);
  });
}

// ---- Transfers ----------------------------------------------------------------------------------

std::vector<std::shared_ptr<controls::ctlParameter>> PageBase::MarkedFields() const {
  // Collects every ctlParameter child. The stable sort puts fields outside an array first (key
  // -1), then array members by Index, and keeps the Controls() order among equal keys.
  std::vector<std::shared_ptr<controls::ctlParameter>> fields;
  for (const forms::ControlPtr& control : Controls()) {
    if (auto field = std::dynamic_pointer_cast<controls::ctlParameter>(control)) fields.push_back(field);
  }
  std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
    // For example, array members with Index 2 and 0 plus a plain field come out as plain, 0, 2.
    return (a->InArray() ? a->Index() : -1) < (b->InArray() ? b->Index() : -1);
  });
  return fields;
}

void PageBase::MarkParamsCommError() {
  runtime::DTMContext& context = *GetDtmContext();
  for (const auto& field : MarkedFields()) {
    const DataElementPtr element = context.Parameters().Item(field->ParameterTag());
    // The communication-error bits are ORed in and the other flags are kept; NotifyChanged lets
    // the linked fields refresh.
    element->IPrivateDataElement_StatusFlags(element->IPrivateDataElement_StatusFlags() | kCommError);
    context.Parameters().NotifyChanged(element, "");
  }
}

void PageBase::MarkParamsCommOk() {
  runtime::DTMContext& context = *GetDtmContext();
  for (const auto& field : MarkedFields()) {
    const DataElementPtr element = context.Parameters().Item(field->ParameterTag());
    // Unlike the error case, the whole flag word is replaced by GoodResultFlags().
    element->IPrivateDataElement_StatusFlags(GoodResultFlags());
    context.Parameters().NotifyChanged(element, "");
  }
}

bool PageBase::IsGoodFieldFlags(std::int32_t flags) const {
  // Only 0 or the information flag alone counts as good; 1 combined with kNotAnswered does not.
  return flags == 0 || flags == kInformationOnly;
}

bool PageBase::MarkFieldsByResults(runtime::DTMContext& context,
                                   const std::vector<runtime::ProcessResult>& results,
                                   std::int32_t unanswered_flags) {
  runtime::Parameters& parameters = context.Parameters();
  const auto fields = MarkedFields();
  // A field one result marked as failed stays marked: a later good result
  // of another element must not make a refused value look read.
  std::set<std::string> failed;
  bool all_accepted = true;
  // WalkResults gets the connection state and the flags meant for unanswered elements, and calls
  // back once for each walked result.
  WalkResults(context, results, context.CommMan().IsConnected(), unanswered_flags,
              [&](const WalkedResult& result) {
                const std::string path = result.element->IPrivateDataElement_Name();
                const bool group = IsGroupPath(path);
                if (!result.accepted) all_accepted = false;
                for (const auto& field : fields) {
                  const std::string& tag = field->ParameterTag();
                  // A field takes part only when ResultCovers matches the result's path to its
                  // tag.
                  if (!ResultCovers(path, tag)) continue;
                  const DataElementPtr element = parameters.Item(tag);
                  const std::int32_t flags = element->IPrivateDataElement_StatusFlags();
                  // A member's own flags carry its class; the group's do not.
                  const bool good = result.accepted &&
                                    (group ? (flags & kNoValueBits) == 0 : IsGoodFieldFlags(result.flags));
                  if (!good) failed.insert(tag);
                  // A failed tag gets kCommError added to its current flags; any other tag gets
                  // FieldGoodFlags of its field. If result 1 refuses tag A, a later accepted
                  // result covering A still adds kCommError.
                  element->IPrivateDataElement_StatusFlags(failed.count(tag) != 0 ? flags | kCommError
                                                                                 : FieldGoodFlags(*field));
                  parameters.NotifyChanged(element, "");
                }
              });
  // False as soon as any walked result was not accepted.
  return all_accepted;
}

void PageBase::StartTransfer(bool flag) {
  // Nothing happens without a process or while one is busy.
  if (!m_Process || m_Process->IsBusy()) return;
  std::int32_t error = 0;
  m_Process->Reset(error);
  // A page released between the check and the start does not start.
  if (!m_DTM) return;
  // Elements are added only to an empty process, so a process that already holds elements keeps
  // its list.
  if (m_Process->IsEmpty()) AddTransferElements(*m_Process);
  m_Process->Start(std::dynamic_pointer_cast<IPrivateProcess>(shared_from_this()), 0, flag, error);
  runtime::DTMContext& context = *GetDtmContext();
  // On a failed start, the process is aborted, the user is told, and every field is marked with a
  // communication error.
  if (error != 0) {
    m_Process->Abort();
    context.MessageBox(LanguageHelpers::GetLangText(context, "error_at_connect"), runtime::kStyleOk);
    MarkParamsCommError();
    return;
  }
  // The buttons stay disabled until IPrivateProcess_OnProcessFinished enables them again.
  for (const forms::ControlPtr& button : CommandButtons()) button->SetEnabled(false);
  StartActivity();
}

PageBase::OneStart PageBase::StartOne(const std::string& path, bool write) {
  // kNotStarted covers a missing or busy process and a released page.
  if (!m_Process || m_Process->IsBusy()) return OneStart::kNotStarted;
  std::int32_t error = 0;
  m_Process->Reset(error);
  if (!m_DTM) return OneStart::kNotStarted;
  // path is added only when the process is empty; a process that still holds elements starts with
  // those instead.
  if (m_Process->IsEmpty()) {
    m_Process->AddElement(GetDtmContext()->Parameters().Item(path), write, error);
  }
  // Only the start's own failure counts.
  error = 0;
  m_Process->Start(std::dynamic_pointer_cast<IPrivateProcess>(shared_from_this()), 0, false, error);
  // kFailed aborts the process so a later call can start again.
  if (error == 0) return OneStart::kStarted;
  m_Process->Abort();
  return OneStart::kFailed;
}

bool PageBase::OwnsProcess(const std::string& process_id) const {
  if (!m_Process) return false;
  bool own = false;
  // IsOwnProcess reports through its out parameter, which stays false when nothing is set.
  m_Process->IsOwnProcess(process_id, own);
  return own;
}

void PageBase::IPrivateProcess_OnProcessFinished(const std::string& process_id,
                                                 const std::optional<com::Variant>&) {
  runtime::DTMContext* context = GetDtmContext();
  // The end of another process, or one arriving after release, is ignored.
  if (!context || !OwnsProcess(process_id)) return;
  // The end of a transfer arrives from the event loop: its failure is the
  // page's to report, never the loop's.
  try {
    // kNotAnswered is passed as the flags for elements the results leave unanswered.
    MarkFieldsByResults(*context, context->CommMan().GetResults(m_Process->ProcessID()), kNotAnswered);
  } catch (const com::ComError& error) {
    context->ShowError(error.Description());
  }
  // These steps run even when marking threw, so the buttons come back and the display stops.
  for (const forms::ControlPtr& button : CommandButtons()) button->SetEnabled(true);
  m_Process->Abort();
  StopActivity();
}

// ---- The activity display -----------------------------------------------------------------------

void PageBase::ResetActivity() {
  for (const auto& image : img_com_) image->SetVisible(false);
  for (const auto& shape : shp_state_) shape->SetVisible(false);
  m_ComState = 0;
}

void PageBase::StartActivity() {
  if (!timer_) return;
  // The interval is set before enabling, since StopActivity leaves it at 0.
  timer_->SetInterval(kActivityInterval);
  timer_->SetEnabled(true);
}

void PageBase::StopActivity() {
  if (!timer_) return;
  timer_->SetEnabled(false);
  timer_->SetInterval(0);
  ResetActivity();
}

// Each tick hides all images and shows both lamps, then shows the image of m_ComState and swaps
// the lamp colours when the state is 1.
void PageBase::ActivityTick() {
  for (const auto& image : img_com_) image->SetVisible(false);
  for (const auto& shape : shp_state_) shape->SetVisible(true);
  // This keeps the index inside the three images; a larger state leaves every image hidden.
  if (m_ComState > 2) return;
  img_com_[m_ComState]->SetVisible(true);
  const bool swapped = m_ComState == 1;
  shp_state_[0]->SetFillColor(swapped ? kLampOff : kLampOn);
  shp_state_[1]->SetFillColor(swapped ? kLampOn : kLampOff);
  // The state cycles 0, 1, 2, 0.
  m_ComState = static_cast<std::uint8_t>((m_ComState + 1) % 3);
}

}  // namespace dtm
