// The frame's hosting of a page: how a page is found (the class table
// first, a stand-in only in its place), the order of its life-cycle events
// and interface calls, what a user's actions raise, and that a page's
// failures and refusals are told, not passed on.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/frame/page_host.h"
#include "platform/com/guid.h"
#include "platform/forms/controls.h"
#include "platform/win/class_registry.h"
#include "platform/win/registry.h"
#include "tests/testing/raised.h"

namespace dtm::frame {
namespace {

using Log = std::vector<std::string>;

// Tests PageHost: how Open resolves a function number through the registry's ProgID and the class
// table, falling back to factories added with AddStandIn; the order of form events and
// IDtmActiveXControl calls on open, release and locale change; what Click, PressKey, Type,
// SelectTab and ChooseMenuItem raise; and how Find resolves control names. FakePage appends every
// event and interface call it receives to a shared Log, so each test compares that log with an
// expected sequence. PageHosting registers two ProgIDs in a MemoryRegistry and a class server that
// builds a FakePage for one CLSID. UserOnPage opens that page and clears the log, and HostedPages
// adds two child pages to it. Errors the host raises are checked by their numbers.
std::string ArgsText(const forms::Args& args) {
  std::string text;
  for (const com::Variant& arg : args) text += " " + arg.ToString();
  return text;
}

// A page that writes down every event and call it gets.
class FakePage final : public forms::UserControl, public IDtmActiveXControl {
 public:
  // Each form event is logged as its name followed by its arguments, for example "AmbientChanged
  // LocaleID".
  explicit FakePage(Log& log) : UserControl("ctlFake"), log_(log) {
    for (const char* event : {"Initialize", "InitProperties", "AmbientChanged", "Show",
                              "EnterFocus", "ExitFocus", "Terminate"}) {
      On(event, [this, event](forms::Args& args) { log_.push_back(event + ArgsText(args)); });
    }
  }
  // Places the page's controls; called once the page is shared.
  void Build() {
    // The open test expects cmdA, added first, to hold the focus after opening, which is why every
    // action on another control begins with "cmdA LostFocus".
    auto first = Add(std::make_shared<forms::Control>(forms::ControlKind::kCommandButton, "cmdA"));
    auto off = Add(std::make_shared<forms::Control>(forms::ControlKind::kCommandButton, "cmdOff"));
    // Disabled so the host's refusal of a disabled control (error 5) can be tested.
    off->SetEnabled(false);
    auto text = Add(std::make_shared<forms::Control>(forms::ControlKind::kTextBox, "txtB"));
    // Index 2 makes this an array member: it is found as "ctlParameter(2)", and its events carry 2
    // as their first argument.
    auto field = Add(
        std::make_shared<forms::Control>(forms::ControlKind::kParameter, "ctlParameter", 2));
    auto tabs = Add(std::make_shared<forms::TabStrip>(
        "tabMain", std::vector<forms::TabStrip::Tab>{{"a", "One"}, {"b", "Two"}}));
    // Two tabs; the tabbed-dialog test accepts tab 2 and expects error 380 for tabs 3 and 0.
    Add(std::make_shared<forms::TabbedDialog>("sstMain", std::int16_t{2}));
    // Every listed event of every control is hooked, so any event the host raises shows up in the
    // log.
    for (const auto& control : Controls()) {
      forms::Control* c = control.get();
      for (const char* event :
           {"Click", "GotFocus", "LostFocus", "KeyDown", "KeyPress", "KeyUp", "Change", "StartEdit",
            "EndEdit", "MenuClick"}) {
        c->On(event, [this, c, event](forms::Args& args) {
          std::string name = c->Name();
          // Array members are logged with their index, matching the names the host's Find accepts.
          if (c->InArray()) name += "(" + std::to_string(c->Index()) + ")";
          std::string line = name + " " + event + ArgsText(args);
          if (std::string(event) == "Change") {
            // A field shows its value, any other control its text.
            const bool is_field = c->Kind() == forms::ControlKind::kParameter;
            // A Change line ends with the quoted new content, for example txtB Change "abc".
            line += " \"" + (is_field ? c->Value().ToString() : c->Text()) + "\"";
          }
          // For the tab strip, the Click line also records the selection the handler sees, which
          // proves the tab is selected before Click is raised.
          if (c == tabs_ && std::string(event) == "Click") {
            line += " selected " + std::to_string(tabs_->SelectedIndex());
          }
          log_.push_back(line);
        });
      }
    }
    // Set after the handlers are hooked; the handlers read tabs_ only when an event is raised, and
    // by then it is set.
    tabs_ = tabs.get();
    (void)first;
    (void)text;
    (void)field;
  }

