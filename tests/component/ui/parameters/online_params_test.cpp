// The online parameters page against the simulated positioner: the read at
// opening, the write's selection rule, the result marks and the activity
// display.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "component/ui/parameters/ctl_online_params.h"
#include "tests/component/ui/parameters/params_fixture.h"

namespace dtm::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::int32_t kCommErrorField = 0xF0000;

// The element paths of the fields 0 to 16, as the layout places them.
const std::vector<std::string> kFieldPaths = {
    "UC013/Tag",      "SC128Tr2/Par3",  "SC128Tr11/Par2", "SC128Tr2/Par4",  "SC128Tr11/Par1",
    "SC128Tr1/Par3",  "SC128Tr1/Par2",  "SC130Tr1/Par3",  "SC130Tr5/Par1",  "SC128Tr10/Par1",
    "SC128Tr12/Par2", "SC128Tr9/Par4",  "SC128Tr12/Par1", "SC128Tr3/Par1",  "SC128Tr3/Par4",
    "SC128Tr4/Par1",  "SC128Tr3/Par2"};

// Fixture for the online page. ParamsFixture has already attached the simulated device to the
// channel, and Open only decides whether the DTM is also given that channel as its communication.
class OnlineParams : public ParamsFixture {
 protected:
  // With connect false the DTM never gets the channel, which is how the no-device test reaches its
  // box. Init is checked with EXPECT rather than ASSERT because gtest's ASSERT macros cannot be
  // used in a function that returns a value.
  std::shared_ptr<ctlOnlineParams> Open(bool connect = true) {
    if (connect) dtm_->IDtm_SetCommunication(channel_);
    auto page = std::make_shared<ctlOnlineParams>(services_);
    // Init with invoke id "7" starts the opening read before the loop has run, so a caller can see
    // the busy state as soon as this returns.
    EXPECT_TRUE(page->IDtmActiveXControl_Init("7", "", dtm_));
    return page;
  }
  // Opens, lets the first read finish and forgets what it sent.
  std::shared_ptr<ctlOnlineParams> OpenAndRead() {
    auto page = Open();
    // Running the loop until nothing is left to do lets the opening read finish completely.
    loop_.RunUntilIdle();
    // Messages from the opening read are dropped, so later checks of Boxes and entries see only
    // what the test's own click produced.
    messages_.entries.clear();
    // The request count at this point is the base that CommandsSinceOpening cuts at.
    sent_before_ = device_.Received().size();
    return page;
  }
  // Returns the command numbers sent after OpenAndRead. Without OpenAndRead, sent_before_ stays 0
  // and every command since the fixture began is returned.
  std::vector<int> CommandsSinceOpening() const {
    const std::vector<int> all = Commands();
    return std::vector<int>(all.begin() + static_cast<std::ptrdiff_t>(sent_before_), all.end());
  }
  std::size_t sent_before_ = 0;
};

// Open(false) suffices because paths and frames come from the layout, not from the device.
// kFieldPaths holds 17 paths, one for each index 0 to 16.
TEST_F(OnlineParams, FieldsCarryTheirPathsInIndexOrderWithinTheirFrames) {
  auto page = Open(false);
  for (std::int16_t i = 0; i < ctlOnlineParams::kFieldCount; ++i) {
    EXPECT_EQ(page->Field(i)->ParameterTag(), kFieldPaths[static_cast<std::size_t>(i)]) << i;
  }
  struct Case {
    std::int16_t field;
    const char* frame;
  };
  // The cases take the first and last index of each frame's run: 0 alone in frmIdentOperUnit, then
  // 1 and 7, 8 and 12, 13 and 16.
  const Case cases[] = {{0, "frmIdentOperUnit"}, {1, "frmRange"},  {7, "frmRange"},
                        {8, "frmInput"},         {12, "frmInput"}, {13, "frmCtrlParam"},
                        {16, "frmCtrlParam"}};
  for (const Case& c : cases) {
    // ASSERT stops the case before Name is called on a null parent.
    ASSERT_NE(page->Field(c.field)->Parent(), nullptr);
    EXPECT_EQ(page->Field(c.field)->Parent()->Name(), c.frame) << c.field;
  }
}

