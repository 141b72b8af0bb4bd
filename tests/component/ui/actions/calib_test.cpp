// The calibration page against the simulated device under the virtual
// clock: the dynamic parameters by valve type, the range check of the
// nominal value, and the two actions followed to their end, with every
// result, cancellation, a lost connection, write protection and user level 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "component/datamodel/data_element.h"
#include "component/ui/actions/ctl_calib.h"
#include "host/device/attach.h"
#include "host/device/profile.h"
#include "host/device/sim_device.h"
#include "tests/component/dtm/dtm_fixture.h"

namespace dtm::testing {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// One recorded message box as text, style and title; the defaulted equality lets whole vectors of
// boxes be compared in EXPECT_EQ, and every field must match, the style and the empty or set title
// included.
struct Box {
  std::string text;
  std::int32_t style;
  std::string title;
  bool operator==(const Box&) const = default;
};

// Lets GoogleTest print a Box in a failure message as {"text", style, "title"}, so a mismatch
// shows readable values instead of raw bytes.
void PrintTo(const Box& box, std::ostream* os) {
  *os << "{\"" << box.text << "\", " << box.style << ", \"" << box.title << "\"}";
}

// The titles carried by result boxes; the tests below also build "Initialisation was cancelled."
// from kInit plus " was cancelled.".
constexpr const char* kInit = "Initialisation";
constexpr const char* kZero = "Zero-point calibration";
// The question the page asks before an initialisation starts; the answer queued by Start() decides
// whether anything is sent to the device.
const Box kAskInit{
    "The initialisation moves the valve over its whole travel. Make sure the process allows it. "
    "Start the initialisation now?",
    289, ""};
const Box kAskZero{
    "The zero-point calibration moves the valve. Make sure the process allows it. Start the "
    "zero-point calibration now?",
    289, ""};
// Both failure boxes have style 0 and an empty title, unlike the result boxes, which carry kInit
// or kZero as title.
const Box kConnectionLost{"The connection to the device was lost.", 0, ""};
const Box kNoConnect{"No device is connected: the connection to the device could not be established.", 0, ""};

// Splits a caption at each '\r': "a\rb" gives {"a","b"} and "a\r" gives {"a",""}. An empty caption
// gives no lines at all rather than one empty line, so a cleared label compares equal to an empty
// shown_.
std::vector<std::string> Split(const std::string& caption) {
  std::vector<std::string> lines;
  if (caption.empty()) return lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = caption.find('\r', start);
    // On the last piece end is npos, and npos - start is still larger than the rest, so substr
    // takes everything up to the end of the caption.
    lines.push_back(caption.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

class CalibPage : public DtmFixture {
 protected:
  // Each test starts with a DTM in English (1033), bound to the channel with the simulated device
  // attached, at user level 2, and with every transaction taking 100 ms of virtual time.
  CalibPage() {
    // Called before the device is attached and the instance is set up, so Received() covers every
    // command from the page's very first read.
    device_.RecordReceived();
    device::AttachDevice(*channel_, device_);
    SetUpInstance();
    EXPECT_TRUE(dtm_->IDtm_SetLanguage(1033));
    EXPECT_TRUE(dtm_->IDtm_SetCommunication(channel_));
    // The 100 ms per transaction is what RunGathering's 20 ms steps rely on, and it sets how many
    // requests fit into a span: 300 ms holds about three.
    channel_->SetTransactionLatency(100ms);
    // Level 2 enables the action buttons; the user-level test lowers this to 0 before calling
    // Open().
    Context().User().SetUserLevel(2);
  }
  // A frame ends its pages before it lets the DTM go.
  ~CalibPage() override {
    // A destructor must not throw, so any exception from closing the GUIs is swallowed.
    try {
      Context().GUIMan().CloseAllGUIs();
    } catch (...) {
    }
  }

  // Opens the page and lets its first read of the dynamic parameters end.
  void Open() {
    // The page is created with the string "8" and bound to the fixture's DTM; a failed Init stops
    // the test here.
    page_ = std::make_shared<ctlCalib>(services_);
    ASSERT_TRUE(page_->IDtmActiveXControl_Init("8", "", dtm_));
    // Ten seconds of virtual clock time let the opening read of the dynamic parameters end before
    // any test step.
    loop_.RunFor(10s);
    // Clearing the recorded messages means Boxes() in a test sees only what the test itself
    // caused.
    messages_.entries.clear();
  }

  // dynamic_pointer_cast yields null when the item is not a clsDataElement, and the tests
  // dereference the result directly, so every path they pass must name a data element.
  std::shared_ptr<clsDataElement> Element(const std::string& path) {
    return std::dynamic_pointer_cast<clsDataElement>(Context().Parameters().Item(path));
  }

  // Keeps only the box entries, in the order they were shown, and drops other kinds of recorded
  // entries.
  std::vector<Box> Boxes() const {
    std::vector<Box> boxes;
    for (const auto& entry : messages_.entries) {
      if (entry.kind == runtime::RecordingMessageSink::Entry::kBox) {
        boxes.push_back({entry.text, entry.style, entry.title});
      }
    }
    return boxes;
  }

  // Runs the loop for `span` of clock time, gathering every line the
  // protocol label shows on the way (it keeps only the last four). The
  // steps are shorter than a transaction, so no line goes unseen.
  void RunGathering(loop::Clock::Duration span) {
    // The end is fixed once, so the loop runs exactly `span` of clock time however the steps fall.
    const auto end = clock_.Now() + span;
    // Gathering comes before each step, so the caption at the start counts too; each step is
    // min(20 ms, time left), so the loop never runs past the end. Example: 30 s gives 1500 steps
    // and 300 ms gives 15.
    do {
      Gather();
      if (clock_.Now() >= end) break;
      loop_.RunFor(std::min<loop::Clock::Duration>(20ms, end - clock_.Now()));
    } while (true);
    Gather();
  }
  // Appends to protocol_ only the lines the label added since the last look. It finds the longest
  // tail of shown_ that equals the head of now: shown {A,B,C,D} and now {B,C,D,E} fail at overlap
  // 4, match at 3, and only E is appended.
  void Gather() {
    const std::vector<std::string> now = Split(page_->lblProt().Caption());
    // An unchanged caption adds nothing, which keeps repeated looks within one transaction cheap.
    if (now == shown_) return;
    // The overlap can never exceed either list. A caption cleared to empty gives overlap 0,
    // appends nothing and resets shown_ to empty.
    std::size_t overlap = std::min(shown_.size(), now.size());
    while (overlap > 0 &&
           !std::equal(shown_.end() - static_cast<std::ptrdiff_t>(overlap), shown_.end(), now.begin())) {
      --overlap;
    }
    protocol_.insert(protocol_.end(), now.begin() + static_cast<std::ptrdiff_t>(overlap), now.end());
    shown_ = now;
  }

  // Clicks a start button, answering the question with `answer`.
  void Start(forms::Control& button, std::int32_t answer = 1) {
    messages_.answers.push_back(answer);
    Gather();
    ASSERT_TRUE(button.UserClick());
    Gather();
  }

  // Commands the device received, in order, with their first data byte.
  std::vector<std::string> Received(std::size_t from = 0) const {
    std::vector<std::string> out;
    const auto& all = device_.Received();
    for (std::size_t i = from; i < all.size(); ++i) {
      std::string text = std::to_string(all[i].command);
      // Every data byte is appended, not only the first, so a request is matched on its full data.
      for (std::size_t b = 0; b < all[i].data.size(); ++b) {
        text += (b == 0 ? "[" : ",") + std::to_string(all[i].data[b]);
      }
      if (!all[i].data.empty()) text += "]";
      out.push_back(text);
    }
    return out;
  }

  // Counts exact string matches among the commands from index `from` on, so "134[2]" does not
  // match "134[1]".
  std::size_t Count(const std::string& request, std::size_t from = 0) const {
    const auto all = Received(from);
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), request));
  }