  // The log line records the invoke id the host assigned, the function call and whether a DTM
  // object was passed; a throw produces the "Init: 13" failure, and a false return produces
  // kRefused.
  bool IDtmActiveXControl_Init(const std::string& invoke_id, const std::string& function_call,
                               const com::ObjectPtr& dtm) override {
    log_.push_back("Init " + invoke_id + " " + function_call + (dtm ? " dtm" : " no dtm"));
    if (init_error) throw com::ComError(13, "Type mismatch", "ctlFake");
    return init_answer;
  }
  // A false return keeps the page open, and the host asks again on the next Release.
  bool IDtmActiveXControl_PrepareToRelease() override {
    log_.push_back("PrepareToRelease");
    return release_answer;
  }

  // Public so that NewPage and the tests can set them on a built page.
  bool init_answer = true;
  bool init_error = false;
  bool release_answer = true;

 private:
  Log& log_;
  forms::TabStrip* tabs_ = nullptr;
};

// Adapts a lambda to ClassFactory so the class server can hand out pages built by the fixture.
class Factory final : public com::ClassFactory {
 public:
  explicit Factory(std::function<com::ObjectPtr()> make) : make_(std::move(make)) {}
  com::ObjectPtr CreateInstance() override { return make_(); }

 private:
  std::function<com::ObjectPtr()> make_;
};

// The CLSID registered for VD4625FDT.ctlIdent and the only one the class server answers.
constexpr const char* kIdentClsid = "{4625A101-7C31-4B0E-9D21-3A5F60C14F01}";

// The ProgIDs of functions 1 and 11 are registered; the class table serves
// function 1's class when `serve_ident` is set.
class PageHosting : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the ProgID-to-CLSID values are written, and only for functions 1 and 11, so function
    // 2's ProgID finds no entry.
    registry_.SetValue(win::kHkeyClassesRoot, "VD4625FDT.ctlIdent\\CLSID",
                       win::StringValue("", kIdentClsid));
    registry_.SetValue(win::kHkeyClassesRoot, "VD4625FDT.ctlMonitor\\CLSID",
                       win::StringValue("", "{4625A10B-7C31-4B0E-9D21-3A5F60C14F0B}"));
    // Registered under a name that TearDown removes, so the process-wide ClassRegistry holds no
    // server from one test in the next.
    com::ClassRegistry::Instance().AddServer(
        "page-hosting-test", [this](const com::Guid& clsid) -> std::shared_ptr<com::ClassFactory> {
          // Null for any other CLSID, including ctlMonitor's, or when serve_ident_ is false; Open
          // then gives kNotBuilt unless AddStandIn provided a factory.
          if (!serve_ident_ || clsid != *com::Guid::Parse(kIdentClsid)) return nullptr;
          return std::make_shared<Factory>([this] { return NewPage("served"); });
        });
  }
  void TearDown() override { com::ClassRegistry::Instance().RemoveServer("page-hosting-test"); }

  // The fixture's flags are copied into each new page, and page_ and origin_ are kept so that
  // tests can reach the page and tell which path built it.
  com::ObjectPtr NewPage(const std::string& origin) {
    auto page = std::make_shared<FakePage>(log_);
    page->Build();
    page->init_answer = init_answer_;
    page->init_error = init_error_;
    page_ = page.get();
    origin_ = origin;
    return page;
  }

  PageHost::Opened OpenIdent() {
    // Function 1 with locale 1031, the value the open test reads back through AmbientLocaleID.
    return host_.Open(1, "<FunctionCall/>", dtm_, 1031);
  }