TEST_F(OnlineParams, CaptionsAndToolTipsComeFromTheTexts) {
  auto page = Open(false);
  EXPECT_EQ(page->TitleText(), "Online parameters");
  EXPECT_EQ(page->ReadButton()->Caption(), "&Read");
  EXPECT_EQ(page->WriteButton()->Caption(), "&Write");
  EXPECT_EQ(page->ReadButton()->ToolTipText(), "Read the parameters of this page from the device");
  EXPECT_EQ(page->WriteButton()->ToolTipText(), "Write the changed parameters of this page to the device");
  // Changing the language through the DTM relabels the already open page without reopening it.
  dtm_->IDtm_SetLanguage(1031);
  EXPECT_EQ(page->ReadButton()->Caption(), "&Lesen");
  EXPECT_EQ(page->TitleText(), "Online-Parametrierung");
}

TEST_F(OnlineParams, OpeningReadsTheWholeSetAndShowsIt) {
  // The profile is copied, edited and loaded back, so the read has known values to bring: 2.5 in
  // float 20, 3.0 in float 15 and 1 in byte 68.
  device::Profile memory = device_.Memory();
  memory.tag = "VALVE_7";
  memory.floats[20] = 2.5f;   // gain, supply air
  memory.floats[15] = 3.0f;   // tight closing below
  memory.bytes[68] = 1;       // direction of action
  device_.Load(memory);
  // At 300 ms per transaction the read is still under way at 400 ms, which lets the test catch the
  // activity picture while it shows.
  channel_->SetTransactionLatency(300ms);  // the read takes its time on the line

  auto page = Open();
  // Right after Init, before the loop has handled anything, both buttons are off and the activity
  // timer runs.
  EXPECT_FALSE(page->ReadButton()->Enabled());
  EXPECT_FALSE(page->WriteButton()->Enabled());
  EXPECT_TRUE(page->ActivityTimer()->Running());
  loop_.RunFor(400ms);
  EXPECT_TRUE(page->ImgCom(0).Visible());

  // 30 s is ample time for the eleven counted transactions at 300 ms each, about 3.3 s.
  loop_.RunFor(30s);
  // Two byte groups, eight float groups and the tag's transaction.
  std::vector<int> commands = Commands();
  // Command 0 entries are removed, so the expectation does not depend on how often command 0 goes
  // out. Sorting makes the order of the transactions irrelevant.
  commands.erase(std::remove(commands.begin(), commands.end(), 0), commands.end());
  std::sort(commands.begin(), commands.end());
  // 13 appears once for the tag's transaction, 128 eight times for the float groups and 130 twice
  // for the byte groups.
  EXPECT_EQ(commands, (std::vector<int>{13, 128, 128, 128, 128, 128, 128, 128, 128, 130, 130}));

  EXPECT_EQ(Element("UC013/Tag")->DeviceValue.ToString(), "VALVE_7");
  // Float 20 shows up as SC128Tr3/Par1, float 15 as SC128Tr12/Par2 and byte 68 as SC130Tr5/Par1.
  EXPECT_FLOAT_EQ(Element("SC128Tr3/Par1")->DeviceValue.ToSingle(), 2.5f);
  EXPECT_FLOAT_EQ(Element("SC128Tr12/Par2")->DeviceValue.ToSingle(), 3.0f);
  EXPECT_EQ(Element("SC130Tr5/Par1")->DeviceValue.ToLong(), 1);
  // A read that succeeds leaves no bit of 0xFF0000 set on any field.
  for (const std::string& path : kFieldPaths) EXPECT_EQ(Flags(path) & 0xFF0000, 0) << path;
  EXPECT_TRUE(page->ReadButton()->Enabled());
  EXPECT_TRUE(page->WriteButton()->Enabled());
  EXPECT_FALSE(page->ActivityTimer()->Running());
  EXPECT_FALSE(page->ImgCom(0).Visible());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(OnlineParams, OpeningWithoutADeviceSaysSoAndMarksEveryField) {
  auto page = Open(false);
  // ASSERT_EQ requires exactly one box, so nothing else may be shown as a box at opening.
  ASSERT_EQ(Boxes(), (std::vector<std::string>{"No device is connected: the connection to the device could not be established."}));
  EXPECT_EQ(messages_.entries.back().style, 0);
  // Every field carries the mark even though the next check shows that the device received no
  // request at all.
  for (const std::string& path : kFieldPaths) EXPECT_EQ(Flags(path) & 0xFF0000, kCommErrorField) << path;
  EXPECT_TRUE(page->ReadButton()->Enabled());
  EXPECT_FALSE(page->ActivityTimer()->Running());
  EXPECT_TRUE(device_.Received().empty());
}

TEST_F(OnlineParams, AReadTheDeviceDoesNotAnswerMarksEveryField) {
  auto page = OpenAndRead();
  // kUntilCleared keeps the device silent for every request until ClearFaults is called.
  device_.InjectNoResponse(device::SimDevice::kUntilCleared);
  page->ReadButton()->Raise("Click");
  loop_.RunUntilIdle();
  for (const std::string& path : kFieldPaths) EXPECT_EQ(Flags(path) & 0xFF0000, kCommErrorField) << path;
  // After the failed read the page is idle again: both buttons are on and the timer is stopped.
  EXPECT_TRUE(page->ReadButton()->Enabled());
  EXPECT_TRUE(page->WriteButton()->Enabled());
  EXPECT_FALSE(page->ActivityTimer()->Running());

  // The next good read clears the marks.
  device_.ClearFaults();
  page->ReadButton()->Raise("Click");
  loop_.RunUntilIdle();
  for (const std::string& path : kFieldPaths) EXPECT_EQ(Flags(path) & 0xFF0000, 0) << path;
}

TEST_F(OnlineParams, AClickWhileBusyIsDropped) {
  // Without running the loop the opening read is still in progress, so both clicks below arrive
  // while the page is busy.
  auto page = Open();
  // The box count is taken first, so the check below shows that neither click added a box.
  const std::size_t boxes = Boxes().size();
  page->ReadButton()->Raise("Click");
  // The edit gives the write something to send, had the click been taken.
  Edit("SC128Tr3/Par1", 2.0);
  page->WriteButton()->Raise("Click");
  loop_.RunUntilIdle();
  EXPECT_EQ(Boxes().size(), boxes);
  // Only the opening read went out: no write.
  const std::vector<int> commands = Commands();
  // No 129 went out, and command 13, sent once per read, appears only once: the dropped read click
  // sent nothing either.
  EXPECT_EQ(std::count(commands.begin(), commands.end(), 129), 0);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), 13), 1);
}

