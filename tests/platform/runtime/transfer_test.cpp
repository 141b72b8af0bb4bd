// Transfers of the runtime: the process manager's processes and the pages'
// ParamProcess, run by the communication manager over the frame's channel
// stand-in, with a data model that records what it is asked to do.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "host/frame/channel.h"
#include "platform/runtime/comm.h"
#include "platform/runtime/hart_frame.h"
#include "platform/runtime/hart_transaction.h"
#include "platform/runtime/param_process.h"
#include "platform/runtime/process_man.h"
#include "tests/platform/runtime/fakes.h"

namespace dtm::runtime {
namespace {

using fakes::CallLog;
using fakes::FakeElement;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// What the data model found in a transaction it was asked to read.
struct Seen {
  // Copies of the transaction's fields, taken when the model reads it, so tests can compare them
  // after the transfer has ended.
  com::Variant command, response_code, device_status, comm_status, response_data;
  std::int32_t flags = 0;  // the element's status flags at that moment
};

// A connected runtime on the channel stand-in (device 165/70). The data
// model codes each element as the command `commands_` gives it, with the
// data of `request_data_`; it logs "Build(<name>,<write>)" and
// "Read(<name>,<write>)". The device logs "Device(<command>)" and answers
// from `device_`, by default response code 0 echoing the request data.
class TransferFixture : public fakes::RuntimeFixture {
 protected:
  // The channel records requests before the connect, so every request can be inspected later. The
  // supported identity must match the identity the channel's device reports; FailedConnect shows
  // that an identity of 17/4 fails the connect.
  TransferFixture() {
    channel_->RecordRequests();
    comm().SetSupportedIdentity(165, 70);
    comm().SetCommunication(channel_);
    comm().Attach();
    // Every transaction the channel receives goes through Device, which logs the command and
    // answers.
    channel_->SetTransactionHandler([this](const std::string& request) { return Device(request); });
    // The build is logged before anything else, so an element that throws or is not built still
    // appears in the log. It throws ComError 13 for names in build_raises_. It answers false, so
    // the element is not sent, when commands_ has no entry (Add with -1).
    model_->on_build = [this](DTMContext&, HartTransaction& transaction, bool write,
                              const DataElementPtr& element) {
      const std::string name = element->IPrivateDataElement_Name();
      log_.push_back("Build(" + name + "," + fakes::Text(write) + ")");
      if (build_raises_.count(name) != 0) throw com::ComError(13, "Type mismatch", "Fake model");
      const auto command = commands_.find(name);
      if (command == commands_.end()) return false;
      // The command is held as int16, so a value such as 300 reaches the manager intact.
      // ElementTheModelDoesNotBuildIsNotSent expects such a command not to be sent.
      transaction.Command = com::Variant(static_cast<std::int16_t>(command->second));
      const auto data = request_data_.find(name);
      if (data != request_data_.end()) transaction.RequestData = com::Variant(data->second);
      return true;
    };
    // After logging and taking a snapshot, the read drives the manager in a fixed order: repeat,
    // write protection, each result class, and finally a throw. The throw comes last so the
    // earlier reports still reach the manager.
    model_->on_read = [this](DTMContext& context, HartTransaction& transaction, bool write,
                             const DataElementPtr& element) {
      const std::string name = element->IPrivateDataElement_Name();
      log_.push_back("Read(" + name + "," + fakes::Text(write) + ")");
      seen_.push_back({transaction.Command, transaction.ResponseCode, transaction.DeviceStatus,
                       transaction.CommStatus, transaction.ResponseData,
                       element->IPrivateDataElement_StatusFlags()});
      // operator[] inserts 0 for unlisted names. A count of 2 gives two repeats, so three sends in
      // all.
      if (repeats_[name] > 0) {
        --repeats_[name];
        context.CommMan().RepeatTransaction();
      }
      // Reports write protection for names in write_protected_, while the read is still running.
      if (write_protected_.count(name) != 0) context.CommMan().OnWriteProtected();
      // operator[] inserts an empty list for elements with no classes, so nothing is reported for
      // them.
      for (const std::int32_t result_class : classes_[name]) {
        context.CommMan().OnResultClass(result_class);
      }
      // ComError 6 with text "Overflow" is what ErrorWhileReadingIsReportedUnderTheElementsName
      // expects to see as "A: Overflow".
      if (raises_.count(name) != 0) throw com::ComError(6, "Overflow", "Fake model");
      return true;
    };
  }

  // The context's communication manager.
  CommMan& comm() { return context_->CommMan(); }
  // The context's process manager.
  ProcessMan& processes() { return context_->ProcessMan(); }

  // An element of the parameter collection; command -1: the model builds nothing.
  std::shared_ptr<FakeElement> Add(const std::string& name, int command, bool upload,
                                   bool download = false) {
    // Elements are appended to the parameter collection in call order, which is the order uploads
    // and downloads follow. A command of -1 leaves no commands_ entry, so on_build answers false.
    auto element = fakes::MakeElement(name);
    element->upload = upload;
    element->download = download;
    if (command >= 0) commands_[name] = command;
    context_->Parameters().Add(element);
    return element;
  }

  // The loop must run until the connect answer arrives. The log is then cleared, so tests see only
  // what the transfer itself logs.
  void Connect() {
    ASSERT_TRUE(comm().Connect("c1"));
    loop_.RunUntilIdle();
    ASSERT_TRUE(comm().IsConnected());
    log_.clear();
  }

  // The false argument makes this an upload, and Download passes true. Both report to sink_.
  bool Upload(const std::string& id) {
    return processes().StartProcess(id, "", false, 0, true, true, sink_);
  }
  // Starts a download process under the given id, reporting to sink_.
  bool Download(const std::string& id) {
    return processes().StartProcess(id, "", true, 0, true, true, sink_);
  }

  // "<name>:<status>" of each result.
  Lines Results(const std::string& process_id) {
    Lines lines;
    for (const ProcessResult& result : comm().GetResults(process_id)) {
      lines.push_back(result.Element->IPrivateDataElement_Name() + ":" +
                      std::to_string(result.Status));
    }
    return lines;
  }

  // The channel's requests of one kind, as documents.
  Lines Sent(const std::string& kind) const {
    Lines documents;
    for (const auto& request : channel_->Requests()) {
      if (request.kind == kind) documents.push_back(request.document);
    }
    return documents;
  }
  // The invoke id of the last TransactionRequest sent, or "" if none was sent.
  std::string LastTransactionId() const {
    std::string id;
    for (const auto& request : channel_->Requests()) {
      if (request.kind == "TransactionRequest") id = request.invoke_id;
    }
    return id;
  }
  // Counts the ends reported by any sink, whether named "sink", "page" or "link", since each logs
  // "<name>.Finished(...)".
  std::size_t Finished() const {
    std::size_t count = 0;
    for (const std::string& line : log_) count += line.find(".Finished(") != std::string::npos;
    return count;
  }

  // A request that does not parse fails the test and shows the document. A set device_ answers
  // instead of the default, and a nullopt from it means the device stays silent. The default
  // answer has response code 0 and echoes the request's data bytes.
  std::optional<std::string> Device(const std::string& document) {
    HartRequest request;
    EXPECT_TRUE(ParseTransactionRequestXml(document, request)) << document;
    log_.push_back("Device(" + std::to_string(request.command) + ")");
    if (device_) return device_(request);
    HartResponse response;
    response.command = request.command;
    response.response_code = 0;
    response.data = request.data;
    return BuildTransactionResponseXml(response);
  }

