// The start-up settings page: the check of the nominal travel or angle
// against the end of its working range when a nominal field is left, the
// Enter key in those fields, the rotary actuator's own help texts, the tabs
// and the navigation map, and the captions in both languages.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "component/datamodel/data_element.h"
#include "component/ui/parameters/ctl_start_up.h"
#include "platform/controls/navigation.h"
#include "tests/component/dtm/dtm_fixture.h"
#include "tests/component/ui/notice_listener.h"

namespace dtm::testing {
namespace {

// The actuator type element. In the cases below, 0 and empty mean linear, 1 means rotary, and any
// other value gets no check.
constexpr const char* kType = "SC130Tr1/Par2";
constexpr const char* kTravel = "SC128Tr2/Par2";
constexpr const char* kTravelEnd = "SC128Tr2/Par4";
constexpr const char* kAngle = "SC128Tr1/Par1";
constexpr const char* kAngleEnd = "SC128Tr1/Par3";

// The two Larger texts are questions and the two Smaller texts are statements: the check asks
// before raising a range end, but lowers it without asking.
constexpr const char* kTravelLarger =
    "The rated travel is greater than the end of the travel range. Set the end of the travel "
    "range to the rated travel?";
constexpr const char* kTravelSmaller =
    "The rated travel is smaller than the end of the travel range. The end of the travel range "
    "is set to the rated travel.";
constexpr const char* kAngleLarger =
    "The rated angle is greater than the end of the angle range. Set the end of the angle range "
    "to the rated angle?";
constexpr const char* kAngleSmaller =
    "The rated angle is smaller than the end of the angle range. The end of the angle range is "
    "set to the rated angle.";

class StartUpPage : public DtmFixture {
 protected:
  ~StartUpPage() override {
    try {
      Context().GUIMan().CloseAllGUIs();
    } catch (...) {
    }
  }
  StartUpPage() {
    SetUpInstance();
    dtm_->IDtm_SetLanguage(1033);
    page_ = std::make_shared<ctlStartUp>(&services_);
  }

  // Messages produced by opening are dropped, so Boxes shows only what the test triggers.
  void Open() {
    ASSERT_TRUE(page_->IDtmActiveXControl_Init("3", "", dtm_));
    messages_.entries.clear();
  }

  // The path must name an element, because the cast result is dereferenced without a check.
  clsDataElement& Element(const char* path) {
    return *std::dynamic_pointer_cast<clsDataElement>(Context().Parameters().Item(path));
  }
  // Straight into the data set, as no rule would follow it.
  void Put(const char* path, const com::Variant& value) { Element(path).TransientValue = value; }
  // An empty transient value gives nullopt, so a case can expect "nothing there" rather than 0.
  std::optional<double> Get(const char* path) {
    const com::Variant& value = Element(path).TransientValue;
    if (value.IsEmpty()) return std::nullopt;
    return value.ToDouble();
  }

  // The whole entry is kept, so a test can check the box's style as well as its text.
  std::vector<runtime::RecordingMessageSink::Entry> Boxes() const {
    std::vector<runtime::RecordingMessageSink::Entry> boxes;
    for (const auto& entry : messages_.entries) {
      if (entry.kind == runtime::RecordingMessageSink::Entry::kBox) boxes.push_back(entry);
    }
    return boxes;
  }

  std::shared_ptr<controls::Navigation> Navigation() {
    return com::QueryInterface<controls::Navigation>(Context().DTMState()->GetProperty("Navigation"));
  }