// ---- The write's selection ------------------------------------------------------------------------

struct EditCase {
  const char* name;
  const char* path;
  // Goes into the element's TransientValue.
  com::Variant value;
  // Status flags set with the value; 4 alone is what Edit uses by default for a changed value.
  std::int32_t flags;
  std::vector<int> commands;  // what the write sends
};

class OnlineWriteSelection : public OnlineParams, public ::testing::WithParamInterface<EditCase> {};

TEST_P(OnlineWriteSelection, SendsOnlyWhatIsChangedAndNothingElse) {
  const EditCase& c = GetParam();
  auto page = OpenAndRead();
  // The edit sets both value and flags, so each row decides exactly which bits the write selection
  // sees.
  Edit(c.path, c.value, c.flags);
  page->WriteButton()->Raise("Click");
  loop_.RunUntilIdle();
  // Compared in order. An empty list means the write sent nothing at all.
  EXPECT_EQ(CommandsSinceOpening(), c.commands);
}

// A changed float writes with 129, a byte with 131 and the tag with 18. Rows that add a bit to 4,
// or use flags 0, send nothing. OtherElement is changed but is not one of the page's fields, so it
// is left out.
INSTANTIATE_TEST_SUITE_P(
    Table, OnlineWriteSelection,
    ::testing::Values(EditCase{"ChangedFloat", "SC128Tr3/Par1", 2.0, 4, {129}},
                      EditCase{"ChangedByte", "SC130Tr5/Par1", std::int32_t{1}, 4, {131}},
                      // The tag goes with its transaction: tag, descriptor and date.
                      EditCase{"ChangedTag", "UC013/Tag", "NEWTAG", 4, {18}},
                      EditCase{"ChangedWithInputError", "SC128Tr3/Par1", 2.0, 4 | 0x4000, {}},
                      EditCase{"ChangedAndNeeded", "SC128Tr3/Par1", 2.0, 4 | 8, {}},
                      EditCase{"ChangedWithCommError", "SC128Tr3/Par1", 2.0, 4 | 0x10000, {}},
                      EditCase{"NotChanged", "SC128Tr3/Par1", 2.0, 0, {}},
                      // Not a field of the page.
                      EditCase{"OtherElement", "SC128Tr3/Par3", 0.5, 4, {}}),
    [](const ::testing::TestParamInfo<EditCase>& c) { return std::string(c.param.name); });