  // Built on loop_ from the base fixture, which is therefore initialised before this member.
  std::shared_ptr<frame::ChannelStandIn> channel_ = std::make_shared<frame::ChannelStandIn>(loop_);
  // Logs into log_ as "sink.Finished(<id>,True|False)".
  std::shared_ptr<fakes::FakeProcessSink> sink_ =
      std::make_shared<fakes::FakeProcessSink>("sink", log_);
  // The command code the model builds for each element name.
  std::map<std::string, int> commands_;
  // The request data bytes the model puts into each element's transaction.
  std::map<std::string, Bytes> request_data_;
  // How many more times the model asks to repeat each element's transaction.
  std::map<std::string, int> repeats_;
  // Only whether a name is present counts. The read uses count, so a false value still marks the
  // element.
  std::map<std::string, bool> write_protected_;
  // The result classes the model reports while it reads an element, in order.
  std::map<std::string, std::vector<std::int32_t>> classes_;
  // As with write_protected_, mere presence triggers the throw.
  std::map<std::string, bool> raises_;  // the model's read raises an error
  // Presence makes on_build throw ComError 13 for that name.
  std::map<std::string, bool> build_raises_;  // the model's build raises an error
  // When empty, Device gives the default echo answer.
  std::function<std::optional<std::string>(const HartRequest&)> device_;
  // One snapshot per model read, in the order the reads happened.
  std::vector<Seen> seen_;
};

// ---------------------------------------------------------------------------

class UploadTransfers : public TransferFixture {};

// B is not marked for upload and is skipped. Each element is built, sent and read before the next
// one starts. State is 1 while the upload runs, is still 1 when the sink is told of the end, and
// is 0 afterwards.
TEST_F(UploadTransfers, ReadEveryUploadElementInCollectionOrderOneAtATime) {
  Add("A", 1, true);
  Add("B", 2, false);
  Add("C", 3, true);
  Connect();
  std::int32_t state_at_end = -1;
  sink_->on_finished = [&] { state_at_end = processes().State(); };

  ASSERT_TRUE(Upload("u1"));
  EXPECT_TRUE(log_.empty());  // nothing runs inside the start
  EXPECT_EQ(processes().State(), 1);
  loop_.RunUntilIdle();

  EXPECT_EQ(log_, (Lines{"Build(A,false)", "Device(1)", "Read(A,false)", "Build(C,false)",
                         "Device(3)", "Read(C,false)", "sink.Finished(u1,True)"}));
  EXPECT_EQ(Results("u1"), (Lines{"A:0", "C:0"}));
  EXPECT_EQ(state_at_end, 1);
  EXPECT_EQ(processes().State(), 0);
}

// Only the group element "G/" is marked for upload. It goes out as one transaction with command
// 130 and gives one result, while "G/a" and "G/b" send nothing.
TEST_F(UploadTransfers, GroupElementIsOneTransaction) {
  Add("G/", 130, true);
  Add("G/a", 130, false);
  Add("G/b", 130, false);
  Connect();
  ASSERT_TRUE(Upload("u1"));
  loop_.RunUntilIdle();
  EXPECT_EQ(log_,
            (Lines{"Build(G/,false)", "Device(130)", "Read(G/,false)", "sink.Finished(u1,True)"}));
  EXPECT_EQ(Results("u1"), (Lines{"G/:0"}));
}

// NoCommand is not built, and CommandAbove255 is built with 300 but not sent. Neither gets a
// result, and only A's request reaches the channel.
TEST_F(UploadTransfers, ElementTheModelDoesNotBuildIsNotSent) {
  Add("NoCommand", -1, true);
  Add("A", 2, true);
  Add("CommandAbove255", 300, true);
  Connect();
  ASSERT_TRUE(Upload("u1"));
  loop_.RunUntilIdle();
  EXPECT_EQ(log_, (Lines{"Build(NoCommand,false)", "Build(A,false)", "Device(2)", "Read(A,false)",
                         "Build(CommandAbove255,false)", "sink.Finished(u1,True)"}));
  EXPECT_EQ(Results("u1"), (Lines{"A:0"}));
  EXPECT_EQ(Sent("TransactionRequest").size(), 1u);
}

// The read's ComError does not escape the loop. It becomes one report message made of the
// element's name and the error text, and the process ends unsuccessfully.
TEST_F(UploadTransfers, ErrorWhileReadingIsReportedUnderTheElementsName) {
  Add("A", 1, true);
  raises_["A"] = true;
  Connect();
  ASSERT_TRUE(Upload("u1"));
  EXPECT_NO_THROW(loop_.RunUntilIdle());
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_EQ(messages_.entries[0].kind, RecordingMessageSink::Entry::kReport);
  EXPECT_EQ(messages_.entries[0].text, "A: Overflow");
  EXPECT_EQ(log_.back(), "sink.Finished(u1,False)");
}

// The values 1 (upload) and 2 (download) seen alone combine to 3 while both are queued. The
// download waits until the upload has ended. At the upload's end State is still 3, and at the
// download's end it is 2.
TEST_F(UploadTransfers, QueuedProcessesSendOneTransactionAtATime) {
  Add("A", 1, true);
  Add("B", 2, false, true);
  Connect();
  std::vector<std::int32_t> state_at_end;
  sink_->on_finished = [&] { state_at_end.push_back(processes().State()); };
  ASSERT_TRUE(Upload("u1"));
  ASSERT_TRUE(Download("d1"));
  EXPECT_EQ(processes().State(), 3);
  loop_.RunUntilIdle();
  EXPECT_EQ(log_, (Lines{"Build(A,false)", "Device(1)", "Read(A,false)", "sink.Finished(u1,True)",
                         "Build(B,true)", "Device(2)", "Read(B,true)", "sink.Finished(d1,True)"}));
  EXPECT_EQ(state_at_end, (std::vector<std::int32_t>{3, 2}));
}

// How far each queued transfer got, as a frame's progress shows it: an
// element not built counts as worked through; an ended transfer leaves.
TEST_F(UploadTransfers, TheQueueTellsTheTransactionsDoneOfThoseQueued) {
  // u1 queues three elements (A, NoCommand, C), and d1 queues one (D). The 100 ms latency keeps
  // each answer pending long enough to look at the queue in between.
  Add("A", 1, true);
  Add("NoCommand", -1, true);
  Add("C", 3, true);
  Add("D", 4, false, true);
  Connect();
  channel_->SetTransactionLatency(milliseconds(100));
  ASSERT_TRUE(Upload("u1"));
  ASSERT_TRUE(Download("d1"));
  using Row = std::tuple<std::string, std::size_t, std::size_t>;
  auto queue = [&] {
    std::vector<Row> rows;
    for (const CommMan::QueuedTransfer& t : comm().QueuedTransfers()) {
      rows.emplace_back(t.process_id, t.done, t.queued);
    }
    return rows;
  };
  EXPECT_EQ(queue(), (std::vector<Row>{{"u1", 0, 3}, {"d1", 0, 1}}));
  // Three log lines mean Build(A), Device(1) and Read(A) have happened.
  ASSERT_TRUE(loop_.RunUntil([&] { return log_.size() == 3; }));  // A read
  // One more millisecond lets NoCommand be worked through, which gives done 2 of 3 while C's
  // answer is still on its way.
  loop_.RunFor(milliseconds(1));
  EXPECT_EQ(queue(), (std::vector<Row>{{"u1", 2, 3}, {"d1", 0, 1}}));
  // Once u1 has ended it leaves the queue, and only d1 remains.
  ASSERT_TRUE(loop_.RunUntil([&] { return Finished() == 1; }));
  EXPECT_EQ(queue(), (std::vector<Row>{{"d1", 0, 1}}));
  // Five seconds is enough for d1's transaction to finish, after which the queue is empty.
  loop_.RunFor(seconds(5));
  EXPECT_EQ(queue(), (std::vector<Row>{}));
}

// A read that waits in a message box keeps the loop running, as a modal
// box does: the next element goes only once that read has returned, and
// the transfer still ends.
TEST_F(UploadTransfers, AReadThatRunsTheLoopIsOverBeforeTheNextElementGoes) {
  // The 100 ms latency means each answer arrives after the loop has been running, as it would for
  // a real device.
  Add("A", 1, true);
  Add("B", 2, true);
  Add("C", 3, true);
  Connect();
  channel_->SetTransactionLatency(milliseconds(100));
  // The fixture's read is kept and still runs first, so its logging and snapshot happen. The
  // wrapper then runs the loop for 2 s inside A's and B's reads.
  const auto read = model_->on_read;
  model_->on_read = [&, read](DTMContext& context, HartTransaction& transaction, bool write,
                              const DataElementPtr& element) {
    read(context, transaction, write, element);
    if (element->IPrivateDataElement_Name() != "C") {
      loop_.RunFor(seconds(2));  // the user takes a while to answer
      log_.push_back("Answered(" + element->IPrivateDataElement_Name() + ")");
    }
    return true;
  };
  ASSERT_TRUE(Upload("u1"));
  // Thirty seconds covers three latencies and two two-second waits.
  loop_.RunFor(seconds(30));
  EXPECT_EQ(log_, (Lines{"Build(A,false)", "Device(1)", "Read(A,false)", "Answered(A)",
                         "Build(B,false)", "Device(2)", "Read(B,false)", "Answered(B)",
                         "Build(C,false)", "Device(3)", "Read(C,false)", "sink.Finished(u1,True)"}));
  EXPECT_EQ(Results("u1"), (Lines{"A:0", "B:0", "C:0"}));
  EXPECT_TRUE(comm().QueuedTransfers().empty());
}

// StateOf answers 1 for the upload, 2 for the download, and 0 for the device command and for an
// unknown id. Only the two transfers are listed as running.
TEST_F(UploadTransfers, EachProcessTellsItsKindUntilItsEndIsOver) {
  Add("A", 1, true, true);
  auto command = Add("K", 40, false);
  Connect();
  ASSERT_TRUE(Upload("u1"));
  ASSERT_TRUE(Download("d1"));
  std::string command_id;
  ASSERT_TRUE(processes().StartCommand(command, sink_, command_id));
  EXPECT_EQ(processes().StateOf("u1"), 1);
  EXPECT_EQ(processes().StateOf("d1"), 2);
  EXPECT_EQ(processes().StateOf(command_id), 0);
  EXPECT_EQ(processes().StateOf("unknown"), 0);
  EXPECT_EQ(processes().RunningTransfers(), (Lines{"d1", "u1"}));

  std::vector<std::int32_t> kind_at_end;
  std::vector<Lines> running_at_end;
  sink_->on_finished = [&] {
    kind_at_end.push_back(processes().StateOf("d1"));
    running_at_end.push_back(processes().RunningTransfers());
  };
  // After cancelling, u1 answers 0 at once. It reports no end, so the two ends recorded are those
  // of d1 and the command.
  ASSERT_TRUE(processes().CancelProcess("u1"));
  EXPECT_EQ(processes().StateOf("u1"), 0);
  loop_.RunUntilIdle();
  // The download's own end still sees it, but no longer as one to end.
  ASSERT_EQ(kind_at_end.size(), 2u);
  EXPECT_EQ(kind_at_end[0], 2);
  EXPECT_EQ(running_at_end[0], Lines{});
  EXPECT_EQ(processes().StateOf("d1"), 0);
  EXPECT_TRUE(processes().RunningTransfers().empty());
}

// ---------------------------------------------------------------------------

class DownloadTransfers : public TransferFixture {};

// The request of B cannot be built: B is not sent and counts as refused,
// the error is reported under its name, and A and C still go.
TEST_F(DownloadTransfers, ErrorWhileBuildingRefusesThatElementOnly) {
  Add("A", 1, false, true);
  Add("B", 2, false, true);
  Add("C", 3, false, true);
  build_raises_["B"] = true;
  Connect();
  ASSERT_TRUE(Download("d1"));
  EXPECT_NO_THROW(loop_.RunUntilIdle());
  EXPECT_EQ(log_, (Lines{"Build(A,true)", "Device(1)", "Read(A,true)", "Build(B,true)",
                         "Build(C,true)", "Device(3)", "Read(C,true)", "sink.Finished(d1,False)"}));
  std::vector<std::string> outcomes;
  for (const ProcessResult& result : comm().GetResults("d1")) {
    outcomes.push_back(result.Element->IPrivateDataElement_Name() + ":" +
                       std::to_string(result.Status) + ":" +
                       (result.Outcome == ResultOutcome::kRefused ? "refused" : "other"));
  }
  EXPECT_EQ(outcomes, (Lines{"A:0:other", "B:0:refused", "C:0:other"}));
  ASSERT_EQ(messages_.entries.size(), 1u);
  EXPECT_EQ(messages_.entries[0].kind, RecordingMessageSink::Entry::kReport);
  EXPECT_EQ(messages_.entries[0].text, "B: Type mismatch");
}

// Only A and C are marked for download, and B, marked for upload only, is skipped. State is 2
// during the download and at its end.
TEST_F(DownloadTransfers, WriteEveryDownloadElement) {
  Add("A", 10, false, true);
  Add("B", 2, true, false);
  Add("C", 12, false, true);
  Connect();
  std::int32_t state_at_end = -1;
  sink_->on_finished = [&] { state_at_end = processes().State(); };
  ASSERT_TRUE(Download("d1"));
  EXPECT_EQ(processes().State(), 2);
  loop_.RunUntilIdle();
  EXPECT_EQ(log_, (Lines{"Build(A,true)", "Device(10)", "Read(A,true)", "Build(C,true)",
                         "Device(12)", "Read(C,true)", "sink.Finished(d1,True)"}));
  EXPECT_EQ(Results("d1"), (Lines{"A:0", "C:0"}));
  EXPECT_EQ(state_at_end, 2);
}

// The device refuses A as write-protected: the writes still to come meet
// the same refusal, so they are not sent; each ends refused with -5 (not
// sent), marked with the write-protection class, and announced. A read of
// the same transfer still goes.
TEST_F(DownloadTransfers, WriteProtectionEndsTheRemainingWritesUnsent) {
  // StartTransfer takes (element, write) pairs directly, so a read can be mixed into a write
  // transfer. A's read reports write protection. R, a read, is still sent. B, a later write, is
  // not sent and is only announced as changed.
  const auto a = Add("A", 10, false, true);
  const auto r = Add("R", 20, true);
  const auto b = Add("B", 11, false, true);
  // The flags 0x8 and 0x2 are set, and 0x400000 is the earlier class.
  b->IPrivateDataElement_StatusFlags(0x8 | 0x2 | 0x400000);  // needed, dynamic, an earlier class
  write_protected_["A"] = true;
  Connect();
  std::optional<bool> success;
  bool protected_at_end = false;
  // The callback receives the transfer's success. WriteProtected is read inside it, while the
  // transfer's mark still stands.
  comm().StartTransfer("t1", {{a, true}, {r, false}, {b, true}}, [&](bool ok) {
    success = ok;
    protected_at_end = comm().WriteProtected();
  });
  loop_.RunUntilIdle();
  EXPECT_EQ(log_, (Lines{"Build(A,true)", "Device(10)", "Read(A,true)", "Build(R,false)", "Device(20)",
                         "Read(R,false)", "Model.DataChanged(B)"}));
  std::vector<std::string> outcomes;
  for (const ProcessResult& result : comm().GetResults("t1")) {
    outcomes.push_back(result.Element->IPrivateDataElement_Name() + ":" + std::to_string(result.Status) + ":" +
                       (result.Outcome == ResultOutcome::kRefused ? "refused" : "other"));
  }
  EXPECT_EQ(outcomes, (Lines{"A:0:other", "R:0:other", "B:-5:refused"}));
  // In B's flags, 0x8 is dropped, 0x2 is kept, and the class 0x400000 is replaced by the
  // write-protection class 0x300000.
  EXPECT_EQ(b->IPrivateDataElement_StatusFlags(), 0x2 | 0x300000);
  EXPECT_EQ(success, std::optional<bool>(false));
  EXPECT_TRUE(protected_at_end);

  // The next transfer starts without the mark, and sends its writes.
  write_protected_.clear();
  // Without the protection report, the new download sends both of its writes, A and B. R, marked
  // for upload only, is not part of it.
  log_.clear();
  ASSERT_TRUE(Download("d2"));
  loop_.RunUntilIdle();
  EXPECT_EQ(log_, (Lines{"Build(A,true)", "Device(10)", "Read(A,true)", "Build(B,true)", "Device(11)",
                         "Read(B,true)", "sink.Finished(d2,True)"}));
  EXPECT_FALSE(comm().WriteProtected());
}

// ---------------------------------------------------------------------------
// What crosses the channel, and what the data model gets back.

class TransactionContents : public TransferFixture {};

// A's request carries two data bytes, and B's carries none.
TEST_F(TransactionContents, RequestCarriesWhatTheModelBuilt) {
  Add("A", 128, true);
  request_data_["A"] = {0x3D, 0x3E};
  Add("B", 0, true);  // a read without data bytes
  Connect();
  ASSERT_TRUE(Upload("u1"));
  loop_.RunUntilIdle();
  // The command is written in decimal and the data as upper-case hex. With no request data, the
  // data attribute is empty rather than missing.
  EXPECT_EQ(Sent("TransactionRequest"),
            (Lines{R"(<FDT><TransactionRequest command="128" data="3D3E"/></FDT>)",
                   R"(<FDT><TransactionRequest command="0" data=""/></FDT>)"}));
}

// A response document, the Variants the model must find in the transaction, and the resulting
// "A:<status>" line.
struct ResponseCase {
  const char* name;
  std::string document;
  com::Variant response_code, device_status, comm_status, response_data;
  const char* result;  // a reply without response code is no answer
};
// Makes gtest print a case by its name instead of dumping its bytes.
void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.name; }

// Response code, device status and comm status arrive as uint8 Variants, and the data as a byte
// vector. Empty data gives an empty Variant. Without a responseCode the status is -5, yet the
// commStatus of 2 still reaches the model. An unreadable document leaves every field empty except
// a comm status of 0.
const ResponseCase kResponses[] = {
    {"Answer",
     R"(<FDT><TransactionResponse command="128" responseCode="7" deviceStatus="64" )"
     R"(commStatus="0" data="0102"/></FDT>)",
     com::Variant(std::uint8_t{7}), com::Variant(std::uint8_t{0x40}), com::Variant(std::uint8_t{0}),
     com::Variant(Bytes{0x01, 0x02}), "A:0"},
    {"NoData",
     R"(<FDT><TransactionResponse command="128" responseCode="0" deviceStatus="0" )"
     R"(commStatus="0" data=""/></FDT>)",
     com::Variant(std::uint8_t{0}), com::Variant(std::uint8_t{0}), com::Variant(std::uint8_t{0}),
     com::Variant(), "A:0"},
    {"NoResponseCode",
     R"(<FDT><TransactionResponse command="128" deviceStatus="0" commStatus="2" data=""/></FDT>)",
     com::Variant(), com::Variant(), com::Variant(std::uint8_t{2}), com::Variant(), "A:-5"},
    {"Unreadable", "<FDT><TransactionResponse", com::Variant(), com::Variant(),
     com::Variant(std::uint8_t{0}), com::Variant(), "A:-5"},
};

// Combines the transfer fixture with a ResponseCase parameter.
class TransactionResponses : public TransferFixture,
                             public ::testing::WithParamInterface<ResponseCase> {};

// The device answers every request with the case's document.
TEST_P(TransactionResponses, ReachTheModelWithTheirStatus) {
  Add("A", 128, true);
  device_ = [document = GetParam().document](const HartRequest&) {
    return std::optional<std::string>(document);
  };
  Connect();
  ASSERT_TRUE(Upload("u1"));
  loop_.RunUntilIdle();
  ASSERT_EQ(seen_.size(), 1u);
  // The command comes from the request, as an int16 128, not from the response.
  EXPECT_EQ(seen_[0].command, com::Variant(std::int16_t{128}));  // the request's
  EXPECT_EQ(seen_[0].response_code, GetParam().response_code);
  EXPECT_EQ(seen_[0].device_status, GetParam().device_status);
  EXPECT_EQ(seen_[0].comm_status, GetParam().comm_status);
  EXPECT_EQ(seen_[0].response_data, GetParam().response_data);
  EXPECT_EQ(Results("u1"), (Lines{GetParam().result}));
}

// Runs the response test once per case, named after it.
INSTANTIATE_TEST_SUITE_P(Table, TransactionResponses, ::testing::ValuesIn(kResponses),
                         [](const auto& i) { return std::string(i.param.name); });

// The manager keeps its reader from one answer to the next: an answer it
// could not read must not spoil the next one.
TEST_F(TransactionContents, AnAnswerAfterAnUnreadableOneIsReadInFull) {
  // A's answer writes its response code as a prefixed attribute, which does not count as
  // responseCode, so A ends with -5. B's answer has an XML declaration, line breaks and no
  // commStatus. It must still be read in full, with a comm status of 0.
  Add("A", 1, true);
  Add("B", 2, true);
  device_ = [](const HartRequest& request) -> std::optional<std::string> {
    if (request.command == 1) {
      return std::string(R"(<FDT><TransactionResponse command="1" p:responseCode="0"/></FDT>)");
    }
    return std::string(
        "<?xml version=\"1.0\"?>\n<FDT>\n  <TransactionResponse command=\"2\" "
        "responseCode=\"3\" deviceStatus=\"16\" data=\"0A0B\"/>\n</FDT>");
  };
  Connect();
  ASSERT_TRUE(Upload("u1"));
  loop_.RunUntilIdle();
  EXPECT_EQ(Results("u1"), (Lines{"A:-5", "B:0"}));
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].response_code, com::Variant());
  EXPECT_EQ(seen_[1].response_code, com::Variant(std::uint8_t{3}));
  EXPECT_EQ(seen_[1].device_status, com::Variant(std::uint8_t{0x10}));
  EXPECT_EQ(seen_[1].comm_status, com::Variant(std::uint8_t{0}));
  EXPECT_EQ(seen_[1].response_data, com::Variant(Bytes{0x0A, 0x0B}));
}

