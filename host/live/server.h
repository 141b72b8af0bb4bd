#pragma once
// The frame's web server, on 127.0.0.1 only. Every request must name this
// host in exactly one Host header (none, or two, is answered 400), and
// carry the access token (query "token" or header "X-Frame-Token"); a POST
// that names an Origin must name the frame's own ("http://127.0.0.1:PORT"
// or "http://localhost:PORT"). Anything else is refused with 403 and
// reaches nothing; every refusal (400, 403, 413, 431) closes the connection
// after its answer, so a client that keeps sending what is refused never
// holds a place another client needs. Every request is judged by its head
// alone, as soon as the head is whole: a refused request's body is never
// read, and a client that waits for "100 Continue" before it sends its
// body is refused before it is asked for the body. "/" answers the
// application page; "/api/events" is a server-sent event stream of the
// board's versions; any other "/api/..." request is handed to the DTM's
// thread through the inbox and answered with what the handler returns
// there; everything else is 404. HEAD is answered as GET, without the body.
//
// One thread of the server's own serves every connection, so neither the
// event streams nor a slow client hold up anyone else:
// - at most kMaxStreams event streams are open at once; the next is
//   answered 503;
// - at most kMaxConnections connections are held; when one more arrives,
//   the one that has waited longest for a whole request (a quiet or a
//   slow one) is closed to make room, so idle connections never lock out
//   a client that asks; only when every connection is busy with a request
//   or a stream is the new one closed at once;
// - a request must arrive whole within kRequestTime of the connection's
//   opening or of the answer before it (a kept-alive connection that stays
//   quiet that long is closed), and an answer must be taken within that
//   time, else the connection is closed;
// - a browser sends a request in one go: once its first byte is here, the
//   request must be whole within kArrivalTime, else the connection is
//   closed, so a client that drips its head or body holds its place no
//   longer than that;
// - each round of the thread reads at most one buffer from each connection
//   and takes at most a few new connections, and a request is parsed as
//   its bytes arrive, never again from its start: a client that sends much
//   or drips little costs its own bytes, and the others are served between;
// - a request whose body is over kMaxBody bytes is answered 413 before its
//   token is looked at or any handler runs;
// - every JSON answer is valid UTF-8, whatever bytes the request held;
// - answers leave at once (no-delay sockets), and a kept-alive connection
//   serves any number of requests.
//
// Every time the server keeps (the times above, the streams' keep-alive,
// the stop's last flush) is the clock's it is given; the clock is read on
// the server's threads, so its Now() must be safe to call from any thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/live/api.h"
#include "host/live/live_loop.h"
#include "platform/loop/clock.h"

namespace dtm::live {

class LiveServer {
 public:
  static constexpr std::size_t kMaxStreams = 8;
  // A browser keeps about six connections and a stream per tab.
  static constexpr std::size_t kMaxConnections = 64;
  static constexpr std::size_t kMaxBody = 64 * 1024;
  static constexpr std::chrono::milliseconds kRequestTime{2000};
  static constexpr std::chrono::milliseconds kArrivalTime{1000};
  // How long the stop lets the last answers and the streams' ends leave.
  static constexpr std::chrono::milliseconds kStopFlush{500};

  // Runs on the loop's thread, never on the server's.
  using Handler = std::function<ApiResponse(const ApiRequest&)>;

  LiveServer(loop::Clock& clock, Inbox& inbox, VersionBoard& board, Handler handler,
             std::string token);
  ~LiveServer();  // Stop()
  LiveServer(const LiveServer&) = delete;
  LiveServer& operator=(const LiveServer&) = delete;

  // Binds 127.0.0.1:`port` (0: any free port) and serves on threads of its
  // own; false when the port cannot be bound.
  bool Start(std::uint16_t port);
  std::uint16_t Port() const;
  // "http://127.0.0.1:PORT/?token=TOKEN"
  std::string Address() const;
  // Ends the event streams and the server; requests still waiting for the
  // loop are answered 503. Returns once kStopFlush of the clock has passed
  // at the latest, whatever the clients do. Safe to call twice.
  void Stop();

  // Any thread but the server's: the server looks at its connections, its
  // deadlines and what arrived, and this returns once it has. A clock that
  // jumps (a test's virtual clock) calls for it; the system clock does not.
  void Look();
  // The connections the server held when it last looked.
  std::size_t Connections() const;

  // 32 hexadecimal digits from the system's random source.
  static std::string NewToken();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dtm::live