  // The page at rest: no action, buttons usable, communication idle.
  void ExpectIdle() {
    EXPECT_EQ(page_->ActionState(), NO_ACTION);
    EXPECT_TRUE(page_->cmdZeroPointCalib().Enabled());
    EXPECT_TRUE(page_->cmdInitialization().Enabled());
    EXPECT_TRUE(page_->cmdReadDynPars().Enabled());
    EXPECT_TRUE(page_->cmdWriteDynPars().Enabled());
    EXPECT_EQ(page_->lblComm().Caption(), "Communication not active.");
    EXPECT_EQ(page_->lblProt().Caption(), "");
    EXPECT_FALSE(Process().IsBusy());
    EXPECT_FALSE(Element("SC133")->Validity());
  }

  // The page's parameter process; tests read its queued entries right after a click, before the
  // loop has run.
  runtime::ParamProcess& Process() { return *page_->Process(); }

  // Declared after the base class, so it is built with the fixture's clock_ already in place and
  // before the constructor body attaches it. The default.xml profile fixes the device's starting
  // values.
  device::SimDevice device_{clock_, device::LoadProfile(SourceDir() / "data" / "profiles" / "default.xml")};
  // protocol_ keeps every line the label has ever shown, in order; shown_ keeps only the caption
  // last seen, split into lines, for Gather's overlap.
  std::shared_ptr<ctlCalib> page_;
  Lines protocol_;
  Lines shown_;
};

// ---- Opening, texts, buttons ----------------------------------------------------------------------