// A is answered and B stays silent. Before A is read, 0x000F0000 is cleared from its flags
// (0x001F0001 becomes 0x00100001). B, never answered, keeps its flags. Ten seconds is past the
// five-second timeout.
TEST_F(TransactionContents, AnswerClearsTheCommunicationErrorBitsBeforeTheModelReads) {
  auto answered = Add("A", 1, true);
  auto silent = Add("B", 2, true);
  answered->status_flags = 0x001F0001;
  silent->status_flags = 0x000F0000;
  device_ = [](const HartRequest& request) -> std::optional<std::string> {
    if (request.command == 2) return std::nullopt;
    HartResponse response;
    response.command = request.command;
    response.response_code = 0;
    return BuildTransactionResponseXml(response);
  };
  Connect();
  ASSERT_TRUE(Upload("u1"));
  loop_.RunFor(seconds(10));
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].flags, 0x00100001);
  EXPECT_EQ(answered->status_flags, 0x00100001);
  EXPECT_EQ(silent->status_flags, 0x000F0000);  // no answer: left to the page
}

// ---------------------------------------------------------------------------
// How the device took each transaction, and what that makes of the process.

const char* OutcomeName(ResultOutcome outcome) {
  // Names an outcome for the "<name>:<status>:<outcome>" lines.
  switch (outcome) {
    case ResultOutcome::kAccepted:
      return "accepted";
    case ResultOutcome::kRefused:
      return "refused";
    case ResultOutcome::kBusy:
      return "busy";
    case ResultOutcome::kNotAnswered:
      return "not answered";
  }
  // Reached only for a value outside the enumerators, which the switch does not cover.
  return "?";
}

