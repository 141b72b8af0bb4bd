/*
 * Tests Navigation, which pages share to find, show and select controls by path, and to list the
 * dictionary keys and parameter fields of a control collection. A path is dot-separated names, the
 * last possibly a control-array member with an index, and it may start with a caller's key and
 * page names. FindControl, ControlName, ControlIndex and IsPathValid each read only the part the
 * receiving page needs. A target set by SetTarget stands in for an empty path and is used up only
 * when its control is selected. ShowControl searches a collection and hands the rest of a path to
 * a hosted page chosen by name.
 */
#include "platform/controls/navigation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/platform/controls/page_doubles.h"
#include "tests/testing/raised.h"

namespace dtm::controls {
namespace {

using testing::Button;
using testing::Field;
using testing::Frame;
using testing::HostedPage;

// The controls of one page: two frames, a button, three fields of a
// control array, a tab strip and a chart.
forms::Controls IdentControls() {
  // Positions matter to the tests: [1] is the button, and [2], [3] and [4] are the fields with
  // indices 0, 20 and 40, each with an element path and a label.
  return {Frame("frmIdentOperUnit"),
          Button("cmdSetPollAddr"),
          std::make_shared<Field>(0, "~/Address", "Kurzadresse"),
          std::make_shared<Field>(20, "UC000/ManuId", "Hersteller"),
          std::make_shared<Field>(40, "SC128Tr13/Par2", "Seriennummer"),
          std::make_shared<forms::TabStrip>(
              "TabStrip", std::vector<forms::TabStrip::Tab>{{"a", "A"}, {"b", "B"}}),
          Frame("frmValve"),
          std::make_shared<forms::Control>(forms::ControlKind::kOther, "Trend1")};
}

// ------------------------------------------------------------ FindControl

struct FindCase {
  const char* name;
  // Read, then written back in its normal form.
  const char* path;
  // Used only when path is empty.
  const char* search;
  // Used only when path and search are both empty.
  const char* target;
  bool found;
  const char* path_after;
};

// The normal form drops every page name before the control and leading zeros in an index:
// "ctlOffline.ctlOfflineParams.Trend1" becomes "Trend1", and "ctlParameter(020)" becomes
// "ctlParameter(20)". A path outside the grammar, such as one with an empty name between dots,
// returns false and stays as it was.
const FindCase kFindCases[] = {
    {"PageAndControl", "ctlOfflineParams.Trend1", "", "", true, "Trend1"},
    {"CallerKeyAndControl", "ctlOffline.ctlOfflineParams.Trend1", "", "", true, "Trend1"},
    {"ArrayMember", "ctlIdent.ctlParameter(020)", "", "", true, "ctlParameter(20)"},
    {"AlreadyNormal", "cmdNext", "", "", true, "cmdNext"},
    {"PathBeforeSearch", "ctlIdent.frmValve", "ctlIdent.cmdSetPollAddr", "", true, "frmValve"},
    {"SearchWhenNoPath", "", "ctlIdent.cmdSetPollAddr", "ctlIdent.frmValve", true,
     "cmdSetPollAddr"},
    {"TargetWhenNeither", "", "", "ctlIdent.ctlParameter(40)", true, "ctlParameter(40)"},
    {"NothingAtAll", "", "", "", false, ""},
    {"OutsideTheGrammar", "ctlIdent..x", "", "", false, "ctlIdent..x"},
};

class FindControl : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindControl, WritesTheNormalFormBack) {
  const FindCase& c = GetParam();
  Navigation navigation;
  navigation.SetTarget(c.target);
  std::string path = c.path;
  // The first argument is nullptr in every call of this file.
  EXPECT_EQ(navigation.FindControl(nullptr, c.search, path), c.found);
  EXPECT_EQ(path, c.path_after);
  EXPECT_EQ(navigation.Target(), c.target) << "finding does not use the target up";
}

INSTANTIATE_TEST_SUITE_P(Table, FindControl, ::testing::ValuesIn(kFindCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ ControlName, IsPathValid

struct NameCase {
  const char* name;
  const char* path;
  const char* target;
  const char* control_name;
  // -1 when the name has no index or the path is outside the grammar.
  std::int32_t control_index;
};

// With several names the receiving page drops the first and takes the next:
// "ctlOffline.ctlIdent.ctlParameter(3)" gives "ctlIdent", which has no index, so -1. A single name
// is taken as it is. An empty path reads the target the same way, so
// "ctlOffline.ctlStartUp.frmErrCtrl" gives "ctlStartUp".
const NameCase kNameCases[] = {
    {"NormalForm", "ctlParameter(19)", "", "ctlParameter", 19},
    {"PagePath", "ctlStartUp.ctlParameter(20)", "", "ctlParameter", 20},
    {"ContainerSeesItsChild", "ctlOffline.ctlIdent.ctlParameter(3)", "", "ctlIdent", -1},
    {"NoIndex", "ctlOffline.frmValve", "", "frmValve", -1},
    {"EmptyIsTheTarget", "", "ctlOffline.ctlStartUp.frmErrCtrl", "ctlStartUp", -1},
    {"EmptyWithoutTarget", "", "", "", -1},
    {"OutsideTheGrammar", "ctlParameter(x)", "", "", -1},
};

class ControlNameAndIndex : public ::testing::TestWithParam<NameCase> {};

TEST_P(ControlNameAndIndex, AreThoseTheReceivingPageSees) {
  const NameCase& c = GetParam();
  Navigation navigation;
  navigation.SetTarget(c.target);
  EXPECT_EQ(navigation.ControlName(c.path), c.control_name);
  EXPECT_EQ(navigation.ControlIndex(c.path), c.control_index);
}

INSTANTIATE_TEST_SUITE_P(Table, ControlNameAndIndex, ::testing::ValuesIn(kNameCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct ValidCase {
  const char* name;
  // The name of the page asking, or a caller's path to it.
  const char* page;
  const char* path;
  const char* target;
  bool valid;
};

// A path is valid when it starts with the page's name or its caller's page path, or is a lone
// control name. An empty path is judged by the target, and with no target it is not valid.
// "ctlStatus." fails because its last name is empty.
const ValidCase kValidCases[] = {
    {"OwnPage", "ctlStartUp", "ctlStartUp.frmErrCtrl", "", true},
    {"OtherPage", "ctlStartUp", "ctlIdent.frmValve", "", false},
    {"ControlAlone", "ctlTrend", "Trend1", "", true},
    {"ContainerForItsChild", "ctlOffline", "ctlOffline.ctlIdent.frmValve", "", true},
    {"CallersPagePath", "ctlOffline.ctlIdent", "ctlOffline.ctlIdent.frmValve", "", true},
    {"EmptyWithTargetOfThePage", "ctlOffline", "", "ctlOffline.ctlIdent.frmValve", true},
    {"EmptyWithTargetOfAnother", "ctlStatus", "", "ctlOffline.ctlIdent.frmValve", false},
    {"EmptyWithoutTarget", "ctlStatus", "", "", false},
    {"OutsideTheGrammar", "ctlStatus", "ctlStatus.", "", false},
};

class IsPathValid : public ::testing::TestWithParam<ValidCase> {};

TEST_P(IsPathValid, TakesThePagesNameOrTheCallersPagePath) {
  const ValidCase& c = GetParam();
  Navigation navigation;
  navigation.SetTarget(c.target);
  EXPECT_EQ(navigation.IsPathValid(nullptr, c.page, c.path), c.valid);
}

INSTANTIATE_TEST_SUITE_P(Table, IsPathValid, ::testing::ValuesIn(kValidCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ------------------------------------------------------------ ShowControl

class ShowControl : public ::testing::Test {
 protected:
  Navigation navigation_;
  // GoogleTest builds a fresh fixture for each test, so each starts from unmodified controls and a
  // Navigation with no target.
  forms::Controls controls_ = IdentControls();
};

// The flag decides selection only: with false the control is still found and shown. Names match
// without regard to case, and the shown path keeps the spelling passed. An array member needs its
// exact index, so "(21)" and the bare array name find nothing.
TEST_F(ShowControl, FindsTheControlOfThePathAndSelectsOnlyWhenAsked) {
  struct Case {
    const char* path;
    bool show;
    bool found;
    const char* shown;
    const char* selected;
  };
  const Case cases[] = {
      {"ctlIdent.ctlParameter(20)", true, true, "ctlParameter(20)", "ctlParameter(20)"},
      {"ctlParameter(40)", false, true, "ctlParameter(40)", ""},
      {"ctlIdent.FRMVALVE", true, true, "FRMVALVE", "FRMVALVE"},
      {"ctlIdent.ctlParameter(21)", true, false, "", ""},
      {"ctlIdent.ctlParameter", true, false, "", ""},
      {"ctlIdent.frmSeparator", true, false, "", ""},
  };
  for (const Case& c : cases) {
    // A fresh Navigation per case keeps shown and selected controls from carrying into the next
    // case.
    Navigation navigation;
    EXPECT_EQ(navigation.ShowControl(nullptr, c.path, &controls_, nullptr, c.show), c.found)
        << c.path;
    EXPECT_EQ(navigation.ShownPath(), c.shown) << c.path;
    EXPECT_EQ(navigation.SelectedPath(), c.selected) << c.path;
  }
}

// Given a control, ShowControl shows it directly, with no path or collection; it is shown but not
// selected.
TEST_F(ShowControl, ShowsTheControlItselfForTheFocusEcho) {
  navigation_.RecordCalls();
  const forms::ControlPtr button = controls_[1];
  EXPECT_TRUE(navigation_.ShowControl(nullptr, "", nullptr, button, false));
  EXPECT_EQ(navigation_.ShownControl(), button);
  EXPECT_EQ(navigation_.ShownPath(), "cmdSetPollAddr");
  EXPECT_EQ(navigation_.SelectedControl(), nullptr);
  EXPECT_EQ(navigation_.Calls(), (std::vector<std::string>{"ShowControl(,Nothing,cmdSetPollAddr,False)"}));
}

// The object lives as long as its DTM and every page calls it: it keeps
// no call unless a test asks.
TEST_F(ShowControl, KeepsTheCallsOnlyWhenAsked) {
  std::string path;
  navigation_.ShowControl(nullptr, "cmdSetPollAddr", &controls_, nullptr, true);
  navigation_.FindControl(nullptr, "ctlIdent.cmdSetPollAddr", path);
  navigation_.ControlName("Trend1");
  EXPECT_TRUE(navigation_.Calls().empty());
  // Only calls made after RecordCalls are logged, so the three before leave Calls empty.
  navigation_.RecordCalls();
  navigation_.ControlIndex("Trend1");
  EXPECT_EQ(navigation_.Calls(), (std::vector<std::string>{"ControlIndex(Trend1)"}));
}

TEST_F(ShowControl, WithoutACollectionFindsNothing) {
  EXPECT_FALSE(navigation_.ShowControl(nullptr, "ctlIdent.frmValve", nullptr, nullptr, true));
  EXPECT_EQ(navigation_.ShownControl(), nullptr);
}

// Showing without selection leaves the target pending. Showing it with selection selects field 0,
// controls_[2], and clears the target, so a third call has nothing to show.
TEST_F(ShowControl, TheEmptyPathShowsTheTargetAndUsesItUp) {
  navigation_.SetTarget("ctlIdent.ctlParameter(0)");
  EXPECT_TRUE(navigation_.ShowControl(nullptr, "", &controls_, nullptr, false));
  EXPECT_EQ(navigation_.Target(), "ctlIdent.ctlParameter(0)") << "not selected: still pending";
  EXPECT_TRUE(navigation_.ShowControl(nullptr, "", &controls_, nullptr, true));
  EXPECT_EQ(navigation_.SelectedControl(), controls_[2]);
  EXPECT_EQ(navigation_.Target(), "");
  EXPECT_FALSE(navigation_.ShowControl(nullptr, "", &controls_, nullptr, true));
}

TEST_F(ShowControl, SelectingTheTargetByItsPathAlsoUsesItUp) {
  navigation_.SetTarget("ctlIdent.frmValve");
  // The page name in the path matches the target's without regard to case.
  EXPECT_TRUE(navigation_.SelectControl(nullptr, "CTLIDENT.frmValve", &controls_, nullptr, true));
  EXPECT_EQ(navigation_.Target(), "");
}

TEST_F(ShowControl, AControlNotFoundLeavesTheTargetPending) {
  navigation_.SetTarget("ctlStatus.lblStatus(2)");
  EXPECT_FALSE(navigation_.ShowControl(nullptr, "", &controls_, nullptr, true));
  EXPECT_EQ(navigation_.Target(), "ctlStatus.lblStatus(2)");
}

// The container's own name, ctlOffline, is the target's first name, and the second picks the
// hosted page by name. That page is asked with the rest, "ctlIdent.ctlParameter(20)", and startup
// is never asked. The field it selects is ident's controls[3], the one with index 20.
TEST_F(ShowControl, HandsTheRestOfThePathToAHostedPage) {
  auto ident = std::make_shared<HostedPage>("ctlIdent", navigation_, IdentControls());
  auto startup = std::make_shared<HostedPage>("ctlStartUp", navigation_, IdentControls());
  const forms::Controls container = {std::make_shared<forms::TabStrip>("TabStrip"), ident,
                                     startup};
  navigation_.SetTarget("ctlOffline.ctlIdent.ctlParameter(20)");

  EXPECT_TRUE(navigation_.ShowControl(nullptr, "", &container, nullptr, true));
  EXPECT_EQ(ident->asked, std::vector<std::string>{"ctlIdent.ctlParameter(20)"});
  EXPECT_TRUE(startup->asked.empty());
  EXPECT_EQ(navigation_.SelectedControl(), ident->Controls()[3]);
  EXPECT_EQ(navigation_.Target(), "") << "the container's show used the target up";
}

// Reset(1) between rows clears the previous row's target and controls. The hosted page named by
// the target is the tab chosen. "ctlStatus" names none of them and "frmSeparator" is not among
// ctlStartUp's controls, so those two rows return false and keep the target.
TEST_F(ShowControl, BothPairsOfHostedPagesReachTheirControls) {
  auto ident = std::make_shared<HostedPage>("ctlIdent", navigation_, IdentControls());
  auto startup = std::make_shared<testing::ValidatingPage>("ctlStartUp", navigation_,
                                                           IdentControls());
  const forms::Controls container = {ident, startup};
  struct Case {
    const char* target;
    const char* tab_name;  // what the container chooses its tab by
    bool shown;
    const char* selected;
  };
  const Case cases[] = {
      {"ctlOffline.ctlStartUp.ctlParameter(40)", "ctlStartUp", true, "ctlParameter(40)"},
      {"ctlOffline.ctlIdent.frmValve", "ctlIdent", true, "frmValve"},
      {"ctlOffline.ctlStartUp.frmSeparator", "ctlStartUp", false, ""},
      {"ctlOffline.ctlStatus.frmValve", "ctlStatus", false, ""},
  };
  for (const Case& c : cases) {
    navigation_.Reset(1);
    navigation_.SetTarget(c.target);
    EXPECT_EQ(navigation_.ControlName(""), c.tab_name);
    EXPECT_EQ(navigation_.ShowControl(nullptr, "", &container, nullptr, true), c.shown)
        << c.target;
    EXPECT_EQ(navigation_.SelectedPath(), c.selected) << c.target;
    EXPECT_EQ(navigation_.Target(), c.shown ? "" : c.target) << c.target;
  }
}

TEST_F(ShowControl, AHostedPageThatShowsNothingMakesItFalse) {
  auto ident = std::make_shared<HostedPage>("ctlIdent", navigation_, IdentControls());
  const forms::Controls container = {ident};
  // The hosted page gets the path without the container's name even when its own ShowControl
  // fails.
  EXPECT_FALSE(navigation_.ShowControl(nullptr, "ctlOffline.ctlIdent.ctlParameter(5)",
                                       &container, nullptr, true));
  EXPECT_EQ(ident->asked, std::vector<std::string>{"ctlIdent.ctlParameter(5)"});
}

// Reset(0) also drops the controls InitControl stored.
TEST_F(ShowControl, ResetForgetsTargetAndControls) {
  navigation_.SetTarget("ctlIdent.frmValve");
  navigation_.ShowControl(nullptr, "ctlIdent.frmValve", &controls_, nullptr, true);
  navigation_.InitControl(controls_);
  navigation_.Reset(1);
  EXPECT_EQ(navigation_.Target(), "");
  EXPECT_EQ(navigation_.ShownControl(), nullptr);
  EXPECT_EQ(navigation_.SelectedControl(), nullptr);
  EXPECT_EQ(navigation_.InitControls().size(), controls_.size()) << "kept by a partial reset";
  navigation_.Reset(0);
  EXPECT_TRUE(navigation_.InitControls().empty());
}

// ------------------------------------------------------------ GetDictKeys, FindParameters

TEST(GetDictKeys, GivesTheCaptionKeysUnderTheControlPaths) {
  // Entries are keyed by the key argument, a dot and the control name, and the dictionary key is
  // the prefix followed by the name. A tab strip gives one entry per tab: key "#n", dictionary key
  // ".n", and the strip's own control path. Id equals the key here.
  Navigation navigation;
  const auto keys = navigation.GetDictKeys("ctlIdent", "ctlIdent_", IdentControls());
  struct Row {
    const char* key;
    const char* category;
    const char* dict_key;
    const char* path;
  };
  const Row rows[] = {
      {"ctlIdent.frmIdentOperUnit", "Caption", "ctlIdent_frmIdentOperUnit",
       "ctlIdent.frmIdentOperUnit"},
      {"ctlIdent.cmdSetPollAddr", "Caption", "ctlIdent_cmdSetPollAddr", "ctlIdent.cmdSetPollAddr"},
      {"ctlIdent.TabStrip#1", "Tab", "ctlIdent_TabStrip.1", "ctlIdent.TabStrip"},
      {"ctlIdent.TabStrip#2", "Tab", "ctlIdent_TabStrip.2", "ctlIdent.TabStrip"},
      {"ctlIdent.frmValve", "Caption", "ctlIdent_frmValve", "ctlIdent.frmValve"},
  };
  ASSERT_EQ(keys->Count(), std::size(rows)) << "fields and the chart have no caption key";
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // KeyAt and At count from 1.
    EXPECT_EQ(keys->KeyAt(i + 1), rows[i].key);
    const auto entry = keys->At<DictKeyList>(i + 1);
    ASSERT_TRUE(entry) << rows[i].key;
    EXPECT_EQ(entry->Category(), rows[i].category);
    EXPECT_EQ(entry->DictKey(), rows[i].dict_key);
    EXPECT_EQ(entry->ControlPath(), rows[i].path);
    EXPECT_EQ(entry->Id(), rows[i].key);
  }
}

// An array member puts its index after an underscore in the dictionary key, and in parentheses in
// the entry key and the path.
TEST(GetDictKeys, AnArrayMemberCarriesItsIndexInKeyAndPath) {
  Navigation navigation;
  const forms::Controls controls = {
      std::make_shared<forms::Control>(forms::ControlKind::kLabel, "lblStatus", 2)};
  const auto keys = navigation.GetDictKeys("ctlStatus", "ctlStatus_", controls);
  const auto entry = keys->Find<DictKeyList>("ctlStatus.lblStatus(2)");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->DictKey(), "ctlStatus_lblStatus_2");
  EXPECT_EQ(entry->ControlPath(), "ctlStatus.lblStatus(2)");
}

// With an empty key argument the entry key starts with the dot, while the control path drops it.
TEST(GetDictKeys, WithoutAKeyArgumentAnEntryIsFoundAsThePageSpellsIt) {
  Navigation navigation;
  const auto keys = navigation.GetDictKeys("", "ctlOfflineParams_", {Button("cmdNext")});
  const auto entry = keys->Find<DictKeyList>(".cmdNext");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->ControlPath(), "cmdNext") << "the path stays one of the grammar";
}

// An entry added by hand gets as Id its control path and dictionary key joined by "|", so two keys
// for Trend1 sit side by side. The count of 3 is those two plus cmdNext's entry; Trend1, of kind
// kOther, gave no caption entry.
TEST(GetDictKeys, TwoEntriesAPageAddsForOneControlDifferInTheirIds) {
  Navigation navigation;
  const forms::Controls controls = {Button("cmdNext"),
                                    std::make_shared<forms::Control>(forms::ControlKind::kOther,
                                                                     "Trend1")};
  const auto keys = navigation.GetDictKeys("ctlOffline.ctlOfflineParams", "ctlOfflineParams_",
                                           controls);
  for (const char* dict_key : {"ctlOfflineParams_TrendXScale", "ctlOfflineParams_TrendYAngle"}) {
    auto entry = std::make_shared<DictKeyList>();
    entry->SetCategory("Trend");
    entry->SetDictKey(dict_key);
    entry->SetControlPath("ctlOffline.ctlOfflineParams.Trend1");
    keys->Add(entry, entry->Id());
  }
  EXPECT_EQ(keys->Count(), 3u);
  EXPECT_TRUE(keys->Exists("ctlOffline.ctlOfflineParams.Trend1|ctlOfflineParams_TrendXScale"));
  EXPECT_TRUE(keys->Exists("ctlOffline.ctlOfflineParams.Trend1|ctlOfflineParams_TrendYAngle"));
  // The button's entry is found under the key argument and its name.
  const auto next = keys->Find<DictKeyList>("ctlOffline.ctlOfflineParams.cmdNext");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->DictKey(), "ctlOfflineParams_cmdNext");
}

// Keys keep control order and carry the name passed before the control, and an empty name leaves
// the bare control path. "r" matches all three labels: "Kurzadresse", "Hersteller" and
// "Seriennummer". The empty text matches every field.
TEST(FindParameters, MatchesLabelOrElementPathWithoutRegardToCase) {
  struct Case {
    const char* text;
    const char* name;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"herst", "ctlIdent", {"ctlIdent.ctlParameter(20)"}},
      {"uc000/", "ctlIdent", {"ctlIdent.ctlParameter(20)"}},
      {"r", "ctlOffline.ctlIdent",
       {"ctlOffline.ctlIdent.ctlParameter(0)", "ctlOffline.ctlIdent.ctlParameter(20)",
        "ctlOffline.ctlIdent.ctlParameter(40)"}},
      {"", "", {"ctlParameter(0)", "ctlParameter(20)", "ctlParameter(40)"}},
      {"nothing like it", "ctlIdent", {}},
  };
  for (const Case& c : cases) {
    Navigation navigation;
    const auto found = navigation.FindParameters(c.name, c.text, IdentControls());
    std::vector<std::string> keys;
    // Count and KeyAt count from 1.
    for (std::size_t i = 1; i <= found->Count(); ++i) keys.push_back(found->KeyAt(i));
    EXPECT_EQ(keys, c.keys) << c.text;
  }
}

// Hiding field 0 leaves the fields with indices 20 and 40. An entry's DictKey holds the element
// path and Text the label.
TEST(FindParameters, GivesPathLabelAndElementAndSkipsHiddenFields) {
  forms::Controls controls = IdentControls();
  controls[2]->SetVisible(false);
  Navigation navigation;
  const auto found = navigation.FindParameters("ctlIdent", "", controls);
  ASSERT_EQ(found->Count(), 2u);
  const auto entry = found->At<DictKeyList>(1);
  EXPECT_EQ(entry->Category(), "Parameter");
  EXPECT_EQ(entry->DictKey(), "UC000/ManuId");
  EXPECT_EQ(entry->Text(), "Hersteller");
  EXPECT_EQ(entry->ControlPath(), "ctlIdent.ctlParameter(20)");
}

// A parameter control with only a caption is matched on it, and with no element path its DictKey
// is empty.
TEST(FindParameters, AFieldWithoutNamedTextsGivesItsCaption) {
  auto field = std::make_shared<forms::Control>(forms::ControlKind::kParameter, "ctlParameter", 1);
  field->SetCaption("Nennhub");
  Navigation navigation;
  const auto found = navigation.FindParameters("ctlStartUp", "hub", {field});
  ASSERT_EQ(found->Count(), 1u);
  EXPECT_EQ(found->At<DictKeyList>(1)->Text(), "Nennhub");
  EXPECT_EQ(found->At<DictKeyList>(1)->DictKey(), "");
}

// ------------------------------------------------------------ by name

TEST(DictKeyListByName, TakesItsFieldsAndMakesItsIdOfPathAndKey) {
  // Until Id is set it is built as ControlPath, "|" and DictKey; once set it stays as given. An
  // unknown property raises error 438.
  DictKeyList entry;
  entry.SetProperty("Category", com::Variant("Trend"));
  entry.SetProperty("DictKey", com::Variant("ctlTrend_scaleX"));
  entry.SetProperty("ControlPath", com::Variant("ctlTrend.Trend1"));
  EXPECT_EQ(entry.GetProperty("Id").ToString(), "ctlTrend.Trend1|ctlTrend_scaleX");
  entry.SetProperty("Id", com::Variant("ctlTrend.Trend1"));
  EXPECT_EQ(entry.Id(), "ctlTrend.Trend1");
  EXPECT_EQ(entry.GetProperty("Category").ToString(), "Trend");
  EXPECT_EQ(dtm::testing::ErrorOf([&] { entry.GetProperty("Kind"); }), 438);
}

// Arguments come as Variant arrays, and empty paths fall back to the target: "ctlParameter", 21,
// and a path valid for ctlStartUp. A call short of arguments raises 5, and an unknown member
// raises 438.
TEST(NavigationByName, AnswersThePathMembers) {
  Navigation navigation;
  const com::Variant target[] = {com::Variant("ctlStartUp.ctlParameter(21)")};
  navigation.Invoke("SetTarget", target);
  const com::Variant empty[] = {com::Variant("")};
  const com::Variant valid[] = {com::Variant(), com::Variant("ctlStartUp"), com::Variant("")};
  EXPECT_EQ(navigation.Invoke("ControlName", empty).ToString(), "ctlParameter");
  EXPECT_EQ(navigation.Invoke("ControlIndex", empty).ToLong(), 21);
  EXPECT_TRUE(navigation.Invoke("IsPathValid", valid).ToBoolean());
  EXPECT_EQ(navigation.GetProperty("Target").ToString(), "ctlStartUp.ctlParameter(21)");
  EXPECT_EQ(dtm::testing::ErrorOf([&] { navigation.Invoke("ControlName", {}); }), 5);
  EXPECT_EQ(dtm::testing::ErrorOf([&] { navigation.Invoke("Navigate", {}); }), 438);
}

}  // namespace
}  // namespace dtm::controls
