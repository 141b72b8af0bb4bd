// Whole-data-set transfers against the simulated device, the frame's
// events, and the protocol the DTM writes for them.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>

#include "component/datamodel/data_element.h"
#include "component/datamodel/data_model.h"
#include "platform/com/property_bag.h"
#include "component/ui/framework/ctl_monitor.h"
#include "host/device/attach.h"
#include "host/device/profile.h"
#include "host/device/sim_device.h"
#include "tests/component/dtm/dtm_fixture.h"

namespace dtm::testing {
namespace {

// Fixture for the whole-data-set transfer tests. The simulated device is loaded from the default
// profile on the fixture's clock. Each test starts with a DTM that has its language and
// communication channel already set.
class DtmTransfer : public DtmFixture {
 protected:
  // The order matters: the device is attached to the channel before the instance is set up, and
  // the language and channel are given only once the instance exists. A failing assert here stops
  // the test before its body runs.
  void SetUp() override {
    device::AttachDevice(*channel_, device_);
    SetUpInstance();
    ASSERT_TRUE(dtm_->IDtm_SetLanguage(9));
    ASSERT_TRUE(dtm_->IDtm_SetCommunication(channel_));
  }

  // Looks an element up by its path in the parameters. The dynamic cast yields null for an item
  // that is not a clsDataElement, so every caller assumes the path names a data element and
  // dereferences the result directly.
  std::shared_ptr<clsDataElement> Element(const std::string& path) {
    return std::dynamic_pointer_cast<clsDataElement>(Context().Parameters().Item(path));
  }

  // Registers a fresh monitor under the id "mon" and points the DTM at that id, so the protocol
  // lines written during a transfer land in the monitor's Lines(). The phrase table is filled from
  // the context after registration.
  std::shared_ptr<ctlMonitor> OpenMonitor() {
    auto monitor = std::make_shared<ctlMonitor>();
    Context().GUIMan().RegisterGUI("mon", monitor, true);
    dtm_->SetMonitorInvokeID("mon");
    monitor->FillPhraseTable(Context());
    return monitor;
  }

  // Counts only the recorded channel requests of kind "TransactionRequest", leaving out other
  // kinds. Tests compare this either with UploadElements() or with a count taken before a
  // transfer.
  std::size_t Transactions() const {
    std::size_t count = 0;
    for (const auto& request : channel_->Requests()) count += request.kind == "TransactionRequest";
    return count;
  }

  // Counts the elements that answer true to IPrivateDataElement_IsUploadParam when given an empty
  // variant. An upload is expected to send exactly this many transactions.
  std::size_t UploadElements() {
    std::size_t count = 0;
    for (const auto& element : Context().Parameters().Elements()) {
      count += element->IPrivateDataElement_IsUploadParam(com::Variant()) ? 1 : 0;
    }
    return count;
  }

  // Keeps only the texts of message-box entries from the recording sink; reports and other entry
  // kinds are skipped.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& entry : messages_.entries) {
      if (entry.kind == runtime::RecordingMessageSink::Entry::kBox) out.push_back(entry.text);
    }
    return out;
  }

  // Being a member, the device is built before SetUp runs, so it exists by the time it is attached
  // to the channel.
  device::SimDevice device_{clock_, device::LoadProfile(SourceDir() / "data" / "profiles" /
                                                        "default.xml")};
};

// The first UpDownloadAll check shows the transfer flag is set while the upload is queued, and the
// second shows it is cleared once the loop is idle. A success leaves DataStatus at 1, exactly one
// finished notice and no message box.
TEST_F(DtmTransfer, UploadSendsOneTransactionPerUploadElementAndFillsTheDataSet) {
  ASSERT_TRUE(dtm_->IDtmOnlineParameter_UploadRequest("u1", ""));
  EXPECT_TRUE(dtm_->UpDownloadAll());
  loop_.RunUntilIdle();
  EXPECT_FALSE(dtm_->UpDownloadAll());
  EXPECT_EQ(Transactions(), UploadElements());
  EXPECT_EQ(container_->LogLines(), std::vector<std::string>{"UploadFinished(u1, true)"});
  EXPECT_EQ(Element("DataStatus")->TransientValue, com::Variant(std::int16_t{1}));
  EXPECT_EQ(Element("UC000/ManuId")->TransientValue, com::Variant(std::uint8_t{165}));
  EXPECT_EQ(Element("UC013/Tag")->TransientValue, com::Variant("4625_1"));
  EXPECT_TRUE(Boxes().empty());
}