// How the device or the model treats A: a normal answer, an answer without a response code, or a
// read that throws.
enum class Reply { kAnswer, kNoResponseCode, kReadRaises };

// One row of the outcome table, naming A's expected outcome and the sink's end line.
struct OutcomeCase {
  const char* name;
  std::vector<std::int32_t> classes;  // what the model reports while it reads A
  Reply reply;
  const char* outcome;  // of A; B is always answered and accepted
  const char* end;
};
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

// A class of 0, or of 0xF00000 (ValueStillDecoded), leaves A accepted. 0x200000 makes it busy. The
// other listed classes make it refused and the process unsuccessful. When several classes are
// reported, one refusal is enough to refuse, while busy reports alone give busy. A missing
// response code gives -5 and not answered. A read that throws gives refused.
const OutcomeCase kOutcomes[] = {
    {"NothingReported", {}, Reply::kAnswer, "A:0:accepted", "sink.Finished(u1,True)"},
    {"NoClass", {0}, Reply::kAnswer, "A:0:accepted", "sink.Finished(u1,True)"},
    {"ValueStillDecoded", {0xF00000}, Reply::kAnswer, "A:0:accepted", "sink.Finished(u1,True)"},
    {"NotImplemented", {0x100000}, Reply::kAnswer, "A:0:refused", "sink.Finished(u1,False)"},
    {"WriteProtected", {0x300000}, Reply::kAnswer, "A:0:refused", "sink.Finished(u1,False)"},
    {"InvalidSelection", {0x400000}, Reply::kAnswer, "A:0:refused", "sink.Finished(u1,False)"},
    {"TooFewBytes", {0x500000}, Reply::kAnswer, "A:0:refused", "sink.Finished(u1,False)"},
    {"DeviceSpecific", {0x700000}, Reply::kAnswer, "A:0:refused", "sink.Finished(u1,False)"},
    {"BusyToTheEnd", {0x200000}, Reply::kAnswer, "A:0:busy", "sink.Finished(u1,False)"},
    {"OneGroupMemberRefused", {0, 0x500000, 0xF00000}, Reply::kAnswer, "A:0:refused",
     "sink.Finished(u1,False)"},
    {"GroupMembersBusy", {0x200000, 0x200000}, Reply::kAnswer, "A:0:busy",
     "sink.Finished(u1,False)"},
    {"NoResponseCode", {}, Reply::kNoResponseCode, "A:-5:not answered",
     "sink.Finished(u1,False)"},
    {"ReadRaises", {}, Reply::kReadRaises, "A:0:refused", "sink.Finished(u1,False)"},
};

// The transfer fixture with an outcome table parameter and a helper that names each result's
// outcome.
class TransactionOutcomes : public TransferFixture,
                            public ::testing::WithParamInterface<OutcomeCase> {
 protected:
  // "<name>:<status>:<outcome>" of each result.
  Lines Outcomes(const std::string& process_id) {
    // Builds one "<name>:<status>:<outcome>" line per result, in the manager's order.
    Lines lines;
    for (const ProcessResult& result : comm().GetResults(process_id)) {
      lines.push_back(result.Element->IPrivateDataElement_Name() + ":" +
                      std::to_string(result.Status) + ":" + OutcomeName(result.Outcome));
    }
    return lines;
  }
};

// A's row in classes_ and raises_ is set from the case, while B is always answered and accepted.
TEST_P(TransactionOutcomes, FollowTheClassesTheModelReports) {
  Add("A", 1, true);
  Add("B", 2, true);
  classes_["A"] = GetParam().classes;
  raises_["A"] = GetParam().reply == Reply::kReadRaises;
  // on_read throws whenever raises_ merely contains the name. The false entry that the assignment
  // above just inserted must therefore be erased.
  if (!raises_["A"]) raises_.erase("A");
  if (GetParam().reply == Reply::kNoResponseCode) {
    // Only A's request gets an answer without a response code. Every other request gets the
    // default answer.
    device_ = [](const HartRequest& request) -> std::optional<std::string> {
      if (request.command == 1) {
        return std::string(R"(<FDT><TransactionResponse command="1" commStatus="2"/></FDT>)");
      }
      HartResponse response;
      response.command = request.command;
      response.response_code = 0;
      return BuildTransactionResponseXml(response);
    };
  }
  Connect();
  ASSERT_TRUE(Upload("u1"));
  // An error of the model's read stays inside its transaction.
  EXPECT_NO_THROW(loop_.RunUntilIdle());
  // No timers or posted tasks are left once the transfer has ended.
  EXPECT_FALSE(loop_.HasPending());
  // A's outcome must match the case, and B's must be accepted whatever happened to A.
  EXPECT_EQ(Outcomes("u1"), (Lines{GetParam().outcome, "B:0:accepted"}));
  EXPECT_EQ(Finished(), 1u);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back(), GetParam().end);
}

// Runs the outcome test once per kOutcomes row, named after it.
INSTANTIATE_TEST_SUITE_P(Table, TransactionOutcomes, ::testing::ValuesIn(kOutcomes),
                         [](const auto& i) { return std::string(i.param.name); });

// The first read reports busy and asks for a repeat, and the repeated read reports 0. Only the
// second read decides, so A ends accepted and the process succeeds.
TEST_F(TransactionOutcomes, OnlyTheLastReadOfARepeatedTransactionCounts) {
  Add("A", 5, true);
  model_->on_read = [this, first = true](DTMContext& context, HartTransaction&, bool,
                                         const DataElementPtr&) mutable {
    // Busy at first; the repeat is answered.
    context.CommMan().OnResultClass(first ? 0x200000 : 0);
    if (first) context.CommMan().RepeatTransaction();
    first = false;
    return true;
  };
  Connect();
  ASSERT_TRUE(Upload("u1"));
  loop_.RunFor(seconds(1));
  EXPECT_EQ(Outcomes("u1"), (Lines{"A:0:accepted"}));
  EXPECT_EQ(log_.back(), "sink.Finished(u1,True)");
}

// A class reported before the transfer, or after it, while no read is running, leaves A accepted.
TEST_F(TransactionOutcomes, ClassReportedOutsideAReadChangesNothing) {
  Add("A", 1, true);
  Connect();
  comm().OnResultClass(0x300000);
  ASSERT_TRUE(Upload("u1"));
  loop_.RunUntilIdle();
  comm().OnResultClass(0x300000);
  EXPECT_EQ(Outcomes("u1"), (Lines{"A:0:accepted"}));
  EXPECT_EQ(log_.back(), "sink.Finished(u1,True)");
}

// ---------------------------------------------------------------------------

class TransactionTimeout : public TransferFixture {
 protected:
  // A's request gets no answer and B's gets the default one, so each test here sees A time out and
  // B go through.
  TransactionTimeout() {
    Add("A", 1, true);
    Add("B", 2, true);
    device_ = [](const HartRequest& request) -> std::optional<std::string> {
      if (request.command == 1) return std::nullopt;  // the device stays silent
      HartResponse response;
      response.command = request.command;
      response.response_code = 0;
      return BuildTransactionResponseXml(response);
    };
  }
};

// For 4999 ms nothing follows A's send. At 5000 ms A fails with -5 and B is sent. The frame also
// receives an Abort carrying the silent transaction's invoke id.
TEST_F(TransactionTimeout, NoAnswerFailsTheElementAfterFiveSeconds) {
  Connect();
  ASSERT_TRUE(Upload("u1"));
  loop_.RunUntilIdle();
  // The invoke id of A's transaction, used below to find its Abort and to deliver a late answer.
  const std::string silent_id = LastTransactionId();
  loop_.RunFor(milliseconds(4999));
  EXPECT_EQ(log_, (Lines{"Build(A,false)", "Device(1)"}));
  EXPECT_TRUE(Results("u1").empty());

  loop_.RunFor(milliseconds(1));
  EXPECT_EQ(log_, (Lines{"Build(A,false)", "Device(1)", "Build(B,false)", "Device(2)",
                         "Read(B,false)", "sink.Finished(u1,False)"}));
  EXPECT_EQ(Results("u1"), (Lines{"A:-5", "B:0"}));
  ASSERT_FALSE(channel_->Requests().empty());
  bool aborted = false;
  for (const auto& request : channel_->Requests()) {
    aborted |= request.kind == "Abort" && request.invoke_id == silent_id;
  }
  EXPECT_TRUE(aborted);  // the frame is told to drop the answer

  // An answer that comes after all changes nothing.
  dtm_->IFdtCommunicationEvents_OnTransactionResponse(
      silent_id, R"(<FDT><TransactionResponse command="1" responseCode="0"/></FDT>)");
  // The late answer adds no log line, so the log keeps its six entries.
  EXPECT_EQ(log_.size(), 6u);
}

// Set before Connect. A then fails after 1000 ms instead of 5000 ms, and B still goes.
TEST_F(TransactionTimeout, IsConfigurable) {
  comm().SetTransactionTimeout(seconds(1));
  EXPECT_EQ(comm().TransactionTimeout(), seconds(1));
  Connect();
  ASSERT_TRUE(Upload("u1"));
  loop_.RunFor(milliseconds(999));
  EXPECT_TRUE(Results("u1").empty());
  loop_.RunFor(milliseconds(1));
  EXPECT_EQ(Results("u1"), (Lines{"A:-5", "B:0"}));
}

// ---------------------------------------------------------------------------

class LostConnection : public TransferFixture {};