  // The log outlives the host: a page still open at the end logs its Terminate.
  Log log_;
  win::MemoryRegistry registry_;
  // Declared after registry_ and log_, so the host is destroyed first, while both are still alive.
  PageHost host_{registry_};
  com::ObjectPtr dtm_ = std::make_shared<com::Object>();
  bool serve_ident_ = true;
  bool init_answer_ = true;
  bool init_error_ = false;
  FakePage* page_ = nullptr;
  std::string origin_;
};

TEST_F(PageHosting, OpensAPageInTheOrderAContainerDoes) {
  ASSERT_EQ(OpenIdent(), PageHost::Opened::kOpened);
  // The host raises Initialize, InitProperties and the locale change before calling Init, then
  // Show and EnterFocus, and the focus lands on cmdA last.
  EXPECT_EQ(log_, (Log{"Initialize", "InitProperties", "AmbientChanged LocaleID",
                       "Init page-1 <FunctionCall/> dtm", "Show", "EnterFocus",
                       "cmdA GotFocus"}));
  EXPECT_EQ(host_.ClassName(), "ctlIdent");
  EXPECT_EQ(host_.ProgId(), "VD4625FDT.ctlIdent");
  // Invoke ids count from page-1, one per opening; the next test expects page-2 after a release.
  EXPECT_EQ(host_.InvokeId(), "page-1");
  EXPECT_EQ(host_.Form().AmbientLocaleID(), 1031);
}

TEST_F(PageHosting, EachOpeningGetsAnInvokeIdOfItsOwn) {
  ASSERT_EQ(OpenIdent(), PageHost::Opened::kOpened);
  ASSERT_TRUE(host_.Release());
  ASSERT_EQ(OpenIdent(), PageHost::Opened::kOpened);
  EXPECT_EQ(host_.InvokeId(), "page-2");
}

TEST_F(PageHosting, ASecondPageWhileOneIsOpenIsRefused) {
  ASSERT_EQ(OpenIdent(), PageHost::Opened::kOpened);
  // Open throws error 5 rather than returning a code while a page is still open.
  EXPECT_EQ(testing::ErrorOf([&] { OpenIdent(); }), 5);
}

TEST_F(PageHosting, TheClassTableComesBeforeAStandIn) {
  host_.AddStandIn("ctlIdent", [this] { return NewPage("stand-in"); });
  ASSERT_EQ(OpenIdent(), PageHost::Opened::kOpened);
  EXPECT_EQ(origin_, "served");
}

TEST_F(PageHosting, AStandInTakesThePlaceOfAClassNobodyServes) {
  serve_ident_ = false;
  host_.AddStandIn("ctlIdent", [this] { return NewPage("stand-in"); });
  ASSERT_EQ(OpenIdent(), PageHost::Opened::kOpened);
  EXPECT_EQ(origin_, "stand-in");
}

struct NotOpenedCase {
  const char* name;
  std::int32_t function_id;
  bool served;
  PageHost::Opened expected;
};

class PageNotOpened : public PageHosting, public ::testing::WithParamInterface<NotOpenedCase> {};

// None of these cases may build a page far enough to raise any event.
TEST_P(PageNotOpened, SaysWhyAndRaisesNoEvent) {
  serve_ident_ = GetParam().served;
  EXPECT_EQ(host_.Open(GetParam().function_id, "<FunctionCall/>", dtm_, 1033),
            GetParam().expected);
  EXPECT_FALSE(host_.IsOpen());
  EXPECT_EQ(log_, Log{});
}

// 0 and 15 lie outside the known functions and give kUnknownFunction; 1 unserved, 2 with no ProgID
// entry, and 11 registered but refused by the server with no AddStandIn factory each give
// kNotBuilt.
INSTANTIATE_TEST_SUITE_P(
    Table, PageNotOpened,
    ::testing::Values(
        NotOpenedCase{"NumberZero", 0, true, PageHost::Opened::kUnknownFunction},
        NotOpenedCase{"NumberFifteen", 15, true, PageHost::Opened::kUnknownFunction},
        NotOpenedCase{"RegisteredButNotServed", 1, false, PageHost::Opened::kNotBuilt},
        NotOpenedCase{"ProgIdNotRegistered", 2, true, PageHost::Opened::kNotBuilt},
        NotOpenedCase{"MonitorWithoutStandIn", 11, true, PageHost::Opened::kNotBuilt}),
    [](const auto& i) { return std::string(i.param.name); });