// The data-set state is counted as the elements' status flags change: after
// every step of a series it must be what a look at every element finds.
TEST_F(DtmTransfer, CountedDataSetStateIsWhatAWalkOverTheElementsFinds) {
  runtime::Parameters& parameters = Context().Parameters();
  // Checks both the counted state and a fresh walk over the elements, so a counting slip appears
  // as a mismatch under the step's trace text.
  auto expect_state = [&](std::int32_t state, const char* step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(parameters.DataSetState(), state);
    EXPECT_EQ(clsDataModel::DataSetStateByWalk(parameters), state);
  };
  // As a page reports an edit, with the input error it found or cleared.
  auto edit = [&](const std::string& path, const com::Variant& value, std::int32_t set,
                  std::int32_t cleared) {
    const auto element = Element(path);
    element->TransientValue = value;
    // Clearing comes before setting, so when a step clears and sets overlapping bits, the set bits
    // win. The NotifyChanged call is what lets the counted state follow the edit.
    element->ClearStatusFlag(cleared);
    element->SetStatusFlag(set);
    parameters.NotifyChanged(element, "");
  };
  // A new instance with nothing edited counts as state 1.
  expect_state(1, "new");

  ASSERT_TRUE(dtm_->IDtmOnlineParameter_UploadRequest("u1", ""));
  loop_.RunUntilIdle();
  ASSERT_EQ(container_->LogLines().back(), "UploadFinished(u1, true)");
  expect_state(1, "uploaded");

  edit("UC013/Descr", com::Variant("EDITED"), 0, 0);
  expect_state(1, "value edited");
  // One input error on any element raises the state to 2. A second error keeps it at 2, and it
  // falls back to 1 only once the last error is cleared.
  edit("SC128Tr2/Par2", com::Variant(300.0f), flags::kOutOfRange, 0);
  expect_state(2, "one input error");
  edit("UC013/Descr", com::Variant("BAD\x01"), flags::kInvalidCharacter, 0);
  expect_state(2, "two input errors");
  edit("SC128Tr2/Par2", com::Variant(25.0f), 0, flags::kInputErrorMask);
  expect_state(2, "one of them cleared");
  edit("UC013/Descr", com::Variant("GOOD"), 0, flags::kInputErrorMask);
  expect_state(1, "both cleared");
  // A mark on an information value does not count.
  ASSERT_NE(Element("UC000/ManuId")->StatusFlags() & flags::kInformation, 0);
  // ManuId carries kInformation, so marking it kNeeded leaves the state at 1.
  edit("UC000/ManuId", com::Variant(std::uint8_t{165}), flags::kNeeded, 0);
  expect_state(1, "information value marked");

  // "needed" is kept with the data set, and so is an input error the value
  // still deserves.
  edit("SC128Tr2/Par2", com::Variant(300.0f), flags::kNeeded | flags::kOutOfRange, 0);
  expect_state(2, "marked before the save");
  // The bag keeps Par2's flags as they were at the save, with kNeeded and kOutOfRange both set.
  // Clearing them afterwards gives state 1, and reading the bag back restores state 2.
  com::MemoryPropertyBag bag;
  dtm_->Class_WriteProperties(bag);
  edit("SC128Tr2/Par2", com::Variant(25.0f), 0, flags::kNeeded | flags::kInputErrorMask);
  expect_state(1, "mark cleared after the save");
  dtm_->Class_ReadProperties(bag);
  expect_state(2, "loaded with the mark");
  // Clearing only kNeeded after the load leaves kOutOfRange in place, so the state stays 2 until
  // the input error itself is cleared.
  edit("SC128Tr2/Par2", com::Variant(300.0f), 0, flags::kNeeded);
  expect_state(2, "needed cleared after the load, the input error stands");
  edit("SC128Tr2/Par2", com::Variant(25.0f), 0, flags::kInputErrorMask);
  expect_state(1, "mark cleared after the load");
}

