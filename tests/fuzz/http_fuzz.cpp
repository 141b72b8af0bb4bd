// Arbitrary bytes as a connection of the frame's server receives them,
// through the request parser. Whatever it is given, it takes a whole
// request, waits for more, or refuses with a status that says why; it
// never claims more bytes than it was given; a request it takes is taken
// the same from its own bytes alone, and none of their beginnings is taken
// or refused, and a reader given them in growing parts, as the server's
// reader is, ends as the parse of them whole does (how the bytes came in
// parts cannot change the answer). The sanitizers watch the rest.
//
// Input: byte 0 chooses the limits (bits 0-2 the head's: 16 << n bytes;
// bits 3-7 the body's: 16 bytes each; 0xFF the server's own), the rest is
// what the connection received.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/live/http_wire.h"
#include "host/live/server.h"

namespace {

using dtm::live::HttpParse;
using dtm::live::HttpRequest;

// The beginnings of a taken request that are parsed again.
constexpr std::size_t kCuts = 16;

void Check(bool holds) {
  if (!holds) std::abort();
}

bool Same(const HttpRequest& a, const HttpRequest& b) {
  return a.method == b.method && a.path == b.path && a.http10 == b.http10 && a.keep_alive == b.keep_alive &&
         a.headers == b.headers && a.params == b.params && a.body == b.body;
}

// The bytes given to a reader in kCuts growing parts, the head told once on
// the way, until it takes or refuses a request.
HttpParse ReadInParts(std::string_view bytes, std::size_t max_head, std::size_t max_body) {
  dtm::live::HttpReader reader(max_head, max_body);
  HttpParse parse;
  int heads = 0;
  for (std::size_t cut = 1; cut <= kCuts; ++cut) {
    const std::string_view part = bytes.substr(0, bytes.size() * cut / kCuts);
    parse = reader.Read(part);
    if (parse.kind == HttpParse::Kind::kHead) {
      ++heads;
      parse = reader.Read(part);
    }
    Check(parse.kind != HttpParse::Kind::kHead && heads <= 1);
    if (parse.kind != HttpParse::Kind::kIncomplete) break;
  }
  return parse;
}

bool KnownRefusal(int status) {
  return status == 400 || status == 413 || status == 431 || status == 501 || status == 505;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool servers = data[0] == 0xFF;
  const std::size_t max_head = servers ? 16 * 1024 : std::size_t{16} << (data[0] & 0x07);
  const std::size_t max_body = servers ? dtm::live::LiveServer::kMaxBody : std::size_t{16} * (data[0] >> 3);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const HttpParse parse = dtm::live::ParseHttpRequest(bytes, max_head, max_body);
  const HttpParse parts = ReadInParts(bytes, max_head, max_body);
  Check(parts.kind == parse.kind);
  if (parse.kind == HttpParse::Kind::kComplete) {
    Check(parts.consumed == parse.consumed && Same(parts.request, parse.request));
  }
  if (parse.kind == HttpParse::Kind::kIncomplete) Check(parts.wants_continue == parse.wants_continue);
  switch (parse.kind) {
    case HttpParse::Kind::kRefused:
      Check(KnownRefusal(parse.status));
      Check(!parse.wants_continue);
      break;
    case HttpParse::Kind::kHead:
      Check(false);  // only a reader tells a head alone
      break;
    case HttpParse::Kind::kIncomplete:
      Check(!parse.wants_continue || !parse.request.method.empty());
      break;
    case HttpParse::Kind::kComplete: {
      Check(parse.consumed > 0 && parse.consumed <= bytes.size());
      Check(parse.request.body.size() <= max_body);
      Check(parse.request.path.size() <= parse.consumed);
      const HttpParse alone = dtm::live::ParseHttpRequest(bytes.substr(0, parse.consumed), max_head, max_body);
      Check(alone.kind == HttpParse::Kind::kComplete && alone.consumed == parse.consumed &&
            Same(alone.request, parse.request));
      for (std::size_t cut = 0; cut < kCuts; ++cut) {
        const std::size_t length = parse.consumed * cut / kCuts;
        const HttpParse part = dtm::live::ParseHttpRequest(bytes.substr(0, length), max_head, max_body);
        Check(part.kind == HttpParse::Kind::kIncomplete);
      }
      break;
    }
  }
  // Decoding never makes a text longer.
  Check(dtm::live::PercentDecode(bytes, true).size() <= bytes.size());
  return 0;
}
