/*
 * Stands in for the frame's channel. Each request is recorded, checked against the connection
 * state and the refusals set on the channel, and answered later by a task posted on the event
 * loop. pending_ pairs each invoke id with its posted task, so that a disconnect, an abort, a
 * dropped line or the destructor can cancel answers still due; a delivered task removes its own
 * entry. A connect request moves the state from closed to connecting, and only the delivered
 * connect answer makes it open or closed again, so transactions are accepted only after that
 * delivery.
 */
#include "host/frame/channel.h"

#include <algorithm>

namespace dtm::frame {

namespace {

// The codes go into the XML in decimal through std::to_string.
std::string ConnectAnswer(bool ok, const ChannelStandIn::DeviceCodes& codes) {
  if (!ok) return R"(<FDT><ConnectResponse result="error"/></FDT>)";
  return R"(<FDT><ConnectResponse result="ok" manufacturerCode=")" +
         std::to_string(codes.manufacturer_code) + R"(" deviceTypeCode=")" +
         std::to_string(codes.device_type_code) + R"("/></FDT>)";
}

constexpr const char* kDisconnectAnswer = R"(<FDT><DisconnectResponse result="ok"/></FDT>)";

}  // namespace

// Every pending task's lambda captures this, so each one is cancelled before the channel goes.
ChannelStandIn::~ChannelStandIn() {
  // The posted answers refer to this channel.
  for (const auto& [invoke_id, task] : pending_) loop_.Cancel(task);
}

void ChannelStandIn::SetDeviceIdentity(std::int32_t manufacturer_code,
                                       std::int32_t device_type_code) {
  // The lambda keeps its own copy of the codes and replaces any source set before.
  identity_source_ = [codes = DeviceCodes{manufacturer_code, device_type_code}] { return codes; };
}

void ChannelStandIn::Record(Request request) {
  if (!recording_) return;
  // With kRequestsKept at 1000, the record reaches 2000 entries, the oldest 1000 are erased, and
  // the push leaves 1001.
  if (requests_.size() >= 2 * kRequestsKept) {
    requests_.erase(requests_.begin(), requests_.end() - static_cast<std::ptrdiff_t>(kRequestsKept));
  }
  requests_.push_back(std::move(request));
}

bool ChannelStandIn::ConnectRequest(const std::shared_ptr<IFdtCommunicationEvents>& callback,
                                    const std::string& invoke_id, const std::string& request) {
  Record({"ConnectRequest", invoke_id, request});
  // A refused request is still recorded. The state check turns away a standing connection and an
  // attempt in progress alike.
  if (refuse_connect_ || !callback || state_ != State::kClosed) return false;
  callback_ = callback;
  connect_id_ = invoke_id;
  state_ = State::kConnecting;
  // A silent channel stays in kConnecting; a later DisconnectRequest still closes it.
  if (silent_) return true;
  // Codes and outcome as they stand now: the device answered the request.
  const bool ok = !connect_fails_;
  const DeviceCodes codes = identity_source_
                                ? identity_source_()
                                : DeviceCodes{kSupportedManufacturerCode, kSupportedDeviceTypeCode};
  const std::string answer = ConnectAnswer(ok, codes);
  PostAnswer(invoke_id,
             [ok, invoke_id, answer](ChannelStandIn& self, IFdtCommunicationEvents& events) {
               // The state changes only when the answer is delivered, so Connected stays false
               // until the loop runs it; an error answer returns the channel to closed.
               self.state_ = ok ? State::kOpen : State::kClosed;
               events.IFdtCommunicationEvents_OnConnectResponse(invoke_id, answer);
             });
  return true;
}

