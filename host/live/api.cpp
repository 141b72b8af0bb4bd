#include "host/live/api.h"

#include "platform/com/utf8.h"

namespace dtm::live {

Json JsonText(const std::string& text) { return com::ValidUtf8(text); }

ApiResponse JsonAnswer(const Json& body, int status) {
  ApiResponse response;
  response.status = status;
  // Every text came through JsonText; should one have slipped past it, its
  // bad bytes are replaced rather than the answer lost.
  response.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  return response;
}

ApiResponse ErrorResponse(int status, const std::string& message) {
  return JsonAnswer(Json{{"ok", false}, {"error", JsonText(message)}}, status);
}

}  // namespace dtm::live
