#include "host/live/api.h"

#include <gtest/gtest.h>

namespace dtm::live {
namespace {

TEST(JsonAnswer, EscapesWhatJsonCannotCarryPlain) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a \"b\" \\ c", "\"a \\\"b\\\" \\\\ c\""},
      {"line\nnext\ttab\r", "\"line\\nnext\\ttab\\r\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {"Ventil öffnen", "\"Ventil öffnen\""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonAnswer(JsonText(c.text)).body, c.json) << c.text;
}

// Whatever bytes a request held, the answer that quotes them is UTF-8:
// each byte that starts no character is one U+FFFD.
TEST(JsonAnswer, BytesThatAreNoUtf8BecomeTheReplacementCharacter) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  EXPECT_EQ(JsonAnswer(JsonText("function=\xFF")).body, "\"function=" + r + "\"");
  EXPECT_EQ(JsonAnswer(JsonText("over\xC0\xAFlong")).body, "\"over" + r + r + "long\"");
  EXPECT_EQ(ErrorResponse(400, "tab \xC3").body, "{\"ok\":false,\"error\":\"tab " + r + "\"}");
  // A text handed to the library as it came is still answered, not lost.
  EXPECT_EQ(JsonAnswer(Json("tab \xC3")).body, "\"tab " + r + "\"");
}

TEST(JsonAnswer, ErrorResponseCarriesStatusAndMessage) {
  const ApiResponse response = ErrorResponse(404, "no tab \"x\"");
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.content_type, "application/json; charset=utf-8");
  EXPECT_EQ(response.body, "{\"ok\":false,\"error\":\"no tab \\\"x\\\"\"}");
}

}  // namespace
}  // namespace dtm::live
