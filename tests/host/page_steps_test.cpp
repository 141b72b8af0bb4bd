// The steps a page refuses, each with its reason and its literal message,
// and how a refusal quotes the step. The steps taken are shown through
// both hosts that take them (tests/host/cli, tests/host/live).

#include "host/frame/page_steps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "component/interfaces/fdt.h"
#include "host/frame/page_host.h"
#include "platform/controls/dtm_search.h"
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

}  // namespace
}  // namespace dtm::testing
