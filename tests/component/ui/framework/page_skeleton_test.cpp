// The skeleton every page follows, on a probe page that talks to the
// device: registration, refusals, the protocol of its start and end, texts,
// lock and user level, the echo for the help panel, and a transfer with its
// activity display under the virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "component/datamodel/data_element.h"
#include "component/ui/framework/ctl_monitor.h"
#include "component/ui/framework/page_base.h"
#include "platform/controls/navigation.h"
#include "platform/runtime/documents.h"
#include "platform/runtime/hart_frame.h"
#include "tests/component/dtm/dtm_fixture.h"
#include "tests/component/ui/notice_listener.h"

namespace dtm::testing {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Exercises the behaviour every page inherits from PageBase through a probe page that puts two
// buttons and three parameter fields in a frame, on a DTM instance set to English and user level
// 2. Each test initialises the probe and checks one part: registration and refused Inits, the
// start and exit headings in an open monitor's protocol, headline texts, button enabling, the
// navigation echo, error marks on the fields, and a read transfer whose activity display runs on
// the virtual clock. A parameterised suite checks how a write-protected first answer carries over
// to the later failures.
constexpr const char* kTags[] = {"UC000/ManuId", "UC000/DevId", "UC000/SerNum"};
// OLE colours are laid out as 0xBBGGRR: 49152 is 0x00C000 and 12632256 is 0xC0C0C0, the two fill
// colours the lamps alternate between.
constexpr forms::OleColor kGreen = 49152;
constexpr forms::OleColor kGrey = 12632256;

// A small page for the skeleton: its Design gives the page name and the headline title key, the
// read button starts a transfer, FirstAction counts its calls, and every transfer carries the
// three tags.
class ctlProbePage : public PageBase {
 public:
  explicit ctlProbePage(const runtime::Services& services)
      : PageBase(Design{"ctlProbePage", "HeadlineTitle_Monitor", true}, &services) {
    frame = Add(std::make_shared<forms::Frame>("frmInput"));
    read = Add(std::make_shared<forms::CommandButton>("cmdRead"), frame.get());
    write = Add(std::make_shared<forms::CommandButton>("cmdWrite"), frame.get());
    // Placed from the highest index: the marks go by index, not by place.
    for (std::int16_t i = 2; i >= 0; --i) {
      auto field = Add(std::make_shared<controls::ctlParameter>("ctlParameter", i), frame.get());
      field->SetParameterTag(kTags[i]);
    }
    // Only these two events echo to the navigation, and the help-panel test expects exactly the
    // two calls they produce.
    EchoOn(read, "LostFocus");
    EchoOn(frame, "Click");
    read->On("Click", [this](forms::Args&) { StartTransfer(true); });
  }

  std::shared_ptr<forms::Frame> frame;
  std::shared_ptr<forms::CommandButton> read, write;
  // Goes up once for each successful Init and stays at zero when Init is refused.
  int first_actions = 0;

  using PageBase::MarkParamsCommError;
  using PageBase::MarkParamsCommOk;

 protected:
  void FirstAction() override { ++first_actions; }
  void AddTransferElements(runtime::ParamProcess& process) override {
    for (const char* tag : kTags) {
      // The per-element error code is not checked; the tags go in kTags order, the order in which
      // the marks and results are checked.
      std::int32_t error = 0;
      process.AddElement(GetDtmContext()->Parameters().Item(tag), false, error);
    }
  }
};

std::string FunctionCallXml(std::int32_t id) {
  // The page's parser turns functionId into the "Function-ID = " line of the start block.
  return "<FDT><FunctionCall functionId=\"" + std::to_string(id) + "\"/></FDT>";
}

class PageSkeleton : public DtmFixture {
 protected:
  // A frame ends its pages before it lets the DTM go; an open page would
  // otherwise keep the DTM, and the DTM the page.
  ~PageSkeleton() override {
    // A destructor must not throw, so any failure while closing is dropped.
    try {
      Context().GUIMan().CloseAllGUIs();
    } catch (...) {
    }
  }
  // English and user level 2 are set before any page opens, so pages start with English texts and
  // with their buttons enabled.
  PageSkeleton() {
    SetUpInstance();
    dtm_->IDtm_SetLanguage(1033);
    Context().User().SetUserLevel(2);
  }

  std::shared_ptr<ctlProbePage> NewPage() { return std::make_shared<ctlProbePage>(services_); }

