/*
 * Binds one data element to one parameter field. InitLink resolves the field's tag, with "%d"
 * replaced by Index, to a clsDataElement, subscribes to the field's events and picks a field type
 * from the element's value type. UpdateParameter pushes the element's transient value into the
 * field. Edits reach TakeEdit through EndEdit, Click or ValidateParameter, which store the value
 * and call NotifyChanged. CalcStatusFlags recomputes the flags, and UpdateStatusIcon maps them to
 * one icon and tooltip by a fixed priority. A command field starts a device command and stays
 * locked until the command's finished callback; TerminateLink takes any pending edit and drops
 * every reference.
 */
#include "component/ui/framework/param_link.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "component/common/api_helpers.h"
#include "component/datamodel/data_element.h"
#include "component/datamodel/data_model.h"
#include "platform/com/error.h"
#include "platform/com/format.h"
#include "platform/com/utf8.h"
#include "platform/forms/user_control.h"
#include "platform/runtime/context.h"
#include "platform/runtime/message_box.h"

namespace dtm {

namespace {

constexpr std::int32_t kClearedByChange = 0xFF0008;  // Needed, communication, response class
constexpr std::int32_t kFieldCommand = 5;
constexpr std::int32_t kFieldBits = 4;
constexpr std::int32_t kFieldList = 3;
constexpr std::int32_t kFieldValue = 1;
// Shift+F1 in a KeyDown event opens the parameter help.
constexpr std::int32_t kKeyF1 = 112;
constexpr std::int32_t kShiftMask = 1;

// Connect subscribes to each of these events, and m_ParamCtl_ObjectEvent dispatches them by name.
const char* const kEvents[] = {"Change", "Click", "StartEdit", "EndEdit", "MenuClick", "KeyDown"};

// Whether the Variant is one of the number subtypes the field compares by value.
bool IsNumber(const com::Variant& v) {
  // Boolean and Date count as numbers, so they compare by value with the other number types.
  switch (v.Type()) {
    case com::VarType::Integer:
    case com::VarType::Long:
    case com::VarType::Single:
    case com::VarType::Double:
    case com::VarType::Decimal:
    case com::VarType::Byte:
    case com::VarType::Boolean:
    case com::VarType::Date:
      return true;
    default:
      return false;
  }
}

// A Single or Double that arithmetic refuses.
bool IsNoFiniteNumber(const com::Variant& v) {
  // Integer types are never treated as non-finite.
  if (v.Type() != com::VarType::Single && v.Type() != com::VarType::Double) return false;
  return !std::isfinite(v.ToDouble());
}

// The language's "a = b" on two scalar values: numbers by value, texts by
// their characters, a number never equal to a text.
bool ScalarEquals(const com::Variant& a, const com::Variant& b) {
  if (IsNumber(a) && IsNumber(b)) {
    // Two Decimals compare exactly and other number pairs compare as doubles: Integer 1 equals
    // Double 1.0, while the text "1" never equals the number 1.
    if (a.Type() == com::VarType::Decimal && b.Type() == com::VarType::Decimal)
      return a.ToDecimal() == b.ToDecimal();
    return a.ToDouble() == b.ToDouble();
  }
  if (a.IsString() && b.IsString()) return a.ToString() == b.ToString();
  if (a.IsObject() && b.IsObject()) return a.ToObject() == b.ToObject();
  return false;
}

// Writes the lowest bit first with '|' between digits: 5 with 4 bits gives "1|0|1|0". A non-empty
// out also gets a bar before the first new digit, so repeated calls join.
void AppendBits(std::string& out, std::uint32_t word, int bits) {
  for (int i = 0; i < bits; ++i) {
    if (!out.empty()) out += '|';
    out += ((word >> i) & 1u) ? '1' : '0';
  }
}

// An empty text gives no parts; "1||0" gives "1", "", "0", and a trailing bar gives an empty last
// part.
std::vector<std::string> SplitParts(const std::string& text) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts;
}

// A part is set when it parses as a nonzero number; "x" or "" counts as unset.
bool IsSetBit(const std::string& part) {
  double number = 0;
  return com::TryParseNumber(part, number) && number != 0;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  // The search resumes after the inserted text, so replacement text that contains the searched
  // text is not replaced again.
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// A range end as the tooltip shows it; "" for an end that is not set.
std::string EndText(const com::Variant& end, const com::Locale& locale) {
  if (end.IsEmpty() || end.IsNull()) return {};
  return end.ToString(locale);
}

}  // namespace

// Removes the handlers from the field, so no event reaches a destroyed link.
clsParamLink::~clsParamLink() { Disconnect(); }

// ---------------------------------------------------------------- IPrivateParamLink

controls::ParamLinkPtr clsParamLink::IPrivateParamLink_GetNewParamLink() {
  // Only Index and bOnlineMode carry over; the element, field and context stay empty until
  // InitLink.
  auto link = std::make_shared<clsParamLink>();
  link->Index = Index;
  link->bOnlineMode = bOnlineMode;
  return link;
}

DataElementPtr clsParamLink::IPrivateParamLink_DataElement() const { return m_Element; }

controls::ParameterPtr clsParamLink::IPrivateParamLink_ParameterCtl() const { return m_ParamCtl; }

void clsParamLink::IPrivateParamLink_InitLink(runtime::DTMContext& context,
                                              const controls::ParameterPtr& control,
                                              const controls::ImageCollectionPtr& images,
                                              const std::string& /*text*/) {
  // A null field throws before any state changes.
  if (!control) com::ThrowObjectVariableNotSet("clsParamLink");
  m_Context = &context;
  std::string path = control->ParameterTag();
  // With Index 2, a tag "Ch%d.Gain" resolves to "Ch2.Gain".
  ReplaceAll(path, "%d", std::to_string(Index));
  DataElementPtr item = context.Parameters().Item(path);
  auto element = std::dynamic_pointer_cast<clsDataElement>(item);
  // An element that is not a clsDataElement throws a type mismatch.
  if (!element) com::ThrowTypeMismatch("clsParamLink");
  m_Element = element;

  // Disconnect has to run before m_ParamCtl is replaced, because it removes the handlers through
  // the field that holds them.
  Disconnect();
  m_ParamCtl = control;
  m_Images = images;
  Connect();

  // A type is chosen only for a field without one (0). Device command mode wins over the value
  // type, and value types not listed leave 0.
  if (control->ControlType() == 0) {
    if (m_Element->ElementMode & mode::kDeviceCommand) {
      control->SetControlType(kFieldCommand);
    } else {
      switch (m_Element->ValueType) {
        case kVtUInt8:
          control->SetControlType(kFieldList);
          break;
        case kVtInt16:
        case kVtInt24:
        case kVtInt32:
        case kVtSingle:
        case kVtDouble:
        case kVtDate:
        case kVtDate12:
        case kVtDate13:
        case kVtText:
        case kVtDecimal:
        case kVtEnum:
          control->SetControlType(kFieldValue);
          break;
        case kVtBoolean:
          control->SetControlType(2);
          break;
        default:
          break;
      }
    }
  }
  // Cached so that ControlType() still answers after the field is released.
  m_ControlType = control->ControlType();

  if (m_Element->ValueType == kVtText) {
    // The length applies only when positive, and packed coding forces upper case.
    if (m_Element->ValueTypeLength > 0) control->SetValueMaxLength(m_Element->ValueTypeLength);
    if (m_Element->bPackedCoding) control->SetValueUpperCase(true);
  }
  if (!m_Element->ValueFormat.empty()) control->SetValueFormat(m_Element->ValueFormat);
  control->AddMenuItem("");  // the help item; its text comes with the language
  m_bEditing = false;
  // In online mode, the online-edit mark is cleared when the link starts.
  if (bOnlineMode) m_Element->ClearStatusFlag(flags::kOnlineEdit);
}

void clsParamLink::IPrivateParamLink_TerminateLink() {
  // A link that never finished InitLink only drops its references.
  if (!m_Element || !m_ParamCtl || !m_Context) {
    Disconnect();
    m_Element.reset();
    m_ParamCtl.reset();
    m_Images.reset();
    m_Context = nullptr;
    return;
  }
  if (bOnlineMode) m_Element->ClearStatusFlag(flags::kOnlineEdit);
  // A value still being typed is taken before the link goes.
  IPrivateParamLink_ValidateParameter();
  // Flags are recomputed only when a change left them dirty, and the data set state only when they
  // actually differ.
  if (m_bFlagsDirty) {
    const std::int32_t old = m_Element->StatusFlags();
    m_Element->SetStatusFlags(CalcStatusFlags(m_Element->TransientValue));
    if (m_Element->StatusFlags() != old) EvaluateDataSetState();
  }
  // A command still running is released with the link.
  if (!m_CmdProcessID.empty()) {
    m_Context->ProcessMan().ReleaseCommand(m_CmdProcessID);
    m_CmdProcessID.clear();
  }
  // Clearing IgnoreUpdate is announced so other views refresh the element.
  if (m_Element->IgnoreUpdate) {
    m_Element->IgnoreUpdate = false;
    m_Context->Parameters().NotifyChanged(m_Element, "");
  }
  m_ParamCtl->RemoveMenuItems();
  Disconnect();
  m_Element.reset();
  m_ParamCtl.reset();
  m_Images.reset();
  m_Context = nullptr;
}

void clsParamLink::IPrivateParamLink_InitLanguageDependent() {
  if (!m_Element || !m_ParamCtl) return;
  std::string tip = m_Element->Description;
  // Descriptions over 70 UTF-8 characters are cut to 66 plus " ...", which is again 70.
  if (com::Utf8Length(tip) > 70) tip = std::string(com::Utf8Prefix(tip, 66)) + " ...";
  const std::string shortcut = GetDictText("paramhelp_shortcut");
  m_ParamCtl->SetDescriptionText(tip + " (-> " + shortcut + ")");
  m_ParamCtl->SetLabelText(m_Element->Prompt);
  m_ParamCtl->SetValueListText(m_Element->ValueList);
  m_ParamCtl->SetUnitText(m_Element->UnitString(*m_Context));
  // Item 1 is the help item that InitLink added; it shows its text and the shortcut after a tab.
  if (m_ParamCtl->MenuItemCount() >= 1)
    m_ParamCtl->SetMenuItemText(1, GetDictText("paramhelp_menuitem") + "\t" + shortcut);
  // The icon is refreshed only when the field already shows a status text.
  if (!m_ParamCtl->StatusText().empty()) UpdateStatusIcon();
}

void clsParamLink::IPrivateParamLink_UpdateParameter() {
  if (!m_Element || !m_ParamCtl) return;
  m_bFlagsDirty = false;
  // In online mode, an update is held back while the user edits an unlocked field, the parameters'
  // StateFlag is nonzero and the low two bits of the process manager's state are clear; EndEdit
  // runs it later.
  if (bOnlineMode && m_bEditing && !m_ParamCtl->Locked() &&
      m_Context->Parameters().StateFlag() != 0 && (m_Context->ProcessMan().State() & 3) == 0) {
    m_bUpdatePending = true;
    return;
  }
  m_bUpdatePending = false;
  UpdateLockState();
  // A list field shows as a value field while it is locked.
  if (m_ControlType == kFieldList)
    m_ParamCtl->SetControlType(m_ParamCtl->Locked() ? kFieldValue : kFieldList);
  // With IgnoreUpdate, the value, format, unit, visibility and flags are left alone, but the lock
  // and the icon still refresh.
  if (!m_Element->IgnoreUpdate) {
    const com::Variant value = m_Element->TransientValue;
    // A bits field gets the binary string unless the element holds text.
    if (m_ParamCtl->ControlType() == kFieldBits && m_Element->ValueType != kVtText)
      m_ParamCtl->SetValue(ValueToBitString(value));
    else
      m_ParamCtl->SetValue(value);
    if (!m_Element->ValueFormat.empty()) m_ParamCtl->SetValueFormat(m_Element->ValueFormat);
    m_ParamCtl->SetUnitText(m_Element->UnitString(*m_Context));
    m_ParamCtl->SetVisible(m_Element->Validity());
    m_Element->SetStatusFlags(CalcStatusFlags(value));
  }
  UpdateStatusIcon();
}

void clsParamLink::IPrivateParamLink_ValidateParameter() {
  // Only a value being edited is taken. m_NotifyDepth stops a call made during TakeEdit's own
  // NotifyChanged from taking it again.
  if (m_bEditing && m_NotifyDepth == 0 && TakesTypedValue()) TakeEdit();
}

// ---------------------------------------------------------------- IPrivateProcess

void clsParamLink::IPrivateProcess_OnProcessProgress(const std::string&, const com::Variant&,
                                                     const com::Variant&) {}

void clsParamLink::IPrivateProcess_OnProcessFinished(const std::string& process_id,
                                                     const std::optional<com::Variant>&) {
  // Ends of processes other than this link's command are ignored.
  if (!APIHelpers::IsSameText(process_id, m_CmdProcessID)) return;
  m_CmdProcessID.clear();
  // The field unlocks only if nothing else in UpdateLockState keeps it locked.
  if (m_Element && m_ParamCtl && m_Context) UpdateLockState();
}

// ---------------------------------------------------------------- taking edits

void clsParamLink::HandleParameterChange() {
  if (!m_Element || !m_ParamCtl || !m_Context) return;
  if (m_ParamCtl->Locked()) return;

  if (ControlType() == kFieldCommand) {
    // Only one command per link runs at a time.
    if (!m_CmdProcessID.empty()) {
      m_Context->MessageBox(GetDictText("command_already_active"), runtime::kStyleOk);
      return;
    }
    // A provisional id marks the field busy while StartCommand runs; UpdateLockState treats any
    // non-empty id as locked.
    m_CmdProcessID = APIHelpers::CreateGuidString(m_Context->GetServices().guids, true);
    m_ParamCtl->SetLocked(true);
    // The runtime names the command's process itself; its end is reported
    // under that id.
    std::string started;
    auto self = std::dynamic_pointer_cast<clsParamLink>(shared_from_this());
    const bool ok = m_Context->ProcessMan().StartCommand(m_Element, self, started);
    if (ok) {
      // The runtime's id replaces the provisional one, so IPrivateProcess_OnProcessFinished
      // matches the real end.
      m_CmdProcessID = started;
      return;
    }
    // On failure, clearing the id first lets UpdateLockState unlock the field before the message
    // shows.
    m_CmdProcessID.clear();
    UpdateLockState();
    m_Context->MessageBox(GetDictText("cmderr_not_connected"), runtime::kStyleOk);
    return;
  }
  TakeEdit();
}

bool clsParamLink::TakesTypedValue() const {
  // A command whose field shows a value of the device (a test value with
  // its unit) writes that value: what the user types there is its value.
  return ControlType() != kFieldCommand || (m_ParamCtl && !m_ParamCtl->RunsCommand());
}

void clsParamLink::TakeEdit() {
  if (!m_Element || !m_ParamCtl || !m_Context) return;
  // Nothing is taken from a locked field, a Null value (unparseable text) or an element with input
  // error flags.
  if (m_ParamCtl->Locked()) return;
  const com::Variant value = ControlValue();
  if (value.IsNull() || (m_Element->StatusFlags() & flags::kInputErrorMask) != 0) return;
  // An unchanged field holding the same value sends no notification.
  if (!m_ParamCtl->IsChanged() && IsSameValue(m_Element->TransientValue, value)) return;
  if (bOnlineMode) m_Element->SetStatusFlag(flags::kOnlineEdit);
  m_Element->TransientValue = value;
  // The depth is raised around NotifyChanged so that ValidateParameter, called back during it,
  // does not take the edit again.
  ++m_NotifyDepth;
  try {
    m_Context->Parameters().NotifyChanged(m_Element, "");
  } catch (const com::ComError& error) {
    --m_NotifyDepth;
    // The message shows the error number and description, and the value already stored in
    // TransientValue stays.
    m_Context->ShowError(" Internal Error at PostEditParameter\r\n #" +
                         std::to_string(error.Number()) + " :" + error.Description());
    return;
  }
  --m_NotifyDepth;
}

com::Variant clsParamLink::ControlValue() const {
  const com::Variant& shown = m_ParamCtl->Value();
  // A bits field is read back as a binary string unless the element holds text.
  if (ControlType() == kFieldBits && m_Element->ValueType != kVtText) {
    const std::string text = shown.IsEmpty() || shown.IsNull() ? std::string() : shown.ToString();
    return BitStringToValue(text, m_Element->ValueType, m_Element->ValueTypeLength);
  }
  // What the user typed is read in the user's locale: "0,7" is 0.7 in
  // German. A number counts only as that locale writes it, so "2.000" in
  // German and "0,7" in English are not numeric rather than 2 and 7.
  double ignored = 0;
  if (shown.IsString() && IsNumericType(m_Element->ValueType) &&
      !com::TryParseShownNumber(shown.ToString(), m_Context->Locale(), ignored)) {
    return com::Variant::Null();
  }
  // The element converts the shown value to its own type in the user's locale.
  return m_Element->GetTypedValue(shown, m_Context->Locale());
}

void clsParamLink::OnControlChange(std::int32_t mask) {
  if (!m_Element || !m_ParamCtl || !m_Context) return;
  const std::int32_t old = m_Element->StatusFlags();
  // The masked bits are cleared first. Change and Click clear kClearedByChange, and StartEdit
  // clears kNeeded.
  m_Element->SetStatusFlags(old & ~mask);
  if (m_Element->ValueType != kVtNone) m_Element->SetStatusFlags(CalcStatusFlags(ControlValue()));
  // Only a real change of flags re-evaluates the data set, marks the flags dirty for TerminateLink
  // and redraws the icon.
  if (m_Element->StatusFlags() != old) {
    EvaluateDataSetState();
    m_bFlagsDirty = true;
    UpdateStatusIcon();
  }
}

void clsParamLink::EvaluateDataSetState() {
  auto model = std::dynamic_pointer_cast<clsDataModel>(m_Context->Parameters().DataModel());
  if (model) model->EvaluateDataSetState(m_Context->Parameters());
}

std::int32_t clsParamLink::CalcStatusFlags(const com::Variant& value) const {
  // All flags except input errors and the changed mark are kept; these two are rebuilt from value.
  std::int32_t result = m_Element->StatusFlags() & ~(flags::kInputErrorMask | flags::kChanged);
  if (m_Element->ValueType != kVtNone) {
    result |= m_Element->CalcParamErrorFlags(*m_Context, value);
    // The element's check passes not-a-number and the infinities, as a
    // device may send them; one loaded from a data set keeps the mark it
    // came with until another value is entered.
    if (IsInvalidFloat(value)) result |= m_Element->StatusFlags() & flags::kInputErrorMask;
    if (ControlType() != kFieldCommand) {
      // The reference is the persistent value, else the device value, else the initial value; a
      // value that differs from it is marked changed. Command fields are never marked changed.
      const com::Variant& reference = !m_Element->PersistentValue.IsEmpty() ? m_Element->PersistentValue
                                      : !m_Element->DeviceValue.IsEmpty()   ? m_Element->DeviceValue
                                                                            : m_Element->InitialValue;
      if (!IsSameValue(value, reference)) result |= flags::kChanged;
    }
  }
  return result;
}

// ---------------------------------------------------------------- lock and status

void clsParamLink::UpdateLockState() {
  // The link's own lock counts here too, so that the end of a command
  // does not unlock a field the page locked.
  const bool locked = !m_CmdProcessID.empty() ||
                      m_Element->RequiredUserLevel > m_Context->User().UserLevel() ||
                      (m_Element->StatusFlags() & flags::kInformation) != 0 || Locked;
  // Locked when a command runs, the user level is too low, the element carries the information
  // flag, or the link's own Locked is set.
  m_ParamCtl->SetLocked(locked);
}

void clsParamLink::UpdateStatusIcon() {
  if (!m_Element || !m_ParamCtl || !m_Images) return;
  // The first matching condition wins: communication error, response class, range error, input
  // error, needed, changed, dynamic, user level, command, then the value's origin.
  const std::int32_t f = m_Element->StatusFlags();
  std::string picture = "Blank";
  std::string tip;
  if (f & flags::kCommErrorMask) {
    picture = "CommErr";
    tip = GetDictText("paramicon_CommErr");
  } else if (f & flags::kResponseClassMask) {
    picture = "AnyErr";
    tip = !m_Element->CmdErr.empty() ? m_Element->CmdErr : GetDictText("paramicon_AnyErr");
  } else if ((f & flags::kInputErrorMask) == flags::kOutOfRange) {
    picture = "RangeErr";
    tip = GetDictText("paramicon_RangeErr");
    com::Variant min_value;
    com::Variant max_value;
    for (std::int32_t i = 0; m_Element->GetRange(i, min_value, max_value); ++i)
      tip += ", " + EndText(min_value, m_Context->Locale()) + ".." +
             EndText(max_value, m_Context->Locale());
  } else if (f & flags::kInputErrorMask) {
    picture = "InputErr";
    tip = GetDictText("paramicon_InputErr");
  } else if (f & flags::kNeeded) {
    picture = "Needed";
    tip = GetDictText("paramicon_Needed");
  } else if (f & flags::kChanged) {
    picture = "Changed";
    tip = GetDictText("paramicon_Changed");
  } else if (f & flags::kDynamic) {
    // Alternates the two dynamic icons on each update, so repeated updates make the icon blink.
    picture = m_ParamCtl->StatusIcon() == m_Images->Item("Dynamic1") ? "Dynamic2" : "Dynamic1";
    tip = GetDictText("paramicon_Dynamic");
  } else if (m_Element->RequiredUserLevel > m_Context->User().UserLevel()) {
    picture = "Locked";
    tip = GetDictText("paramicon_Locked");
  } else if (ControlType() == kFieldCommand) {
    picture = "Blank";
  } else if (m_Element->DeviceValue.IsEmpty() && m_Element->PersistentValue.IsEmpty()) {
    picture = "Initial";
    tip = GetDictText("paramicon_Initial");
  } else if (!m_Element->PersistentValue.IsEmpty()) {
    picture = "SavedValue";
    tip = GetDictText("paramicon_Saved");
  } else {
    picture = "OnlineValue";
    tip = GetDictText("paramicon_OnlineValue");
  }
  m_ParamCtl->SetIconToolTip(tip);
  m_ParamCtl->SetStatusIcon(m_Images->Item(picture));
}

// ---------------------------------------------------------------- help

void clsParamLink::ShowParamHelp() {
  // Help is a convenience: without a panel, or without a page, nothing shows.
  try {
    forms::UserControl* page = m_ParamCtl ? m_ParamCtl->OwnerPage() : nullptr;
    if (!page || !m_Element) return;
    controls::ParamHelpPtr help;
    // A page that implements the help host interface is asked directly; any other page is asked
    // through a late-bound Invoke.
    if (auto* host = dynamic_cast<controls::IParamHelpHost*>(page)) {
      help = host->GetParamHelpCtl();
    } else {
      help = com::QueryInterface<controls::ctlParamHelp>(page->Invoke("GetParamHelpCtl", {}));
    }
    if (!help) return;
    // HelpText is preferred and the description is the fallback.
    help->SetText(!m_Element->HelpText.empty() ? m_Element->HelpText : m_Element->Description);
    help->ShowFor(m_ParamCtl->hWnd());
  } catch (const com::ComError&) {
  }
}

// ---------------------------------------------------------------- events

void clsParamLink::Connect() {
  // Handlers hold the link only weakly, so the field's event list never keeps a link alive; an
  // event that comes after the link is gone does nothing.
  std::weak_ptr<com::Object> weak = weak_from_this();
  for (const char* name : kEvents) {
    const std::string event = name;
    m_Connections.push_back(m_ParamCtl->On(event, [weak, event](forms::Args& args) {
      if (auto self = std::dynamic_pointer_cast<clsParamLink>(weak.lock()))
        self->m_ParamCtl_ObjectEvent(event, args);
    }));
  }
}

void clsParamLink::Disconnect() {
  // Handlers are removed only while the field is still set, but the list is cleared either way.
  if (m_ParamCtl)
    for (forms::ConnectionId id : m_Connections) m_ParamCtl->Off(id);
  m_Connections.clear();
}

void clsParamLink::m_ParamCtl_ObjectEvent(const std::string& name, forms::Args& args) {
  if (!m_Element || !m_ParamCtl || !m_Context) return;
  // A field of a control array passes its index in front of the event's own parameters.
  const std::size_t first = m_ParamCtl->InArray() ? 1 : 0;
  // Arguments beyond those passed read as an Empty variant.
  auto param = [&](std::size_t i) -> com::Variant {
    return first + i < args.size() ? args[first + i] : com::Variant();
  };
  if (name == "Change") {
    OnControlChange(kClearedByChange);
  } else if (name == "Click") {
    OnControlChange(kClearedByChange);
    // A command field asks for confirmation with "%1" replaced by the field's label; answering No
    // stops after the flags were cleared.
    if (ControlType() == kFieldCommand) {
      std::string text = GetDictText("exec_this_cmd_now");
      ReplaceAll(text, "%1", m_ParamCtl->LabelText());
      if (m_Context->MessageBox(text, runtime::kStyleYesNoQuestionSecondDefault) != runtime::kIdYes) return;
    }
    HandleParameterChange();
  } else if (name == "StartEdit") {
    // Editing counts only on an unlocked field.
    m_bEditing = !m_ParamCtl->Locked();
    OnControlChange(flags::kNeeded);
  } else if (name == "EndEdit") {
    m_bEditing = false;
    // The first argument of EndEdit decides whether the typed value is taken; a deferred update
    // runs afterwards.
    if (param(0).ToBoolean() && TakesTypedValue()) TakeEdit();
    if (m_bUpdatePending) IPrivateParamLink_UpdateParameter();
  } else if (name == "MenuClick") {
    // Item 1 is the help item added in InitLink.
    if (param(0).ToLong() == 1) ShowParamHelp();
  } else if (name == "KeyDown") {
    if (param(0).ToLong() == kKeyF1 && param(1).ToLong() == kShiftMask) {
      // The key code is overwritten with 0 in the arguments, which the handler receives by
      // reference.
      if (first < args.size()) args[first] = com::Variant(std::int32_t{0});
      ShowParamHelp();
    }
  }
}

std::int32_t clsParamLink::ControlType() const {
  // Falls back to the cached type once the field is released.
  return m_ParamCtl ? m_ParamCtl->ControlType() : m_ControlType;
}

std::string clsParamLink::GetDictText(const std::string& key) const {
  const com::Variant text = m_Context->Dictionary().GetValue("keys", key, "text");
  // A missing entry yields the key itself, so "paramicon_Needed" shows as that text.
  return text.IsEmpty() ? key : text.ToString();
}

// ---------------------------------------------------------------- value helpers

std::string clsParamLink::ValueToBitString(const com::Variant& value) {
  std::string out;
  // Byte, Integer and Long give 8, 16 and 32 digits, lowest bit first: Byte 6 gives
  // "0|1|1|0|0|0|0|0". Any other type gives "".
  switch (value.Type()) {
    case com::VarType::Byte:
      AppendBits(out, value.ToByte(), 8);
      break;
    case com::VarType::Integer:
      AppendBits(out, static_cast<std::uint16_t>(value.ToInteger()), 16);
      break;
    case com::VarType::Long:
      AppendBits(out, static_cast<std::uint32_t>(value.ToLong()), 32);
      break;
    case com::VarType::Double: {
      // Whole numbers from -2^31 below 2^32 have a 32-bit pattern; others none.
      double d = value.ToDouble();
      // A Double of -1 gives 32 ones, and 3000000000 becomes -1294967296 before the cast, giving
      // the same 32-bit pattern; fractions, non-finite values and values out of range give "".
      if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d >= 4294967296.0)
        return {};
      if (d > 2147483647.0) d -= 4294967296.0;
      AppendBits(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(d)), 32);
      break;
    }
    case com::VarType::ByteArray: {
      const com::ByteArray& bytes = value.Bytes();
      // Bytes go last to first, so the first digit is bit 0 of the last byte.
      for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) AppendBits(out, *it, 8);
      break;
    }
    default:
      break;
  }
  return out;
}