  std::shared_ptr<ctlStartUp> page_;
};

// ---- The range check -------------------------------------------------------------------------

struct RangeCase {
  const char* name;
  com::Variant type;
  // The index of the field whose LostFocus is raised.
  std::int16_t field;  // the field left
  com::Variant travel, travel_end, angle, angle_end;
  // Queued as the reply to the box the check shows.
  std::int32_t answer;
  const char* box;  // nullptr: none
  std::int32_t style;
  // The expected range ends after the check; nullopt means the value is empty.
  std::optional<double> travel_end_after, angle_end_after;
  const char* notified;  // the element whose change is told; nullptr: none
};

// In LinearLargerYes, field 2 is left with a travel of 90 above the end of 80; with answer 6 the
// travel end becomes 90, the angle end stays 60 and the travel end's change is told. The same case
// with answer 7 keeps 80 and tells nothing. In NoNominalTravelIsZero the empty travel counts as 0,
// which is below 80, so the travel end takes the empty value and Get returns nullopt. For a rotary
// type, fields 2 and 3 both check the angle pair.
const RangeCase kRangeCases[] = {
    // Linear actuator: the travel pair, whichever nominal field was left.
    {"LinearLargerYes", 0, 2, 90.0, 80.0, 70.0, 60.0, 6, kTravelLarger, 292, 90, 60, kTravelEnd},
    {"LinearLargerNo", 0, 2, 90.0, 80.0, 70.0, 60.0, 7, kTravelLarger, 292, 80, 60, nullptr},
    {"LinearSmallerIsTold", 0, 2, 60.0, 80.0, 70.0, 60.0, 1, kTravelSmaller, 320, 60, 60, kTravelEnd},
    {"LinearSmallerWhateverTheAnswer", 0, 2, 60.0, 80.0, 70.0, 60.0, 7, kTravelSmaller, 320, 60, 60,
     kTravelEnd},
    {"LinearEqual", 0, 2, 80.0, 80.0, 70.0, 60.0, 6, nullptr, 0, 80, 60, nullptr},
    {"LinearFromTheAngleField", 0, 3, 90.0, 80.0, 70.0, 60.0, 6, kTravelLarger, 292, 90, 60,
     kTravelEnd},
    // Rotary actuator: the angle pair.
    {"RotaryLargerYes", 1, 3, 90.0, 80.0, 70.0, 60.0, 6, kAngleLarger, 292, 80, 70, kAngleEnd},
    {"RotaryLargerNo", 1, 3, 90.0, 80.0, 70.0, 60.0, 7, kAngleLarger, 292, 80, 60, nullptr},
    {"RotarySmaller", 1, 3, 90.0, 80.0, 30.0, 60.0, 1, kAngleSmaller, 320, 80, 30, kAngleEnd},
    {"RotaryEqual", 1, 3, 90.0, 80.0, 60.0, 60.0, 6, nullptr, 0, 80, 60, nullptr},
    {"RotaryFromTheTravelField", 1, 2, 90.0, 80.0, 70.0, 60.0, 6, kAngleLarger, 292, 80, 70,
     kAngleEnd},
    // Nothing entered counts as 0; no actuator type is a linear one.
    {"NoTypeIsLinear", com::Variant(), 2, 90.0, 80.0, 70.0, 60.0, 6, kTravelLarger, 292, 90, 60,
     kTravelEnd},
    {"NoNominalTravelIsZero", 0, 2, com::Variant(), 80.0, 70.0, 60.0, 1, kTravelSmaller, 320,
     std::nullopt, 60, kTravelEnd},
    {"NoRangeEndIsZero", 0, 2, 90.0, com::Variant(), 70.0, 60.0, 6, kTravelLarger, 292, 90, 60,
     kTravelEnd},
    // Any other actuator, or any other field: no check.
    {"OtherActuatorType", 2, 2, 90.0, 80.0, 70.0, 60.0, 6, nullptr, 0, 80, 60, nullptr},
    {"OtherField", 0, 5, 90.0, 80.0, 70.0, 60.0, 6, nullptr, 0, 80, 60, nullptr},
    {"SupervisionField", 0, 20, 90.0, 80.0, 70.0, 60.0, 6, nullptr, 0, 80, 60, nullptr},
};

class RangeCheck : public StartUpPage, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeCheck, LeavingANominalFieldKeepsTheRangeEndInStep) {
  const RangeCase& c = GetParam();
  Open();
  Put(kType, c.type);
  Put(kTravel, c.travel);
  Put(kTravelEnd, c.travel_end);
  Put(kAngle, c.angle);
  Put(kAngleEnd, c.angle_end);
  // A listener registered under "ear" records the names of the elements whose change the page
  // announces.
  auto listener = std::make_shared<NoticeListener>();
  Context().GUIMan().RegisterGUI("ear", listener, true);
  // Queued before the event, so the box raised during LostFocus takes this answer.
  messages_.answers.push_back(c.answer);

  // Raising LostFocus directly runs the check without moving the focus anywhere.
  page_->Field(c.field)->Raise("LostFocus");

  const auto boxes = Boxes();
  if (c.box) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.box);
    EXPECT_EQ(boxes[0].style, c.style);
  } else {
    EXPECT_TRUE(boxes.empty());
  }
  EXPECT_EQ(Get(kTravelEnd), c.travel_end_after);
  EXPECT_EQ(Get(kAngleEnd), c.angle_end_after);
  std::vector<std::string> ends;
  for (const std::string& name : listener->heard) {
    // Only notices about the two range ends are counted; notices about other elements are ignored.
    if (name == kTravelEnd || name == kAngleEnd) ends.push_back(name);
  }
  EXPECT_EQ(ends, c.notified ? std::vector<std::string>{c.notified} : std::vector<std::string>{});
  // The listener is unregistered before it goes out of scope.
  Context().GUIMan().UnregisterGUI("ear");
}