TEST_F(OnlineParams, AWriteWithNothingChangedDoesNothingAtAll) {
  auto page = OpenAndRead();
  const std::string process = page->Process()->ProcessID();
  // The checks run before the loop: with nothing to write, the click never disables a button or
  // starts the timer.
  page->WriteButton()->Raise("Click");
  EXPECT_TRUE(page->ReadButton()->Enabled());
  EXPECT_TRUE(page->WriteButton()->Enabled());
  EXPECT_FALSE(page->ActivityTimer()->Running());
  loop_.RunUntilIdle();
  EXPECT_TRUE(CommandsSinceOpening().empty());
  // Not even a status entry is recorded.
  EXPECT_TRUE(messages_.entries.empty());
}

TEST_F(OnlineParams, AWriteReachesTheDeviceAndAReadBringsItBack) {
  auto page = OpenAndRead();
  // One click writes two floats and the tag together.
  Edit("SC128Tr3/Par1", 3.5);
  Edit("SC128Tr12/Par1", 97.0);
  Edit("UC013/Tag", "NEWTAG");
  page->WriteButton()->Raise("Click");
  // The read button is off as soon as the write starts.
  EXPECT_FALSE(page->ReadButton()->Enabled());
  loop_.RunUntilIdle();
  // SC128Tr3/Par1 lands in float 20 and SC128Tr12/Par1 in float 16.
  EXPECT_FLOAT_EQ(device_.Memory().floats.at(20), 3.5f);
  EXPECT_FLOAT_EQ(device_.Memory().floats.at(16), 97.0f);
  EXPECT_EQ(device_.Memory().tag, "NEWTAG");
  for (const char* path : {"SC128Tr3/Par1", "SC128Tr12/Par1", "UC013/Tag"}) {
    // The whole flags word is compared to 0: a good write clears the changed mark 4 that Edit set,
    // and leaves no result marks.
    EXPECT_EQ(Flags(path), 0) << path;
  }
  EXPECT_TRUE(page->WriteButton()->Enabled());

  // The read that follows brings the written values back as device values.
  page->ReadButton()->Raise("Click");
  loop_.RunUntilIdle();
  EXPECT_FLOAT_EQ(Element("SC128Tr3/Par1")->DeviceValue.ToSingle(), 3.5f);
  EXPECT_EQ(Element("UC013/Tag")->DeviceValue.ToString(), "NEWTAG");
}

// Only the field of the refused element shows the failure; the others keep
// what the read at opening brought.
void ExpectOnlyMarked(const std::string& marked, const std::function<std::int32_t(const std::string&)>& flags,
                      const std::string& why = "") {
  // For each page field the communication bits must be set only on marked. The why text labels
  // failures when a loop calls this for several cases.
  for (const std::string& path : kFieldPaths) {
    EXPECT_EQ(flags(path) & kCommErrorField, path == marked ? kCommErrorField : 0) << why << " " << path;
  }
}