com::Variant clsParamLink::BitStringToValue(const std::string& text, std::int32_t value_type,
                                            std::int32_t length) {
  const std::vector<std::string> parts = SplitParts(text);
  if (value_type == kVtBytes) {
    // An empty text gives an Empty variant, not Null.
    if (parts.empty()) return {};
    // The array has the larger of length and the bytes the parts need. Part i sets bit i%8 of byte
    // n-1-i/8, which mirrors ValueToBitString: 10 parts with length 0 give n = 2, and part 9 lands
    // on bit 1 of byte 0.
    const std::size_t n =
        std::max<std::size_t>(length > 0 ? static_cast<std::size_t>(length) : 0,
                              (parts.size() + 7) / 8);
    com::ByteArray bytes(n, 0);
    for (std::size_t i = 0; i < parts.size(); ++i)
      if (IsSetBit(parts[i])) bytes[n - 1 - i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    return bytes;
  }
  // Parts past the 32nd all weigh as the top bit: a word has no more.
  std::uint32_t word = 0;
  std::uint32_t weight = 1;
  for (const std::string& part : parts) {
    if (IsSetBit(part)) word |= weight;
    if (weight != 0x80000000u) weight <<= 1;
  }
  const auto signed_word = static_cast<std::int32_t>(word);
  switch (value_type) {
    case kVtUInt8:
      // Outside 0..255 the result is Null.
      if (signed_word < 0 || signed_word > 255) return com::Variant::Null();
      return com::Variant(static_cast<std::uint8_t>(signed_word));
    case kVtUInt16:
    case kVtUInt24:
    case kVtInt24:
    case kVtInt32:
      // These types take the 32-bit pattern as a signed Long unchanged.
      return com::Variant(signed_word);
    case kVtInt16:
      // A set bit 15 gives 32768, which is out of range and yields Null.
      if (signed_word < -32768 || signed_word > 32767) return com::Variant::Null();
      return com::Variant(static_cast<std::int16_t>(signed_word));
    case kVtEnum:
      // Enums read the pattern as unsigned: 32 ones give 4294967295 rather than -1.
      return com::Variant(signed_word < 0 ? signed_word + 4294967296.0
                                          : static_cast<double>(signed_word));
    default:
      return com::Variant::Null();
  }
}

bool clsParamLink::IsSameValue(const com::Variant& a, const com::Variant& b) {
  // Byte arrays compare byte by byte and never equal a scalar. Null equals only Null and Empty
  // only Empty, and any two non-finite floats count as equal, so NaN matches +infinity.
  const bool a_array = a.IsByteArray();
  const bool b_array = b.IsByteArray();
  if (a_array != b_array) return false;
  if (a_array) return a.Bytes() == b.Bytes();
  if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
  const bool a_bad = IsNoFiniteNumber(a);
  const bool b_bad = IsNoFiniteNumber(b);
  if (a_bad || b_bad) return a_bad && b_bad;
  return ScalarEquals(a, b);
}

}  // namespace dtm
