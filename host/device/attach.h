#pragma once
// Puts a simulated device behind a communication line (the frame's
// ChannelStandIn): a connect is answered with the device's manufacturer and
// device type codes; each transaction request document is decoded,
// answered by the device and the answer coded into a transaction response
// document. A request document that does not decode gets no answer; a line
// break the device reports drops the line's connection.
//
// The device knows the line only by what it calls here, so that it stands
// on its own, apart from the frame and the DTM behind it:
//   line.SetIdentitySource(std::function<Line::DeviceCodes()>)
//   line.SetTransactionLatency(std::chrono::milliseconds)
//   line.SetTransactionHandler(std::function<std::optional<std::string>(const std::string&)>)
//   line.DropConnection()

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/device/sim_device.h"
#include "platform/runtime/hart_frame.h"

namespace dtm::device {

// Sees every request the device handled and the answer it gave (a trace).
using TransactionObserver =
    std::function<void(const runtime::HartRequest&, const runtime::HartResponse&)>;

// Both must outlive the line's use of the handler and the identity source
// (or until others replace them).
template <class Line>
void AttachDevice(Line& line, SimDevice& device, TransactionObserver observer = {}) {
  // The connect answer carries the identity the device holds at that time.
  line.SetIdentitySource([&device] {
    const Identity identity = device.Memory().identity;
    return typename Line::DeviceCodes{identity.manufacturer_code, identity.device_type_code};
  });
  // A profile may give the line its time per transaction.
  if (const std::uint32_t latency = device.Memory().latency_ms; latency != 0) {
    line.SetTransactionLatency(std::chrono::milliseconds(latency));
  }
  // One reader for the requests of this attachment (the handler is copied,
  // the reader shared).
  auto reader = std::make_shared<runtime::TransactionDocumentReader>();
  line.SetTransactionHandler([&line, &device, reader, observer = std::move(observer)](
                                 const std::string& document) -> std::optional<std::string> {
    runtime::HartRequest request;
    if (!reader->ReadRequest(document, request)) return std::nullopt;
    const runtime::HartResponse response = device.Handle(request);
    if (observer) observer(request, response);
    if (device.TakeLineBreak()) {
      line.DropConnection();
      return std::nullopt;
    }
    return runtime::BuildTransactionResponseXml(response);
  });
}

}  // namespace dtm::device
