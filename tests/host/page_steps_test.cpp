// The steps a page refuses, each with its reason and its literal message,
// how a refusal quotes the step, and the keys that move a drop-down's
// choice. The steps taken are shown through
// both hosts that take them (tests/host/cli, tests/host/live).

#include "host/frame/page_steps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "component/interfaces/fdt.h"
#include "host/frame/page_host.h"
#include "platform/controls/dtm_search.h"
#include "platform/controls/param_site.h"
#include "platform/forms/controls.h"
#include "platform/forms/user_control.h"
#include "platform/win/registry.h"

namespace dtm::testing {
namespace {

using frame::PageAction;
using frame::PageHost;
using frame::StepRefused;
using frame::TakeStep;

// Whole up to 40 characters, else the first 40 and "...", never half a
// character.
TEST(StepTextInMessage, CutsLongTextsAfterFortyCharacters) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"click cmdRead", "click cmdRead"},
      {std::string(40, 'a'), std::string(40, 'a')},
      {std::string(41, 'a'), std::string(40, 'a') + "..."},
      // "\xC3\x84" (A umlaut) is the 40th character: it stays whole.
      {std::string(39, 'a') + "\xC3\x84" + "bc", std::string(39, 'a') + "\xC3\x84" + "..."},
      {std::string(38, 'a') + "\xC3\x84\xC3\x84", std::string(38, 'a') + "\xC3\x84\xC3\x84"},
      // A byte that is no character counts as one.
      {std::string(39, 'a') + "\xFF" + "bc", std::string(39, 'a') + "\xFF" + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(frame::StepTextInMessage(c.text), c.quoted) << c.text;
}

// A page with a button, a text box, a locked one, a hidden button, a label,
// a two-tab strip and a search with no hits; or, bare, the button only.
class StepPage final : public forms::UserControl, public IDtmActiveXControl {
 public:
  StepPage() : UserControl("ctlStepPage") {}
  void Build(bool bare) {
    using K = forms::ControlKind;
    Add(std::make_shared<forms::Control>(K::kCommandButton, "cmdRead"));
    if (bare) return;
    Add(std::make_shared<forms::Control>(K::kTextBox, "txtTag"));
    Add(std::make_shared<forms::Control>(K::kTextBox, "txtLocked"))->SetLocked(true);
    Add(std::make_shared<forms::Control>(K::kCommandButton, "cmdHidden"))->SetVisible(false);
    Add(std::make_shared<forms::Control>(K::kLabel, "lblNote"));
    Add(std::make_shared<forms::TabStrip>("tabMain",
                                          std::vector<forms::TabStrip::Tab>{{"a", "One"}, {"b", "Two"}}));
    Add(std::make_shared<controls::ctlDTMSearch>("ctlDTMSearch"));
  }
  bool IDtmActiveXControl_Init(const std::string&, const std::string&, const com::ObjectPtr&) override {
    return true;
  }
  bool IDtmActiveXControl_PrepareToRelease() override { return true; }
};

PageAction Step(PageAction::Kind kind, std::string target, std::string text = "", std::size_t number = 0) {
  PageAction action;
  action.kind = kind;
  action.target = std::move(target);
  action.text = std::move(text);
  action.number = number;
  return action;
}

struct RefusalCase {
  const char* name;
  bool bare;
  PageAction action;
  StepRefused::Reason reason;
  std::string message;
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {
 protected:
  void SetUp() override {
    // Function 1's page is registered, and no class serves it: the stand-in does.
    registry_.SetValue(win::kHkeyClassesRoot, "VD4625FDT.ctlIdent\\CLSID",
                       win::StringValue("", "{4625A101-7C31-4B0E-9D21-3A5F60C14F01}"));
    host_.AddStandIn("ctlIdent", [this] {
      auto page = std::make_shared<StepPage>();
      page->Build(GetParam().bare);
      return page;
    });
    ASSERT_EQ(host_.Open(1, "<FunctionCall/>", std::make_shared<com::Object>(), 1033), PageHost::Opened::kOpened);
  }

  win::MemoryRegistry registry_;
  PageHost host_{registry_};
};

TEST_P(Refusals, SayWhatThePageCannotTake) {
  const RefusalCase& c = GetParam();
  try {
    TakeStep(host_, c.action, "Step page");
    ADD_FAILURE() << "the step was taken";
  } catch (const StepRefused& refused) {
    EXPECT_EQ(refused.reason, c.reason);
    EXPECT_EQ(refused.message, c.message);
  }
  // Nothing was done: no handler failed, the text boxes hold no text.
  EXPECT_EQ(host_.Failures(), std::vector<std::string>{});
  if (!c.bare) {
    EXPECT_EQ(host_.Find("txtLocked")->Text(), "");
  }
}

using A = PageAction::Kind;
using R = StepRefused::Reason;

INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(
        RefusalCase{"UnknownControl", false, Step(A::kClick, "cmdNone"), R::kNotFound,
                    "no control cmdNone on Step page"},
        RefusalCase{"UnknownControlQuotedShort", false, Step(A::kFocus, std::string(50, 'x')), R::kNotFound,
                    "no control " + std::string(40, 'x') + "... on Step page"},
        RefusalCase{"UnknownKeyTarget", false, Step(A::kKey, "txtNone"), R::kNotFound,
                    "no control txtNone on Step page"},
        RefusalCase{"PathNoFieldShows", false, Step(A::kSet, "UC000/Tag", "x"), R::kNotFound,
                    "no field on Step page shows UC000/Tag"},
        RefusalCase{"ButtonGivenText", false, Step(A::kSet, "cmdRead", "x"), R::kCannot,
                    "cmdRead takes no text: click it"},
        RefusalCase{"LabelGivenText", false, Step(A::kSet, "lblNote", "x"), R::kCannot,
                    "lblNote takes no text: click it"},
        RefusalCase{"LockedFieldTypedInto", false, Step(A::kSet, "txtLocked", "x"), R::kCannot,
                    "txtLocked is locked"},
        RefusalCase{"HiddenControlClicked", false, Step(A::kClick, "cmdHidden"), R::kCannot,
                    "cmdHidden is hidden or disabled and cannot take the focus"},
        RefusalCase{"TabBeyondThePagesStrip", false, Step(A::kTab, "", "", 3), R::kCannot,
                    "Step page has tabs 1 and 2"},
        RefusalCase{"TabBeyondANamedStrip", false, Step(A::kTab, "tabMain", "", 3), R::kCannot,
                    "tabMain has tabs 1 and 2"},
        RefusalCase{"TabOfNoStrip", false, Step(A::kTab, "cmdRead", "", 1), R::kCannot, "cmdRead has no tabs"},
        RefusalCase{"TabOnAPageWithoutTabs", true, Step(A::kTab, "", "", 1), R::kNotFound,
                    "Step page has no tabs"},
        RefusalCase{"SearchOnNoSearch", false, Step(A::kSearch, "txtTag", "travel"), R::kCannot,
                    "txtTag is no search"},
        RefusalCase{"SearchOnAPageWithout", true, Step(A::kSearch, "", "travel"), R::kNotFound,
                    "Step page has no search"},
        RefusalCase{"UnknownHit", false, Step(A::kChoose, "", "", 1), R::kNotFound, "the search has no hit 1"},
        RefusalCase{"HitOnAPageWithoutSearch", true, Step(A::kChoose, "", "", 1), R::kNotFound,
                    "Step page has no search"}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- a drop-down's keys -----------------------------------------------------

// A page with a list field whose choices' keys are not their places (3, 7,
// 12), in the page's language; a locked list field; a value field; and a
// record of the events the first field raises.
class ListPage final : public forms::UserControl, public IDtmActiveXControl {
 public:
  explicit ListPage(bool german) : UserControl("ctlListPage") {
    const std::string list = german ? "3:steigend|7:fallend|12:geteilt" : "3:rising|7:falling|12:split";
    field_ = std::make_shared<controls::ctlParameter>("ctlParameter", 1);
    field_->SetValueListText(list);
    Add(field_);
    auto locked = std::make_shared<controls::ctlParameter>("ctlParameter", 2);
    locked->SetValueListText(list);
    locked->SetValue(com::Variant(std::int32_t{7}));
    locked->SetLocked(true);
    Add(locked);
    auto plain = std::make_shared<controls::ctlParameter>("ctlParameter", 3);
    plain->SetValue(com::Variant(std::int32_t{7}));
    Add(plain);
    for (const char* event : {"KeyDown", "KeyUp", "StartEdit", "Change", "EndEdit"}) {
      field_->On(event, [this, name = std::string(event)](forms::Args& args) {
        events_.push_back(name);
        // args[0] is the field's index; args[1] the key code.
        if (name == "KeyDown" && consume_) args[1] = com::Variant(std::int32_t{0});
      });
    }
  }
  bool IDtmActiveXControl_Init(const std::string&, const std::string&, const com::ObjectPtr&) override {
    return true;
  }
  bool IDtmActiveXControl_PrepareToRelease() override { return true; }

  std::shared_ptr<controls::ctlParameter> field_;
  std::vector<std::string> events_;
  bool consume_ = false;  // a KeyDown handler takes the key
};

class DropDownKeys : public ::testing::Test {
 protected:
  void Open(bool german) {
    registry_.SetValue(win::kHkeyClassesRoot, "VD4625FDT.ctlIdent\\CLSID",
                       win::StringValue("", "{4625A101-7C31-4B0E-9D21-3A5F60C14F01}"));
    host_.AddStandIn("ctlIdent", [this, german] {
      page_ = std::make_shared<ListPage>(german);
      return page_;
    });
    ASSERT_EQ(host_.Open(1, "<FunctionCall/>", std::make_shared<com::Object>(), german ? 1031 : 1033),
              PageHost::Opened::kOpened);
  }
  // Presses `key` ("Down", "Ctrl+Down") on the control.
  void Press(const std::string& control, const std::string& key) {
    PageAction action = Step(PageAction::Kind::kKey, control);
    ASSERT_TRUE(frame::ParseKeyName(key, action.key_code, action.key_ascii, action.shift)) << key;
    page_->events_.clear();
    TakeStep(host_, action, "List page");
  }

  win::MemoryRegistry registry_;
  PageHost host_{registry_};
  std::shared_ptr<ListPage> page_;
};

struct ChoiceCase {
  const char* name;
  std::int32_t before;  // 5 names no choice
  const char* key;
  std::string after;  // the value as the field then holds it
};

class DropDownChoice : public DropDownKeys,
                       public ::testing::WithParamInterface<std::tuple<ChoiceCase, bool>> {};

// Up and Down step to the neighbouring choice and stop at either end;
// Home and End go to the first and last. A value that names no choice is
// the extra first entry the page draws for it. A move types the choice's
// key between KeyDown and KeyUp, as a pick with the mouse types it; a key
// that moves nothing types nothing.
TEST_P(DropDownChoice, MovesAsABrowsersSelect) {
  const auto& [c, german] = GetParam();
  Open(german);
  page_->field_->SetValue(com::Variant(c.before));
  Press("ctlParameter(1)", c.key);
  EXPECT_EQ(page_->field_->Value().ToString(), c.after);
  const bool moved = c.after != std::to_string(c.before);
  EXPECT_EQ(page_->field_->IsChanged(), moved);
  const std::vector<std::string> events =
      moved ? std::vector<std::string>{"KeyDown", "StartEdit", "Change", "EndEdit", "KeyUp"}
            : std::vector<std::string>{"KeyDown", "KeyUp"};
  EXPECT_EQ(page_->events_, events);
  EXPECT_EQ(host_.Failures(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, DropDownChoice,
    ::testing::Combine(::testing::Values(ChoiceCase{"DownFromFirst", 3, "Down", "7"},
                                         ChoiceCase{"DownFromMiddle", 7, "Down", "12"},
                                         ChoiceCase{"DownAtLast", 12, "Down", "12"},
                                         ChoiceCase{"UpFromLast", 12, "Up", "7"},
                                         ChoiceCase{"UpFromMiddle", 7, "Up", "3"},
                                         ChoiceCase{"UpAtFirst", 3, "Up", "3"},
                                         ChoiceCase{"HomeFromLast", 12, "Home", "3"},
                                         ChoiceCase{"HomeFromMiddle", 7, "Home", "3"},
                                         ChoiceCase{"HomeAtFirst", 3, "Home", "3"},
                                         ChoiceCase{"EndFromFirst", 3, "End", "12"},
                                         ChoiceCase{"EndFromMiddle", 7, "End", "12"},
                                         ChoiceCase{"EndAtLast", 12, "End", "12"},
                                         ChoiceCase{"ShiftDownFromFirst", 3, "Shift+Down", "7"},
                                         ChoiceCase{"DownFromNoChoice", 5, "Down", "3"},
                                         ChoiceCase{"UpFromNoChoice", 5, "Up", "5"},
                                         ChoiceCase{"HomeFromNoChoice", 5, "Home", "5"},
                                         ChoiceCase{"EndFromNoChoice", 5, "End", "12"}),
                       ::testing::Bool()),
    [](const auto& i) {
      return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "German" : "English");
    });

// Keys that are no move of a choice, a key a handler took, and fields that
// are no drop-down leave every value as it was.
TEST_F(DropDownKeys, LeaveWhatIsNoDropDownsMove) {
  struct Case {
    const char* control;
    const char* key;
    bool consume;
  };
  const Case cases[] = {
      {"ctlParameter(1)", "Ctrl+Down", false}, {"ctlParameter(1)", "Alt+Down", false},
      {"ctlParameter(1)", "Left", false},      {"ctlParameter(1)", "Enter", false},
      {"ctlParameter(1)", "Down", true},       {"ctlParameter(1)", "End", true},
      {"ctlParameter(2)", "Down", false},      {"ctlParameter(3)", "Down", false},
      {"ctlParameter(3)", "End", false},
  };
  Open(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + c.key);
    page_->field_->SetValue(com::Variant(std::int32_t{7}));
    page_->consume_ = c.consume;
    Press(c.control, c.key);
    EXPECT_EQ(page_->field_->Value().ToString(), "7");
    EXPECT_EQ(host_.Find("ctlParameter(2)")->Value().ToString(), "7");
    EXPECT_EQ(host_.Find("ctlParameter(3)")->Value().ToString(), "7");
    EXPECT_FALSE(page_->field_->IsChanged());
  }
  EXPECT_EQ(host_.Failures(), std::vector<std::string>{});
}

}  // namespace
}  // namespace dtm::testing
