#pragma once
// One request of the frame's web application as the DTM's thread sees it,
// and its answer. The HTTP layer has checked the token and the address
// before a request gets this far; what it means is the application's.
// Answers in JSON are written by the JSON library, never by hand.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace dtm::live {

struct ApiRequest {
  std::string method;                         // "GET", "POST"
  std::string path;                           // "/api/state"
  std::map<std::string, std::string> params;  // query and form fields, decoded; no "token"
};

struct ApiResponse {
  int status = 200;
  std::string content_type = "application/json; charset=utf-8";
  std::string body;
  // Headers of its own after the usual ones ("Content-Security-Policy").
  std::vector<std::pair<std::string, std::string>> headers;
};

// Objects keep their members in the order they were set.
using Json = nlohmann::ordered_json;

// `text` as a JSON string: the library takes only UTF-8, so every byte
// that starts no character becomes U+FFFD first, as everywhere else.
Json JsonText(const std::string& text);

// The answer carrying `body`, written compactly.
ApiResponse JsonAnswer(const Json& body, int status = 200);

// {"ok":false,"error":"<message>"} with that status.
ApiResponse ErrorResponse(int status, const std::string& message);

}  // namespace dtm::live
