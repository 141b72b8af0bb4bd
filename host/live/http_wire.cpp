#include "host/live/http_wire.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "host/live/server.h"

namespace dtm::live {
namespace {

constexpr std::size_t kMaxChunkLine = 1024;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A character of a method or header name.
bool TokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool Token(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!TokenChar(c)) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether the comma-separated list `value` holds `token` (case aside).
bool ListHas(std::string_view value, std::string_view token) {
  const std::string list = Lower(value);
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    if (Trimmed(std::string_view(list).substr(start, end - start)) == token) return true;
    start = end + 1;
  }
  return false;
}

void AddFields(std::string_view text, std::vector<std::pair<std::string, std::string>>& params) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view field = text.substr(start, end - start);
    start = end + 1;
    if (field.empty()) continue;
    const std::size_t equals = field.find('=');
    if (equals == std::string_view::npos) {
      params.emplace_back(PercentDecode(field, true), "");
    } else {
      params.emplace_back(PercentDecode(field.substr(0, equals), true),
                          PercentDecode(field.substr(equals + 1), true));
    }
  }
}

// The next line of `bytes` from `at` (without its end, CRLF or LF); none
// when no line end has arrived yet. `at` moves past the line. The end is
// looked for only past `scan`, where an earlier look found none, and
// `scan` moves on when this one finds none either.
std::optional<std::string_view> NextLine(std::string_view bytes, std::size_t& at, std::size_t& scan) {
  const std::size_t end = bytes.find('\n', std::max(at, scan));
  if (end == std::string_view::npos) {
    scan = bytes.size();
    return std::nullopt;
  }
  std::string_view line = bytes.substr(at, end - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  at = end + 1;
  return line;
}

// Whether the line from `start` on, whose end has not arrived, is already
// longer than `most` (a CR that may begin its end is not counted).
bool PartLineOver(std::string_view bytes, std::size_t start, std::size_t most) {
  std::size_t size = bytes.size() - start;
  if (size > 0 && bytes.back() == '\r') --size;
  return size > most;
}

HttpParse Refused(int status) {
  HttpParse parse;
  parse.kind = HttpParse::Kind::kRefused;
  parse.status = status;
  return parse;
}

}  // namespace

std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return {};
}

std::optional<std::string> HttpRequest::Param(std::string_view name) const {
  for (const auto& [key, value] : params) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::string PercentDecode(std::string_view text, bool plus_is_blank) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += plus_is_blank && c == '+' ? ' ' : c;
  }
  return out;
}

HttpReader::HttpReader(std::size_t max_head, std::size_t max_body) : max_head_(max_head), max_body_(max_body) {}

void HttpReader::Reset() { *this = HttpReader(max_head_, max_body_); }

HttpParse HttpReader::Read(std::string_view bytes) {
  if (stage_ == Stage::kDone) return {};
  if (stage_ != Stage::kHead) return ReadBody(bytes);
  if (!head_begun_) {
    // Blank lines before a request are left over from the one before.
    while (at_ < bytes.size() && (bytes[at_] == '\r' || bytes[at_] == '\n')) ++at_;
    if (at_ == bytes.size()) return {};
    head_begun_ = true;
    head_start_ = at_;
  }
  // The head ends with its first empty line; its first line is never empty.
  for (;;) {
    const auto line = NextLine(bytes, at_, scan_);
    if (!line) return bytes.size() - head_start_ > max_head_ ? Refused(431) : HttpParse{};
    if (line->empty()) break;
  }
  return TakeHead(bytes.substr(head_start_, at_ - head_start_));
}

// `head` up to and with its empty line.
HttpParse HttpReader::TakeHead(std::string_view head) {
  HttpRequest& request = request_;
  std::size_t at = 0;
  std::size_t scan = 0;
  const auto request_line = NextLine(head, at, scan);
  const std::size_t first_space = request_line->find(' ');
  const std::size_t last_space = request_line->rfind(' ');
  if (first_space == std::string_view::npos || first_space == last_space) return Refused(400);
  request.method = std::string(request_line->substr(0, first_space));
  const std::string_view target = request_line->substr(first_space + 1, last_space - first_space - 1);
  const std::string_view version = request_line->substr(last_space + 1);
  if (!Token(request.method) || target.empty() || target.front() != '/' ||
      target.find_first_of(" \t") != std::string_view::npos) {
    return Refused(400);
  }
  if (version == "HTTP/1.0") {
    request.http10 = true;
  } else if (version != "HTTP/1.1") {
    return Refused(version.starts_with("HTTP/") ? 505 : 400);
  }

  for (;;) {
    const auto line = NextLine(head, at, scan);
    if (!line) return Refused(400);  // cannot be: the head ends with its empty line
    if (line->empty()) break;
    const std::size_t colon = line->find(':');
    // A continued line (one that starts with a blank) is no longer allowed.
    if (colon == std::string_view::npos || !Token(line->substr(0, colon))) return Refused(400);
    request.headers.emplace_back(Lower(line->substr(0, colon)), std::string(Trimmed(line->substr(colon + 1))));
  }
  if (head.size() > max_head_) return Refused(431);
  const std::size_t query = target.find('?');
  request.path = PercentDecode(target.substr(0, query), false);
  if (query != std::string_view::npos) AddFields(target.substr(query + 1), request.params);

  const std::string connection = request.Header("connection");
  request.keep_alive = request.http10 ? ListHas(connection, "keep-alive") : !ListHas(connection, "close");

  // The body's length: one Content-Length, or a chunked body; both at once
  // could be read two ways, so neither is.
  for (const auto& [name, value] : request.headers) {
    if (name == "content-length") {
      std::size_t given = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), given);
      if (value.empty() || end != value.data() + value.size() ||
          (error != std::errc() && error != std::errc::result_out_of_range)) {
        return Refused(400);
      }
      if (error == std::errc::result_out_of_range) return Refused(413);
      if (length_ && *length_ != given) return Refused(400);
      length_ = given;
    } else if (name == "transfer-encoding") {
      if (Lower(value) != "chunked" || chunked_) return Refused(501);
      chunked_ = true;
    }
  }
  if (chunked_ && length_) return Refused(400);
  if (length_ && *length_ > max_body_) return Refused(413);
  expects_continue_ = Lower(request.Header("expect")) == "100-continue";

  stage_ = chunked_ ? Stage::kChunkSize : Stage::kBody;
  HttpParse parse;
  parse.kind = HttpParse::Kind::kHead;
  parse.request = request;
  return parse;
}