  std::shared_ptr<ctlMonitor> OpenMonitor() {
    auto monitor = std::make_shared<ctlMonitor>(&services_);
    EXPECT_TRUE(monitor->IDtmActiveXControl_Init("mon", "", dtm_));
    // Removes the monitor's own opening lines, so later checks see only what the pages write.
    monitor->Clear();
    return monitor;
  }

  std::int32_t Flags(const char* tag) {
    // Tests mask these flags with 0xFF0000 for the communication error mark and with 0xF00000 for
    // its class.
    return Context().Parameters().Item(tag)->IPrivateDataElement_StatusFlags();
  }

  std::shared_ptr<controls::Navigation> Navigation() {
    // The navigation control that the DTM state exposes as its Navigation property; the help-panel
    // and focus tests record its calls.
    return com::QueryInterface<controls::Navigation>(Context().DTMState()->GetProperty("Navigation"));
  }

  // The activity display as "phase:image shown:lamp 0:lamp 1", "-" for none.
  static std::string Display(const ctlProbePage& page) {
    std::string image = "-";
    for (std::size_t i = 0; i < 3; ++i) {
      // The loop keeps the last visible image, so if several are visible the highest index is
      // reported.
      if (page.ImgCom(i).Visible()) image = std::to_string(i);
    }
    auto lamp = [&](std::size_t i) {
      const forms::Control& shape = page.ShpState(i);
      if (!shape.Visible()) return std::string("-");
      // "?" stands for any fill colour other than green or grey.
      return std::string(shape.FillColor() == kGreen ? "green" : shape.FillColor() == kGrey ? "grey" : "?");
    };
    return std::to_string(page.ComState()) + ":" + image + ":" + lamp(0) + ":" + lamp(1);
  }
};

// ---- Opening and closing ------------------------------------------------------------------------

TEST_F(PageSkeleton, AHostedPageRegistersAsSuch) {
  struct Case {
    const char* id;
    bool closed_with_the_frame;
  };
  // An ID ending in "$" survives CloseAllGUIs, while one that merely starts with "$" does not;
  // Terminate then unregisters the page in every case.
  const Case cases[] = {{"7", true}, {"12.2$", false}, {"$7", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto page = NewPage();
    ASSERT_TRUE(page->IDtmActiveXControl_Init(c.id, "", dtm_));
    EXPECT_EQ(Context().GUIMan().GetGUIObject(c.id), page);
    EXPECT_EQ(page->first_actions, 1);
    EXPECT_TRUE(Context().GUIMan().CloseAllGUIs());
    EXPECT_EQ(page->InvokeID().empty(), c.closed_with_the_frame);
    page->Terminate();
    EXPECT_EQ(Context().GUIMan().GetGUIObject(c.id), nullptr);
  }
}

TEST_F(PageSkeleton, InitIsRefusedWithoutIdOrDtmAndWhenDoneAlready) {
  struct Case {
    const char* name;
    const char* id;
    bool dtm;
  };
  // An empty ID or a missing DTM makes Init fail before anything runs: nothing registers,
  // FirstAction is not called, and the image and lamp made visible beforehand are hidden again.
  const Case cases[] = {{"EmptyId", "", true}, {"NoDtm", "7", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = NewPage();
    page->ImgCom(1).SetVisible(true);
    page->ShpState(0).SetVisible(true);
    EXPECT_FALSE(page->IDtmActiveXControl_Init(c.id, "", c.dtm ? dtm_ : nullptr));
    EXPECT_FALSE(Context().GUIMan().HasGUIs());
    EXPECT_EQ(page->first_actions, 0);
    EXPECT_EQ(Display(*page), "0:-:-:-");
    EXPECT_TRUE(page->IDtmActiveXControl_PrepareToRelease());
  }

  auto page = NewPage();
  ASSERT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
  // The second Init fails and keeps the first ID, the first registration and a single FirstAction
  // call.
  EXPECT_FALSE(page->IDtmActiveXControl_Init("8", "", dtm_));
  EXPECT_EQ(Context().GUIMan().GetGUIObject("8"), nullptr);
  EXPECT_EQ(page->InvokeID(), "7");
  EXPECT_EQ(page->first_actions, 1);
}

TEST_F(PageSkeleton, StartAndEndGoIntoTheOpenMonitorsProtocol) {
  // Both headings come to 61 characters: 27 plus 34 dashes and 26 plus 35 dashes.
  const std::string start = "---- Start function (TAG1) " + std::string(34, '-');
  const std::string exit = "---- Exit function (TAG1) " + std::string(35, '-');
  struct Case {
    const char* name;
    std::string function_call;
    Lines at_start;
  };
  // Unparsable function-call text still logs the start heading and the invoke ID, only without a
  // Function-ID line.
  const Case cases[] = {
      {"Parsed", FunctionCallXml(3), {"", start, "Invoke-ID = 7", "Function-ID = 3"}},
      {"NotParsed", "<nonsense", {"", start, "Invoke-ID = 7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto monitor = OpenMonitor();
    auto page = NewPage();
    ASSERT_TRUE(page->IDtmActiveXControl_Init("7", c.function_call, dtm_));
    EXPECT_EQ(Lines(monitor->Lines().begin(), monitor->Lines().end()), c.at_start);
    monitor->Clear();
    ASSERT_TRUE(page->IDtmActiveXControl_PrepareToRelease());
    EXPECT_EQ(Lines(monitor->Lines().begin(), monitor->Lines().end()), (Lines{"", exit, "Invoke-ID = 7"}));
    ASSERT_TRUE(monitor->IDtmActiveXControl_PrepareToRelease());
  }
}

TEST_F(PageSkeleton, WithoutAnOpenMonitorNothingIsWritten) {
  struct Case {
    const char* name;
    std::string monitor_id;  // what the DTM names as its monitor
  };
  // The DTM's monitor name is empty, names an unregistered ID, or names a registered page that is
  // not a monitor; in each case the open monitor receives nothing.
  const Case cases[] = {{"Closed", ""}, {"Stale", "gone"}, {"NotAMonitor", "other"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto monitor = OpenMonitor();
    auto other = NewPage();
    ASSERT_TRUE(other->IDtmActiveXControl_Init("other", "", dtm_));
    dtm_->SetMonitorInvokeID(c.monitor_id);
    monitor->Clear();
    auto page = NewPage();
    ASSERT_TRUE(page->IDtmActiveXControl_Init("7", FunctionCallXml(3), dtm_));
    ASSERT_TRUE(page->IDtmActiveXControl_PrepareToRelease());
    EXPECT_TRUE(monitor->Lines().empty());
    ASSERT_TRUE(other->IDtmActiveXControl_PrepareToRelease());
    ASSERT_TRUE(monitor->IDtmActiveXControl_PrepareToRelease());
  }
}

TEST_F(PageSkeleton, ReleasingHidesTheWindowAndUnregisters) {
  auto page = NewPage();
  ASSERT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
  EXPECT_TRUE(page->Visible());
  // CloseGUI hides the page, clears its invoke ID and unregisters it.
  EXPECT_TRUE(page->IPrivateGUI_CloseGUI());
  EXPECT_FALSE(page->Visible());
  EXPECT_EQ(page->InvokeID(), "");
  EXPECT_EQ(Context().GUIMan().GetGUIObject("7"), nullptr);
  // Released: every member that needs the DTM does nothing.
  page->IPrivateGUI_SetLanguage(1031);
  page->frame->Raise("Click");
  // A second CloseGUI on the released page still returns true.
  EXPECT_TRUE(page->IPrivateGUI_CloseGUI());
}

// ---- Texts, lock and user level ------------------------------------------------------------------

TEST_F(PageSkeleton, TheHeadlineTitleIsMarkedWhileTheDataSetIsChanged) {
  struct Case {
    std::int32_t state;
    const char* title;
  };
  // Only data-changed state 1 adds " (*)" to the headline, and TitleText never carries the mark.
  const Case cases[] = {{0, "Communication monitor"},
                        {1, "Communication monitor (*)"},
                        {2, "Communication monitor"}};
  auto page = NewPage();
  ASSERT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Context().Parameters().SetDataChangedState(c.state);
    // The title is recomputed when the page receives a parameter-changed notice.
    page->IPrivateGUI_ParameterChanged(Context().Parameters().Item(kTags[0]));
    EXPECT_EQ(page->Headline()->Title(), c.title);
    EXPECT_EQ(page->TitleText(), "Communication monitor");
  }
}

TEST_F(PageSkeleton, TheLanguageComesFromTheDictionaryAndTheAmbientLocaleOnlyAfterInit) {
  auto page = NewPage();
  page->SetAmbientLocaleID(1036);  // before Init: nothing
  EXPECT_EQ(page->Headline()->Title(), "");
  ASSERT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
  EXPECT_EQ(page->Headline()->Title(), "Communication monitor");
  EXPECT_EQ(page->Headline()->CompanyURL(), "");
  EXPECT_EQ(page->Headline()->LangID(), 9);

  Context().Dictionary().SelectLanguage(7);
  Context().SetPrivateDialogEnabled(true);
  // An ambient change other than the locale leaves the title as it was, even though the dictionary
  // has already switched to language 7.
  page->Raise("AmbientChanged", forms::Args{com::Variant("BackColor")});
  EXPECT_EQ(page->Headline()->Title(), "Communication monitor");
  // The locale change rereads the texts from the dictionary, now German, and the headline's
  // company link is filled in.
  page->SetAmbientLocaleID(1031);
  EXPECT_EQ(page->Headline()->Title(), "Kommunikationsmonitor");
  EXPECT_EQ(page->Headline()->CompanyURL(), "http://www.veldar.example");
  // The headline takes the runtime's language, not the locale's.
  EXPECT_EQ(page->Headline()->LangID(), 9);
}

TEST_F(PageSkeleton, ButtonsFollowTheLockAndNeedAUserLevel) {
  struct Case {
    std::int32_t level;
    bool locked;
    bool enabled;
  };
  // The buttons are on only at level 2 while unlocked; level 0 or the lock alone is enough to turn
  // them off.
  const Case cases[] = {{2, false, true}, {2, true, false}, {0, false, false}, {0, true, false}};
  auto page = NewPage();
  ASSERT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + (c.locked ? " locked" : " unlocked"));
    Context().User().SetUserLevel(c.level);
    page->IPrivateGUI_LockStateChanged(c.locked);
    EXPECT_EQ(page->read->Enabled(), c.enabled);
    EXPECT_EQ(page->write->Enabled(), c.enabled);
  }
}

TEST_F(PageSkeleton, ALockedRuntimeLocksThePageAtInit) {
  // A lock already set in the runtime takes effect at Init without any LockStateChanged call.
  Context().GUIMan().SetLockState(true);
  auto page = NewPage();
  ASSERT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
  EXPECT_FALSE(page->read->Enabled());
}

// ---- The help panel's echo ---------------------------------------------------------------------

TEST_F(PageSkeleton, LeavingAControlShowsItInTheHelpPanelOnceInitialised) {
  auto page = NewPage();
  auto navigation = Navigation();
  ASSERT_NE(navigation, nullptr);
  navigation->RecordCalls();
  // Before Init, events produce no echo to the navigation.
  page->frame->Raise("Click");
  EXPECT_TRUE(navigation->Calls().empty());

  ASSERT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
  navigation->RecordCalls();
  page->frame->Raise("Click");
  page->read->Raise("LostFocus");
  EXPECT_EQ(navigation->Calls(), (std::vector<std::string>{"ShowControl(,Nothing,frmInput,False)",
                                                           "ShowControl(,Nothing,cmdRead,False)"}));
}

// ---- Marks and transfers -----------------------------------------------------------------------

TEST_F(PageSkeleton, MarksGoThroughTheFieldsByAscendingIndex) {
  auto page = NewPage();
  ASSERT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
  auto listener = std::make_shared<NoticeListener>();
  Context().GUIMan().RegisterGUI("ear", listener, true);

  // Only the fields' own notices count; rules may add others.
  auto ours = [&] {
    std::vector<std::string> heard;
    for (const std::string& name : listener->heard) {
      if (std::find(std::begin(kTags), std::end(kTags), name) != std::end(kTags)) heard.push_back(name);
    }
    return heard;
  };
  // The probe placed its fields from index 2 downward, yet the notices arrive in index order 0, 1,
  // 2.
  page->MarkParamsCommError();
  EXPECT_EQ(ours(), (std::vector<std::string>(std::begin(kTags), std::end(kTags))));
  // The error mark is 0xF0000 within the 0xFF0000 byte, while MarkParamsCommOk clears the flags to
  // zero.
  for (const char* tag : kTags) EXPECT_EQ(Flags(tag) & 0xFF0000, 0xF0000) << tag;

  listener->heard.clear();
  page->MarkParamsCommOk();
  EXPECT_EQ(ours(), (std::vector<std::string>(std::begin(kTags), std::end(kTags))));
  for (const char* tag : kTags) EXPECT_EQ(Flags(tag), 0) << tag;
}

TEST_F(PageSkeleton, ATransferThatCannotStartSaysSoAndMarksTheFields) {
  auto page = NewPage();
  ASSERT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
  messages_.entries.clear();
  page->read->Raise("Click");  // no communication was given
  // Exactly one box appears, with the plain text and style 0. No transfer starts, so the button
  // stays on and no display runs, yet the fields still get the error mark.
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_EQ(messages_.entries[0].kind, runtime::RecordingMessageSink::Entry::kBox);
  EXPECT_EQ(messages_.entries[0].text, "No device is connected: the connection to the device could not be established.");
  EXPECT_EQ(messages_.entries[0].style, 0);
  for (const char* tag : kTags) EXPECT_EQ(Flags(tag) & 0xFF0000, 0xF0000) << tag;
  EXPECT_TRUE(page->read->Enabled());
  EXPECT_FALSE(page->ActivityTimer()->Running());
  EXPECT_EQ(Display(*page), "0:-:-:-");
}

TEST_F(PageSkeleton, AnUnansweredTransferShowsActivityThenMarksItsFields) {
  OpenConnection();
  // The device stays silent: every transaction times out.
  channel_->SetTransactionHandler([](const std::string&) { return std::optional<std::string>(); });
  auto page = NewPage();
  ASSERT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
  page->read->Raise("Click");
  EXPECT_FALSE(page->read->Enabled());
  EXPECT_FALSE(page->write->Enabled());
  // The display ticks every 400 ms while a transfer runs and goes back to interval 0 when it ends.
  EXPECT_EQ(page->ActivityTimer()->Interval(), 400);

  const std::string process = page->Process()->ProcessID();
  page->read->Raise("Click");  // busy: dropped
  EXPECT_EQ(page->Process()->ProcessID(), process);

  // Each 400 ms tick advances the phase 1, 2, 0, 1; the image shown is (phase + 2) mod 3, and lamp
  // 1 is green only in phase 2, lamp 0 otherwise.
  const char* phases[] = {"1:0:green:grey", "2:1:grey:green", "0:2:green:grey", "1:0:green:grey"};
  for (const char* phase : phases) {
    loop_.RunFor(400ms);
    EXPECT_EQ(Display(*page), phase);
  }
  // Another page's or the DTM's process ends: not this page's business.
  page->IPrivateProcess_OnProcessFinished("someone-else", std::nullopt);
  EXPECT_FALSE(page->read->Enabled());

  loop_.RunFor(30s);  // each transaction times out
  for (const char* tag : kTags) EXPECT_EQ(Flags(tag) & 0xFF0000, 0xF0000) << tag;
  EXPECT_TRUE(page->read->Enabled());
  EXPECT_TRUE(page->write->Enabled());
  EXPECT_FALSE(page->Process()->IsBusy());
  EXPECT_FALSE(page->ActivityTimer()->Running());
  EXPECT_EQ(page->ActivityTimer()->Interval(), 0);
  EXPECT_EQ(Display(*page), "0:-:-:-");
}

TEST_F(PageSkeleton, ReleasingStopsTheActivityDisplay) {
  OpenConnection();
  // The device stays silent: every transaction times out.
  channel_->SetTransactionHandler([](const std::string&) { return std::optional<std::string>(); });
  auto page = NewPage();
  ASSERT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
  page->read->Raise("Click");
  loop_.RunFor(400ms);
  // Releasing in the middle of a transfer stops the timer at once and hides the display; further
  // time on the clock brings nothing back.
  ASSERT_TRUE(page->IDtmActiveXControl_PrepareToRelease());
  EXPECT_FALSE(page->ActivityTimer()->Running());
  loop_.RunFor(2s);
  EXPECT_EQ(Display(*page), "0:-:-:-");
}


TEST_F(PageSkeleton, ShowingAndFocusAskTheNavigationAndTellTheRuntime) {
  auto page = NewPage();
  auto navigation = Navigation();
  navigation->RecordCalls();
  // Before Init, focus neither asks the navigation nor reaches the runtime.
  page->Raise("EnterFocus");
  EXPECT_TRUE(navigation->Calls().empty());
  EXPECT_EQ(Context().GUIMan().FocusedGUI(), "");

  ASSERT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
  // With a target inside this page, Show checks the page path and then selects the target control.
  navigation->SetTarget("ctlProbePage.cmdRead");
  navigation->RecordCalls();
  page->Show();
  EXPECT_EQ(navigation->Calls(),
            (std::vector<std::string>{"IsPathValid(ctlProbePage,)", "ShowControl(,controls,Nothing,True)"}));
  EXPECT_EQ(navigation->SelectedControl(), page->read);

  navigation->RecordCalls();
  // With a target on another page, entering focus only checks the path, then tells the runtime
  // that this page has focus.
  navigation->SetTarget("ctlOther.cmdRead");
  page->Raise("EnterFocus");
  EXPECT_EQ(navigation->Calls(), (std::vector<std::string>{"IsPathValid(ctlProbePage,)"}));
  EXPECT_EQ(Context().GUIMan().FocusedGUI(), "7");
  page->Raise("ExitFocus");
  EXPECT_EQ(Context().GUIMan().FocusedGUI(), "");
}

TEST_F(PageSkeleton, TheNavigationSeesThePageByItsName) {
  auto page = NewPage();
  ASSERT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
  auto navigation = Navigation();
  navigation->RecordCalls();
  // Each call hands the navigation the page's name and its control collection; the search text is
  // passed through, while the arguments marked ignored are not.
  page->IPrivateNavigation_InitControl(*navigation, com::Variant());
  page->IPrivateNavigation_FindParameters(*navigation, "Manu", "ignored");
  page->IPrivateNavigation_GetDictKeys(*navigation, "ignored");
  EXPECT_EQ(navigation->Calls(),
            (std::vector<std::string>{"InitControl(controls)", "FindParameters(ctlProbePage,Manu,controls)",
                                      "GetDictKeys(ctlProbePage,ctlProbePage_,controls)"}));
  EXPECT_EQ(navigation->InitControls().size(), page->Controls().size());
}


// After an element came back write-protected, the later unanswered ones
// carry that class and its text instead of a plain communication error.
struct ResultCase {
  const char* name;
  bool protected_first;
  std::int32_t later_class;  // of the second and third element
  bool later_text;           // they carry the first one's text
};

class ResultPattern : public PageSkeleton, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultPattern, AWriteProtectedResultColoursTheLaterFailures) {
  const ResultCase& c = GetParam();
  OpenConnection();
  int asked = 0;
  channel_->SetTransactionHandler([&](const std::string& document) -> std::optional<std::string> {
    runtime::HartRequest request;
    EXPECT_TRUE(runtime::ParseTransactionRequestXml(document, request));
    // Only the very first transaction is answered, and only when protected_first is set; every
    // other transaction times out.
    if (asked++ > 0 || !c.protected_first) return std::nullopt;
    runtime::HartResponse response;
    response.command = request.command;
    // Code 7 answers only the first element; according to the table, its class 0x300000 and its
    // error text pass on to the two unanswered elements after it.
    response.response_code = 7;
    return runtime::BuildTransactionResponseXml(response);
  });
  auto page = NewPage();
  ASSERT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
  // Starts every element from clean flags and texts, so only this transfer's results are checked.
  for (const char* tag : kTags) {
    auto element = std::dynamic_pointer_cast<clsDataElement>(Context().Parameters().Item(tag));
    element->IPrivateDataElement_StatusFlags(0);
    element->CmdErr.clear();
  }
  page->read->Raise("Click");
  // Gives both later transactions enough virtual time to time out.
  loop_.RunFor(30s);
  auto first = std::dynamic_pointer_cast<clsDataElement>(Context().Parameters().Item(kTags[0]));
  for (const char* tag : {kTags[1], kTags[2]}) {
    auto element = std::dynamic_pointer_cast<clsDataElement>(Context().Parameters().Item(tag));
    EXPECT_EQ(Flags(tag) & 0xF00000, c.later_class) << tag;
    EXPECT_EQ(Flags(tag) & 0xF0000, 0xF0000) << tag;
    if (c.later_text) {
      EXPECT_FALSE(first->CmdErr.empty());
      EXPECT_EQ(element->CmdErr, first->CmdErr) << tag;
    } else {
      EXPECT_EQ(element->CmdErr, "") << tag;
    }
  }
  EXPECT_TRUE(page->read->Enabled());
  EXPECT_EQ(Display(*page), "0:-:-:-");
}

// With SilentFirst all three elements time out, so the later ones carry no class bits and no text.
const ResultCase kResultCases[] = {{"WriteProtectedFirst", true, 0x300000, true},
                                   {"SilentFirst", false, 0x000000, false}};
INSTANTIATE_TEST_SUITE_P(Table, ResultPattern, ::testing::ValuesIn(kResultCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace dtm::testing