TEST_F(CalibPage, OpensWithItsTextsAndReadsTheDynamicParameters) {
  // The page is built here instead of by Open() so the state while the first read is still in
  // flight can be checked.
  page_ = std::make_shared<ctlCalib>(services_);
  ASSERT_TRUE(page_->IDtmActiveXControl_Init("8", "", dtm_));
  // The read runs with the activity display, every button off.
  EXPECT_TRUE(page_->DynParsActive());
  EXPECT_TRUE(page_->ActivityTimer()->Enabled());
  EXPECT_FALSE(page_->cmdReadDynPars().Enabled());
  EXPECT_FALSE(page_->cmdZeroPointCalib().Enabled());
  // After 10 s the read has ended; the nine requests below match the nine elements of a linear
  // valve's read.
  loop_.RunFor(10s);
  EXPECT_FALSE(page_->DynParsActive());
  EXPECT_FALSE(page_->ActivityTimer()->Enabled());
  ExpectIdle();
  // The data set now holds values read from the device.
  EXPECT_EQ(page_->Headline()->Title(), "Calibration (*)");
  EXPECT_EQ(page_->frmCalib().Caption(), "Calibration");
  EXPECT_EQ(page_->frmStartUp().Caption(), "Start-up");
  EXPECT_EQ(page_->cmdReadDynPars().Caption(), "&Read");
  EXPECT_EQ(page_->cmdInitialization().ToolTipText(), "Starts the initialisation of the positioner on its valve.");
  EXPECT_EQ(page_->cmdZeroPointCalib().ToolTipText(), "Starts the zero-point calibration of the positioner.");
  EXPECT_EQ(page_->cmdReadDynPars().ToolTipText(), "");
  // A linear valve: its type, three linear-valve elements and the common five.
  EXPECT_EQ(Received(), (Lines{"130[0,72]", "128[0,10]", "130[67]", "130[0,91]", "130[0,0,0,92]", "130[70]",
                               "128[46]", "130[0,0,86]", "130[85]"}));
  EXPECT_EQ(Boxes(), std::vector<Box>{});
}

// Each case sets the valve type in the data set, not in the device, then clicks read or write and
// compares the queued elements in order.
TEST_F(CalibPage, TheDynamicParametersFollowTheValveType) {
  // The elements of each transfer, in order.
  struct Case {
    const char* name;
    std::int16_t valve_type;
    bool write;
    std::vector<std::string> changed;  // elements edited before a write
    Lines expected;
  };
  // The five elements that follow the type-specific head of every read: the linear head has four
  // elements (4 + 5 = 9), while the rotary and the other head have two each (2 + 5 = 7).
  const Lines common = {"SC130Tr2/Par4", "SC130Tr2/Par1", "SC128Tr2/Par1", "SC130Tr2/Par3", "SC130Tr3/Par1"};
  auto with = [&](Lines head) {
    head.insert(head.end(), common.begin(), common.end());
    return head;
  };
  const Case cases[] = {
      {"ReadLinear", 0, false, {}, with({"SC130Tr1/Par2", "SC128Tr2/Par2", "SC130Tr1/Par1", "SC130Tr2/Par2"})},
      {"ReadRotary", 1, false, {}, with({"SC130Tr1/Par2", "SC128Tr1/Par1"})},
      {"ReadOther", 2, false, {}, with({"SC130Tr1/Par2", "SC128Tr1/Par1"})},
      {"WriteNothingChanged", 0, true, {}, {"SC130Tr1/Par2"}},
      {"WriteNominalTravel", 0, true, {"SC128Tr2/Par2"}, {"SC130Tr1/Par2", "SC128Tr2/Par2"}},
      {"WriteRangesAndMode", 1, true, {"SC128Tr1/Par3", "SC128Tr2/Par4", "SC130Tr2/Par4", "SC130Tr1/Par1"},
       {"SC130Tr1/Par2", "SC128Tr1/Par3", "SC128Tr2/Par4", "SC130Tr2/Par4"}},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The valve type is always the first element of a transfer, and the page chooses the remaining
    // elements from this transient value.
    Element("SC130Tr1/Par2")->TransientValue = com::Variant(c.valve_type);
    // Status flag 4 marks an element as changed; a write sends only the valve type plus the
    // flagged elements. In WriteRangesAndMode the rotary type drops the flagged linear-only
    // SC130Tr1/Par1.
    for (const std::string& path : c.changed) Element(path)->SetStatusFlags(4);
    // The entries are read right after the click, without running the loop, so the process must
    // have queued them synchronously.
    ASSERT_TRUE((c.write ? page_->cmdWriteDynPars() : page_->cmdReadDynPars()).UserClick());
    Lines sent;
    for (const auto& entry : Process().Entries()) {
      sent.push_back(entry.element->IPrivateDataElement_Name());
      EXPECT_EQ(entry.write, c.write) << sent.back();
    }
    EXPECT_EQ(sent, c.expected);
    // Running the transfer to its end lets the next case start with an idle page.
    loop_.RunFor(10s);
    EXPECT_EQ(page_->ActionState(), NO_ACTION);
    EXPECT_TRUE(page_->cmdWriteDynPars().Enabled());
  }
}

// Flags of 4 | 0x1000 are not exactly the changed mark, so the write sends the valve type and
// nothing else.
TEST_F(CalibPage, AnElementWithMoreThanTheChangedFlagIsNotWritten) {
  Open();
  Element("SC128Tr2/Par2")->SetStatusFlags(4 | 0x1000);
  ASSERT_TRUE(page_->cmdWriteDynPars().UserClick());
  ASSERT_EQ(Process().Entries().size(), 1u);
  EXPECT_EQ(Process().Entries()[0].element->IPrivateDataElement_Name(), "SC130Tr1/Par2");
}

