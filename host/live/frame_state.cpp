/*
 * Turns the plain FrameState into the JSON object that GET /api/state answers. Each list of
 * structs becomes an array of small objects. Every top-level key is always written: an optional or
 * empty field goes out as JSON null rather than being left out. Texts pass through JsonText, while
 * numbers and flags go in as they are.
 */
#include "host/live/frame_state.h"

namespace dtm::live {
namespace {

// The texts of `items` as a JSON array.
Json Texts(const std::vector<std::string>& items) {
  Json list = Json::array();
  for (const std::string& item : items) list.push_back(JsonText(item));
  return list;
}

// Buttons keep their order. The "file" key is added only when the dialog asks for a file name, so
// its absence is what marks a box without a name field.
Json DialogJson(const FrameState::Dialog& dialog) {
  Json buttons = Json::array();
  for (const FrameState::Button& button : dialog.buttons) {
    buttons.push_back({{"id", button.id}, {"label", JsonText(button.label)}});
  }
  Json json{{"id", dialog.id},
            {"text", JsonText(dialog.text)},
            {"title", JsonText(dialog.title)},
            {"style", dialog.style},
            {"buttons", std::move(buttons)},
            {"default", dialog.default_button}};
  if (dialog.file) json["file"] = JsonText(*dialog.file);
  return json;
}

}  // namespace

Json StateJson(const FrameState& state) {
  Json functions = Json::array();
  for (const FrameState::Function& f : state.functions) {
    functions.push_back({{"id", f.id}, {"text", JsonText(f.text)}, {"enabled", f.enabled}});
  }
  Json tabs = Json::array();
  for (const FrameState::Tab& tab : state.tabs) {
    tabs.push_back({{"id", JsonText(tab.id)},
                    {"function", tab.function},
                    {"title", JsonText(tab.title)},
                    {"offline", tab.offline}});
  }
  Json notices = Json::array();
  for (const FrameState::Notice& notice : state.notices) {
    // The error flag becomes the kind string: true gives "error" and false gives "notice".
    notices.push_back({{"kind", notice.error ? "error" : "notice"}, {"text", JsonText(notice.text)}});
  }
  Json out = Json::object();
  out["version"] = state.version;
  out["language"] = state.german ? "de" : "en";
  out["online"] = state.online;
  out["busy"] = state.busy;
  out["functions"] = std::move(functions);
  out["hidden"] = state.hidden;
  out["tabs"] = std::move(tabs);
  // An empty active id means no tab is shown, and it is sent as null rather than as an empty
  // string.
  out["active"] = state.active.empty() ? Json() : JsonText(state.active);
  out["dialog"] = state.dialog ? DialogJson(*state.dialog) : Json();
  out["file"] = state.file ? JsonText(*state.file) : Json();
  // Without a running transaction the whole progress object is null, not an object with zero
  // counts.
  out["progress"] = state.progress ? Json{{"what", state.progress->what},
                                          {"title", JsonText(state.progress->title)},
                                          {"done", state.progress->done},
                                          {"queued", state.progress->queued}}
                                   : Json();
  out["notices"] = std::move(notices);
  out["failures"] = Texts(state.failures);
  return out;
}

}  // namespace dtm::live
