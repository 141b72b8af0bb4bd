#pragma once
// HTTP/1.1 as the frame's server reads and writes it: one request taken
// from the bytes a connection received, and the answers' heads. Only what a
// browser sends a page on 127.0.0.1 is taken; anything else is refused
// with the status that says why, and the connection is closed after it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dtm::live {

struct HttpRequest {
  std::string method;  // "GET"
  std::string path;    // decoded, without the query: "/api/state"
  bool http10 = false;
  bool keep_alive = true;  // the client keeps the connection after the answer
  // Header names in lower case, in arrival order.
  std::vector<std::pair<std::string, std::string>> headers;
  // The query's fields, then a form body's, decoded ('+' is a blank).
  std::vector<std::pair<std::string, std::string>> params;
  std::string body;

  // The first header of that (lower-case) name; "" when there is none.
  std::string Header(std::string_view name) const;
  // The first field of that name.
  std::optional<std::string> Param(std::string_view name) const;
};

struct HttpParse {
  enum class Kind {
    kIncomplete,  // more bytes are needed
    kHead,        // HttpReader only: the head is whole and sound, in `request`
    kComplete,    // `request` is whole; `consumed` bytes were its own
    kRefused,     // answer `status` and close the connection
  };
  Kind kind = Kind::kIncomplete;
  int status = 0;
  std::size_t consumed = 0;
  // With kIncomplete: the head is whole and the client waits for a
  // "100 Continue" before it sends the body; `request` then holds the head
  // (method, path, the query's fields, headers), without the body.
  bool wants_continue = false;
  HttpRequest request;
};

// Reads one request at a time from what a connection receives, keeping
// its place between arrivals: however the bytes are split, each is looked
// at about once, so a client that drips its request costs what its bytes
// cost and no more. The answers are ParseHttpRequest's for the same bytes.
class HttpReader {
 public:
  HttpReader(std::size_t max_head, std::size_t max_body);

  // `bytes` hold the request from its first byte on (and maybe more); each
  // call's bytes are the last call's with what arrived since behind them.
  // Once per request, as soon as its head is whole and its framing sound,
  // the answer is kHead with the head (without the body) in `request`, so
  // that the head can be judged before any of the body is read; the next
  // call goes on with the body. After kComplete or kRefused, Reset().
  HttpParse Read(std::string_view bytes);
  // The head once it is whole (method, path, the query's fields, headers).
  const HttpRequest& Head() const { return request_; }
  // The next request begins at the start of the next call's bytes.
  void Reset();

 private:
  enum class Stage { kHead, kBody, kChunkSize, kChunkData, kTrailer, kDone };

  HttpParse TakeHead(std::string_view head);
  HttpParse ReadBody(std::string_view bytes);
  HttpParse ReadChunks(std::string_view bytes);
  HttpParse Waiting() const;
  HttpParse Complete(std::size_t consumed);

  std::size_t max_head_;
  std::size_t max_body_;
  Stage stage_ = Stage::kHead;
  bool head_begun_ = false;  // the blank lines before it are behind
  std::size_t head_start_ = 0;
  std::size_t at_ = 0;    // where the next line, or the next of the body, begins
  std::size_t scan_ = 0;  // how far a line end was looked for in vain
  std::optional<std::size_t> length_;
  bool chunked_ = false;
  bool expects_continue_ = false;  // the client sends its body when told to
  std::size_t chunk_ = 0;  // the size of the chunk whose data is awaited
  HttpRequest request_;
};

// The request at the start of `bytes`. A head over `max_head` bytes is
// refused with 431, a body over `max_body` bytes with 413 as soon as its
// length is known (before the body arrives, where it says its length).
// Never kHead.
HttpParse ParseHttpRequest(std::string_view bytes, std::size_t max_head, std::size_t max_body);

// "%41+b" as "A b" with `plus_is_blank`; a '%' without two hexadecimal
// digits after it stays as it is.
std::string PercentDecode(std::string_view text, bool plus_is_blank);

// "Not Found" for 404; "Unknown" for a status it does not know.
const char* StatusText(int status);

// The status line and headers of an answer, up to and with the empty line.
// `length` is the body's Content-Length; none for a chunked body. `extra`
// headers follow the usual ones; a name or value holding a line break is
// left out, so no header can add lines of its own.
std::string HttpHead(int status, std::string_view content_type, std::optional<std::size_t> length,
                     bool keep_alive, const std::vector<std::pair<std::string, std::string>>& extra = {});

}  // namespace dtm::live