// At level 0 the action buttons stay off after the opening read, while the read button follows its
// own state.
TEST_F(CalibPage, UserLevelZeroKeepsBothActionButtonsOff) {
  Context().User().SetUserLevel(0);
  Open();
  EXPECT_FALSE(page_->cmdZeroPointCalib().Enabled());
  EXPECT_FALSE(page_->cmdInitialization().Enabled());
  // The dynamic-parameter buttons do not follow the user level.
  EXPECT_TRUE(page_->cmdReadDynPars().Enabled());
  const std::size_t before = device_.Received().size();
  messages_.answers.push_back(1);
  // Raise fires the handler even though the button is disabled; the handler must still refuse: no
  // question, no action state, no request.
  page_->cmdInitialization().Raise("Click");
  page_->cmdZeroPointCalib().Raise("Click");
  loop_.RunFor(1min);
  EXPECT_EQ(Boxes(), std::vector<Box>{});
  EXPECT_EQ(page_->ActionState(), NO_ACTION);
  EXPECT_EQ(Received(before), Lines{});
  // A lock change leaves the action buttons alone.
  page_->IPrivateGUI_LockStateChanged(false);
  EXPECT_FALSE(page_->cmdZeroPointCalib().Enabled());
}

// ---- The range check -----------------------------------------------------------------------------

TEST_F(CalibPage, LeavingTheNominalValueChecksItAgainstTheRange) {
  // field is the index of the field that loses focus: 3 for rated travel, 12 for rated angle, 13
  // for a field with no check. The answer 6 accepts the offer and 7 declines it, as GreaterYes and
  // GreaterNo show.
  struct Case {
    const char* name;
    std::int16_t valve_type;
    std::size_t field;
    double nominal, range;
    std::int32_t answer;
    std::vector<Box> boxes;
    double range_after;
  };
  const Box travel_greater{"The rated travel is greater than the end of the travel range. Set the end of the travel range to the rated travel?", 292, ""};
  const Box travel_smaller{"The rated travel is smaller than the end of the travel range. The end of the travel range is set to the rated travel.", 320, ""};
  const Box angle_greater{"The rated angle is greater than the end of the angle range. Set the end of the angle range to the rated angle?", 292, ""};
  const Box angle_smaller{"The rated angle is smaller than the end of the angle range. The end of the angle range is set to the rated angle.", 320, ""};
  // Traced: nominal 30 above range 20 with answer 6 sets the range to 30, with 7 it stays 20;
  // nominal 15 below 20 only informs and always sets 15; equal values show nothing; valve type 2
  // and field 13 skip the check.
  const Case cases[] = {
      {"GreaterYes", 0, 3, 30.0, 20.0, 6, {travel_greater}, 30.0},
      {"GreaterNo", 0, 3, 30.0, 20.0, 7, {travel_greater}, 20.0},
      {"Smaller", 0, 3, 15.0, 20.0, 1, {travel_smaller}, 15.0},
      {"Equal", 0, 3, 20.0, 20.0, 1, {}, 20.0},
      {"AngleGreaterYes", 1, 12, 90.0, 70.0, 6, {angle_greater}, 90.0},
      {"AngleSmaller", 1, 12, 50.0, 70.0, 1, {angle_smaller}, 50.0},
      {"OtherValveType", 2, 3, 30.0, 20.0, 6, {}, 20.0},
      {"OtherField", 0, 13, 30.0, 20.0, 6, {}, 20.0},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes and answers are reset for each case so the expectations see only this case's question.
    messages_.entries.clear();
    messages_.answers = {c.answer};
    Element("SC130Tr1/Par2")->TransientValue = com::Variant(c.valve_type);
    const bool rotary = c.valve_type == 1;
    // Type 1 uses the rotary pair SC128Tr1/Par1 and Par3; every other type, 2 included, uses the
    // linear pair SC128Tr2/Par2 and Par4.
    Element(rotary ? "SC128Tr1/Par1" : "SC128Tr2/Par2")->TransientValue = com::Variant(c.nominal);
    const auto range = Element(rotary ? "SC128Tr1/Par3" : "SC128Tr2/Par4");
    range->TransientValue = com::Variant(c.range);
    // Raising LostFocus directly runs the check without moving the focus, so the check is tested
    // apart from any key handling.
    page_->Field(c.field).Raise("LostFocus");
    EXPECT_EQ(Boxes(), c.boxes);
    EXPECT_EQ(range->TransientValue.ToDouble(), c.range_after);
  }
}

TEST_F(CalibPage, EnterInTheNominalFieldMovesTheFocusToTheZeroPointButton) {
  Open();
  page_->Field(3).SetFocus();
  Element("SC130Tr1/Par2")->TransientValue = com::Variant(std::int16_t{0});
  Element("SC128Tr2/Par2")->TransientValue = com::Variant(15.0);
  Element("SC128Tr2/Par4")->TransientValue = com::Variant(20.0);
  // Key code 13 moves the focus on; with nominal 15 below range 20, the range check runs on the
  // way and sets the range to 15.
  page_->Field(3).UserKeyPress(13);
  EXPECT_TRUE(page_->cmdZeroPointCalib().HasFocus());
  EXPECT_EQ(Boxes().size(), 1u);  // the range check ran as the field lost the focus
  EXPECT_EQ(Element("SC128Tr2/Par4")->TransientValue.ToDouble(), 15.0);
}

// ---- The initialisation ---------------------------------------------------------------------------