// A client that waits for "100 Continue" says so while its body is awaited.
HttpParse HttpReader::Waiting() const {
  HttpParse incomplete;
  incomplete.wants_continue = expects_continue_;
  return incomplete;
}

HttpParse HttpReader::Complete(std::size_t consumed) {
  const std::string type = Lower(request_.Header("content-type"));
  if (Trimmed(std::string_view(type).substr(0, type.find(';'))) == "application/x-www-form-urlencoded") {
    AddFields(request_.body, request_.params);
  }
  HttpParse parse;
  parse.kind = HttpParse::Kind::kComplete;
  parse.consumed = consumed;
  parse.request = std::move(request_);
  stage_ = Stage::kDone;
  return parse;
}

HttpParse HttpReader::ReadBody(std::string_view bytes) {
  if (chunked_) return ReadChunks(bytes);
  if (!length_) return Complete(at_);
  if (bytes.size() - at_ < *length_) return Waiting();
  request_.body = std::string(bytes.substr(at_, *length_));
  return Complete(at_ + *length_);
}

// A chunk is taken once it is whole; a size or trailer line over
// kMaxChunkLine is refused whether or not its end has arrived: how the
// bytes came in parts cannot change the answer.
HttpParse HttpReader::ReadChunks(std::string_view bytes) {
  std::string& body = request_.body;
  for (;;) {
    const std::size_t line_start = at_;
    switch (stage_) {
      case Stage::kChunkSize: {
        const auto line = NextLine(bytes, at_, scan_);
        if (!line) return PartLineOver(bytes, line_start, kMaxChunkLine) ? Refused(400) : Waiting();
        if (line->size() > kMaxChunkLine) return Refused(400);
        const std::string_view size_text = Trimmed(line->substr(0, line->find(';')));
        std::size_t size = 0;
        const auto [end, error] =
            std::from_chars(size_text.data(), size_text.data() + size_text.size(), size, 16);
        if (size_text.empty() || error != std::errc() || end != size_text.data() + size_text.size()) {
          return error == std::errc::result_out_of_range ? Refused(413) : Refused(400);
        }
        // The trailer's fields are not needed: up to the empty line.
        if (size == 0) {
          stage_ = Stage::kTrailer;
          break;
        }
        if (size > max_body_ - body.size()) return Refused(413);
        chunk_ = size;
        stage_ = Stage::kChunkData;
        break;
      }
      case Stage::kChunkData:
        if (bytes.size() - at_ < chunk_ + 2) return Waiting();
        body.append(bytes.substr(at_, chunk_));
        at_ += chunk_;
        if (bytes.substr(at_, 2) == "\r\n") {
          at_ += 2;
        } else if (bytes[at_] == '\n') {
          at_ += 1;
        } else {
          return Refused(400);
        }
        stage_ = Stage::kChunkSize;
        break;
      case Stage::kTrailer: {
        const auto trailer = NextLine(bytes, at_, scan_);
        if (!trailer) return PartLineOver(bytes, line_start, kMaxChunkLine) ? Refused(400) : Waiting();
        if (trailer->size() > kMaxChunkLine) return Refused(400);
        if (trailer->empty()) return Complete(at_);
        break;
      }
      default:
        return {};
    }
  }
}

HttpParse ParseHttpRequest(std::string_view bytes, std::size_t max_head, std::size_t max_body) {
  HttpReader reader(max_head, max_body);
  HttpParse parse = reader.Read(bytes);
  if (parse.kind != HttpParse::Kind::kHead) return parse;
  parse = reader.Read(bytes);
  // What the server judges before it lets the body come.
  if (parse.kind == HttpParse::Kind::kIncomplete && parse.wants_continue) parse.request = reader.Head();
  return parse;
}

const char* StatusText(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

std::string HttpHead(int status, std::string_view content_type, std::optional<std::size_t> length,
                     bool keep_alive, const std::vector<std::pair<std::string, std::string>>& extra) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) + "\r\n";
  if (!content_type.empty()) head += "Content-Type: " + std::string(content_type) + "\r\n";
  if (length) {
    head += "Content-Length: " + std::to_string(*length) + "\r\n";
  } else {
    head += "Transfer-Encoding: chunked\r\n";
  }
  // The token rides in the address; the page must not hand it on.
  head += "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\n";
  for (const auto& [name, value] : extra) {
    if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) continue;
    head += name + ": " + value + "\r\n";
  }
  if (keep_alive) {
    head += "Connection: keep-alive\r\nKeep-Alive: timeout=" +
            std::to_string(LiveServer::kRequestTime.count() / 1000) + "\r\n";
  } else {
    head += "Connection: close\r\n";
  }
  return head + "\r\n";
}

}  // namespace dtm::live