INSTANTIATE_TEST_SUITE_P(Table, RangeCheck, ::testing::ValuesIn(kRangeCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(StartUpPage, LeavingAFieldOfAnUnopenedOrReleasedPageChecksNothing) {
  Put(kType, 0);
  Put(kTravel, 90.0);
  Put(kTravelEnd, 80.0);
  // Before Open, and again after release, leaving field 2 neither shows a box nor changes the
  // travel end of 80.
  page_->Field(2)->Raise("LostFocus");
  Open();
  ASSERT_TRUE(page_->IDtmActiveXControl_PrepareToRelease());
  page_->Field(2)->Raise("LostFocus");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Get(kTravelEnd), 80.0);
}

// ---- Enter in the nominal fields -----------------------------------------------------------

struct EnterCase {
  const char* name;
  std::int16_t field;
  std::int32_t key;
  bool first_field_hidden;
  // Whether the travel question box appears.
  bool checked;             // the question comes
  std::int16_t focus_after;  // the field that has the focus then
};

// Key 13 is Enter. When field 0 is hidden the focus cannot move there, so the check runs at once
// and the focus stays on field 2.
const EnterCase kEnterCases[] = {
    {"EnterOnTravelMovesToTheFirstField", 2, 13, false, true, 0},
    {"EnterOnAngleMovesToTheFirstField", 3, 13, false, true, 0},
    {"EnterElsewhereMovesNothing", 5, 13, false, false, 5},
    {"AnotherKeyMovesNothing", 2, 'a', false, false, 2},
    // The first field cannot take the focus: the check runs at once.
    {"FirstFieldHiddenChecksAtOnce", 2, 13, true, true, 2},
};

class EnterKey : public StartUpPage, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterKey, LeavesTheNominalFieldForTheCheck) {
  const EnterCase& c = GetParam();
  Open();
  Put(kType, 0);
  Put(kTravel, 90.0);
  Put(kTravelEnd, 80.0);
  Put(kAngle, 70.0);
  Put(kAngleEnd, 60.0);
  forms::CollectingErrorSink sink;
  page_->SetErrorSink(&sink);
  // Field 0 and the field under test are made visible, so that SetFocus and the move to field 0
  // can take effect.
  for (std::int16_t index : {std::int16_t{0}, c.field}) page_->Field(index)->SetVisible(true);
  if (c.first_field_hidden) page_->Field(0)->SetVisible(false);
  page_->Field(c.field)->SetFocus();
  // A queued 7, as in LinearLargerNo, leaves the travel end at 80.
  messages_.answers.push_back(7);

  page_->Field(c.field)->UserKeyPress(c.key);