TEST_F(CalibPage, DecliningTheStartQuestionChangesNothing) {
  Open();
  const std::size_t before = device_.Received().size();
  // Answer 2 declines each question; both questions are still recorded, but neither action sends a
  // request.
  Start(page_->cmdInitialization(), 2);
  Start(page_->cmdZeroPointCalib(), 2);
  loop_.RunFor(1min);
  EXPECT_EQ(Boxes(), (std::vector<Box>{kAskInit, kAskZero}));
  EXPECT_EQ(Received(before), Lines{});
  ExpectIdle();
}

TEST_F(CalibPage, AnInitialisationRunsToItsEndAndReadsTheWarningsOnce) {
  Open();
  const std::size_t before = device_.Received().size();
  // The default answer 1 accepts the question; the state, the blue caption and the disabled
  // buttons are set during the click itself.
  Start(page_->cmdInitialization());
  EXPECT_EQ(page_->ActionState(), START_ACTION_INIT);
  EXPECT_EQ(page_->lblComm().Caption(), "Communication active.");
  EXPECT_EQ(page_->lblComm().ForeColor(), static_cast<forms::OleColor>(0xFF0000));
  EXPECT_FALSE(page_->cmdReadDynPars().Enabled());
  EXPECT_FALSE(page_->cmdInitialization().Enabled());
  // An initialisation watches SC134 and not CC048/St1, the reverse of a zero-point calibration;
  // SC133 holds 2, the same code sent in the start request "132[2]".
  EXPECT_TRUE(Element("SC134")->Validity());
  EXPECT_FALSE(Element("CC048/St1")->Validity());
  EXPECT_TRUE(Element("SC133")->Validity());
  EXPECT_EQ(Element("SC133")->TransientValue.ToLong(), 2);
  EXPECT_EQ(Element("SC134")->nParamIndex, 2);
  RunGathering(30s);
  EXPECT_EQ(protocol_, (Lines{"Initialisation: starting.", "Initialisation: running.",
                              "Initialisation: finding the mechanical stops.",
                              "Initialisation: finding the minimum positioning pulses.",
                              "Initialisation: finding the minimum travel times.",
                              "Initialisation finished.", "Reading the device status."}));
  EXPECT_EQ(Boxes(), (std::vector<Box>{kAskInit, {"Initialisation finished.", 64, kInit}}));
  ExpectIdle();
  EXPECT_EQ(page_->lblComm().ForeColor(), static_cast<forms::OleColor>(0x80000012));
  EXPECT_EQ(page_->LastCode(), 254);
  EXPECT_EQ(Element("SC134")->TransientValue.ToLong(), 254);
  EXPECT_TRUE(Element("SC134")->Validity());
  EXPECT_FALSE(Element("CC048/St1")->Validity());
  EXPECT_FALSE(device_.ActionRunning());
  const Lines sent = Received(before);
  // The start comes first and the last three requests are the final status read, command 48 and
  // the one read of the warnings; every request in between is a poll "134[2]". Example: 20
  // requests hold 20 - 4 = 16 polls.
  ASSERT_GE(sent.size(), 5u);
  EXPECT_EQ(sent.front(), "132[2]");
  EXPECT_EQ(Lines(sent.end() - 3, sent.end()), (Lines{"130[0,0,0,92]", "48", "130[98,81,82,71]"}));
  EXPECT_EQ(Count("130[98,81,82,71]", before), 1u);
  EXPECT_EQ(Count("134[2]", before), sent.size() - 4);
}

// Every failing code ends with the same cancelled box of style 16; only the next-to-last protocol
// line differs, and LastCode keeps the code.
TEST_F(CalibPage, EachFinalCodeOfTheInitialisationEndsWithItsText) {
  struct Case {
    std::uint8_t code;
    const char* line;
  };
  const Case cases[] = {
      {4, "Initialisation: the mechanics or the pneumatics are faulty."},
      {11, "Initialisation: time error."},
      {12, "Initialisation: the proportional range is restricted too much."},
      {14, "Initialisation: the mechanical system is jammed."},
      {30, "Initialisation: zero-point error."},
      {31, "Initialisation is not possible: the device is not initialised."},
      {2, "Initialisation was cancelled."},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    messages_.entries.clear();
    protocol_.clear();
    // The next action in the simulated device ends with this code instead of finishing.
    device_.FailNextAction(c.code);
    Start(page_->cmdInitialization());
    RunGathering(30s);
    ASSERT_GE(protocol_.size(), 2u);
    EXPECT_EQ(protocol_[protocol_.size() - 2], c.line);
    EXPECT_EQ(protocol_.back(), "Reading the device status.");
    EXPECT_EQ(Boxes(), (std::vector<Box>{kAskInit, {"Initialisation was cancelled.", 16, kInit}}));
    EXPECT_EQ(page_->LastCode(), c.code);
    ExpectIdle();
  }
}