bool ChannelStandIn::DisconnectRequest(const std::string& invoke_id, const std::string& request) {
  Record({"DisconnectRequest", invoke_id, request});
  // A refused disconnect leaves the connection as it stands.
  if (refuse_disconnect_ || state_ == State::kClosed) return false;
  // The line is free at once; an attempt still being answered is withdrawn.
  WithdrawAnswers(connect_id_);
  state_ = State::kClosed;
  if (silent_) return true;
  PostAnswer(invoke_id, [invoke_id](ChannelStandIn&, IFdtCommunicationEvents& events) {
    events.IFdtCommunicationEvents_OnDisconnectResponse(invoke_id, kDisconnectAnswer);
  });
  return true;
}

bool ChannelStandIn::TransactionRequest(const std::string& invoke_id, const std::string& request) {
  Record({"TransactionRequest", invoke_id, request});
  if (!transaction_handler_ || state_ != State::kOpen) return false;
  // A silent transaction returns before line_free_at_ moves, so it takes up no time on the line.
  if (silent_) return true;
  // With a latency of 100 ms, a request at 0 is due at 100, and a second request at 20 is due at
  // 200, after the first.
  const loop::Clock::TimePoint due = std::max(loop_.GetClock().Now(), line_free_at_) + latency_;
  line_free_at_ = due;
  // The device works on the request when its answer is due, and only if
  // the connection still stands then.
  PostAnswer(
      invoke_id,
      [invoke_id, request](ChannelStandIn& self, IFdtCommunicationEvents& events) {
        if (self.state_ != State::kOpen) return;
        // The handler runs at delivery, on the request copied into the lambda; nullopt sends no
        // event at all.
        const std::optional<std::string> answer = self.transaction_handler_(request);
        if (answer) events.IFdtCommunicationEvents_OnTransactionResponse(invoke_id, *answer);
      },
      due);
  return true;
}

// Always true, even for an id with nothing pending. Aborting the connect id closes the channel and
// sends no answer.
bool ChannelStandIn::Abort(const std::string& invoke_id) {
  Record({"Abort", invoke_id, {}});
  WithdrawAnswers(invoke_id);
  if (invoke_id == connect_id_) state_ = State::kClosed;
  return true;
}

// Unlike the requests, this posts its OnAbort even on a silent channel.
bool ChannelStandIn::DropConnection() {
  if (state_ == State::kClosed) return false;
  WithdrawAnswers(connect_id_);
  state_ = State::kClosed;
  const std::string invoke_id = connect_id_;
  PostAnswer(invoke_id, [invoke_id](ChannelStandIn&, IFdtCommunicationEvents& events) {
    events.IFdtCommunicationEvents_OnAbort(invoke_id);
  });
  return true;
}

void ChannelStandIn::PostAnswer(
    const std::string& invoke_id,
    std::function<void(ChannelStandIn&, IFdtCommunicationEvents&)> deliver,
    std::optional<loop::Clock::TimePoint> due) {
  // The id sits in a shared_ptr because PostAt returns it only after the lambda exists, and the
  // lambda needs it to find its own entry.
  auto task = std::make_shared<loop::EventLoop::TaskId>(0);
  const loop::Clock::TimePoint when = due.value_or(loop_.GetClock().Now());
  *task = loop_.PostAt(when, [this, task, deliver = std::move(deliver)] {
    // The entry goes before delivery, whether or not the callback still exists.
    std::erase_if(pending_, [&](const auto& entry) { return entry.second == *task; });
    // The DTM may be gone; its answer then has nowhere to go.
    if (const auto events = callback_.lock()) deliver(*this, *events);
  });
  // The entry is added once PostAt has returned; the task removes it when it runs.
  pending_.emplace_back(invoke_id, *task);
}

void ChannelStandIn::WithdrawAnswers(const std::string& invoke_id) {
  // Cancels every answer posted under this id, whether it is a connect, transaction, disconnect or
  // abort answer.
  std::erase_if(pending_, [&](const auto& entry) {
    if (entry.first != invoke_id) return false;
    loop_.Cancel(entry.second);
    return true;
  });
}

}  // namespace dtm::frame
