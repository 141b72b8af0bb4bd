/*
 * Reads the named elements from the simulated device through a ParamProcess and turns the results
 * into a listing. RunRead first resolves every path. It then connects with a transaction observer
 * that records the elements' CmdErr as results end and can trace each HART exchange. After that it
 * adds the elements, starts the process and runs the session loop until FinishSink sees the end.
 * ListingStatus and WriteOutcome also end the transfer commands, which include this header.
 */
#include "host/cli/read_command.h"

#include <map>
#include <memory>
#include <span>

#include "component/datamodel/data_element.h"
#include "host/session/exit_status.h"
#include "host/session/session.h"
#include "platform/com/error.h"
#include "platform/com/hex.h"
#include "platform/runtime/param_process.h"

namespace dtm::host {
namespace {

std::string Hex2(std::uint8_t value) {
  // A single byte goes through the span overload, so it has the same hex form as the data bytes in
  // the trace.
  return com::HexBytes(std::span<const std::uint8_t>(&value, 1));
}

// Progress is ignored; the session loop polls `finished`, which is set once the process reports
// its end.
class FinishSink final : public IPrivateProcess {
 public:
  void IPrivateProcess_OnProcessProgress(const std::string&, const com::Variant&,
                                         const com::Variant&) override {}
  void IPrivateProcess_OnProcessFinished(const std::string&,
                                         const std::optional<com::Variant>&) override {
    finished = true;
  }
  bool finished = false;
};

// What the read elements said of each result when it ended (their CmdErr),
// by result index.
struct ReasonLog {
  std::string process_id;  // empty until the read starts
  std::vector<std::shared_ptr<clsDataElement>> targets;
  ResultReasons reasons;

  // Gives every result that ended since the last call the reasons as they stand.
  void Take(runtime::DTMContext& context) {
    // Before Start has given the process an ID there are no results to count.
    if (process_id.empty()) return;
    const std::size_t ended = context.CommMan().GetResults(process_id).size();
    // Reasons only ever grow: when they already cover every ended result, nothing is taken again.
    if (reasons.size() >= ended) return;
    // A snapshot of CmdErr keyed by name, for each target and for each member of a target that is
    // a group.
    std::map<std::string, std::string> now;
    for (const auto& element : targets) {
      now[element->Name] = element->CmdErr;
      for (const DataElementPtr& member : context.Parameters().GetGroupMembers(element->Name)) {
        if (auto typed = std::dynamic_pointer_cast<clsDataElement>(member)) {
          now[typed->Name] = typed->CmdErr;
        }
      }
    }
    // Each result ended since the last call gets a copy of the same snapshot. With 2 reasons and 4
    // ended results, entries 2 and 3 are added and entries 0 and 1 stay as they were.
    reasons.resize(ended, now);
  }
};

}  // namespace

std::string TraceLine(const runtime::HartRequest& request) {
  return "HART > cmd=" + std::to_string(request.command) +
         " data=" + com::HexBytes(request.data, " ");
}

std::string TraceLine(const runtime::HartResponse& response) {
  // A response without a response code shows "--" in place of the code.
  const std::string rc = response.response_code ? Hex2(*response.response_code) : "--";
  return "HART < cmd=" + std::to_string(response.command) + " rc=" + rc +
         " ds=" + Hex2(response.device_status) + " data=" + com::HexBytes(response.data, " ");
}

int ListingStatus(Session& session, const Listing& listing) {
  session.Messages().Flush();
  std::ostream& err = session.Err();
  // Each question the console cut short is reported before the status is chosen.
  for (const std::string& question : session.Messages().CutShort()) {
    err << "vd4625: the question \"" << question << "\" came back more than "
        << ConsoleMessages::kRepeatLimit << " times in a row and was answered No from then on\n";
  }
  // A declined device decides the status whatever the listing holds.
  if (session.DeviceTypeDeclined()) {
    err << "vd4625: the connected device is of another type; declined\n";
    return exit_status::kDeclined;
  }
  // kOk needs every item of the listing accepted; otherwise the status is kIncomplete.
  return listing.AllAccepted() ? exit_status::kOk : exit_status::kIncomplete;
}

void WriteOutcome(Session& session, const Listing& listing, ListFormat format, std::ostream& out) {
  WriteListing(listing, format, session.Language(), out);
  // With TSV the summary goes to the error stream, so `out` holds only rows.
  if (format == ListFormat::kTsv) session.Err() << SummaryLine(listing, session.Language()) << '\n';
}

int RunRead(Session& session, const ReadOptions& options, std::ostream& out) {
  runtime::DTMContext& context = session.Context();
  std::vector<std::shared_ptr<clsDataElement>> targets;
  // Every path is resolved before connecting, so an unknown path ends with kUsage and the device
  // is never used.
  for (const std::string& path : options.paths) {
    auto element = std::dynamic_pointer_cast<clsDataElement>(context.Parameters().Find(path));
    if (!element) {
      session.Err() << "vd4625 read: no element '" << path << "' (see 'vd4625 params')\n";
      return exit_status::kUsage;
    }
    targets.push_back(element);
  }

  // The elements' reasons are taken as each result ends: a later read of
  // the same element in this command rewrites them. The transactions go one
  // at a time, so when the device sees a request every earlier result has
  // been decoded and nothing of this one yet. Shared: the observer may
  // outlive this call with the session.
  auto log = std::make_shared<ReasonLog>();
  log->targets = targets;
  device::TransactionObserver observer = [&session, log, trace = options.trace](
                                             const runtime::HartRequest& request,
                                             const runtime::HartResponse& response) {
    log->Take(session.Context());
    if (trace) session.Err() << TraceLine(request) << '\n' << TraceLine(response) << '\n';
  };
  // The observer is handed over with the connection, so every transaction from here on updates the
  // reason log.
  if (!session.UseDevice(options.device_profile, observer)) return exit_status::kError;

  auto process = std::make_shared<runtime::ParamProcess>();
  process->Init(context);
  std::int32_t error = 0;
  process->Reset(error);
  for (const auto& element : targets) {
    process->AddElement(std::static_pointer_cast<IPrivateDataElement>(element), false, error);
    // A failure to add an element throws, naming the element, instead of returning a status.
    if (error != 0) throw com::ComError(error, "cannot add " + element->Name, "vd4625");
  }
  auto sink = std::make_shared<FinishSink>();
  process->Start(sink, 0, false, error);
  // A failed start returns before process_id is set, so the log never takes reasons.
  if (error != 0) {
    session.Err() << "vd4625: the read could not start (" << error << ")\n";
    return exit_status::kError;
  }
  log->process_id = process->ProcessID();
  session.Loop().RunUntil([&] { return sink->finished; });
  // The last result ends with no later transaction to trigger Take, so its reasons are taken here.
  log->Take(context);

  // The results are fetched by the process ID while the process is still held, before Release.
  const Listing listing = ListTargets(context, options.paths,
                                      context.CommMan().GetResults(process->ProcessID()),
                                      session.Language(), log->reasons);
  process->Release();
  session.Messages().Flush();
  // For a declined device nothing is written; only the status and its message remain.
  if (session.DeviceTypeDeclined()) return ListingStatus(session, listing);
  WriteOutcome(session, listing, options.format, out);
  return ListingStatus(session, listing);
}

}  // namespace dtm::host
