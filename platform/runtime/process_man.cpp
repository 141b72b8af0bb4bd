/*
 * Tracks the runtime's uploads, downloads and device commands in a map keyed by process id, starts
 * each one as a transfer of the communication manager, and turns the transfer's end into a single
 * report to a weakly held sink. The private Start is the common path: it records the process, and
 * the transfer's callback marks it finishing, reports, then removes it and recomputes the
 * upload/download bit set. Ended commands move to a second map together with their sink, so their
 * results survive until ReleaseCommand runs or the sink expires and ForgetOrphanedResults clears
 * them.
 */
#include "platform/runtime/process_man.h"

#include "platform/runtime/context.h"

namespace dtm::runtime {

std::string NewProcessID(const Services& services) {
  com::Guid guid;
  services.guids.CreateGuid(guid);
  const std::string text = guid.ToString();
  // Drops the first and last character, the braces: a 38-character braced text gives a
  // 36-character bare id.
  return text.substr(1, text.size() - 2);
}

ProcessMan::~ProcessMan() {
  // A transfer's end holds this manager; it must not run after the instance is gone.
  for (const auto& [id, process] : running_) {
    // A finishing process is already inside its callback, so there is no pending end left to
    // withdraw.
    if (!process.finishing) context_.CommMan().CancelTransfer(process.transfer);
  }
}

bool ProcessMan::StartProcess(const std::string& invoke_id, const std::string&, bool download,
                              std::int32_t, bool, bool, std::shared_ptr<IPrivateProcess> sink) {
  // Refuses a second process under an id that is still in running_, including one whose end is
  // being reported.
  if (!context_.CommMan().Communication() || running_.count(invoke_id) != 0) return false;
  std::vector<TransferItem> items;
  // A snapshot: the elements' answers may not reshape the collection under us.
  const std::vector<DataElementPtr> elements = context_.Parameters().Elements();
  for (const DataElementPtr& element : elements) {
    // `download` decides both which predicate picks an element and whether its item is a write; an
    // upload asks each element with an empty Variant.
    const bool take = download ? element->IPrivateDataElement_IsDownloadParam(context_)
                               : element->IPrivateDataElement_IsUploadParam(com::Variant());
    if (take) items.push_back(TransferItem{element, download});
  }
  return Start(invoke_id, download ? Kind::kDownload : Kind::kUpload, std::move(items),
               std::move(sink));
}

bool ProcessMan::StartCommand(const DataElementPtr& element, std::shared_ptr<IPrivateProcess> sink,
                              std::string& process_id) {
  if (!element || !context_.CommMan().Communication()) return false;
  const std::string id = NewProcessID(context_.GetServices());
  // process_id is written only after Start succeeds, so a failed call leaves the caller's string
  // untouched.
  if (!Start(id, Kind::kCommand, {TransferItem{element, true}}, std::move(sink))) return false;
  process_id = id;
  return true;
}

void ProcessMan::StartCommand(const std::string& process_id, const std::string& element_name,
                              std::shared_ptr<IPrivateProcess> sink, bool& ok) {
  ok = false;
  // The caller-chosen id must not be running; a command under that id that has already ended does
  // not block it.
  if (process_id.empty() || running_.count(process_id) != 0) return;
  const DataElementPtr element = context_.Parameters().Find(element_name);
  if (!element || !context_.CommMan().Communication()) return;
  ok = Start(process_id, Kind::kCommand, {TransferItem{element, true}}, std::move(sink));
}

bool ProcessMan::Start(const std::string& process_id, Kind kind, std::vector<TransferItem> items,
                       std::shared_ptr<IPrivateProcess> sink) {
  ForgetOrphanedResults();
  // A reused id loses its old sink record here, so the end of the new run decides whether results
  // are kept.
  ended_commands_.erase(process_id);
  // The transfer's end comes from a task of the loop, never inside this call.
  const CommMan::TransferId transfer = context_.CommMan().StartTransfer(
      // The sink is held weakly: it owns the objects that own this manager,
      // and a sink that is gone when the process ends hears nothing.
      process_id, std::move(items),
      [this, process_id, weak_sink = std::weak_ptr<IPrivateProcess>(sink)](bool success) {
        const auto it = running_.find(process_id);
        // A process cancelled or released before its end was posted is no longer in the map and is
        // reported to nobody.
        if (it == running_.end()) return;
        // finishing keeps CancelProcess, ReleaseCommand and the destructor from cancelling a
        // transfer whose end is already being delivered.
        it->second.finishing = true;
        // State() still shows this process while its sink hears the end; it
        // is gone afterwards even when the sink raises. An ended command's
        // results stay while its sink is there to ask for them.
        struct Forget {
          ProcessMan& self;
          const std::string& id;
          const std::weak_ptr<IPrivateProcess>& sink;
          // Runs when the lambda returns or unwinds, after the sink call, so State() and StateOf
          // still include this process during the report.
          ~Forget() {
            const auto ended = self.running_.find(id);
            if (ended != self.running_.end() && ended->second.kind == Kind::kCommand) {
              // Only commands keep a record here; an ended upload or download is simply dropped.
              self.ended_commands_[id] = sink;
            }
            self.running_.erase(id);
            self.UpdateState();
            self.ForgetOrphanedResults();
          }
        } forget{*this, process_id, weak_sink};
        if (const auto live_sink = weak_sink.lock()) {
          live_sink->IPrivateProcess_OnProcessFinished(process_id, com::Variant(success));
        }
      });
  // Nothing is overwritten here: StartProcess and the named StartCommand refuse ids that are still
  // running, and the other StartCommand uses a fresh id.
  running_[process_id] = Running{kind, transfer, false};
  UpdateState();
  return true;
}

bool ProcessMan::CancelProcess(const std::string& invoke_id) {
  const auto it = running_.find(invoke_id);
  // A process whose end is already being reported cannot be cancelled; this returns false in that
  // case, as it does for an unknown id.
  if (it == running_.end() || it->second.finishing) return false;
  context_.CommMan().CancelTransfer(it->second.transfer);
  running_.erase(it);
  UpdateState();
  return true;
}

void ProcessMan::ReleaseCommand(const std::string& process_id) {
  const auto it = running_.find(process_id);
  // Only a command that still runs is stopped; an upload or download under the same id is left
  // alone.
  if (it != running_.end() && it->second.kind == Kind::kCommand && !it->second.finishing) {
    context_.CommMan().CancelTransfer(it->second.transfer);
    running_.erase(it);
    UpdateState();
  }
  // These steps run whether or not the command was running, so releasing an ended or unknown id
  // simply clears whatever results it has.
  ended_commands_.erase(process_id);
  context_.CommMan().ClearResults(process_id);
  ForgetOrphanedResults();
}

void ProcessMan::ForgetOrphanedResults() {
  for (auto it = ended_commands_.begin(); it != ended_commands_.end();) {
    // A live sink keeps the results; an expired sink means nobody can ask for them any more.
    if (!it->second.expired()) {
      ++it;
      continue;
    }
    context_.CommMan().ClearResults(it->first);
    // erase returns the next iterator, which keeps the walk valid while entries are removed.
    it = ended_commands_.erase(it);
  }
}

std::int32_t ProcessMan::StateOf(const std::string& invoke_id) const {
  const auto it = running_.find(invoke_id);
  if (it == running_.end()) return 0;
  // Commands map to 0, the same value as a process that is not running.
  if (it->second.kind == Kind::kUpload) return 1;
  if (it->second.kind == Kind::kDownload) return 2;
  return 0;
}

std::vector<std::string> ProcessMan::RunningTransfers() const {
  std::vector<std::string> ids;
  for (const auto& [id, process] : running_) {
    // Iterating the map gives the ids in ascending order.
    if (process.kind != Kind::kCommand && !process.finishing) ids.push_back(id);
  }
  return ids;
}

void ProcessMan::UpdateState() {
  // Recomputed from scratch each time: an upload and a download running together give 3, and
  // commands add no bit.
  state_ = 0;
  for (const auto& [id, process] : running_) {
    if (process.kind == Kind::kUpload) state_ |= 1;
    if (process.kind == Kind::kDownload) state_ |= 2;
  }
}

}  // namespace dtm::runtime