  // No failure may reach the page's error sink during the key press.
  EXPECT_TRUE(sink.Failures().empty());
  const auto boxes = Boxes();
  if (c.checked) {
    ASSERT_EQ(boxes.size(), 1u);
    // The type is linear and the travel of 90 exceeds the end of 80, so even from the angle field
    // 3 the question is about the travel.
    EXPECT_EQ(boxes[0].text, kTravelLarger);
  } else {
    EXPECT_TRUE(boxes.empty());
  }
  EXPECT_TRUE(page_->Field(c.focus_after)->HasFocus());
  // The page is given nullptr again before sink, a local, is destroyed.
  page_->SetErrorSink(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, EnterKey, ::testing::ValuesIn(kEnterCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- The rotary actuator's texts -------------------------------------------------------------

TEST_F(StartUpPage, ARotaryActuatorsTextsAreShownWithTheLanguageChange) {
  struct Case {
    const char* name;
    com::Variant type;
    const char* max_prompt;
    const char* max_description;
    const char* code_description;
    const char* fail_safe_description;
  };
  const Case cases[] = {
      {"Rotary", 1, "Max. angle",
       "Maximum rotation angle reached, in % of the rated angle, determined during initialization",
       "Design of the cam disc of the angle pick-off with integrated mounting on a rotary actuator",
       "Direction of rotation of the rotary actuator on failure of the air supply or the auxiliary "
       "power: counter-clockwise or clockwise"},
      // The linear texts stay as the data set has them.
      {"Linear", 0, "Max. travel/angle",
       "Maximum travel reached, in % of the rated travel, determined during initialization",
       "Design of the travel pick-off with integrated mounting",
       "Fail-safe position of the actuator on failure of the air supply or the auxiliary power"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The data set's own linear texts first, then the page's change alone.
    Put(kType, 0);
    dtm_->IDtm_SetLanguage(1031);
    dtm_->IDtm_SetLanguage(1033);
    // ASSERT makes sure every case starts from the linear prompt.
    ASSERT_EQ(page_->Field(4)->LabelText(), "Max. travel/angle");
    Put(kType, c.type);
    // The language change goes to the page directly, not through the DTM, so only the page's own
    // text update runs.
    page_->IPrivateGUI_SetLanguage(9);
    EXPECT_EQ(Element("SC128Tr14/Par2").Prompt, c.max_prompt);
    EXPECT_EQ(Element("SC128Tr14/Par2").Description, c.max_description);
    EXPECT_EQ(Element("SC130Tr2/Par1").Description, c.code_description);
    EXPECT_EQ(Element("SC130Tr6/Par1").Description, c.fail_safe_description);
    // The field shows the text of this very change, not of the one before.
    EXPECT_EQ(page_->Field(4)->LabelText(), c.max_prompt);
  }
}

TEST_F(StartUpPage, AHelpKeyTheDictionaryLacksLeavesTheTextEmpty) {
  Open();
  Put(kType, 1);
  // The dictionary has just one entry. The prompt takes that entry's label "Angle", while each
  // description is left empty.
  ASSERT_TRUE(Context().Dictionary().LoadXml(
      R"(<dictionary language="9"><section name="keys">)"
      R"(<entry key="ctlStartUp_parMaxAngleHelp" text="x" label="Angle"/>)"
      R"(</section></dictionary>)"));
  ASSERT_TRUE(Context().Dictionary().SelectLanguage(9));
  page_->IPrivateGUI_SetLanguage(9);
  EXPECT_EQ(Element("SC128Tr14/Par2").Prompt, "Angle");
  EXPECT_EQ(Element("SC128Tr14/Par2").Description, "");
  EXPECT_EQ(Element("SC130Tr2/Par1").Description, "");
  EXPECT_EQ(Element("SC130Tr6/Par1").Description, "");
}

// ---- Tabs, captions and navigation ----------------------------------------------------------

std::string VisibleFrames(const ctlStartUp& page) {
  // The names of the visible frames among the four, in a fixed order and separated by spaces, so a
  // single string shows which tab is active.
  std::string out;
  for (forms::Frame* frame :
       {&page.frmStartUp(), &page.frmDiagnosis(), &page.frmErrCtrl(), &page.frmFailResp()}) {
    if (frame->Visible()) out += (out.empty() ? "" : " ") + frame->Name();
  }
  return out;
}

TEST_F(StartUpPage, EachTabShowsItsOwnFrames) {
  Open();
  // Tab 1 shows frmStartUp and frmDiagnosis, and tab 2 shows frmErrCtrl and frmFailResp; tabs are
  // counted from 1.
  EXPECT_EQ(VisibleFrames(*page_), "frmStartUp frmDiagnosis");
  page_->TabStrip().SetTabSelected(2, true);
  EXPECT_EQ(VisibleFrames(*page_), "frmErrCtrl frmFailResp");
  page_->TabStrip().SetTabSelected(1, true);
  EXPECT_EQ(VisibleFrames(*page_), "frmStartUp frmDiagnosis");
}

TEST_F(StartUpPage, CaptionsFollowTheLanguage) {
  struct Case {
    std::int32_t language;
    std::vector<std::string> tabs;
    std::vector<std::string> frames;
  };
  const Case cases[] = {
      {1033,
       {"&Start-up", "&Error supervision"},
       {"Start-up", "Diagnosis", "Error supervision", "Failure response"}},
      {1031,
       {"&Inbetriebnahme", "&Fehlerüberwachung"},
       {"Inbetriebnahme", "Diagnose", "Fehlerüberwachung", "Ausfallverhalten"}},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    dtm_->IDtm_SetLanguage(c.language);
    // The captions of tabs 1 and 2 are checked in both languages.
    EXPECT_EQ((std::vector<std::string>{page_->TabStrip().TabItem(1).caption,
                                        page_->TabStrip().TabItem(2).caption}),
              c.tabs);
    EXPECT_EQ((std::vector<std::string>{page_->frmStartUp().Caption(), page_->frmDiagnosis().Caption(),
                                        page_->frmErrCtrl().Caption(), page_->frmFailResp().Caption()}),
              c.frames);
  }
}

TEST_F(StartUpPage, TheFieldsShowTheirElementsWithTheirFormats) {
  struct Case {
    std::int16_t index;
    const char* tag;
    const char* format;
  };
  const Case cases[] = {{0, "SC130Tr1/Par2", ""},   {3, "SC128Tr1/Par1", "0.0"},
                        {14, "SC128Tr13/Par3", "0.0"}, {20, "SC128Tr11/Par4", "0.0"},
                        {21, "SC128Tr11/Par3", "0"},   {30, "SC130Tr4/Par4", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The fields and their formats are already there before Open.
    ASSERT_NE(page_->Field(c.index), nullptr);
    EXPECT_EQ(page_->Field(c.index)->ParameterTag(), c.tag);
    EXPECT_EQ(page_->Field(c.index)->ValueFormat(), c.format);
  }
  // Indices 15, 19 and 31 have no field.
  for (std::int16_t missing : {std::int16_t{15}, std::int16_t{19}, std::int16_t{31}}) EXPECT_EQ(page_->Field(missing), nullptr) << missing;
  Open();
  // After opening, the site holds 26 links.
  EXPECT_EQ(page_->ParamSite().Links().size(), 26u);
}

TEST_F(StartUpPage, NavigationChoosesTheTabOfTheControl) {
  struct Case {
    const char* path;
    bool select;
    std::size_t from_tab;
    std::size_t tab;
  };
  // ctlParameter(19) selects tab 1 from tab 2, and ctlParameter(20) selects tab 2 from tab 1. With
  // select false the tab stays as it was. TabStrip and ctlParamHelp1 keep the current tab. A path
  // under ctlOther changes nothing.
  const Case cases[] = {
      {"ctlParameter(19)", true, 2, 1},   {"ctlParameter(20)", true, 1, 2},
      {"ctlStartUp.ctlParameter(30)", true, 1, 2},
      {"frmStartUp", true, 2, 1},         {"frmDiagnosis", true, 2, 1},
      {"frmErrCtrl", true, 1, 2},         {"frmFailResp", true, 1, 2},
      {"TabStrip", true, 2, 2},           {"ctlParamHelp1", true, 1, 1},
      {"ctlParameter(20)", false, 1, 1},  {"frmStartUp", false, 2, 2},
      {"ctlOther.ctlParameter(20)", true, 1, 1},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.select ? " selected" : " shown"));
    // Each case starts from a set tab, so a switch or its absence can be seen.
    page_->TabStrip().SetTabSelected(c.from_tab, true);
    page_->IPrivateNavigation_ShowControl(c.path, c.select, "");
    EXPECT_EQ(page_->TabStrip().SelectedIndex(), c.tab);
    EXPECT_EQ(VisibleFrames(*page_), c.tab == 1 ? "frmStartUp frmDiagnosis" : "frmErrCtrl frmFailResp");
  }
}

TEST_F(StartUpPage, FoundFieldsCarryThePagePathTheCallerGives) {
  Open();
  auto navigation = Navigation();
  page_->Field(2)->SetVisible(true);
  // The caller's prefix "ctlOffline.ctlStartUp" goes in front of both the key and the control path
  // of the found field.
  const auto found = page_->IPrivateNavigation_FindParameters(*navigation, "", "ctlOffline.ctlStartUp");
  const auto field = found->Find<controls::DictKeyList>("ctlOffline.ctlStartUp.ctlParameter(2)");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->ControlPath(), "ctlOffline.ctlStartUp.ctlParameter(2)");
}

TEST_F(StartUpPage, LeavingControlsShowsThemInTheHelpPanel) {
  Open();
  auto navigation = Navigation();
  navigation->RecordCalls();
  page_->TabStrip().Raise("LostFocus");
  page_->frmErrCtrl().Raise("Click");
  page_->Field(5)->Raise("LostFocus");
  // Each leave or click gives one ShowControl call with the control's own name and False, in the
  // order of the events.
  EXPECT_EQ(navigation->Calls(), (std::vector<std::string>{"ShowControl(,Nothing,TabStrip,False)",
                                                           "ShowControl(,Nothing,frmErrCtrl,False)",
                                                           "ShowControl(,Nothing,ctlParameter(5),False)"}));
}

}  // namespace
}  // namespace dtm::testing