TEST_F(DtmTransfer, ProtocolHeadingIsExact) {
  auto monitor = OpenMonitor();
  ASSERT_TRUE(dtm_->IDtmOnlineParameter_UploadRequest("u1", ""));
  // At least two protocol lines must have been written by the time the request returns, and the
  // last of them is the heading with the tag and a run of 21 dashes.
  ASSERT_GE(monitor->Lines().size(), 2u);
  EXPECT_EQ(monitor->Lines()[monitor->Lines().size() - 1],
            "---- IFDT: Upload all parameters (TAG1) " + std::string(21, '-'));
}

TEST_F(DtmTransfer, DownloadWritesTheChangedSetAndAnUploadReadsItBack) {
  ASSERT_TRUE(dtm_->IDtmOnlineParameter_UploadRequest("u1", ""));
  loop_.RunUntilIdle();
  Element("UC013/Descr")->TransientValue = com::Variant("NEW DESCRIPTOR");
  Element("SC128Tr2/Par2")->TransientValue = com::Variant(25.0f);
  ASSERT_TRUE(dtm_->IDtmOnlineParameter_DownloadRequest("d1", ""));
  loop_.RunUntilIdle();
  ASSERT_EQ(container_->LogLines().back(), "DownloadFinished(d1, true)");

  // These local values are overwritten by the second upload only if the device kept what the
  // download wrote.
  Element("UC013/Descr")->TransientValue = com::Variant("LOCAL");
  Element("SC128Tr2/Par2")->TransientValue = com::Variant(1.0f);
  ASSERT_TRUE(dtm_->IDtmOnlineParameter_UploadRequest("u2", ""));
  loop_.RunUntilIdle();
  EXPECT_EQ(Element("UC013/Descr")->TransientValue, com::Variant("NEW DESCRIPTOR"));
  EXPECT_EQ(Element("SC128Tr2/Par2")->TransientValue.ToDouble(), 25.0);
}

TEST_F(DtmTransfer, BusyRepliesDuringAnUploadEndInOneMessageWithTheCount) {
  registry_.SetValue(win::kHkeyLocalMachine, "Software\\VELDAR AG\\DTM4625_FDT12",
                     win::StringValue("BusyWait", "1"));
  // The window is read when the model is made: make a new instance.
  std::shared_ptr<com::ClassFactory> factory;
  // The replacement instance comes from the class object of the library's first class. It gets the
  // fixture's instance setup and the channel again, but not the language call SetUp makes.
  library_.DllGetClassObject(Library::Classes()[0].clsid, factory);
  dtm_ = std::dynamic_pointer_cast<DTMMain>(factory->CreateInstance());
  SetUpInstance();
  ASSERT_TRUE(dtm_->IDtm_SetCommunication(channel_));
  // The first element is asked again 100 ms apart for the 1 s window (11
  // busy replies); once it is over, it and the next two end busy at once.
  device_.InjectBusy(13);
  ASSERT_TRUE(dtm_->IDtmOnlineParameter_UploadRequest("u1", ""));
  // Thirty seconds of virtual time let the busy window and its repeated requests run out.
  loop_.RunFor(std::chrono::seconds(30));
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The single box must contain the count 3 of elements that stayed busy. Once the upload has
  // ended, the busy counter is back at 0 and the transfer flag is clear.
  EXPECT_NE(boxes[0].find('3'), std::string::npos);
  EXPECT_EQ(dtm_->ParamBusyCounter(), 0);
  EXPECT_FALSE(dtm_->UpDownloadAll());
  // The three elements whose device stayed busy hold no device values.
  EXPECT_EQ(container_->LogLines().back(), "UploadFinished(u1, false)");
}

TEST_F(DtmTransfer, RefusedDownloadLeavesNoTransferFlagBehind) {
  // For states 2 and 4 the request returns false without queuing any work. It shows exactly one
  // message with style 0 and leaves the transfer flag clear. The sink is emptied each round, so
  // the count covers only the current state.
  for (std::int32_t state : {2, 4}) {
    SCOPED_TRACE(state);
    messages_.entries.clear();
    Context().Parameters().SetDataSetState(state);
    EXPECT_FALSE(dtm_->IDtmOnlineParameter_DownloadRequest("d1", ""));
    EXPECT_FALSE(dtm_->UpDownloadAll());
    ASSERT_EQ(messages_.entries.size(), 1u);
    EXPECT_EQ(messages_.entries[0].style, 0);
    EXPECT_FALSE(loop_.HasPending());
  }
}

