/*
 * Builds a parameter page with two tabs, each showing two frames that hold parameter fields laid
 * out from a static table, and keeps one nominal/range pair of the data set consistent. The
 * constructor creates the tab strip and the four frames, then puts each field into the frame its
 * table entry names, wiring the field's key and focus events to FieldKeyPress and FieldLostFocus.
 * TabStripClick shows the pair of frames that belongs to the selected tab, and SelectTabOf picks
 * the tab for a navigation path. Leaving the nominal travel or angle field runs CheckNominalRange.
 * That check reads the actuator type element to choose which nominal value and range end to
 * compare, and may copy the nominal into the range end.
 */
#include "component/ui/parameters/ctl_start_up.h"

#include <optional>

#include "component/common/language_helpers.h"
#include "component/datamodel/data_element.h"
#include "platform/com/error.h"
#include "platform/controls/collection.h"
#include "platform/controls/navigation.h"
#include "platform/runtime/context.h"
#include "platform/runtime/message_box.h"

namespace dtm {
namespace {

// Path of the element read as the actuator type by IsRotary and CheckNominalRange; it is also the
// tag of field 0 in Fields().
constexpr char kActuatorType[] = "SC130Tr1/Par2";
// Compared with the key_ascii of a KeyPress; FieldKeyPress ignores every other key.
constexpr std::int32_t kKeyEnter = 13;
// Index of the field that FieldKeyPress moves the focus to after Enter.
constexpr std::int16_t kFirstField = 0;
// Indices of the two fields whose Enter key or lost focus leads to CheckNominalRange; they match
// entries 2 and 3 of the table in Fields().
constexpr std::int16_t kNominalTravelField = 2;
constexpr std::int16_t kNominalAngleField = 3;
// The fields of the error supervision begin here; below it, start-up.
constexpr std::int16_t kFirstSupervisionField = 20;

// An empty variant gives an empty string instead of being converted, so an empty dictionary value
// leaves the element's text blank.
std::string TextOf(const com::Variant& value) { return value.IsEmpty() ? std::string() : value.ToString(); }

// A value of the data set in the comparisons of this page: nothing entered
// counts as 0.
double NumberOf(const com::Variant& value) { return value.IsEmpty() ? 0.0 : value.ToDouble(); }

// The actuator type as a number; nothing entered is a linear actuator, a
// text that is no number is no type at all.
std::optional<double> ActuatorTypeOf(const com::Variant& value) {
  // Example: nothing entered gives 0.0, the number 1 gives 1.0, and non-numeric text gives
  // nullopt, which IsRotary and CheckNominalRange both treat as neither type.
  if (value.IsEmpty()) return 0.0;
  if (!value.IsNumeric()) return std::nullopt;
  return value.ToDouble();
}

// True only when the actuator type is exactly 1.0; empty, 0, any other number and non-numeric text
// all count as not rotary.
bool IsRotary(runtime::DTMContext& context) {
  const std::optional<double> type =
      ActuatorTypeOf(context.Parameters().Item(kActuatorType)->IPrivateDataElement_TransientValue());
  return type && *type == 1.0;
}

// Fetches the element at path as a clsDataElement so its Prompt and Description can be written.
// When the item is not of that class, or is null, a type mismatch naming this page is thrown
// instead of returning null.
clsDataElement* ElementOf(runtime::DTMContext& context, const std::string& path) {
  auto* element = dynamic_cast<clsDataElement*>(context.Parameters().Item(path).get());
  if (!element) com::ThrowTypeMismatch("ctlStartUp");
  return element;
}

}  // namespace

// Built once on first call. Each entry holds the control index, a position in frames_ (0
// frmStartUp, 1 frmDiagnosis, 2 frmErrCtrl, 3 frmFailResp), the element tag, the label and an
// optional value format. Indices 15 to 19 are unused, so the supervision fields begin at
// kFirstSupervisionField.
const std::vector<ctlStartUp::FieldDesign>& ctlStartUp::Fields() {
  static const std::vector<FieldDesign> fields = {
      {0, 0, "SC130Tr1/Par2", "Ventilart", ""},
      {1, 0, "SC130Tr1/Par1", "Anbau", ""},
      {2, 0, "SC128Tr2/Par2", "Nennhub", ""},
      {3, 0, "SC128Tr1/Par1", "Nennwinkel", "0.0"},
      {4, 0, "SC128Tr14/Par2", "Max. Hub/Winkel", "0.0"},
      {5, 0, "SC130Tr2/Par4", "Initialisierungsart", ""},
      {6, 0, "SC130Tr2/Par3", "Bauart", ""},
      {7, 0, "SC130Tr2/Par1", "Übersetzung Code", ""},
      {8, 0, "SC128Tr2/Par1", "Übersetzung Länge", "0.0"},
      {9, 0, "SC130Tr3/Par1", "Übers. Stiftposition", ""},
      {10, 0, "SC130Tr2/Par2", "Anbaulage", ""},
      {11, 1, "SC130Tr6/Par1", "Sicherheitsstellung", ""},
      {12, 1, "SC130Tr7/Par1", "Initialisierung Warnung", ""},
      {13, 1, "SC128Tr13/Par4", "Min. Laufzeit AUF", "0.0"},
      {14, 1, "SC128Tr13/Par3", "Min. Laufzeit ZU", "0.0"},
      {20, 2, "SC128Tr11/Par4", "Toleranzband", "0.0"},
      {21, 2, "SC128Tr11/Par3", "Nachlaufzeit", "0"},
      {22, 2, "SC128Tr12/Par3", "GW1 Wert", "0.0"},
      {23, 2, "SC128Tr12/Par4", "GW2 Wert", "0.0"},
      {24, 2, "SC136/TotTravel", "Abs. Wegintegral", ""},
      {25, 2, "SC128Tr10/Par4", "Grenzwert Wegintegral", ""},
      {26, 2, "SC130Tr5/Par3", "GW1 EIN bei", ""},
      {27, 2, "SC130Tr5/Par4", "GW2 EIN bei", ""},
      {28, 3, "SC130Tr4/Par2", "Störmeldung Kommunikation", ""},
      {29, 3, "SC130Tr4/Par3", "Störmeldung Sonderfunktion", ""},
      {30, 3, "SC130Tr4/Par4", "Störmeldung Wegintegral", ""},
  };
  return fields;
}

ctlStartUp::ctlStartUp(const runtime::Services* services)
    : PageBase(Design{"ctlStartUp", "", false}, services) {
  // The first tab is numbered 1 and the second 2 in TabStripClick and SelectTabOf.
  tab_strip_ = Add(std::make_shared<forms::TabStrip>(
      "TabStrip", std::vector<forms::TabStrip::Tab>{{"", "&Inbetriebnahme"}, {"", "&Fehlerüberwachung"}}));
  struct FrameDesign {
    const char* name;
    const char* caption;
  };
  const FrameDesign frames[] = {{"frmStartUp", "Inbetriebnahme"},
                                {"frmDiagnosis", "Diagnose"},
                                {"frmErrCtrl", "Fehlerüberwachung"},
                                {"frmFailResp", "Ausfallverhalten"}};
  // The frames are created in this order before any field, because each field is added into
  // frames_[design.frame], and a table entry's frame number is a position in this array.
  for (const FrameDesign& design : frames) {
    auto frame = Add(std::make_shared<forms::Frame>(design.name));
    frame->SetCaption(design.caption);
    EchoOn(frame, "Click");
    frames_.push_back(frame);
  }
  for (const FieldDesign& design : Fields()) {
    // The table index becomes the control's index, which Field() searches for.
    auto field = Add(std::make_shared<controls::ctlParameter>("ctlParameter", design.index),
                     frames_[design.frame].get());
    field->SetParameterTag(design.tag);
    field->SetLabelText(design.label);
    // Only a non-empty format is passed on; entries with an empty format keep whatever format the
    // control has.
    if (*design.format) field->SetValueFormat(design.format);
    const std::int16_t index = design.index;
    // The index is captured by value, so every handler reports its own field. args[1] carries the
    // key, and a KeyPress with fewer arguments is ignored.
    field->On("KeyPress", [this, index](forms::Args& args) {
      if (args.size() > 1) FieldKeyPress(index, args[1].ToLong());
    });
    field->On("LostFocus", [this, index](forms::Args&) { FieldLostFocus(index); });
    fields_.push_back(field);
  }
  pic_search_ = Add(std::make_shared<forms::PictureBox>("picSearch"));
  iml_search_ = Add(std::make_shared<forms::ImageList>("imlSearch"));

  // Clicking a tab updates which frames are visible; InitParamSite runs the same handler once so
  // the initial selection is reflected.
  tab_strip_->On("Click", [this](forms::Args&) { TabStripClick(); });
  EchoOn(tab_strip_, "LostFocus");
}

// A linear search by control index. An index with no table entry, such as 15, gives nullptr, which
// FieldKeyPress checks before use.
std::shared_ptr<controls::ctlParameter> ctlStartUp::Field(std::int16_t index) const {
  for (const auto& field : fields_) {
    if (field->Index() == index) return field;
  }
  return nullptr;
}

// ---- The steps --------------------------------------------------------------------------------

void ctlStartUp::InitParamSite() {
  // The base class sets up the site first; then the help control is brought to the front and the
  // frames are made to match the tab strip's current selection.
  PageBase::InitParamSite();
  GetParamHelpCtl()->ZOrder(0);
  TabStripClick();
}

void ctlStartUp::ApplyLanguage(std::int32_t language_id) {
  runtime::DTMContext& context = *GetDtmContext();
  // The rotary actuator's texts go into the elements before the site
  // renews its fields' texts, so the fields show them at once.
  if (IsRotary(context)) ApplyRotaryTexts(context);
  ParamSite().SetLanguage(language_id);
  LanguageHelpers::SetControlTexts(context, Prefix(), Controls());
}

// Runs only for rotary actuators. It overwrites the prompt and description of one element, and the
// descriptions of two more, with texts from the dictionary's "keys" section. A failed cast in
// ElementOf throws and leaves the later elements unchanged.
void ctlStartUp::ApplyRotaryTexts(runtime::DTMContext& context) {
  runtime::DTMDictionary& dictionary = context.Dictionary();
  clsDataElement* max_angle = ElementOf(context, "SC128Tr14/Par2");
  max_angle->Prompt = TextOf(dictionary.GetValue("keys", "ctlStartUp_parMaxAngleHelp", "label"));
  max_angle->Description =
      TextOf(dictionary.GetValue("keys", "ctlStartUp_parMaxAngleHelp", "description"));
  ElementOf(context, "SC130Tr2/Par1")->Description =
      TextOf(dictionary.GetValue("keys", "ctlStartUp_parHCodeHelp", "description"));
  ElementOf(context, "SC130Tr6/Par1")->Description =
      TextOf(dictionary.GetValue("keys", "ctlStartUp_parFailSafeHelp", "valueList"));
}

// Releases the site and reports success in every case.
bool ctlStartUp::ReleaseParamSite() {
  ParamSite().Release();
  return true;
}

// Locking or unlocking the page is passed straight to the site's input enablement.
void ctlStartUp::SetLockState(bool enabled) { ParamSite().EnableInput(enabled); }

// ---- Tabs and navigation ----------------------------------------------------------------------

void ctlStartUp::TabStripClick() {
  // Tab 1 shows frames 0 and 1, and tab 2 shows frames 2 and 3; any other selected index hides all
  // four.
  const bool start_up = tab_strip_->SelectedIndex() == 1;
  const bool supervision = tab_strip_->SelectedIndex() == 2;
  frames_[0]->SetVisible(start_up);
  frames_[1]->SetVisible(start_up);
  frames_[2]->SetVisible(supervision);
  frames_[3]->SetVisible(supervision);
}

void ctlStartUp::SelectTabOf(controls::Navigation& navigation, const std::string& path) {
  // A frame name decides the tab directly, while a ctlParameter decides by its index: for example,
  // index 13 gives tab 1 and index 22 gives tab 2.
  const std::string name = navigation.ControlName(path);
  std::size_t tab = 0;
  if (controls::SameText(name, "frmStartUp") || controls::SameText(name, "frmDiagnosis")) {
    tab = 1;
  } else if (controls::SameText(name, "frmErrCtrl") || controls::SameText(name, "frmFailResp")) {
    tab = 2;
  } else if (controls::SameText(name, "ctlParameter")) {
    tab = navigation.ControlIndex(path) < kFirstSupervisionField ? 1 : 2;
  }
  // A control that is neither one of the frames nor a field leaves tab at 0, so the current
  // selection stays unchanged.
  if (tab != 0) tab_strip_->SetTabSelected(tab, true);
}

std::shared_ptr<controls::Collection> ctlStartUp::IPrivateNavigation_FindParameters(
    controls::Navigation& navigation, const std::string& search_text, const std::string& name_text) {
  // Searched inside the offline container, the fields' paths start with
  // the container's page path, which the caller hands in.
  return navigation.FindParameters(name_text, search_text, Controls());
}

// ---- The nominal fields -------------------------------------------------------------------------

void ctlStartUp::FieldKeyPress(std::int16_t index, std::int32_t key_ascii) {
  // Only Enter in the nominal travel or angle field does anything; other keys and other fields
  // return at once.
  if (key_ascii != kKeyEnter || (index != kNominalTravelField && index != kNominalAngleField)) return;
  // Enter leaves the field for the first one, whose focus runs the check;
  // when that field cannot take the focus the check runs here.
  const auto first = Field(kFirstField);
  if (first && first->CanTakeFocus()) {
    first->SetFocus();
  } else if (Initialised()) {
    CheckNominalRange();
  }
}

void ctlStartUp::FieldLostFocus(std::int16_t index) {
  // A focus loss before initialisation is ignored. After it, the field is echoed, and the range
  // check follows only for the two nominal fields.
  if (!Initialised()) return;
  Echo(Field(index));
  if (index == kNominalTravelField || index == kNominalAngleField) CheckNominalRange();
}

void ctlStartUp::CheckNominalRange() {
  runtime::DTMContext& context = *GetDtmContext();
  // Type 0 (or nothing entered) compares the nominal travel with its range end, and type 1
  // compares the nominal angle with its range end. Any other number, or text, returns without a
  // check.
  const std::optional<double> type =
      ActuatorTypeOf(context.Parameters().Item(kActuatorType)->IPrivateDataElement_TransientValue());
  // The pair follows the actuator, not the field that was left.
  const char* nominal_path = nullptr;
  const char* range_path = nullptr;
  const char* larger = nullptr;
  const char* smaller = nullptr;
  if (type && *type == 0.0) {
    nominal_path = "SC128Tr2/Par2";
    range_path = "SC128Tr2/Par4";
    larger = "Nennhub_groesser_hubbereich";
    smaller = "Nennhub_kleiner_hubbereich";
  } else if (type && *type == 1.0) {
    nominal_path = "SC128Tr1/Par1";
    range_path = "SC128Tr1/Par3";
    larger = "Nennwinkel_groesser_winkelbereich";
    smaller = "Nennwinkel_kleiner_winkelbereich";
  } else {
    return;
  }
  const DataElementPtr nominal = context.Parameters().Item(nominal_path);
  const DataElementPtr range_end = context.Parameters().Item(range_path);
  // Empty values count as 0, so an empty range end with a positive nominal value leads to the
  // larger-than question.
  const double n = NumberOf(nominal->IPrivateDataElement_TransientValue());
  const double e = NumberOf(range_end->IPrivateDataElement_TransientValue());
  // Example: nominal 60 with range end 40 asks a question, and only Yes copies 60 into the range
  // end. Nominal 30 with range end 40 shows information and then copies 30. Equal values return
  // with no box.
  if (n > e) {
    if (context.MessageBox(LanguageHelpers::GetLangText(context, larger),
                           runtime::kStyleYesNoQuestionSecondDefault) !=
        runtime::kIdYes) {
      return;
    }
  } else if (n < e) {
    // Told, not asked: the range end follows the nominal value either way.
    context.MessageBox(LanguageHelpers::GetLangText(context, smaller),
                       runtime::kStyleOkInformationSecondDefault);
  } else {
    return;
  }
  // The nominal's transient value itself is written, not the number derived from it, and the
  // change is reported through Parameters().NotifyChanged.
  range_end->IPrivateDataElement_TransientValue(nominal->IPrivateDataElement_TransientValue());
  context.Parameters().NotifyChanged(range_end, "");
}

}  // namespace dtm
