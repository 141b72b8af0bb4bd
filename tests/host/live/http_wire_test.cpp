// Requests as the frame's server takes them from a connection's bytes, and
// the heads of its answers.

#include "host/live/http_wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dtm::live {
namespace {

using Kind = HttpParse::Kind;
using Fields = std::vector<std::pair<std::string, std::string>>;

// The limit on a request's head, given to every parse and reader here. HeadOverTheLimit sends 300
// bytes with no line end, and WholeHeadOverTheLimit a 300-byte header; both pass 256 and get 431.
constexpr std::size_t kHead = 256;
// The limit on a body. BodyAtItsLimit sends 16 bytes and is taken. A Content-Length of 17, or
// chunks of 9 and 8 that add to 17, is refused with 413 before anything more is needed.
constexpr std::size_t kBody = 16;

// A request that parses whole. consumed counts only the bytes up to the request's end. ChunkedBody
// has 89 bytes and consumes 86, leaving the next request's "GET". FormBodyAfterTheQuery's
// Content-Length of 16 leaves the last "C" of its 17 body bytes.
struct Whole {
  const char* name;
  std::string bytes;
  std::string method;
  std::string path;
  Fields params;
  std::string body;
  bool keep_alive;
  std::size_t consumed;
};

// Query values decode their escapes, so %26 gives a '&' inside a value instead of splitting it,
// and a name without '=' gets an empty value. The fields of a urlencoded body follow the query's
// in params. A '+' becomes a blank there but stays a '+' in the path. An escape that is cut or not
// hex, as %2, %zz or %4, stays as written. Leading blank lines count in consumed: 4 + 18 = 22.
const Whole kWhole[] = {
    {"PlainGet", "GET /api/state HTTP/1.1\r\nHost: h\r\n\r\n", "GET", "/api/state", {}, "", true, 36},
    {"QueryDecoded", "GET /api/page?tab=a%20b&name=%C3%A4%26x&flag HTTP/1.1\r\n\r\n", "GET", "/api/page",
     {{"tab", "a b"}, {"name", "\xC3\xA4&x"}, {"flag", ""}}, "", true, 57},
    {"PathDecodedWithoutBlanksForPlus", "GET /api/st%61te+x HTTP/1.1\r\n\r\n", "GET", "/api/state+x", {}, "",
     true, 31},
    {"BadEscapeStays", "GET /?a=%zz%4 HTTP/1.1\r\n\r\n", "GET", "/", {{"a", "%zz%4"}}, "", true, 26},
    {"FormBodyAfterTheQuery",
     "POST /api/event?tab=7 HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n"
     "Content-Length: 16\r\n\r\nkind=set&v=1+2%2C",
     "POST", "/api/event", {{"tab", "7"}, {"kind", "set"}, {"v", "1 2%2"}}, "kind=set&v=1+2%2", true, 134},
    {"OtherBodyIsNoFields", "POST /x HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\na=b", "POST",
     "/x", {}, "a=b", true, 68},
    {"ChunkedBody",
     "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3;ext=1\r\nabc\r\n2\r\nde\r\n0\r\nTrailer: t\r\n\r\nGET",
     "POST", "/x", {}, "abcde", true, 86},
    {"BareLineEnds", "GET / HTTP/1.1\nHost: h\n\n", "GET", "/", {}, "", true, 24},
    {"BlankLinesBeforeAreSkipped", "\r\n\r\nGET / HTTP/1.1\r\n\r\n", "GET", "/", {}, "", true, 22},
    {"CloseAsked", "GET / HTTP/1.1\r\nConnection: Upgrade, close\r\n\r\n", "GET", "/", {}, "", false, 46},
    {"Http10ClosesByDefault", "GET / HTTP/1.0\r\n\r\n", "GET", "/", {}, "", false, 18},
    {"Http10KeepsWhenAsked", "GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", "GET", "/", {}, "", true, 42},
    {"BodyAtItsLimit", "POST /x HTTP/1.1\r\nContent-Length: 16\r\n\r\n0123456789abcdef", "POST", "/x", {},
     "0123456789abcdef", true, 56},
};

// Each row of kWhole is checked twice: parsed from all its bytes at once, and dripped to a reader.
class WholeHttpRequest : public ::testing::TestWithParam<Whole> {};

// The parse is whole and holds the case's fields.
void ExpectTaken(const HttpParse& parse, const Whole& c) {
  // An ASSERT, so that an unfinished or refused parse ends the check before its fields are
  // compared with the case's.
  ASSERT_EQ(parse.kind, Kind::kComplete);
  EXPECT_EQ(parse.request.method, c.method);
  EXPECT_EQ(parse.request.path, c.path);
  EXPECT_EQ(parse.request.params, c.params);
  EXPECT_EQ(parse.request.body, c.body);
  EXPECT_EQ(parse.request.keep_alive, c.keep_alive);
  EXPECT_EQ(parse.consumed, c.consumed);
}

TEST_P(WholeHttpRequest, IsTakenWithItsFields) {
  ExpectTaken(ParseHttpRequest(GetParam().bytes, kHead, kBody), GetParam());
}

// A reader given the bytes one more at a time, as a client that drips
// them sends them: what it ends with, and whether it told the head once.
struct Dripped {
  HttpParse parse;
  int heads = 0;
};

// Each Read gets the whole prefix so far, not just the newest byte, as the server holds the
// connection's buffer from the request's start. With empty bytes the loop never runs and a default
// HttpParse is returned, which is what the "Nothing" case of kUnfinished then checks.
Dripped ReadByteByByte(const std::string& bytes) {
  HttpReader reader(kHead, kBody);
  Dripped dripped;
  for (std::size_t size = 1; size <= bytes.size(); ++size) {
    dripped.parse = reader.Read(std::string_view(bytes).substr(0, size));
    // A kHead answer comes before any body is read, even when the bytes already hold it (consumed
    // is 0 then). Reading the same prefix again at once lets the reader go on, so a request
    // finished by the byte that ends its head still completes in this step.
    if (dripped.parse.kind == Kind::kHead) {
      ++dripped.heads;
      dripped.parse = reader.Read(std::string_view(bytes).substr(0, size));
    }
    // Stop at the first final answer. Otherwise the loop ends with the last parse, which is
    // kIncomplete for an unfinished request.
    if (dripped.parse.kind == Kind::kComplete || dripped.parse.kind == Kind::kRefused) break;
  }
  return dripped;
}

TEST_P(WholeHttpRequest, IsTakenTheSameWhenItComesByteByByte) {
  const Whole& c = GetParam();
  const Dripped dripped = ReadByteByByte(c.bytes);
  // Exactly one head, however many Reads follow it, and also for requests with no body.
  EXPECT_EQ(dripped.heads, 1);
  ExpectTaken(dripped.parse, c);
}

INSTANTIATE_TEST_SUITE_P(Table, WholeHttpRequest, ::testing::ValuesIn(kWhole),
                         [](const auto& i) { return std::string(i.param.name); });

// The head is told before any of the body is read, even when the body came
// with it; the next request on the connection is read from its own start.
TEST(HttpReaderTest, TellsTheHeadBeforeTheBodyAndReadsTheNextAfterReset) {
  HttpReader reader(kHead, kBody);
  const std::string first = "POST /x?token=t HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc";
  const std::string second = "GET /y HTTP/1.1\r\n\r\n";
  // first is a 47-byte head (26 + 19 + 2) followed by "abc". The head is told with nothing
  // consumed and no body yet.
  const HttpParse head = reader.Read(first);
  ASSERT_EQ(head.kind, Kind::kHead);
  EXPECT_EQ(head.request.method, "POST");
  EXPECT_EQ(head.request.params, (Fields{{"token", "t"}}));
  EXPECT_EQ(head.request.Header("content-length"), "3");
  EXPECT_EQ(head.request.body, "");
  EXPECT_EQ(head.consumed, 0u);
  const HttpParse whole = reader.Read(first + second);
  ASSERT_EQ(whole.kind, Kind::kComplete);
  EXPECT_EQ(whole.request.body, "abc");
  // 47 head bytes plus 3 body bytes; the 19 bytes of `second` passed along are left for the next
  // request.
  EXPECT_EQ(whole.consumed, 50u);
  // Without Reset the reader would go on from the finished request. After it, `second` is read
  // from its own start, so the caller must pass the buffer with the 50 consumed bytes dropped.
  reader.Reset();
  ASSERT_EQ(reader.Read(second).kind, Kind::kHead);
  const HttpParse next = reader.Read(second);
  ASSERT_EQ(next.kind, Kind::kComplete);
  EXPECT_EQ(next.request.path, "/y");
  // 17 bytes of request line plus the 2 of the blank line.
  EXPECT_EQ(next.consumed, 19u);
}

// Header matches the field's name whatever its case, when given in lower case. It returns the
// first of two same-named fields, trims the blanks around the value ("  abc " gives "abc"), and
// gives "" for a field not sent.
TEST(HttpRequestTest, HeadersAreFoundByTheirLowerCaseNameFirstOneCounting) {
  const HttpParse parse =
      ParseHttpRequest("GET / HTTP/1.1\r\nX-Frame-Token:  abc \r\nx-frame-token: other\r\n\r\n", kHead, kBody);
  ASSERT_EQ(parse.kind, Kind::kComplete);
  EXPECT_EQ(parse.request.Header("x-frame-token"), "abc");
  EXPECT_EQ(parse.request.Header("host"), "");
}

// wants_continue is expected only for a head with Expect: 100-continue whose body has not begun.
struct Unfinished {
  const char* name;
  std::string bytes;
  bool wants_continue;
};

// "1;" plus 1022 'e' makes a chunk line of 1024 bytes before its CR. That is four times kHead, so
// the chunk line's limit is its own, not the head's. The 1100-byte extensions in kRefusals are
// over it.
const Unfinished kUnfinished[] = {
    {"Nothing", "", false},
    {"HalfARequestLine", "GET /api/st", false},
    {"HeadWithoutItsEnd", "GET / HTTP/1.1\r\nHost: h\r\n", false},
    {"BodyShort", "POST /x HTTP/1.1\r\nContent-Length: 5\r\n\r\nabc", false},
    {"BodyAwaitsTheGoAhead", "POST /x HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n", true},
    {"ChunksWithoutTheLast", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", false},
    {"TrailerWithoutItsEnd", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nT: 1\r\n", false},
    // The longest chunk line allowed, its end's CR come and its LF not yet.
    {"ChunkLineAtItsLimitBeforeItsLineFeed",
     "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(1022, 'e') + "\r", false},
};

class UnfinishedHttpRequest : public ::testing::TestWithParam<Unfinished> {};

TEST_P(UnfinishedHttpRequest, WaitsForMore) {
  const HttpParse parse = ParseHttpRequest(GetParam().bytes, kHead, kBody);
  EXPECT_EQ(parse.kind, Kind::kIncomplete);
  EXPECT_EQ(parse.wants_continue, GetParam().wants_continue);
}

TEST_P(UnfinishedHttpRequest, WaitsForMoreWhenItComesByteByByte) {
  const HttpParse parse = ReadByteByByte(GetParam().bytes).parse;
  EXPECT_EQ(parse.kind, Kind::kIncomplete);
  EXPECT_EQ(parse.wants_continue, GetParam().wants_continue);
}

INSTANTIATE_TEST_SUITE_P(Table, UnfinishedHttpRequest, ::testing::ValuesIn(kUnfinished),
                         [](const auto& i) { return std::string(i.param.name); });

// What the server judges before it lets the body come.
TEST(HttpRequestTest, BodyAwaitingTheGoAheadComesWithItsHead) {
  for (const std::string framing : {"Content-Length: 5\r\n", "Transfer-Encoding: chunked\r\n"}) {
    const HttpParse parse = ParseHttpRequest(
        "POST /api/event?token=t%31 HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\n" + framing + "\r\n",
        kHead, kBody);
    ASSERT_EQ(parse.kind, Kind::kIncomplete) << framing;
    EXPECT_TRUE(parse.wants_continue) << framing;
    EXPECT_EQ(parse.request.method, "POST") << framing;
    EXPECT_EQ(parse.request.path, "/api/event") << framing;
    EXPECT_EQ(parse.request.params, (Fields{{"token", "t1"}})) << framing;
    EXPECT_EQ(parse.request.Header("host"), "h") << framing;
  }
}

// status is the HTTP status the refusal is to be answered with.
struct Refusal {
  const char* name;
  std::string bytes;
  int status;
};

const Refusal kRefusals[] = {
    {"BodyOverTheLimitByItsLength", "POST /x HTTP/1.1\r\nContent-Length: 17\r\n\r\n", 413},
    {"HugeLength", "POST /x HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413},
    {"ChunksOverTheLimit",
     "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n123456789\r\n8\r\n12345678\r\n", 413},
    {"HugeChunk", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffffffffffff\r\n", 413},
    {"HeadOverTheLimit", "GET /" + std::string(300, 'a'), 431},
    {"WholeHeadOverTheLimit", "GET / HTTP/1.1\r\nX: " + std::string(300, 'a') + "\r\n\r\n", 431},
    {"NoVersion", "GET /\r\n\r\n", 400},
    {"OtherVersion", "GET / HTTP/2.0\r\n\r\n", 505},
    {"NotHttp", "GET / FTP/1.0\r\n\r\n", 400},
    {"TargetNotAPath", "GET http://elsewhere/ HTTP/1.1\r\n\r\n", 400},
    {"BadMethod", "G(T / HTTP/1.1\r\n\r\n", 400},
    {"HeaderWithoutColon", "GET / HTTP/1.1\r\nHost\r\n\r\n", 400},
    {"ContinuedHeaderLine", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", 400},
    {"LengthNoNumber", "POST /x HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400},
    {"NegativeLength", "POST /x HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
    {"TwoLengths", "POST /x HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
    {"LengthAndChunks", "POST /x HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
    {"OtherCoding", "POST /x HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
    {"ChunkSizeNoNumber", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
    {"ChunkWithoutItsEnd", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabcd\r\n", 400},
    // Refused whole as it is in part: how the bytes arrive cannot matter.
    {"ChunkLineOverItsLimitWhole",
     "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(1100, 'e') + "\r\na\r\n0\r\n\r\n", 400},
    {"ChunkLineOverItsLimitInPart",
     "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(1100, 'e'), 400},
    {"TrailerLineOverItsLimitWhole",
     "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nT: " + std::string(1100, 't') + "\r\n\r\n", 400},
};

class RefusedHttpRequest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedHttpRequest, IsAnsweredWithTheStatusThatSaysWhy) {
  const HttpParse parse = ParseHttpRequest(GetParam().bytes, kHead, kBody);
  EXPECT_EQ(parse.kind, Kind::kRefused);
  EXPECT_EQ(parse.status, GetParam().status);
}

// The dripped reader must refuse with the same status. ChunkLineOverItsLimitInPart needs the
// refusal before any line end has come.
TEST_P(RefusedHttpRequest, IsRefusedTheSameWhenItComesByteByByte) {
  const HttpParse parse = ReadByteByByte(GetParam().bytes).parse;
  EXPECT_EQ(parse.kind, Kind::kRefused);
  EXPECT_EQ(parse.status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedHttpRequest, ::testing::ValuesIn(kRefusals),
                         [](const auto& i) { return std::string(i.param.name); });

// A length gives Content-Length, and none gives chunked. true adds Connection: keep-alive with
// Keep-Alive timeout=2. false gives Connection: close and no Keep-Alive. The three fixed fields
// between them come in both.
TEST(HttpHeadTest, NamesLengthOrChunksAndWhetherTheConnectionStays) {
  EXPECT_EQ(HttpHead(200, "text/html; charset=utf-8", 12, true),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 12\r\n"
            "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\n"
            "Connection: keep-alive\r\nKeep-Alive: timeout=2\r\n\r\n");
  EXPECT_EQ(HttpHead(503, "text/event-stream", std::nullopt, false),
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n"
            "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\n"
            "Connection: close\r\n\r\n");
}

}  // namespace
}  // namespace dtm::live