TEST_F(DtmTransfer, DownloadRefusedOnlyInStatesTwoAndFour) {
  // States 0, 1 and 3 are all accepted. Each round uses its own id and drains the loop before the
  // next state is set.
  for (std::int32_t state : {0, 1, 3}) {
    SCOPED_TRACE(state);
    Context().Parameters().SetDataSetState(state);
    EXPECT_TRUE(dtm_->IDtmOnlineParameter_DownloadRequest("d" + std::to_string(state), ""));
    loop_.RunUntilIdle();
  }
}

TEST_F(DtmTransfer, ProcessThatCannotStartIsReportedAndClearsTheFlag) {
  // With the communication released, the upload cannot start. The request returns false, exactly
  // one box is shown and the transfer flag is not left set.
  ASSERT_TRUE(dtm_->IDtm_ReleaseCommunication());
  EXPECT_FALSE(dtm_->IDtmOnlineParameter_UploadRequest("u1", ""));
  EXPECT_FALSE(dtm_->UpDownloadAll());
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(DtmTransfer, LostConnectionEndsTheUploadAsFailedAndKeepsTheData) {
  Element("UC013/Descr")->TransientValue = com::Variant("KEPT");
  // The injected line break ends the upload as failed. The locally set descriptor keeps its value,
  // DataStatus is not set to 1, and exactly one error text is recorded.
  device_.InjectLineBreak(13);
  ASSERT_TRUE(dtm_->IDtmOnlineParameter_UploadRequest("u1", ""));
  loop_.RunUntilIdle();
  EXPECT_EQ(container_->LogLines().back(), "UploadFinished(u1, false)");
  EXPECT_EQ(Element("UC013/Descr")->TransientValue, com::Variant("KEPT"));
  EXPECT_NE(Element("DataStatus")->TransientValue, com::Variant(std::int16_t{1}));
  EXPECT_FALSE(dtm_->UpDownloadAll());
  EXPECT_EQ(Errors(), std::vector<std::string>{"The connection to the device was lost."});
}

TEST_F(DtmTransfer, WriteProtectedDeviceEndsTheDownloadAsFailed) {
  // Edited values wait for the download.
  Element("DataStatus")->TransientValue = com::Variant(std::int16_t{2});
  device_.SetWriteProtected(true);
  ASSERT_TRUE(dtm_->IDtmOnlineParameter_DownloadRequest("d1", ""));
  loop_.RunUntilIdle();
  EXPECT_FALSE(Boxes().empty());
  // The descriptor ends with response class 0x300000. This is the class that the cancel test shows
  // is not withdrawn. DataStatus keeps 2 because the download failed.
  EXPECT_EQ(Element("UC013/Descr")->StatusFlags() & flags::kResponseClassMask, 0x300000);
  EXPECT_EQ(container_->LogLines(), std::vector<std::string>{"DownloadFinished(d1, false)"});
  EXPECT_EQ(Element("DataStatus")->TransientValue, com::Variant(std::int16_t{2}));
  EXPECT_FALSE(dtm_->UpDownloadAll());
}

// A device that sends counts no Long holds (a signalling not-a-number, 2^32,
// 2^31): each such element ends its transaction with the class of a
// response it cannot read and keeps its value, every other transaction is
// still done, and the frame hears that the upload failed.
TEST_F(DtmTransfer, CountsNoLongHoldsEndOnlyTheirTransactions) {
  auto monitor = OpenMonitor();
  const char* const kCounts[] = {"SC136/TotTravel", "SC128Tr10/Par4", "SC128Tr13/Par2"};
  // Setting 77 first makes it visible whether each count element kept its own value.
  for (const char* path : kCounts) Element(path)->TransientValue = com::Variant(std::int32_t{77});
  device::Profile memory = device_.Memory();
  memory.dynamic.total_travel = std::bit_cast<float>(std::uint32_t{0x7FA00000});
  // 4294967296 is one past the largest uint32_t and 2147483648 one past the largest int32_t. The
  // modified copy of the memory is loaded back into the device.
  memory.floats[Element("SC128Tr10/Par4")->nParamIndex] = 4294967296.0f;
  memory.floats[Element("SC128Tr13/Par2")->nParamIndex] = 2147483648.0f;
  device_.Load(memory);

  ASSERT_TRUE(dtm_->IDtmOnlineParameter_UploadRequest("u1", ""));
  // Neither a throw nor leftover queued work is allowed: the bad values must be dealt with inside
  // their own transactions.
  EXPECT_NO_THROW(loop_.RunUntilIdle());
  EXPECT_FALSE(loop_.HasPending());
  // Every upload transaction is still sent, the refused ones included.
  EXPECT_EQ(Transactions(), UploadElements());
  EXPECT_EQ(container_->LogLines(), std::vector<std::string>{"UploadFinished(u1, false)"});
  EXPECT_FALSE(dtm_->UpDownloadAll());
  EXPECT_NE(Element("DataStatus")->TransientValue, com::Variant(std::int16_t{1}));
  for (const char* path : kCounts) {
    SCOPED_TRACE(path);
    // Each bad count gets response class 0x500000, keeps 77 and carries the text "<path>:
    // Overflow" in CmdErr.
    EXPECT_EQ(Element(path)->StatusFlags() & flags::kResponseClassMask, 0x500000);
    EXPECT_EQ(Element(path)->TransientValue, com::Variant(std::int32_t{77}));
    EXPECT_EQ(Element(path)->CmdErr, std::string(path) + ": Overflow");
  }
  std::vector<std::string> refused;
  for (const auto& result : Context().CommMan().GetResults("u1")) {
    if (result.Outcome != runtime::ResultOutcome::kAccepted) {
      refused.push_back(result.Element->IPrivateDataElement_Name());
    }
  }
  // Results are named by their group, with a trailing "/", in the order GetResults returns them.
  EXPECT_EQ(refused, (std::vector<std::string>{"SC128Tr10/", "SC128Tr13/", "SC136/"}));
  // The rest of the data set came.
  EXPECT_EQ(Element("UC013/Tag")->TransientValue, com::Variant("4625_1"));
  // Par3 in the same group as the refused Par2 has class 0, so only the element whose value could
  // not be read is marked.
  EXPECT_EQ(Element("SC128Tr13/Par3")->StatusFlags() & flags::kResponseClassMask, 0);
  EXPECT_EQ(Element("SC136/x")->StatusFlags() & flags::kResponseClassMask, 0);
  // The monitor still logs the value line for total travel as NaN, using the element's Prompt.
  const std::string value_line = "Value " + Element("SC136/TotTravel")->Prompt + " = NaN";
  EXPECT_NE(std::find(monitor->Lines().begin(), monitor->Lines().end(), value_line),
            monitor->Lines().end());
}

// Values set into elements that their coding cannot take: their
// transactions are not sent, each element carries the input error, and the
// download goes on to its end and reports the failure.
TEST_F(DtmTransfer, ValuesThatCannotBeCodedRefuseOnlyTheirTransactions) {
  ASSERT_TRUE(dtm_->IDtmOnlineParameter_UploadRequest("u1", ""));
  loop_.RunUntilIdle();
  ASSERT_TRUE(dtm_->IDtmOnlineParameter_DownloadRequest("d0", ""));
  std::size_t before = Transactions();
  loop_.RunUntilIdle();
  ASSERT_EQ(container_->LogLines().back(), "DownloadFinished(d0, true)");
  // A first upload followed by an unchanged download gives the baseline number of transactions per
  // download, taken as the difference around the loop run.
  const std::size_t clean = Transactions() - before;

  Element("SC130Tr1/Par2")->TransientValue = com::Variant("hello");
  // A string in Par2 and 5000000 in Date each stop one transaction, so this download must send two
  // fewer than the baseline.
  Element("UC013/Date")->TransientValue = com::Variant(std::int32_t{5000000});
  messages_.entries.clear();
  ASSERT_TRUE(dtm_->IDtmOnlineParameter_DownloadRequest("d1", ""));
  before = Transactions();
  EXPECT_NO_THROW(loop_.RunUntilIdle());
  EXPECT_EQ(Transactions() - before, clean - 2);
  EXPECT_EQ(container_->LogLines().back(), "DownloadFinished(d1, false)");
  EXPECT_FALSE(dtm_->UpDownloadAll());
  // Within kInputErrorMask, a type mismatch shows as 0x2000 and an overflow as 0x4000.
  EXPECT_EQ(Element("SC130Tr1/Par2")->StatusFlags() & flags::kInputErrorMask, 0x2000);
  EXPECT_EQ(Element("SC130Tr1/Par2")->CmdErr, "SC130Tr1/Par2: Type mismatch");
  EXPECT_EQ(Element("UC013/Date")->StatusFlags() & flags::kInputErrorMask, 0x4000);
  EXPECT_EQ(Element("UC013/Date")->CmdErr, "UC013/Date: Overflow");
  std::vector<std::string> reports;
  for (const auto& entry : messages_.entries) {
    if (entry.kind == runtime::RecordingMessageSink::Entry::kReport) reports.push_back(entry.text);
  }
  // Only report entries are kept. Par2's report names the element, while Date's report names its
  // group, "UC013/".
  EXPECT_EQ(reports, (std::vector<std::string>{"SC130Tr1/Par2: Type mismatch", "UC013/: Overflow"}));
}

// What the device made of each transaction of an upload, as the results
// of the process tell it, and the frame's notice.
struct UploadOutcomeCase {
  const char* name;
  // Applied to the device before the upload is requested.
  std::function<void(device::SimDevice&)> fault;
  // Listed in the order GetResults returns the results.
  std::vector<std::string> not_accepted;  // "<element>:<outcome>"
  // The only log line the frame is expected to get.
  const char* end;
};
// Lets gtest print a case by its name.
void PrintTo(const UploadOutcomeCase& c, std::ostream* os) { *os << c.name; }

const UploadOutcomeCase kUploadOutcomes[] = {
    {"Clean", [](device::SimDevice&) {}, {}, "UploadFinished(u1, true)"},
    {"GroupReadRefused",
     [](device::SimDevice& device) { device.ForceResponseCode(128, device::rc::kInvalidSelection); },
     {"SC128Tr2/:refused"}, "UploadFinished(u1, false)"},
    {"GroupAnswerTooShort", [](device::SimDevice& device) { device.InjectShortResponse(128, 4); },
     {"SC128Tr2/:refused"}, "UploadFinished(u1, false)"},
    {"CodeWhoseValueIsStillDecoded",
     [](device::SimDevice& device) { device.ForceResponseCode(128, 1, 1, true); }, {},
     "UploadFinished(u1, true)"},
    {"NoAnswer", [](device::SimDevice& device) { device.InjectNoResponse(1, 128); },
     {"SC128Tr2/:not answered"}, "UploadFinished(u1, false)"},
};

class DtmUploadOutcome : public DtmTransfer,
                         public ::testing::WithParamInterface<UploadOutcomeCase> {
 protected:
  // Gives the words used in not_accepted; a value outside the four listed gives "?".
  static const char* OutcomeName(runtime::ResultOutcome outcome) {
    switch (outcome) {
      case runtime::ResultOutcome::kAccepted:
        return "accepted";
      case runtime::ResultOutcome::kRefused:
        return "refused";
      case runtime::ResultOutcome::kBusy:
        return "busy";
      case runtime::ResultOutcome::kNotAnswered:
        return "not answered";
    }
    return "?";
  }
  // Keeps each result that was not accepted, formatted as "<element name>:<outcome>".
  std::vector<std::string> NotAccepted(const std::string& process_id) {
    std::vector<std::string> lines;
    for (const auto& result : Context().CommMan().GetResults(process_id)) {
      if (result.Outcome == runtime::ResultOutcome::kAccepted) continue;
      lines.push_back(result.Element->IPrivateDataElement_Name() + ":" +
                      OutcomeName(result.Outcome));
    }
    return lines;
  }
};

TEST_P(DtmUploadOutcome, FollowsTheDevicesAnswers) {
  GetParam().fault(device_);
  ASSERT_TRUE(dtm_->IDtmOnlineParameter_UploadRequest("u1", ""));
  // Sixty seconds of virtual time give a missing answer time to run out before the results are
  // read.
  loop_.RunFor(std::chrono::seconds(60));
  EXPECT_EQ(NotAccepted("u1"), GetParam().not_accepted);
  EXPECT_EQ(container_->LogLines(), std::vector<std::string>{GetParam().end});
}

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Table, DtmUploadOutcome, ::testing::ValuesIn(kUploadOutcomes),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DtmTransfer, ADtmDroppedWhileItsUploadRunsIsFreed) {
  ASSERT_TRUE(dtm_->IDtmOnlineParameter_UploadRequest("u1", ""));
  const std::weak_ptr<DTMMain> weak = dtm_;
  // This drops the test's only strong pointer while the upload is still queued.
  dtm_.reset();
  // The runtime holds the DTM only weakly as the process's sink.
  EXPECT_TRUE(weak.expired());
  // Running the loop afterwards must cope with the sink being gone.
  loop_.RunUntilIdle();
}