// B's request drops the connection without answering. B, and C which was never sent, fail with -5
// at once, with no clock time passing. No timeout is left pending.
TEST_F(LostConnection, FailsTheTransactionInFlightAndEveryRemainingElementAtOnce) {
  Add("A", 1, true);
  Add("B", 2, true);
  Add("C", 3, true);
  device_ = [this](const HartRequest& request) -> std::optional<std::string> {
    HartResponse response;
    response.command = request.command;
    response.response_code = 0;
    if (request.command != 2) return BuildTransactionResponseXml(response);
    channel_->DropConnection();
    return std::nullopt;
  };
  Connect();
  ASSERT_TRUE(Upload("u1"));
  loop_.RunUntilIdle();  // no clock time passes
  EXPECT_EQ(log_, (Lines{"Build(A,false)", "Device(1)", "Read(A,false)", "Build(B,false)",
                         "Device(2)", "sink.Finished(u1,False)"}));
  EXPECT_EQ(Results("u1"), (Lines{"A:0", "B:-5", "C:-5"}));
  EXPECT_FALSE(comm().IsConnected());
  EXPECT_FALSE(loop_.HasPending());  // no timeout left behind
}

// The DTM disconnects while A's request is with the device. A's answer then arrives too late to be
// read, and both A and the unsent B end with -5.
TEST_F(LostConnection, DisconnectByTheDTMEndsThePassAndDropsTheLateAnswer) {
  Add("A", 1, true);
  Add("B", 2, true);
  device_ = [this](const HartRequest& request) -> std::optional<std::string> {
    EXPECT_TRUE(comm().Disconnect());
    HartResponse response;
    response.command = request.command;
    response.response_code = 0;
    return BuildTransactionResponseXml(response);  // arrives after the disconnect
  };
  Connect();
  ASSERT_TRUE(Upload("u1"));
  loop_.RunUntilIdle();
  EXPECT_EQ(log_, (Lines{"Build(A,false)", "Device(1)", "sink.Finished(u1,False)"}));
  EXPECT_EQ(Results("u1"), (Lines{"A:-5", "B:-5"}));
}

// With no handler the frame refuses each request. Each is still recorded but fails at once with
// -5, the next element is still tried, and the connection stays up.
TEST_F(LostConnection, RequestTheFrameRefusesFailsAtOnceAndTheRestStillGoes) {
  Add("A", 1, true);
  Add("B", 2, true);
  Connect();
  channel_->SetTransactionHandler(nullptr);  // the frame refuses transactions
  ASSERT_TRUE(Upload("u1"));
  loop_.RunUntilIdle();
  EXPECT_EQ(log_, (Lines{"Build(A,false)", "Build(B,false)", "sink.Finished(u1,False)"}));
  EXPECT_EQ(Results("u1"), (Lines{"A:-5", "B:-5"}));
  EXPECT_EQ(Sent("TransactionRequest").size(), 2u);
  EXPECT_TRUE(comm().IsConnected());
}

// ---------------------------------------------------------------------------

class RepeatedTransaction : public TransferFixture {};

// repeats_ of 2 gives three identical requests, each followed by a read, and a single result. The
// repeat asked before the upload, outside any read, adds nothing.
TEST_F(RepeatedTransaction, SendsTheSameRequestAgainAfterTheRead) {
  Add("A", 5, true);
  request_data_["A"] = {0x01, 0x02};
  repeats_["A"] = 2;
  Connect();
  comm().RepeatTransaction();  // outside a read: no effect
  ASSERT_TRUE(Upload("u1"));
  loop_.RunFor(seconds(1));
  EXPECT_EQ(log_, (Lines{"Build(A,false)", "Device(5)", "Read(A,false)", "Device(5)",
                         "Read(A,false)", "Device(5)", "Read(A,false)", "sink.Finished(u1,True)"}));
  const std::string request = R"(<FDT><TransactionRequest command="5" data="0102"/></FDT>)";
  EXPECT_EQ(Sent("TransactionRequest"), (Lines{request, request, request}));
  EXPECT_EQ(Results("u1"), (Lines{"A:0"}));
}

// A repeat (a busy device) goes out no sooner than 100 ms after the request
// it repeats: a channel that answers at once is never asked in a tight loop,
// and a slower line keeps its own pace.
struct PaceCase {
  // The line time of the channel, and the times after the start at which each request must go out.
  const char* name;
  milliseconds line_time;
  std::vector<milliseconds> sent;  // when each request went out
};

// Each repeat goes out at the later of 100 ms after the previous send and one line time after it.
// Lines of 0, 20 and 100 ms give sends at 0, 100 and 200 ms, and a 300 ms line gives 0, 300 and
// 600 ms.
const PaceCase kPaceCases[] = {
    {"ChannelWithoutLineTime", milliseconds(0),
     {milliseconds(0), milliseconds(100), milliseconds(200)}},
    {"LineOf20ms", milliseconds(20), {milliseconds(0), milliseconds(100), milliseconds(200)}},
    {"LineOf100ms", milliseconds(100), {milliseconds(0), milliseconds(100), milliseconds(200)}},
    {"LineOf300ms", milliseconds(300), {milliseconds(0), milliseconds(300), milliseconds(600)}},
};

// Combines the transfer fixture with a PaceCase parameter.
class RepeatPace : public TransferFixture, public ::testing::WithParamInterface<PaceCase> {};

// repeats_ of 2 gives three sends of A, whose send times are compared with the case.
TEST_P(RepeatPace, AsksAtTheLinesPaceAndTenTimesASecondAtMost) {
  Add("A", 5, true);
  repeats_["A"] = 2;
  channel_->SetTransactionLatency(GetParam().line_time);
  Connect();
  // The start time is taken after Connect, so the connect's own time does not count.
  const loop::Clock::TimePoint start = clock_.Now();
  std::vector<milliseconds> sent;
  device_ = [&](const HartRequest& request) -> std::optional<std::string> {
    // The device works on a request when its answer is due: one line time
    // after it was sent.
    sent.push_back(std::chrono::duration_cast<milliseconds>(clock_.Now() - start) -
                   GetParam().line_time);
    // The answer's response code plays no part in the pacing, since the repeats come from repeats_
    // in on_read.
    HartResponse response;
    response.command = request.command;
    response.response_code = 32;
    return BuildTransactionResponseXml(response);
  };
  // Five seconds covers all three sends on every line, and exactly one end is expected.
  ASSERT_TRUE(Upload("u1"));
  loop_.RunFor(seconds(5));
  EXPECT_EQ(sent, GetParam().sent);
  EXPECT_EQ(Finished(), 1u);
}

// Runs the pace test once per kPaceCases row, named after it.
INSTANTIATE_TEST_SUITE_P(Table, RepeatPace, ::testing::ValuesIn(kPaceCases),
                         [](const auto& i) { return std::string(i.param.name); });

// After the first read asks for a repeat, nothing goes out until 100 ms have passed: still one
// request at 99 ms, two at 100 ms.
TEST_F(RepeatedTransaction, NothingIsSentWhileTheRepeatWaits) {
  Add("A", 5, true);
  repeats_["A"] = 1;
  Connect();
  ASSERT_TRUE(Upload("u1"));
  loop_.RunUntilIdle();
  EXPECT_EQ(Sent("TransactionRequest").size(), 1u);
  loop_.RunFor(milliseconds(99));
  EXPECT_EQ(Sent("TransactionRequest").size(), 1u);
  loop_.RunFor(milliseconds(1));
  EXPECT_EQ(Sent("TransactionRequest").size(), 2u);
}

// The connection drops while the repeat waits. A is not sent again and ends with -5, B ends with
// -5 unsent, and the process ends once.
TEST_F(RepeatedTransaction, ConnectionLostDuringThePauseFailsTheElement) {
  Add("A", 5, true);
  Add("B", 6, true);
  repeats_["A"] = 1;
  Connect();
  ASSERT_TRUE(Upload("u1"));
  loop_.RunUntilIdle();
  ASSERT_TRUE(channel_->DropConnection());
  loop_.RunFor(seconds(1));
  EXPECT_EQ(Sent("TransactionRequest").size(), 1u);
  EXPECT_EQ(Results("u1"), (Lines{"A:-5", "B:-5"}));
  EXPECT_EQ(Finished(), 1u);
}

// A transfer cancelled while its repeat waits sends nothing more, leaves the queue, and never
// calls its completion callback.
TEST_F(RepeatedTransaction, CancelledDuringThePauseSendsNoMore) {
  const DataElementPtr a = Add("A", 5, true);
  repeats_["A"] = 1;
  Connect();
  const CommMan::TransferId transfer =
      comm().StartTransfer("t1", {{a, false}}, [&](bool) { log_.push_back("done"); });
  loop_.RunUntilIdle();
  ASSERT_TRUE(comm().CancelTransfer(transfer));
  loop_.RunFor(seconds(1));
  EXPECT_EQ(Sent("TransactionRequest").size(), 1u);
  EXPECT_TRUE(comm().QueuedTransfers().empty());
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "done"), 0);
}

// The first send is answered and its read asks for a repeat. The repeat gets no answer, so after
// the timeout A fails with -5, with no second read.
TEST_F(RepeatedTransaction, RepeatThatGetsNoAnswerFails) {
  Add("A", 5, true);
  repeats_["A"] = 1;
  int answers = 0;
  device_ = [&](const HartRequest& request) -> std::optional<std::string> {
    if (answers++ > 0) return std::nullopt;
    HartResponse response;
    response.command = request.command;
    response.response_code = 32;  // busy
    return BuildTransactionResponseXml(response);
  };
  Connect();
  ASSERT_TRUE(Upload("u1"));
  loop_.RunFor(seconds(10));
  EXPECT_EQ(log_, (Lines{"Build(A,false)", "Device(5)", "Read(A,false)", "Device(5)",
                         "sink.Finished(u1,False)"}));
  EXPECT_EQ(Results("u1"), (Lines{"A:-5"}));
}

// ---------------------------------------------------------------------------
// The end of a process comes once, from the loop, whatever the outcome.

enum class Outcome { kAnswered, kSilentDevice, kLostConnection, kConnectFails, kNoElements };