// A plain false from Init still ends with Terminate and records no failure.
TEST_F(PageHosting, APageThatRefusesInitIsTerminatedAndDropped) {
  init_answer_ = false;
  EXPECT_EQ(OpenIdent(), PageHost::Opened::kRefused);
  EXPECT_FALSE(host_.IsOpen());
  EXPECT_EQ(log_.back(), "Terminate");
  EXPECT_EQ(host_.Failures(), std::vector<std::string>{});
}

// The exception from Init is caught, recorded with its number and description, and turned into
// kRefused; it does not propagate to the caller.
TEST_F(PageHosting, AnErrorOfInitIsToldAndRefusesThePage) {
  init_error_ = true;
  EXPECT_EQ(OpenIdent(), PageHost::Opened::kRefused);
  EXPECT_EQ(host_.Failures(),
            std::vector<std::string>{"IDtmActiveXControl_Init: 13 Type mismatch"});
  EXPECT_EQ(log_.back(), "Terminate");
}

// Release takes the focus away, then asks the page, and only on consent raises Terminate and
// closes.
TEST_F(PageHosting, ReleaseLetsTheFocusGoThenAsksThenTerminates) {
  ASSERT_EQ(OpenIdent(), PageHost::Opened::kOpened);
  log_.clear();
  EXPECT_TRUE(host_.Release());
  EXPECT_EQ(log_, (Log{"cmdA LostFocus", "ExitFocus", "PrepareToRelease", "Terminate"}));
  EXPECT_FALSE(host_.IsOpen());
}

TEST_F(PageHosting, APageThatRefusesReleaseStaysOpenUntilItAgrees) {
  ASSERT_EQ(OpenIdent(), PageHost::Opened::kOpened);
  page_->release_answer = false;
  log_.clear();
  EXPECT_FALSE(host_.Release());
  EXPECT_TRUE(host_.IsOpen());
  EXPECT_EQ(log_, (Log{"cmdA LostFocus", "ExitFocus", "PrepareToRelease"}));
  page_->release_answer = true;
  log_.clear();
  // The second Release skips LostFocus and ExitFocus because the focus already left during the
  // refused attempt.
  EXPECT_TRUE(host_.Release());
  EXPECT_EQ(log_, (Log{"PrepareToRelease", "Terminate"}));
}

TEST_F(PageHosting, ALocaleChangeReachesThePage) {
  ASSERT_EQ(OpenIdent(), PageHost::Opened::kOpened);
  log_.clear();
  host_.SetLocale(1033);
  // Only AmbientChanged is raised; the page is not reinitialised.
  EXPECT_EQ(log_, Log{"AmbientChanged LocaleID"});
  EXPECT_EQ(host_.Form().AmbientLocaleID(), 1033);
}

// What a user does raises what the forms package raises for it.
class UserOnPage : public PageHosting {
 protected:
  void SetUp() override {
    PageHosting::SetUp();
    ASSERT_EQ(OpenIdent(), PageHost::Opened::kOpened);
    log_.clear();
  }
  // Throws on an unknown name so that a bad name fails the test instead of dereferencing null.
  forms::Control& Control(const std::string& name) {
    forms::Control* control = host_.Find(name);
    if (!control) throw std::runtime_error("no " + name);
    return *control;
  }
};

TEST_F(UserOnPage, ClickMovesTheFocusFirst) {
  host_.Click(Control("txtB"));
  EXPECT_EQ(log_, (Log{"cmdA LostFocus", "txtB GotFocus", "txtB Click"}));
}

TEST_F(UserOnPage, KeysWithACharacterArePressedAsWell) {
  // KeyPress is raised only when a character is given, here 13; KeyDown and KeyUp carry the key
  // code and a shift state of 0.
  host_.PressKey(Control("cmdA"), 13, std::int16_t{13});
  host_.PressKey(Control("cmdA"), 38, std::nullopt);
  EXPECT_EQ(log_, (Log{"cmdA KeyDown 13 0", "cmdA KeyPress 13", "cmdA KeyUp 13 0",
                       "cmdA KeyDown 38 0", "cmdA KeyUp 38 0"}));
}