using DtmCancel = DtmTransfer;

TEST_F(DtmCancel, WithdrawsOnlyTheBusyClass) {
  auto busy = Element("UC013/Descr");
  auto protected_element = Element("UC013/Date");
  busy->SetStatusFlags(0x200000 | flags::kChanged);
  protected_element->SetStatusFlags(0x300000);
  // Cancelling with an id that matches no transfer returns false. It still removes class 0x200000
  // from the descriptor while keeping kChanged, and it leaves 0x300000 on Date as it was.
  EXPECT_FALSE(dtm_->IDtmOnlineParameter_CancelAction("none"));
  EXPECT_EQ(busy->StatusFlags(), flags::kChanged);
  EXPECT_EQ(protected_element->StatusFlags(), 0x300000);
}

struct CancelCase {
  const char* name;
  // Picks a download request when true and an upload request when false.
  bool download;
  // The only notice the frame is expected to get.
  const char* notice;
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

const CancelCase kCancels[] = {{"Upload", false, "UploadFinished(t1, false)"},
                               {"Download", true, "DownloadFinished(t1, false)"}};

class DtmCancelWholeTransfer : public DtmTransfer,
                               public ::testing::WithParamInterface<CancelCase> {};

TEST_P(DtmCancelWholeTransfer, EndsItWithOneFailedNotice) {
  // The values that arrive mark the set changed; the cancelled end says nothing of the device.
  Element("DataStatus")->TransientValue = com::Variant(std::int16_t{2});
  ASSERT_TRUE(GetParam().download ? dtm_->IDtmOnlineParameter_DownloadRequest("t1", "")
                                  : dtm_->IDtmOnlineParameter_UploadRequest("t1", ""));
  // Some transactions went, the first in flight with the frame.
  ASSERT_TRUE(loop_.RunUntil([&] { return Transactions() >= 3; }));
  // The cancel returns true and delivers the failed notice at once. The busy counter and the
  // transfer flag are reset without further loop runs.
  EXPECT_TRUE(dtm_->IDtmOnlineParameter_CancelAction("t1"));
  EXPECT_EQ(container_->LogLines(), std::vector<std::string>{GetParam().notice});
  EXPECT_FALSE(dtm_->UpDownloadAll());
  EXPECT_EQ(dtm_->ParamBusyCounter(), 0);
  // Sixty more seconds must add no second notice, and DataStatus keeps the 2 set before the
  // transfer.
  loop_.RunFor(std::chrono::seconds(60));
  EXPECT_EQ(container_->LogLines(), std::vector<std::string>{GetParam().notice});
  EXPECT_EQ(Element("DataStatus")->TransientValue, com::Variant(std::int16_t{2}));
  // Once the transfer is over, a second cancel under the same id returns false.
  EXPECT_FALSE(dtm_->IDtmOnlineParameter_CancelAction("t1"));
  EXPECT_EQ(container_->LogLines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, DtmCancelWholeTransfer, ::testing::ValuesIn(kCancels),
                         [](const auto& i) { return std::string(i.param.name); });

// A second request that is refused while a transfer runs.
struct SecondRequestCase {
  const char* name;
  // Makes the second request and returns its result; the context lets a case change the data-set
  // state first.
  std::function<bool(DTMMain&, runtime::DTMContext&)> request;
};
void PrintTo(const SecondRequestCase& c, std::ostream* os) { *os << c.name; }

const SecondRequestCase kSecondRequests[] = {
    {"UploadUnderTheRunningId",
     [](DTMMain& dtm, runtime::DTMContext&) {
       return dtm.IDtmOnlineParameter_UploadRequest("u1", "");
     }},
    {"DownloadOfAnInconsistentSet",
     [](DTMMain& dtm, runtime::DTMContext& context) {
       context.Parameters().SetDataSetState(2);
       return dtm.IDtmOnlineParameter_DownloadRequest("d1", "");
     }},
};

class DtmSecondRequest : public DtmTransfer,
                         public ::testing::WithParamInterface<SecondRequestCase> {};

TEST_P(DtmSecondRequest, RefusedLeavesTheRunningTransferAlone) {
  ASSERT_TRUE(dtm_->IDtmOnlineParameter_UploadRequest("u1", ""));
  ASSERT_TRUE(loop_.RunUntil([&] { return Transactions() >= 3; }));
  // Seeding the counter with 2 shows that a refused request does not reset it. The running upload
  // still ends with the counter back at 0.
  dtm_->SetParamBusyCounter(2);  // busy replies counted so far
  EXPECT_FALSE(GetParam().request(*dtm_, Context()));
  EXPECT_TRUE(dtm_->UpDownloadAll());
  EXPECT_EQ(dtm_->ParamBusyCounter(), 2);
  loop_.RunUntilIdle();
  EXPECT_EQ(container_->LogLines(), std::vector<std::string>{"UploadFinished(u1, true)"});
  EXPECT_FALSE(dtm_->UpDownloadAll());
  EXPECT_EQ(dtm_->ParamBusyCounter(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, DtmSecondRequest, ::testing::ValuesIn(kSecondRequests),
                         [](const auto& i) { return std::string(i.param.name); });

class DtmFinished : public DtmTransfer {};

TEST_F(DtmFinished, DataStatusOnlyForASuccess) {
  struct Case {
    const char* name;
    std::optional<com::Variant> success;
    bool sets;
  };
  // Only an explicit true success reports true and sets DataStatus to 1. An absent success value
  // counts like false.
  const Case cases[] = {{"Absent", std::nullopt, false},
                        {"False", com::Variant(false), false},
                        {"True", com::Variant(true), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    container_->ClearLog();
    Element("DataStatus")->TransientValue = com::Variant(std::int16_t{0});
    // The case name doubles as the process id, so each round has an id of its own.
    ASSERT_TRUE(dtm_->IDtmOnlineParameter_UploadRequest(c.name, ""));
    // The end as the runtime would bring it, while the process is still its own.
    dtm_->IPrivateProcess_OnProcessFinished(c.name, c.success);
    // Cancelling once the end has been delivered adds no notice of its own, as the single log line
    // shows.
    Context().ProcessMan().CancelProcess(c.name);
    EXPECT_FALSE(dtm_->UpDownloadAll());
    EXPECT_EQ(container_->LogLines(),
              std::vector<std::string>{std::string("UploadFinished(") + c.name + ", " +
                                       (c.sets ? "true" : "false") + ")"});
    EXPECT_EQ(Element("DataStatus")->TransientValue,
              com::Variant(static_cast<std::int16_t>(c.sets ? 1 : 0)));
  }
}

TEST_F(DtmFinished, EndOfNoTransferOfThisInstanceIsDropped) {
  Element("DataStatus")->TransientValue = com::Variant(std::int16_t{0});
  // An end for an id this instance never started writes nothing and leaves DataStatus at 0.
  dtm_->IPrivateProcess_OnProcessFinished("p", com::Variant(true));
  EXPECT_TRUE(container_->Log().empty());
  EXPECT_EQ(Element("DataStatus")->TransientValue, com::Variant(std::int16_t{0}));
}

TEST_F(DtmFinished, ConnectLinesGoToTheProtocol) {
  auto monitor = OpenMonitor();
  ASSERT_TRUE(Context().CommMan().Connect("c1"));
  loop_.RunUntilIdle();
  ASSERT_GE(monitor->Lines().size(), 2u);
  // A successful connect writes "*** Connect *** (TAG1)" as the last line.
  EXPECT_EQ(monitor->Lines()[monitor->Lines().size() - 1], "*** Connect *** (TAG1)");
  // After the release, connects are made to fail. The channel is set again so that the next
  // connect reaches it and writes the repeat text as the last line.
  channel_->SetConnectFails(true);
  ASSERT_TRUE(dtm_->IDtm_PrepareToReleaseCommunication());
  loop_.RunUntilIdle();
  ASSERT_TRUE(dtm_->IDtm_SetCommunication(channel_));
  ASSERT_TRUE(Context().CommMan().Connect("c2"));
  loop_.RunUntilIdle();
  EXPECT_EQ(monitor->Lines().back(), "*** Connect failed - repeat connect ***");
}

}  // namespace
}  // namespace dtm::testing
