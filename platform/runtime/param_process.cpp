/*
 * Runs one page's list of element reads and writes as a single pass through the communication
 * manager under a fresh process id, and hands the pass's end to a weakly held sink. Two flags
 * split the state: running_ covers the pass itself, while busy_ lasts from Start until Abort or
 * Release. Init must come before Start. The results of the last pass stay with the communication
 * manager under process_id_ until Reset, Release, destruction or the next Start clears them.
 */
#include "platform/runtime/param_process.h"

#include "platform/runtime/context.h"

namespace dtm::runtime {

ParamProcess::~ParamProcess() {
  Abort();
  ForgetResults();
}

DTMContext* ParamProcess::Context() const {
  // A context that was under a shared_ptr at Init counts as gone once that owner expires; a
  // context with no shared_ptr owner is used for as long as the pointer is set.
  if (context_shared_ && context_owner_.expired()) return nullptr;
  return context_;
}

void ParamProcess::Init(DTMContext& context) {
  // Stops any pass still running under the previous context before switching, and clears busy_ as
  // well.
  Abort();
  context_ = &context;
  context_owner_ = context.weak_from_this();
  // weak_from_this is empty when no shared_ptr owns the context, so context_shared_ records which
  // rule Context() applies.
  context_shared_ = !context_owner_.expired();
}

void ParamProcess::Release() {
  Abort();
  ForgetResults();
  context_ = nullptr;
  context_owner_.reset();
  context_shared_ = false;
  entries_.clear();
}

void ParamProcess::Reset(std::int32_t& error) {
  if (running_) {
    error = kBusy;
    return;
  }
  entries_.clear();
  ForgetResults();
  error = 0;
}

void ParamProcess::ForgetResults() {
  if (DTMContext* context = Context(); context && !process_id_.empty()) {
    context->CommMan().ClearResults(process_id_);
  }
}

void ParamProcess::AddElement(const DataElementPtr& element, bool write, std::int32_t& error) {
  if (running_) {
    error = kBusy;
  } else if (!element) {
    error = kNoElement;
  } else {
    entries_.push_back(Entry{element, write});
    error = 0;
  }
}

void ParamProcess::Start(const std::shared_ptr<IPrivateProcess>& sink, std::int32_t, bool,
                         std::int32_t& error) {
  DTMContext* context = Context();
  if (!context) {
    error = kNotInitialised;
    return;
  }
  if (running_) {
    error = kBusy;
    return;
  }
  if (entries_.empty()) {
    error = kNothingToDo;
    return;
  }
  CommMan& comm = context->CommMan();
  if (!comm.Communication()) {
    error = kNoCommunication;
    return;
  }
  // A page passes again and again; only the last pass's results are kept.
  if (!process_id_.empty()) comm.ClearResults(process_id_);
  // The id is copied into `id` below so the callback keeps the id of its own pass even after a
  // later Start replaces process_id_.
  process_id_ = NewProcessID(context->GetServices());

  std::vector<TransferItem> items;
  items.reserve(entries_.size());
  for (const Entry& entry : entries_) items.push_back(TransferItem{entry.element, entry.write});
  const std::string id = process_id_;
  // The sink (a page) owns this object: held weakly, so neither keeps the other.
  transfer_ = comm.StartTransfer(id, std::move(items),
                                 [this, id, weak_sink = std::weak_ptr<IPrivateProcess>(sink)](
                                     bool success) {
    // A page that starts its next pass from the end must find this one
    // over; the process stays busy until the page aborts it.
    running_ = false;
    transfer_ = 0;
    // A sink that no longer exists gets no report.
    if (const auto live_sink = weak_sink.lock()) {
      live_sink->IPrivateProcess_OnProcessFinished(id, com::Variant(success));
    }
  });
  // Both flags are set only after StartTransfer returns, so they stay false when the transfer
  // cannot start.
  busy_ = true;
  running_ = true;
  error = 0;
}

void ParamProcess::Abort() {
  busy_ = false;
  // busy_ is cleared even when no pass runs, which is how a page ends a process whose pass has
  // already finished.
  if (!running_) return;
  running_ = false;
  if (DTMContext* context = Context()) context->CommMan().CancelTransfer(transfer_);
  transfer_ = 0;
}

void ParamProcess::IsOwnProcess(const std::string& finished_id, bool& own) const {
  // An empty id never matches, so before the first Start every finished id counts as foreign.
  own = !process_id_.empty() && finished_id == process_id_;
}

}  // namespace dtm::runtime