TEST_F(UserOnPage, KeysTellTheKeysHeldWithThem) {
  // The trailing 1 is passed through as the shift state; the field's index comes first in every
  // argument list.
  host_.PressKey(Control("ctlParameter(2)"), 112, std::nullopt, 1);
  EXPECT_EQ(log_, (Log{"cmdA LostFocus", "ctlParameter(2) GotFocus 2", "ctlParameter(2) KeyDown 2 112 1",
                       "ctlParameter(2) KeyUp 2 112 1"}));
}

TEST_F(UserOnPage, AMenuItemChosenMovesTheFocusFirst) {
  host_.ChooseMenuItem(Control("ctlParameter(2)"), 1);
  EXPECT_EQ(log_, (Log{"cmdA LostFocus", "ctlParameter(2) GotFocus 2", "ctlParameter(2) MenuClick 2 1"}));
}

TEST_F(UserOnPage, TypingSetsTheTextThenRaisesChange) {
  host_.Type(Control("txtB"), "abc");
  EXPECT_EQ(log_, (Log{"cmdA LostFocus", "txtB GotFocus", "txtB Change \"abc\""}));
}

TEST_F(UserOnPage, TypingIntoAFieldIsAnEditEndedConfirmed) {
  // Typing into a parameter field is framed as StartEdit, Change with the new value and EndEdit
  // with True.
  host_.Type(Control("ctlParameter(2)"), "1.2");
  EXPECT_EQ(log_, (Log{"cmdA LostFocus", "ctlParameter(2) GotFocus 2", "ctlParameter(2) StartEdit 2",
                       "ctlParameter(2) Change 2 \"1.2\"", "ctlParameter(2) EndEdit 2 True"}));
}

TEST_F(UserOnPage, SelectingATabClicksTheStripWithTheTabSelected) {
  // Selecting the tab already shown raises nothing; tab 3 of two raises 35600, and SelectTab on a
  // button raises 5.
  host_.SelectTab(Control("tabMain"), 2);
  EXPECT_EQ(log_, (Log{"cmdA LostFocus", "tabMain GotFocus", "tabMain Click selected 2"}));
  log_.clear();
  host_.SelectTab(Control("tabMain"), 2);  // the tab shown already
  EXPECT_EQ(log_, Log{});
  EXPECT_EQ(testing::ErrorOf([&] { host_.SelectTab(Control("tabMain"), 3); }), 35600);
  EXPECT_EQ(testing::ErrorOf([&] { host_.SelectTab(Control("cmdA"), 1); }), 5);
}

TEST_F(UserOnPage, ATabbedDialogCountsTheUsersTabFromOne) {
  // The user's tab 2 becomes CurrentTab 1, counting from zero, and Click carries 0.
  host_.SelectTab(Control("sstMain"), 2);
  EXPECT_EQ(log_, (Log{"cmdA LostFocus", "sstMain GotFocus", "sstMain Click 0"}));
  EXPECT_EQ(dynamic_cast<forms::TabbedDialog&>(Control("sstMain")).CurrentTab(), 1);
  EXPECT_EQ(testing::ErrorOf([&] { host_.SelectTab(Control("sstMain"), 3); }), 380);
  EXPECT_EQ(testing::ErrorOf([&] { host_.SelectTab(Control("sstMain"), 0); }), 380);
}

TEST_F(UserOnPage, ADisabledControlCannotBeUsed) {
  EXPECT_EQ(testing::ErrorOf([&] { host_.Click(Control("cmdOff")); }), 5);
  EXPECT_EQ(testing::ErrorOf([&] { host_.Type(Control("cmdOff"), "x"); }), 5);
  EXPECT_EQ(log_, Log{});
}

TEST_F(UserOnPage, ALockedControlTakesNoTyping) {
  // Typing into a locked control raises 5 with "<name> is locked", logs nothing, and leaves the
  // text and value unchanged.
  Control("txtB").SetLocked(true);
  Control("ctlParameter(2)").SetLocked(true);
  for (const char* name : {"txtB", "ctlParameter(2)"}) {
    try {
      host_.Type(Control(name), "7");
      ADD_FAILURE() << name << " took the typing";
    } catch (const com::ComError& error) {
      EXPECT_EQ(error.Number(), 5);
      EXPECT_EQ(error.Description(), std::string(name) + " is locked");
    }
  }
  EXPECT_EQ(log_, Log{});
  EXPECT_EQ(Control("txtB").Text(), "");
  EXPECT_TRUE(Control("ctlParameter(2)").Value().IsEmpty());
}