// A way for an upload to end, and the end line the sink must log.
struct EndCase {
  const char* name;
  Outcome outcome;
  const char* end;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

// A transfer with no elements still ends, and ends successfully.
const EndCase kEnds[] = {
    {"Answered", Outcome::kAnswered, "sink.Finished(u1,True)"},
    {"SilentDevice", Outcome::kSilentDevice, "sink.Finished(u1,False)"},
    {"LostConnection", Outcome::kLostConnection, "sink.Finished(u1,False)"},
    {"ConnectFails", Outcome::kConnectFails, "sink.Finished(u1,False)"},
    {"NoElements", Outcome::kNoElements, "sink.Finished(u1,True)"},
};

// Combines the transfer fixture with an EndCase parameter.
class ProcessEnd : public TransferFixture, public ::testing::WithParamInterface<EndCase> {};

// Right after the start no end has been logged. After 60 s, long enough for every timeout, exactly
// one end has been logged, and State is 0.
TEST_P(ProcessEnd, IsPostedOnceAndNeverInsideTheStart) {
  if (GetParam().outcome != Outcome::kNoElements) {
    Add("A", 1, true);
    Add("B", 2, true);
  }
  // When the connect must fail, the test does not connect first, so the upload's own connect is
  // the one that fails.
  if (GetParam().outcome == Outcome::kConnectFails) {
    channel_->SetConnectFails(true);
  } else {
    Connect();
  }
  if (GetParam().outcome == Outcome::kSilentDevice) {
    device_ = [](const HartRequest&) { return std::optional<std::string>(); };
  }
  if (GetParam().outcome == Outcome::kLostConnection) {
    device_ = [this](const HartRequest&) {
      channel_->DropConnection();
      return std::optional<std::string>();
    };
  }
  ASSERT_TRUE(Upload("u1"));
  EXPECT_EQ(Finished(), 0u);
  loop_.RunFor(seconds(60));
  EXPECT_EQ(Finished(), 1u);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back(), GetParam().end);
  EXPECT_EQ(processes().State(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ProcessEnd, ::testing::ValuesIn(kEnds),
                         [](const auto& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------

class ProcessCancel : public TransferFixture {
 protected:
  // Every cancel test has two uploadable elements, A and B.
  ProcessCancel() {
    Add("A", 1, true);
    Add("B", 2, true);
  }
  // Runs the loop until the first transaction is with the frame.
  void UntilInFlight() {
    // Stops as soon as the first TransactionRequest has been recorded. The ASSERT fails if the
    // loop goes idle before that.
    ASSERT_TRUE(loop_.RunUntil([&] { return !Sent("TransactionRequest").empty(); }));
  }
};

// CancelProcess answers true only for the first call, and State is 0 at once. A's answer is still
// read, but B is never sent and no end is reported.
TEST_F(ProcessCancel, StopsAfterTheTransactionInFlightAndReportsNoEnd) {
  Connect();
  ASSERT_TRUE(Upload("u1"));
  UntilInFlight();
  EXPECT_TRUE(processes().CancelProcess("u1"));
  EXPECT_FALSE(processes().CancelProcess("u1"));
  EXPECT_EQ(processes().State(), 0);
  loop_.RunFor(seconds(60));
  // The answer in flight is still read; B is never sent.
  EXPECT_EQ(log_, (Lines{"Build(A,false)", "Device(1)", "Read(A,false)"}));
  EXPECT_EQ(Results("u1"), (Lines{"A:0"}));
}

// The cancelled id can be used again at once. The new pass starts only after the old pass's A has
// been read. Its results hold its own A and B only.
TEST_F(ProcessCancel, NextProcessWaitsForTheTransactionInFlight) {
  Connect();
  ASSERT_TRUE(Upload("u1"));
  UntilInFlight();
  ASSERT_TRUE(processes().CancelProcess("u1"));
  ASSERT_TRUE(Upload("u1"));  // the id is free again
  loop_.RunUntilIdle();
  EXPECT_EQ(log_, (Lines{"Build(A,false)", "Device(1)", "Read(A,false)", "Build(A,false)",
                         "Device(1)", "Read(A,false)", "Build(B,false)", "Device(2)",
                         "Read(B,false)", "sink.Finished(u1,True)"}));
  EXPECT_EQ(Results("u1"), (Lines{"A:0", "B:0"}));  // the new pass's only
}

// Cancelling the waiting u2 removes it, so only u1 ends, and u2 has no results.
TEST_F(ProcessCancel, OfAProcessThatWaitsRemovesIt) {
  Connect();
  ASSERT_TRUE(Upload("u1"));
  ASSERT_TRUE(Upload("u2"));
  EXPECT_TRUE(processes().CancelProcess("u2"));
  loop_.RunUntilIdle();
  EXPECT_EQ(Finished(), 1u);
  EXPECT_EQ(log_.back(), "sink.Finished(u1,True)");
  EXPECT_TRUE(Results("u2").empty());
}

// ---------------------------------------------------------------------------

class ConnectOnDemand : public TransferFixture {};

// Without a connection, the upload first sends a ConnectRequest, then its TransactionRequest once
// the connect has succeeded.
TEST_F(ConnectOnDemand, ConnectsFirstAndSendsOnceTheConnectionStands) {
  Add("A", 1, true);
  ASSERT_TRUE(Upload("u1"));
  loop_.RunUntilIdle();
  Lines kinds;
  for (const auto& request : channel_->Requests()) kinds.push_back(request.kind);
  EXPECT_EQ(kinds, (Lines{"ConnectRequest", "TransactionRequest"}));
  EXPECT_TRUE(comm().IsConnected());
  EXPECT_EQ(Results("u1"), (Lines{"A:0"}));
  EXPECT_EQ(log_.back(), "sink.Finished(u1,True)");
}

// The upload waits for the connect already under way instead of sending a second ConnectRequest.
TEST_F(ConnectOnDemand, WaitsForAConnectThatIsUnderWay) {
  Add("A", 1, true);
  ASSERT_TRUE(comm().Connect("c1"));
  ASSERT_TRUE(Upload("u1"));
  loop_.RunUntilIdle();
  EXPECT_EQ(Sent("ConnectRequest").size(), 1u);
  EXPECT_EQ(Results("u1"), (Lines{"A:0"}));
}

// The four ways the connect can fail in this suite.
enum class ConnectFailure { kDeviceSilent, kRefused, kOtherDevice, kFrameHangs };

// A connect failure and its name for the test suffix.
struct ConnectFailureCase {
  const char* name;
  ConnectFailure failure;
};
// Makes gtest print a case by its name.
void PrintTo(const ConnectFailureCase& c, std::ostream* os) { *os << c.name; }

// One failed-connect case per ConnectFailure value.
const ConnectFailureCase kConnectFailures[] = {
    {"DeviceDoesNotAnswer", ConnectFailure::kDeviceSilent},
    {"FrameRefuses", ConnectFailure::kRefused},
    {"AnotherDevice", ConnectFailure::kOtherDevice},
    {"FrameNeverAnswers", ConnectFailure::kFrameHangs},
};

// Combines the transfer fixture with a ConnectFailureCase parameter.
class FailedConnect : public TransferFixture,
                      public ::testing::WithParamInterface<ConnectFailureCase> {};

// Whichever way the connect fails, no transaction is sent, both elements end with -5, the process
// ends once and unsuccessfully, and no connection is left open. Sixty seconds covers the connect
// timeout.
TEST_P(FailedConnect, EndsEveryElementWithMinusFive) {
  Add("A", 1, true);
  Add("B", 2, true);
  switch (GetParam().failure) {
    case ConnectFailure::kDeviceSilent:
      channel_->SetConnectFails(true);
      break;
    case ConnectFailure::kRefused:
      channel_->SetRefuseConnect(true);
      break;
    case ConnectFailure::kOtherDevice:
      channel_->SetDeviceIdentity(17, 4);
      break;
    case ConnectFailure::kFrameHangs:
      channel_->SetSilent(true);
      break;
  }
  ASSERT_TRUE(Upload("u1"));
  loop_.RunFor(seconds(60));
  EXPECT_EQ(Results("u1"), (Lines{"A:-5", "B:-5"}));
  EXPECT_TRUE(Sent("TransactionRequest").empty());
  EXPECT_EQ(Finished(), 1u);
  EXPECT_EQ(log_.back(), "sink.Finished(u1,False)");
  EXPECT_FALSE(comm().ConnectionOpen());
}

INSTANTIATE_TEST_SUITE_P(Table, FailedConnect, ::testing::ValuesIn(kConnectFailures),
                         [](const auto& i) { return std::string(i.param.name); });

// A connect that never gets an answer is given up after exactly 5000 ms, like a transaction.
TEST_F(ConnectOnDemand, HangingConnectGivesUpAfterTheTimeout) {
  Add("A", 1, true);
  channel_->SetSilent(true);
  ASSERT_TRUE(Upload("u1"));
  loop_.RunFor(milliseconds(4999));
  EXPECT_EQ(Finished(), 0u);
  loop_.RunFor(milliseconds(1));
  EXPECT_EQ(Results("u1"), (Lines{"A:-5"}));
}

// ---------------------------------------------------------------------------

class DeviceCommand : public TransferFixture {};

// The command element is written (Build(K,true)) although it is marked neither for upload nor for
// download. It runs under a new id of 36 characters, and State stays 0. Its result remains until
// ReleaseCommand removes it.
TEST_F(DeviceCommand, RunsOneWriteAsAProcessOfItsOwn) {
  auto command = Add("K", 40, false);
  command->device_command = true;
  Connect();
  std::int32_t state_at_end = -1;
  sink_->on_finished = [&] { state_at_end = processes().State(); };
  std::string id;
  ASSERT_TRUE(processes().StartCommand(command, sink_, id));
  EXPECT_EQ(id.size(), 36u);  // a GUID without braces
  EXPECT_EQ(id.find_first_of("{}"), std::string::npos);
  EXPECT_TRUE(log_.empty());
  loop_.RunUntilIdle();
  EXPECT_EQ(log_, (Lines{"Build(K,true)", "Device(40)", "Read(K,true)",
                         "sink.Finished(" + id + ",True)"}));
  EXPECT_EQ(state_at_end, 0);  // neither an upload nor a download
  EXPECT_EQ(Results(id), (Lines{"K:0"}));
  processes().ReleaseCommand(id);
  EXPECT_TRUE(Results(id).empty());
}

// An ended command's results stay while its sink (a link, a page) may ask
// for them; once the sink is gone, a page leaving takes them along, and a
// command whose sink is gone at its end keeps none.
TEST_F(DeviceCommand, ResultsOfAnEndedCommandGoWithItsSink) {
  // The result stays while the link is alive, even when page-1 unregisters. Once the link is gone,
  // the next unregistering of page-1 removes it. A command whose sink is gone before its end keeps
  // no result at all.
  auto command = Add("K", 40, false);
  Connect();
  auto link = std::make_shared<fakes::FakeProcessSink>("link", log_);
  std::string kept;
  ASSERT_TRUE(processes().StartCommand(command, link, kept));
  loop_.RunUntilIdle();
  ASSERT_EQ(Results(kept), (Lines{"K:0"}));
  context_->GUIMan().UnregisterGUI("page-1");
  EXPECT_EQ(Results(kept), (Lines{"K:0"}));
  link.reset();
  context_->GUIMan().UnregisterGUI("page-1");
  EXPECT_TRUE(Results(kept).empty());

  auto gone = std::make_shared<fakes::FakeProcessSink>("gone", log_);
  std::string orphan;
  ASSERT_TRUE(processes().StartCommand(command, gone, orphan));
  gone.reset();
  loop_.RunUntilIdle();
  EXPECT_TRUE(Results(orphan).empty());
}

// A command released before the loop runs logs nothing, not even its build, and never ends.
TEST_F(DeviceCommand, ReleasedWhileRunningReportsNoEnd) {
  auto command = Add("K", 40, false);
  Connect();
  std::string id;
  ASSERT_TRUE(processes().StartCommand(command, sink_, id));
  processes().ReleaseCommand(id);
  loop_.RunFor(seconds(60));
  EXPECT_TRUE(log_.empty());
}

// A null element, or no communication, refuses the command and leaves the caller's id as it was.
TEST_F(DeviceCommand, NeedsAnElementAndACommunication) {
  std::string id = "unchanged";
  EXPECT_FALSE(processes().StartCommand(nullptr, sink_, id));
  comm().SetCommunication(nullptr);
  EXPECT_FALSE(processes().StartCommand(fakes::MakeElement("K"), sink_, id));
  EXPECT_EQ(id, "unchanged");
}

// The name form runs the element found by its path under the caller's id, braces included, and
// reports through ok. The end is logged only from the loop. Once released, the same id can start
// again.
TEST_F(DeviceCommand, ByNameRunsUnderTheCallersId) {
  auto command = Add("K", 40, false);
  Connect();
  const std::string id = "{0A1B2C3D-0000-4000-8000-00000000000F}";
  bool ok = false;
  processes().StartCommand(id, "K", sink_, ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(log_.empty());  // the end never comes inside the call
  loop_.RunUntilIdle();
  EXPECT_EQ(log_, (Lines{"Build(K,true)", "Device(40)", "Read(K,true)",
                         "sink.Finished({0A1B2C3D-0000-4000-8000-00000000000F},True)"}));
  EXPECT_EQ(Results(id), (Lines{"K:0"}));
  processes().ReleaseCommand(id);
  EXPECT_TRUE(Results(id).empty());
  // The id is free again.
  processes().StartCommand(id, "K", sink_, ok);
  EXPECT_TRUE(ok);
}

// Released before the loop runs, the command sends nothing and reports no end.
TEST_F(DeviceCommand, ByNameReleasedWhileRunningReportsNoEnd) {
  Add("K", 40, false);
  Connect();
  bool ok = false;
  processes().StartCommand("{C}", "K", sink_, ok);
  ASSERT_TRUE(ok);
  processes().ReleaseCommand("{C}");
  loop_.RunFor(seconds(60));
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(Sent("TransactionRequest").empty());
}

// The four reasons a command by name is refused.
enum class CommandRefusal { kEmptyId, kIdRunning, kUnknownPath, kNoCommunication };

// A refusal reason and its name for the test suffix.
struct CommandRefusalCase {
  const char* name;
  CommandRefusal refusal;
};
// Makes gtest print a case by its name.
void PrintTo(const CommandRefusalCase& c, std::ostream* os) { *os << c.name; }

// One refusal case per CommandRefusal value.
const CommandRefusalCase kCommandRefusals[] = {
    {"EmptyId", CommandRefusal::kEmptyId},
    {"IdStillRunning", CommandRefusal::kIdRunning},
    {"UnknownPath", CommandRefusal::kUnknownPath},
    {"NoCommunication", CommandRefusal::kNoCommunication},
};

// Combines the transfer fixture with a CommandRefusalCase parameter.
class DeviceCommandByName : public TransferFixture,
                            public ::testing::WithParamInterface<CommandRefusalCase> {};

// The valid id, path and communication are set up first. Each case then breaks one of them before
// the second StartCommand.
TEST_P(DeviceCommandByName, IsRefusedAndSendsNothing) {
  Add("K", 40, false);
  Connect();
  std::string id = "{C}";
  std::string path = "K";
  bool ok = true;
  switch (GetParam().refusal) {
    case CommandRefusal::kEmptyId:
      id.clear();
      break;
    case CommandRefusal::kIdRunning:
      processes().StartCommand(id, "K", sink_, ok);
      ASSERT_TRUE(ok);
      break;
    case CommandRefusal::kUnknownPath:
      path = "NoSuchElement";
      break;
    case CommandRefusal::kNoCommunication:
      comm().SetCommunication(nullptr);
      break;
  }
  // ok is reset, so the false below can only come from the refused call.
  ok = true;
  processes().StartCommand(id, path, sink_, ok);
  EXPECT_FALSE(ok);
  loop_.RunFor(seconds(60));
  // Only the command that did start went out and ended.
  const bool first_ran = GetParam().refusal == CommandRefusal::kIdRunning;
  // Only IdStillRunning started a command, so only it shows one request and one end.
  EXPECT_EQ(Sent("TransactionRequest").size(), first_ran ? 1u : 0u);
  EXPECT_EQ(Finished(), first_ran ? 1u : 0u);
}

// Runs the refusal test once per kCommandRefusals row, named after it.
INSTANTIATE_TEST_SUITE_P(Table, DeviceCommandByName, ::testing::ValuesIn(kCommandRefusals),
                         [](const auto& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// A page's transfer object.

class ParamProcessPass : public TransferFixture {
 protected:
  // A and B are marked neither for upload nor for download. The entries' read or write comes only
  // from AddElement. Init ties the process to the context.
  ParamProcessPass() {
    a_ = Add("A", 1, false);
    b_ = Add("B", 2, false);
    process_->Init(*context_);
  }
  // A is added as a read and B as a write. error is preset to -1, so an untouched error fails the
  // ASSERT.
  void AddBoth() {
    std::int32_t error = -1;
    process_->AddElement(a_, false, error);
    ASSERT_EQ(error, 0);
    process_->AddElement(b_, true, error);
    ASSERT_EQ(error, 0);
  }
  // Starts a pass for page_ and answers the error it reported, 0 on success. The -1 preset exposes
  // an error left unset.
  std::int32_t Start() {
    std::int32_t error = -1;
    process_->Start(page_, 0, false, error);
    return error;
  }

  // The two elements added in the constructor, A and B.
  std::shared_ptr<FakeElement> a_, b_;
  // The page's transfer object under test; Init is called on it in the constructor.
  std::shared_ptr<ParamProcess> process_ = std::make_shared<ParamProcess>();
  // The page's sink, which logs "page.Finished(<id>,...)" into log_.
  std::shared_ptr<fakes::FakeProcessSink> page_ =
      std::make_shared<fakes::FakeProcessSink>("page", log_);
};

// What a page's process read is the page's: its release, or its end
// without one, leaves the runtime nothing of it.
class ParamProcessLetGo : public ParamProcessPass, public ::testing::WithParamInterface<bool> {};

// Release, or dropping the last reference to the process, removes its last pass's results from the
// manager.
TEST_P(ParamProcessLetGo, LeavesNoResultOfItsLastPass) {
  Connect();
  AddBoth();
  ASSERT_EQ(Start(), 0);
  loop_.RunUntilIdle();
  const std::string id = process_->ProcessID();
  ASSERT_EQ(Results(id), (Lines{"A:0", "B:0"}));
  if (GetParam()) {
    process_->Release();
  } else {
    process_.reset();
  }
  EXPECT_TRUE(Results(id).empty());
}

// Runs the let-go test once with Release and once with dropping the reference.
INSTANTIATE_TEST_SUITE_P(Ways, ParamProcessLetGo, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "Released" : "Dropped"); });

// The pass sends A as a read and B as a write, and ends once. At its end the process is still
// busy, no pass is running, the id is its own, and the results are there. It stays busy until
// Abort, and Abort adds no second end.
TEST_F(ParamProcessPass, RunsItsEntriesInOrderAndEndsOnce) {
  Connect();
  AddBoth();
  bool busy_at_end = false;
  bool running_at_end = true;
  bool own_at_end = false;
  Lines results_at_end;
  page_->on_finished = [&] {
    busy_at_end = process_->IsBusy();
    running_at_end = process_->PassRunning();
    process_->IsOwnProcess(process_->ProcessID(), own_at_end);
    results_at_end = Results(process_->ProcessID());
  };
  ASSERT_EQ(Start(), 0);
  EXPECT_TRUE(process_->IsBusy());
  EXPECT_TRUE(log_.empty());
  const std::string id = process_->ProcessID();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id.find_first_of("{}"), std::string::npos);

  loop_.RunUntilIdle();
  EXPECT_EQ(log_, (Lines{"Build(A,false)", "Device(1)", "Read(A,false)", "Build(B,true)",
                         "Device(2)", "Read(B,true)", "page.Finished(" + id + ",True)"}));
  // The pass is over, but the process stays busy until the page aborts it.
  EXPECT_TRUE(busy_at_end);
  EXPECT_FALSE(running_at_end);
  EXPECT_TRUE(own_at_end);
  EXPECT_EQ(results_at_end, (Lines{"A:0", "B:0"}));
  EXPECT_TRUE(process_->IsBusy());
  process_->Abort();
  EXPECT_FALSE(process_->IsBusy());
  EXPECT_EQ(Finished(), 1u);
}

// A gets no answer, so after the timeout it ends with -5 while B is still written. The pass ends
// unsuccessfully. Ten seconds is past the five-second timeout.
TEST_F(ParamProcessPass, FailedTransactionEndsUnsuccessful) {
  device_ = [](const HartRequest& request) -> std::optional<std::string> {
    if (request.command == 1) return std::nullopt;
    HartResponse response;
    response.command = request.command;
    response.response_code = 0;
    return BuildTransactionResponseXml(response);
  };
  Connect();
  AddBoth();
  ASSERT_EQ(Start(), 0);
  loop_.RunFor(seconds(10));
  EXPECT_EQ(log_.back(), "page.Finished(" + process_->ProcessID() + ",False)");
  EXPECT_EQ(Results(process_->ProcessID()), (Lines{"A:-5", "B:0"}));
}

// B's read reports the write-protection class, so the pass ends unsuccessfully, although both
// statuses stay 0.
TEST_F(ParamProcessPass, RefusedTransactionEndsUnsuccessful) {
  classes_["B"] = {0x300000};  // the device is write protected
  Connect();
  AddBoth();
  ASSERT_EQ(Start(), 0);
  loop_.RunUntilIdle();
  EXPECT_EQ(log_.back(), "page.Finished(" + process_->ProcessID() + ",False)");
  EXPECT_EQ(Results(process_->ProcessID()), (Lines{"A:0", "B:0"}));
}

// A second Start, without Abort or Reset, gives a new id. The first pass's results are gone at
// once, and IsOwnProcess no longer accepts the first id.
TEST_F(ParamProcessPass, EveryStartHasANewIdAndForgetsThePreviousResults) {
  Connect();
  AddBoth();
  ASSERT_EQ(Start(), 0);
  loop_.RunUntilIdle();
  const std::string first = process_->ProcessID();
  ASSERT_EQ(Start(), 0);
  const std::string second = process_->ProcessID();
  EXPECT_NE(first, second);
  bool own = true;
  process_->IsOwnProcess(first, own);
  EXPECT_FALSE(own);
  process_->IsOwnProcess(second, own);
  EXPECT_TRUE(own);
  EXPECT_TRUE(Results(first).empty());
  loop_.RunUntilIdle();
  EXPECT_EQ(Results(second), (Lines{"A:0", "B:0"}));
}

// While a pass runs, Reset and AddElement answer kBusy and keep both entries. After the pass,
// Reset succeeds although the process was never aborted, and it empties both the entries and the
// results.
TEST_F(ParamProcessPass, ResetEmptiesEntriesAndResultsButNotWhileAPassRuns) {
  Connect();
  AddBoth();
  ASSERT_EQ(Start(), 0);
  std::int32_t error = -1;
  process_->Reset(error);
  EXPECT_EQ(error, ParamProcess::kBusy);
  EXPECT_EQ(process_->Entries().size(), 2u);
  process_->AddElement(a_, false, error);
  EXPECT_EQ(error, ParamProcess::kBusy);
  EXPECT_EQ(process_->Entries().size(), 2u);

  loop_.RunUntilIdle();
  const std::string id = process_->ProcessID();
  ASSERT_EQ(Results(id).size(), 2u);
  ASSERT_TRUE(process_->IsBusy());  // not aborted, but the pass is over
  process_->Reset(error);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(process_->IsEmpty());
  EXPECT_TRUE(Results(id).empty());
}

// After Abort and Reset, the next pass sends only the newly added read of A, not B's earlier
// write.
TEST_F(ParamProcessPass, ReadAfterResetSendsNoneOfTheEarlierWrites) {
  Connect();
  std::int32_t error = -1;
  process_->AddElement(b_, true, error);
  ASSERT_EQ(Start(), 0);
  loop_.RunUntilIdle();
  const std::string write_id = process_->ProcessID();
  process_->Abort();
  process_->Reset(error);
  ASSERT_EQ(error, 0);
  process_->AddElement(a_, false, error);
  ASSERT_EQ(Start(), 0);
  loop_.RunUntilIdle();
  EXPECT_EQ(log_, (Lines{"Build(B,true)", "Device(2)", "Read(B,true)",
                         "page.Finished(" + write_id + ",True)", "Build(A,false)", "Device(1)",
                         "Read(A,false)", "page.Finished(" + process_->ProcessID() + ",True)"}));
  EXPECT_EQ(Results(process_->ProcessID()), (Lines{"A:0"}));
}

// A busy process started again runs all its entries once more, under a new id.
TEST_F(ParamProcessPass, BusyProcessRunsItsNextPassWithTheSameEntries) {
  Connect();
  AddBoth();
  ASSERT_EQ(Start(), 0);
  loop_.RunUntilIdle();
  const std::string first = process_->ProcessID();
  log_.clear();
  // A cyclic page starts the next pass of its busy process without Reset.
  ASSERT_TRUE(process_->IsBusy());
  ASSERT_EQ(Start(), 0);
  const std::string second = process_->ProcessID();
  EXPECT_NE(first, second);
  loop_.RunUntilIdle();
  EXPECT_EQ(log_, (Lines{"Build(A,false)", "Device(1)", "Read(A,false)", "Build(B,true)",
                         "Device(2)", "Read(B,true)", "page.Finished(" + second + ",True)"}));
  EXPECT_TRUE(process_->IsBusy());
}

// Abort after the end only ends the busy state. Results, entries and the single end stay.
TEST_F(ParamProcessPass, AbortAfterTheEndOnlyEndsTheBusyState) {
  Connect();
  AddBoth();
  ASSERT_EQ(Start(), 0);
  loop_.RunUntilIdle();
  const std::string id = process_->ProcessID();
  process_->Abort();
  EXPECT_FALSE(process_->IsBusy());
  EXPECT_EQ(Results(id), (Lines{"A:0", "B:0"}));  // the page may still read them
  EXPECT_EQ(process_->Entries().size(), 2u);
  EXPECT_EQ(Finished(), 1u);
}

// Aborted before the loop runs, the pass sends nothing and reports no end.
TEST_F(ParamProcessPass, AbortStopsWithoutEnd) {
  Connect();
  AddBoth();
  ASSERT_EQ(Start(), 0);
  process_->Abort();
  EXPECT_FALSE(process_->IsBusy());
  loop_.RunFor(seconds(60));
  EXPECT_EQ(Finished(), 0u);
  EXPECT_TRUE(Sent("TransactionRequest").empty());  // it had not sent yet
}

// A Start from inside the end callback is accepted, so exactly two passes run.
TEST_F(ParamProcessPass, NextPassMayStartFromTheEnd) {
  Connect();
  AddBoth();
  int passes = 0;
  page_->on_finished = [&] {
    if (++passes == 1) {
      EXPECT_EQ(Start(), 0);
    }
  };
  ASSERT_EQ(Start(), 0);
  loop_.RunUntilIdle();
  EXPECT_EQ(passes, 2);
  EXPECT_TRUE(process_->IsBusy());  // nobody aborted it
  EXPECT_FALSE(process_->PassRunning());
}

// A null element is refused with kNoElement and adds no entry.
TEST_F(ParamProcessPass, AddElementRefusesNothing) {
  std::int32_t error = 0;
  process_->AddElement(nullptr, false, error);
  EXPECT_EQ(error, ParamProcess::kNoElement);
  EXPECT_TRUE(process_->IsEmpty());
}

// The five reasons a Start is refused.
enum class Refusal { kNotInitialised, kReleased, kNothingToDo, kNoCommunication, kBusy };

// A refusal reason, its name for the test suffix, and the error Start must report.
struct RefusalCase {
  const char* name;
  Refusal refusal;
  std::int32_t error;
};
// Makes gtest print a case by its name.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// A released process reports the same error as one never initialised.
const RefusalCase kRefusals[] = {
    {"NotInitialised", Refusal::kNotInitialised, ParamProcess::kNotInitialised},
    {"Released", Refusal::kReleased, ParamProcess::kNotInitialised},
    {"NothingToDo", Refusal::kNothingToDo, ParamProcess::kNothingToDo},
    {"NoCommunication", Refusal::kNoCommunication, ParamProcess::kNoCommunication},
    {"Busy", Refusal::kBusy, ParamProcess::kBusy},
};

// Combines the ParamProcess fixture with a RefusalCase parameter.
class ParamProcessStart : public ParamProcessPass,
                          public ::testing::WithParamInterface<RefusalCase> {};

// Both entries are added first, so only the case's change makes Start refuse. A refused Start must
// not change IsBusy.
TEST_P(ParamProcessStart, IsRefusedWithItsError) {
  AddBoth();
  switch (GetParam().refusal) {
    case Refusal::kNotInitialised:
      // The fresh process is never given Init but still gets both entries, so the missing Init is
      // the only reason for the refusal.
      process_ = std::make_shared<ParamProcess>();
      AddBoth();
      break;
    case Refusal::kReleased:
      process_->Release();
      break;
    case Refusal::kNothingToDo: {
      std::int32_t error = -1;
      process_->Reset(error);
      break;
    }
    case Refusal::kNoCommunication:
      comm().SetCommunication(nullptr);
      break;
    case Refusal::kBusy:
      ASSERT_EQ(Start(), 0);
      break;
  }
  const bool busy_before = process_->IsBusy();
  EXPECT_EQ(Start(), GetParam().error);
  EXPECT_EQ(process_->IsBusy(), busy_before);
  loop_.RunFor(seconds(60));
  // Only the pass that did start ends.
  EXPECT_EQ(Finished(), GetParam().refusal == Refusal::kBusy ? 1u : 0u);
}

// Runs the start refusal test once per kRefusals row, named after it.
INSTANTIATE_TEST_SUITE_P(Table, ParamProcessStart, ::testing::ValuesIn(kRefusals),
                         [](const auto& i) { return std::string(i.param.name); });

// The context goes away while a pass is queued. The process still aborts, a new Start reports
// kNotInitialised, and no end ever comes.
TEST_F(ParamProcessPass, OutlivesItsContext) {
  AddBoth();
  ASSERT_EQ(Start(), 0);
  dtm_->context = nullptr;
  context_.reset();  // its transfers go with it
  process_->Abort();
  EXPECT_FALSE(process_->IsBusy());
  EXPECT_EQ(Start(), ParamProcess::kNotInitialised);
  loop_.RunFor(seconds(60));
  EXPECT_EQ(Finished(), 0u);
}

}  // namespace
}  // namespace dtm::runtime