TEST_F(CalibPage, AnUnknownInitialisationCodeCancelsTheDevicesAction) {
  Open();
  const std::size_t before = device_.Received().size();
  // Code 99 is in none of the known cases, so the page adds its own box and sends a cancel
  // "133[2]" before the ending command 48 and the warnings read.
  device_.FailNextAction(99);
  Start(page_->cmdInitialization());
  RunGathering(30s);
  EXPECT_EQ(Boxes(), (std::vector<Box>{kAskInit,
                                       {"Initialisation: the device reported an unknown result. The action is cancelled.", 64, kInit},
                                       {"Initialisation was cancelled.", 16, kInit}}));
  ASSERT_GE(protocol_.size(), 2u);
  EXPECT_EQ(Lines(protocol_.end() - 2, protocol_.end()), (Lines{"Initialisation was cancelled.", "Reading the device status."}));
  const Lines sent = Received(before);
  EXPECT_EQ(Lines(sent.end() - 3, sent.end()), (Lines{"133[2]", "48", "130[98,81,82,71]"}));
  // The read after the final code gave way to the cancel.
  EXPECT_EQ(Count("130[0,0,0,92]", before), 0u);
  ExpectIdle();
}

// ---- The zero-point calibration ---------------------------------------------------------------------

TEST_F(CalibPage, AZeroPointCalibrationRunsToItsEnd) {
  Open();
  const std::size_t before = device_.Received().size();
  Start(page_->cmdZeroPointCalib());
  EXPECT_EQ(page_->ActionState(), START_ACTION_NULLPOINT);
  // A zero-point calibration watches CC048/St1 instead of SC134, and SC133 holds 1, matching the
  // start request "132[1]".
  EXPECT_FALSE(Element("SC134")->Validity());
  EXPECT_TRUE(Element("CC048/St1")->Validity());
  EXPECT_EQ(Element("SC133")->TransientValue.ToLong(), 1);
  RunGathering(30s);
  ASSERT_GE(protocol_.size(), 4u);
  EXPECT_EQ(protocol_.front(), "Zero-point calibration: starting.");
  EXPECT_EQ(protocol_[1], "Zero-point calibration: running.");
  EXPECT_EQ(Lines(protocol_.end() - 2, protocol_.end()),
            (Lines{"Zero-point calibration finished.", "Reading the device status."}));
  EXPECT_EQ(Boxes(), (std::vector<Box>{kAskZero, {"Zero-point calibration finished.", 64, kZero}}));
  ExpectIdle();
  // At the end CC048/St1 holds 128, the code that the Done case of the next test maps to
  // "finished.".
  EXPECT_EQ(Element("CC048/St1")->TransientValue.ToLong(), 128);
  EXPECT_FALSE(Element("SC134")->Validity());
  const Lines sent = Received(before);
  EXPECT_EQ(sent.front(), "132[1]");
  EXPECT_EQ(Lines(sent.end() - 3, sent.end()), (Lines{"130[0,0,0,92]", "48", "130[98,81,82,71]"}));
  EXPECT_EQ(Count("130[98,81,82,71]", before), 1u);
}

// Traced: status byte 1 at 0x01 gives code 1 and the not-possible text; a failure with 30 gives
// code 16 and the zero-point error; otherwise code 128 and finished. CC048/St1 holds the same code
// as LastCode.
TEST_F(CalibPage, TheZeroPointResultComesFromTheStatusByte) {
  struct Case {
    const char* name;
    std::uint8_t status1_before;  // status byte 1 when the calibration starts
    std::optional<std::uint8_t> failure;
    std::int16_t code;
    Box result;
  };
  const Case cases[] = {
      {"NotInitialised", 0x01, std::nullopt, 1, {"Zero-point calibration is not possible: the device is not initialised.", 16, kZero}},
      {"ZeroPointError", 0x00, std::uint8_t{30}, 16, {"Zero-point calibration: zero-point error.", 16, kZero}},
      {"Done", 0x00, std::nullopt, 128, {"Zero-point calibration finished.", 64, kZero}},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.entries.clear();
    device_.SetStatusByte(1, c.status1_before);
    if (c.failure) device_.FailNextAction(*c.failure);
    Start(page_->cmdZeroPointCalib());
    RunGathering(30s);
    EXPECT_EQ(page_->LastCode(), c.code);
    EXPECT_EQ(Boxes(), (std::vector<Box>{kAskZero, c.result}));
    EXPECT_EQ(Element("CC048/St1")->TransientValue.ToLong(), c.code);
    ExpectIdle();
  }
}

// ---- Cancellation -------------------------------------------------------------------------------------

TEST_F(CalibPage, TheCancelEntryCancelsTheRunningAction) {
  struct Case {
    const char* name;
    bool initialisation;
    Box result;
  };
  const Case cases[] = {
      {"Initialisation", true, {"Initialisation was cancelled.", 16, kInit}},
      {"ZeroPoint", false, {"Zero-point calibration was cancelled.", 16, kZero}},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.entries.clear();
    Start(c.initialisation ? page_->cmdInitialization() : page_->cmdZeroPointCalib());
    // Two seconds let the action get far enough for the cancel entry to become visible.
    RunGathering(2s);
    ASSERT_TRUE(page_->Field(1).Visible());
    messages_.answers.push_back(6);  // the field's own question
    ASSERT_TRUE(page_->Field(1).UserClick());
    RunGathering(30s);
    const std::vector<Box> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), c.result);
    ExpectIdle();
    EXPECT_FALSE(device_.ActionRunning());
  }
}