// A page hosting two pages, of which only the second is shown.
class HostedPages : public UserOnPage {
 protected:
  // Both children hold cmdNext, cmdA and ctlParameter(7); ctlFirst is hidden and ctlSecond is
  // shown.
  void SetUp() override {
    UserOnPage::SetUp();
    for (const char* name : {"ctlFirst", "ctlSecond"}) {
      auto child = page_->Add(std::make_shared<forms::UserControl>(name));
      child->Add(std::make_shared<forms::Control>(forms::ControlKind::kCommandButton, "cmdNext"));
      child->Add(std::make_shared<forms::Control>(forms::ControlKind::kCommandButton, "cmdA"));
      child->Add(std::make_shared<forms::Control>(forms::ControlKind::kParameter, "ctlParameter", 7));
      children_.push_back(child.get());
    }
    children_[0]->SetVisible(false);
  }
  std::vector<forms::UserControl*> children_;
};

TEST_F(HostedPages, AStepFindsThePagesOwnControlFirstThenTheShownChilds) {
  struct Case {
    const char* name;
    forms::Control* found;
  };
  // A bare name finds the page's own control before a child's (cmdA), otherwise the shown child's
  // control (ctlSecond's cmdNext); a dotted name reaches a hidden child; a child's name alone
  // gives the child; an unknown child, unknown member, non-page prefix, empty member or bad index
  // gives null.
  const Case cases[] = {
      {"cmdA", page_->Find("cmdA").get()},
      {"cmdNext", children_[1]->Find("cmdNext").get()},
      {"ctlParameter(7)", children_[1]->Find("ctlParameter", 7).get()},
      {"ctlFirst.cmdNext", children_[0]->Find("cmdNext").get()},
      {"ctlSecond.cmdA", children_[1]->Find("cmdA").get()},
      {"ctlFirst.ctlParameter(7)", children_[0]->Find("ctlParameter", 7).get()},
      {"ctlFirst", children_[0]},
      {"ctlThird.cmdNext", nullptr},
      {"ctlFirst.cmdNone", nullptr},
      {"cmdA.cmdNext", nullptr},
      {"ctlFirst.", nullptr},
      {"ctlFirst.ctlParameter(x)", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(host_.Find(c.name), c.found) << c.name;
}

TEST_F(UserOnPage, AFailingHandlerIsToldAndTheOthersStillRun) {
  // The first handler throws: the host records "cmdA Click: 75 ..." and still runs the second
  // handler.
  Control("cmdA").On("Click", [](forms::Args&) {
    throw com::ComError(75, "Path/File access error", "ctlFake");
  });
  Control("cmdA").On("Click", [this](forms::Args&) { log_.push_back("second handler"); });
  host_.Click(Control("cmdA"));
  EXPECT_EQ(host_.Failures(),
            std::vector<std::string>{"cmdA Click: 75 Path/File access error"});
  EXPECT_EQ(log_, (Log{"cmdA Click", "second handler"}));
}

struct FindCase {
  const char* name;
  const char* given;
  bool found;
};

class ControlByName : public UserOnPage, public ::testing::WithParamInterface<FindCase> {};

TEST_P(ControlByName, NamesOneControlOrNone) {
  EXPECT_EQ(host_.Find(GetParam().given) != nullptr, GetParam().found);
}

// An array member is found only with its exact numeric index, and a bare array name or a malformed
// index finds nothing.
INSTANTIATE_TEST_SUITE_P(Table, ControlByName,
                         ::testing::Values(FindCase{"Plain", "cmdA", true},
                                           FindCase{"OfAnArray", "ctlParameter(2)", true},
                                           FindCase{"OtherIndex", "ctlParameter(3)", false},
                                           FindCase{"ArrayWithoutIndex", "ctlParameter", false},
                                           FindCase{"IndexNoNumber", "ctlParameter(x)", false},
                                           FindCase{"EmptyIndex", "ctlParameter()", false},
                                           FindCase{"Unknown", "cmdNone", false}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace dtm::frame