TEST_F(OnlineParams, AWriteTheDeviceRefusesAsWriteProtectedSaysSoAndMarksItsField) {
  auto page = OpenAndRead();
  // Write protection is switched on only after the opening read, so that read still succeeds.
  device_.SetWriteProtected(true);
  Edit("SC128Tr3/Par1", 3.5);
  page->WriteButton()->Raise("Click");
  loop_.RunUntilIdle();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"The device is write-protected: the parameter was not written."}));
  // The refused write leaves float 20 at 1.2, the value it held before.
  EXPECT_FLOAT_EQ(device_.Memory().floats.at(20), 1.2f);
  // This refusal leaves 0x300000 in the 0xF00000 bits, a value distinct from the 0x400000 of the
  // out-of-range case below.
  EXPECT_EQ(Flags("SC128Tr3/Par1") & 0xF00000, 0x300000);
  // The lambda hands the fixture's member Flags to ExpectOnlyMarked, which is a free function.
  ExpectOnlyMarked("SC128Tr3/Par1", [&](const std::string& path) { return Flags(path); });
  EXPECT_TRUE(page->WriteButton()->Enabled());
  EXPECT_FALSE(page->ActivityTimer()->Running());
}

TEST_F(OnlineParams, AValueTheDeviceFindsOutOfRangeIsNotKeptAndMarksItsField) {
  struct Case {
    double value;
    const char* why;
  };
  // Past the page's own range check, as an edit the device judges alone.
  const Case cases[] = {{20.0, "too large"}, {-1.0, "too small"}};
  // Each case opens a new page and reads again, so the field marks from the case before do not
  // carry over.
  for (const Case& c : cases) {
    auto page = OpenAndRead();
    Edit("SC128Tr3/Par1", c.value);
    page->WriteButton()->Raise("Click");
    loop_.RunUntilIdle();
    // Both 20.0 and -1.0 are refused by the device, so float 20 stays at 1.2.
    EXPECT_FLOAT_EQ(device_.Memory().floats.at(20), 1.2f) << c.why;
    EXPECT_EQ(Flags("SC128Tr3/Par1") & 0xF00000, 0x400000) << c.why;
    ExpectOnlyMarked("SC128Tr3/Par1", [&](const std::string& path) { return Flags(path); }, c.why);
    // Unlike write protection, an out-of-range result shows no box.
    EXPECT_TRUE(Boxes().empty()) << c.why;
    // The page must release before the next case opens another page on the same DTM; ASSERT ends
    // the test if it does not.
    ASSERT_TRUE(page->IDtmActiveXControl_PrepareToRelease());
  }
}

TEST_F(OnlineParams, AWriteLostOnTheLineMarksItsField) {
  auto page = OpenAndRead();
  // Only command 129 goes unanswered, so the float write is lost while any other request still
  // gets its answer.
  device_.InjectNoResponse(device::SimDevice::kUntilCleared, 129);
  Edit("SC128Tr3/Par1", 3.5);
  page->WriteButton()->Raise("Click");
  loop_.RunUntilIdle();
  // A lost write gives the full communication mark, not one of the refusal values of the cases
  // above.
  EXPECT_EQ(Flags("SC128Tr3/Par1") & 0xFF0000, kCommErrorField);
  ExpectOnlyMarked("SC128Tr3/Par1", [&](const std::string& path) { return Flags(path); });
  EXPECT_TRUE(page->WriteButton()->Enabled());
}

}  // namespace
}  // namespace dtm::testing