// Each case opens a new page, replacing the previous one, so the cancel count starts at zero.
TEST_F(CalibPage, TheCloseQuestionCancelsAndKeepsThePageOpenTwice) {
  struct Case {
    const char* name;
    bool initialisation;
    const char* question;
    const char* cancel;
  };
  const Case cases[] = {
      {"Initialisation", true, "An initialisation is running. Cancel it?", "133[2]"},
      {"ZeroPoint", false, "A zero-point calibration is running. Cancel it?", "133[1]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    const std::size_t before = device_.Received().size();
    Start(c.initialisation ? page_->cmdInitialization() : page_->cmdZeroPointCalib());
    RunGathering(1s);
    messages_.entries.clear();
    // No: the page stays, and the next attempt asks again.
    messages_.answers = {7};
    // Answer 7 keeps the action and refuses the release; answer 6 counts a cancel and still
    // refuses, since the action has not ended yet.
    EXPECT_FALSE(page_->IDtmActiveXControl_PrepareToRelease());
    EXPECT_EQ(page_->CancelCount(), 0);
    messages_.answers = {6};
    EXPECT_FALSE(page_->IDtmActiveXControl_PrepareToRelease());
    EXPECT_EQ(page_->CancelCount(), 1);
    EXPECT_EQ(Boxes(), (std::vector<Box>{{c.question, 292, ""}, {c.question, 292, ""}}));
    // The cancel goes out when the request under way ends.
    RunGathering(30s);
    EXPECT_EQ(Count(c.cancel, before), 1u);
    EXPECT_FALSE(device_.ActionRunning());
    EXPECT_EQ(Boxes().back(), (Box{std::string(c.initialisation ? kInit : kZero) + " was cancelled.", 16,
                                   c.initialisation ? kInit : kZero}));
    ExpectIdle();
    EXPECT_TRUE(page_->IDtmActiveXControl_PrepareToRelease());
  }
}

// Two confirmed cancels allow the release, but only once the second cancel has also been sent.
TEST_F(CalibPage, AfterTwoConfirmedCancelsThePageCloses) {
  Open();
  Start(page_->cmdInitialization());
  RunGathering(1s);
  messages_.entries.clear();
  messages_.answers = {6, 6};
  EXPECT_FALSE(page_->IDtmActiveXControl_PrepareToRelease());
  // 300 ms is about three transactions at 100 ms each, enough for the request in flight and the
  // first cancel to be sent.
  RunGathering(300ms);  // the cancel has gone out
  EXPECT_FALSE(page_->IDtmActiveXControl_PrepareToRelease());
  EXPECT_EQ(page_->CancelCount(), 2);
  // Not before the second cancel has gone out too.
  EXPECT_FALSE(page_->IDtmActiveXControl_PrepareToRelease());
  RunGathering(300ms);
  EXPECT_TRUE(page_->IDtmActiveXControl_PrepareToRelease());
  const Box question{"An initialisation is running. Cancel it?", 292, ""};
  const std::vector<Box> boxes = Boxes();
  EXPECT_EQ(std::count(boxes.begin(), boxes.end(), question), 2);
}

// ---- Failures -----------------------------------------------------------------------------------------

TEST_F(CalibPage, ALostConnectionEndsTheActionWithItsMessage) {
  struct Case {
    const char* name;
    bool initialisation;
    std::uint8_t command;  // the request at which the line breaks
  };
  const Case cases[] = {
      {"InitialisationStart", true, 132},
      {"InitialisationPolling", true, 134},
      {"ZeroPointStart", false, 132},
      {"ZeroPointPolling", false, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    // The break is armed before the start, so it hits the first request with this command.
    device_.InjectLineBreak(c.command);
    Start(c.initialisation ? page_->cmdInitialization() : page_->cmdZeroPointCalib());
    RunGathering(2min);
    EXPECT_EQ(page_->ActionState(), NO_ACTION);
    EXPECT_TRUE(page_->cmdInitialization().Enabled());
    EXPECT_TRUE(page_->cmdReadDynPars().Enabled());
    EXPECT_EQ(page_->lblComm().Caption(), "Communication not active.");
    EXPECT_FALSE(Process().IsBusy());
    EXPECT_FALSE(Element("SC133")->Validity());
    const std::vector<Box> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    // Exactly one connection box, and it is the last one, even when the break comes during
    // polling.
    EXPECT_EQ(boxes.back(), kConnectionLost);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kConnectionLost), 1);
    EXPECT_TRUE(page_->IDtmActiveXControl_PrepareToRelease());
    // Faults are cleared so the next case's Open() starts with a working line.
    device_.ClearFaults();
  }
}

TEST_F(CalibPage, ADeviceThatStopsAnsweringEndsTheAction) {
  Open();
  Start(page_->cmdInitialization());
  RunGathering(3s);
  // After 3 s of running, the device stops answering until cleared; within three minutes the page
  // must give up with a single connection box.
  device_.InjectNoResponse(device::SimDevice::kUntilCleared);
  RunGathering(3min);
  const std::vector<Box> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), kConnectionLost);
  EXPECT_EQ(page_->ActionState(), NO_ACTION);
  EXPECT_TRUE(page_->cmdInitialization().Enabled());
  EXPECT_EQ(page_->lblComm().Caption(), "Communication not active.");
  EXPECT_FALSE(Process().IsBusy());
}

