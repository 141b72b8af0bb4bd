#pragma once
// What the benchmarks that run the DTM's pages for hours of device time
// share: a session of the vd4625 program on a virtual clock with the
// installed default device behind its channel, its pages opened as the
// page command opens them, and the heap the allocator has handed out.
// Its users link vd_session, vd_frame and VD4625FDT.

#include <malloc.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "host/frame/page_host.h"
#include "host/session/session.h"
#include "platform/loop/clock.h"
#include "platform/runtime/documents.h"

namespace dtm::testing {

// What the allocator has handed out and not taken back (glibc's mallinfo2,
// which also sees libxml2's documents).
inline std::size_t BytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

class PageSession {
 public:
  static constexpr std::int32_t kLocale = 1033;

  // `install`: the installation folder, unless VD4625_INSTALL names one.
  explicit PageSession(const char* install) {
    ::setenv("VD4625_INSTALL", install, 0);
    // The frame's notices are not what is measured.
    setup_.err = &messages_;
    setup_.clock = &clock_;
    session_ = std::make_unique<host::Session>(setup_);
  }

  // Starts the DTM and puts the device on the line, each transaction
  // taking `line_time` of clock time; false when a step is refused.
  bool Start(loop::Clock::Duration line_time = {}) {
    if (!session_->Start()) return false;
    session_->Channel().SetTransactionLatency(line_time);
    if (!session_->UseDevice(std::nullopt)) return false;
    session_->Loop().RunUntilIdle();
    return true;
  }

  // Opens the page of `function` on `host`; false when it did not open.
  bool Open(frame::PageHost& host, std::int32_t function) {
    runtime::FunctionCall call;
    call.SetFunctionID(function);
    return host.Open(function, call.BuildXML(session_->Context()), session_->Dtm().shared_from_this(),
                     kLocale) == frame::PageHost::Opened::kOpened;
  }

  host::Session& Session() { return *session_; }

 private:
  loop::VirtualClock clock_;
  std::ostringstream messages_;
  host::SessionSetup setup_;
  std::unique_ptr<host::Session> session_;
};

}  // namespace dtm::testing