namespace dtm::testing {
namespace {

using namespace std::chrono_literals;

// ---- What a group write sends ----------------------------------------------------------------------

TEST_F(OnlineParams, ATagWriteSendsTheDescriptorAndDateTheDeviceHolds) {
  // The opening read has already fetched the descriptor and date that the tag write must send with
  // the tag.
  auto page = OpenAndRead();
  Edit("UC013/Tag", "NEWTAG");
  page->WriteButton()->Raise("Click");
  loop_.RunUntilIdle();
  const auto& received = device_.Received();
  // Looks for the first request with command 18; the ASSERT below stops the test if there is none.
  const auto write = std::find_if(received.begin(), received.end(), [](const auto& r) { return r.command == 18; });
  ASSERT_NE(write, received.end());
  // Packed ASCII "NEWTAG  ", "LINEAR VALVE    " and 12.05.2025, as the
  // default profile holds them.
  const std::vector<std::uint8_t> expected = {0x38, 0x55, 0xD4, 0x04, 0x78, 0x20, 0x30, 0x93, 0x85, 0x05, 0x28,
                                              0x16, 0x04, 0xC5, 0x85, 0x82, 0x08, 0x20, 0x0C, 0x05, 0x7D};
  // The payload must match the 21 expected bytes exactly.
  EXPECT_EQ(std::vector<std::uint8_t>(write->data.begin(), write->data.end()), expected);
  // The descriptor goes back to the device unchanged.
  EXPECT_EQ(device_.Memory().descriptor, "LINEAR VALVE");
  EXPECT_EQ(device_.Memory().tag, "NEWTAG");
}

TEST_F(OnlineParams, ATagWhoseDescriptorWasNeverReadIsNotWritten) {
  // Command 13 is answered with code 2 for every request, so the opening read never fetches the
  // descriptor and date.
  device_.ForceResponseCode(13, 2, device::SimDevice::kUntilCleared);
  auto page = OpenAndRead();
  Edit("UC013/Tag", "NEWTAG");
  page->WriteButton()->Raise("Click");
  loop_.RunUntilIdle();
  // With that transaction unread, the tag write sends nothing at all.
  EXPECT_TRUE(CommandsSinceOpening().empty());
  EXPECT_EQ(device_.Memory().descriptor, "LINEAR VALVE");
  // The user is told why the tag stayed unwritten.
  ASSERT_FALSE(Boxes().empty());
  // The box names the way out: read the page, then write again.
  EXPECT_EQ(Boxes().back(),
            "Not every change was written: the other values of its command were not read from the device. "
            "Read the page, then write again.");
  EXPECT_EQ(messages_.entries.back().style, 64);
}

// ---- Each field shows the result of its own element ---------------------------------------------------

struct MarkCase {
  const char* name;
  // Receives the device and the queue of answers to questions, so a row can inject a fault and
  // also pre-answer a question.
  std::function<void(device::SimDevice&, std::deque<std::int32_t>& answers)> fault;
  const char* edited;                // a field changed and written; nullptr: a read
  std::vector<std::string> marked;   // the fields that show the communication error
};

class OnlineMarks : public OnlineParams, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(OnlineMarks, OnlyTheFieldsOfAFailedResultShowIt) {
  const MarkCase& c = GetParam();
  auto page = OpenAndRead();
  // Each answer takes line time, so a busy device's silent retries end.
  channel_->SetTransactionLatency(100ms);
  // The fault is set after the opening read, so it meets only the test's own read or write.
  c.fault(device_, messages_.answers);
  if (c.edited) {
    Edit(c.edited, 3.5);
    page->WriteButton()->Raise("Click");
  } else {
    page->ReadButton()->Raise("Click");
  }
  // 60 s of loop time lets every retry and answer run out before the marks are checked.
  loop_.RunFor(60s);
  for (const std::string& path : kFieldPaths) {
    const bool marked = std::find(c.marked.begin(), c.marked.end(), path) != c.marked.end();
    EXPECT_EQ(Flags(path) & kCommErrorField, marked ? kCommErrorField : 0) << path;
  }
  // Whatever failed, the page ends idle with its read button on.
  EXPECT_TRUE(page->ReadButton()->Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Table, OnlineMarks,
    ::testing::Values(
        // The tag's transaction is the last one of the read.
        MarkCase{"RefusedTagAmongGoodReads",
                 [](device::SimDevice& d, auto&) { d.ForceResponseCode(13, 2); }, nullptr, {"UC013/Tag"}},
        // The first transaction of the read: SC130Tr1/.
        MarkCase{"RefusedByteGroupBeforeGoodOnes",
                 [](device::SimDevice& d, auto&) { d.ForceResponseCode(130, 2); }, nullptr, {"SC130Tr1/Par3"}},
        MarkCase{"BusyAnsweredNo",
                 [](device::SimDevice& d, auto& answers) {
                   // Command 13 is answered with 32 on every request. The queued answer 7 ends the
                   // page's retries, and only the tag's field is marked.
                   d.ForceResponseCode(13, 32, device::SimDevice::kUntilCleared);
                   answers.push_back(7);  // No
                 },
                 nullptr, {"UC013/Tag"}},
        MarkCase{"WriteProtectedWrite", [](device::SimDevice& d, auto&) { d.SetWriteProtected(true); },
                 "SC128Tr3/Par1", {"SC128Tr3/Par1"}}),
    [](const ::testing::TestParamInfo<MarkCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace dtm::testing