// Write protection refuses the start, yet the page still reads the warnings once and shows no
// connection box.
TEST_F(CalibPage, WriteProtectionEndsTheActionWithoutAConnectionMessage) {
  struct Case {
    const char* name;
    bool initialisation;
  };
  const Case cases[] = {{"Initialisation", true}, {"ZeroPoint", false}};
  Open();
  device_.SetWriteProtected(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.entries.clear();
    const std::size_t before = device_.Received().size();
    Start(c.initialisation ? page_->cmdInitialization() : page_->cmdZeroPointCalib());
    RunGathering(30s);
    const std::vector<Box> boxes = Boxes();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kConnectionLost), 0);
    EXPECT_EQ(page_->ActionState(), NO_ACTION);
    EXPECT_TRUE(page_->cmdInitialization().Enabled());
    EXPECT_TRUE(page_->cmdReadDynPars().Enabled());
    EXPECT_EQ(page_->lblComm().Caption(), "Communication not active.");
    // The refused start, then the warnings once.
    EXPECT_EQ(Received(before), (Lines{c.initialisation ? "132[2]" : "132[1]", "130[98,81,82,71]"}));
  }
}

// A status read the device refuses with the write-protection class (code
// 16, access restricted) ends the action there: after the end's one read of
// the warnings no further status read goes out, nor a result box.
TEST_F(CalibPage, AWriteProtectedStatusReadEndsTheWatch) {
  struct Case {
    const char* name;
    bool initialisation;
    std::uint8_t command;
    Lines sent;
  };
  const Case cases[] = {
      {"Initialisation", true, 134, {"132[2]", "134[2]", "130[98,81,82,71]"}},
      {"ZeroPoint", false, 48, {"132[1]", "48", "130[98,81,82,71]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    // The forced code takes effect before the start, so the first status poll of the action is
    // refused.
    device_.ForceResponseCode(c.command, 16, 1);
    const std::size_t before = device_.Received().size();
    Start(c.initialisation ? page_->cmdInitialization() : page_->cmdZeroPointCalib());
    RunGathering(3min);
    EXPECT_EQ(Received(before), c.sent);
    EXPECT_EQ(Boxes(), (std::vector<Box>{c.initialisation ? kAskInit : kAskZero}));
    EXPECT_EQ(page_->ActionState(), NO_ACTION);
    EXPECT_TRUE(page_->cmdInitialization().Enabled());
    EXPECT_TRUE(page_->cmdZeroPointCalib().Enabled());
    EXPECT_TRUE(page_->cmdReadDynPars().Enabled());
    EXPECT_EQ(page_->lblComm().Caption(), "Communication not active.");
    EXPECT_FALSE(Process().IsBusy());
    EXPECT_TRUE(page_->IDtmActiveXControl_PrepareToRelease());
    device_.ClearFaults();
  }
}

// The connection is dropped and the communication released, so each start fails before sending
// anything and ends with kNoConnect.
TEST_F(CalibPage, AStartThatCannotBeSentEndsWithOneMessage) {
  struct Case {
    const char* name;
    bool initialisation;
  };
  const Case cases[] = {{"Initialisation", true}, {"ZeroPoint", false}};
  Open();
  // The frame takes the communication away: no request can start.
  ASSERT_TRUE(channel_->DropConnection());
  // One second lets the dropped connection reach the DTM before the communication is released.
  loop_.RunFor(1s);
  ASSERT_TRUE(dtm_->IDtm_ReleaseCommunication());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.entries.clear();
    Start(c.initialisation ? page_->cmdInitialization() : page_->cmdZeroPointCalib());
    RunGathering(1min);
    EXPECT_EQ(Boxes(), (std::vector<Box>{c.initialisation ? kAskInit : kAskZero, kNoConnect}));
    ExpectIdle();
    EXPECT_FALSE(page_->ActivityTimer()->Enabled());
    // The element must carry all bits of 0xF0001 after the failed start.
    EXPECT_EQ(Element("SC130Tr7/Par1")->StatusFlags() & 0xF0001, 0xF0001);
  }
}

// While an action runs, raised clicks on both buttons must neither ask a question nor start a
// second action.
TEST_F(CalibPage, AClickDoesNothingWhileAnActionRuns) {
  Open();
  Start(page_->cmdInitialization());
  RunGathering(1s);
  const std::size_t boxes = Boxes().size();
  const std::size_t before = device_.Received().size();
  messages_.answers.push_back(1);
  // Raised directly: the buttons are off, and the click must not start.
  page_->cmdZeroPointCalib().Raise("Click");
  page_->cmdInitialization().Raise("Click");
  EXPECT_EQ(Boxes().size(), boxes);
  // The running state must lie between START_ACTION_INIT and READ_DEV_STATUS_INIT, which relies on
  // the order in which these states are declared.
  EXPECT_EQ(page_->ActionState() >= START_ACTION_INIT && page_->ActionState() <= READ_DEV_STATUS_INIT, true);
  RunGathering(30s);
  // No zero-point start request is ever sent during or after the initialisation.
  EXPECT_EQ(Count("132[1]", before), 0u);
  ExpectIdle();
}

}  // namespace
}  // namespace dtm::testing
