#pragma once
// What the browser is told of the live frame as a whole (GET /api/state):
// the state as plain data, and its JSON view.
//
// {"version":N, "language":"en", "online":true,
//  "busy":false,                    // an upload, download or requested page transfer runs
//  "functions":[{"id":7,"text":"...","enabled":true}], "hidden":[11],
//  "tabs":[{"id":"<invoke id>","function":7,"title":"...",
//           "offline":false}],     // its function needs the device, and none is connected
//  "active":"<id>"|null,
//  "dialog":null|{"id":N,"text":"...","title":"...","style":N,   // the title is the DTM's name
//                 "buttons":[{"id":6,"label":"Yes"}],"default":6,  // labels in the language
//                 "file":"<name offered>"},  // only a dialog that asks for a file name
//  "file":null|"/whole/path.xml",   // the data set's own file, an empty save's
//  "progress":null|{"what":"upload"|"download"|"page","title":"<page's>",
//                   "done":N,"queued":N},   // transactions
//  "notices":[{"kind":"notice"|"error","text":"Upload finished: ..."}, ...],  // in order
//  "failures":["cmdSave Click: 75 ...", ...]}     // of the pages' handlers

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/live/api.h"

namespace dtm::live {

struct FrameState {
  struct Function {
    std::int32_t id = 0;
    std::string text;
    bool enabled = false;  // it can be opened now
  };
  struct Tab {
    std::string id;  // the page's invoke id
    std::int32_t function = 0;
    std::string title;
    bool offline = false;
  };
  struct Button {
    std::int32_t id = 0;
    std::string label;
  };
  struct Dialog {
    std::uint64_t id = 0;
    std::string text;
    std::string title;
    std::int32_t style = 0;
    std::vector<Button> buttons;
    std::int32_t default_button = 0;
    std::optional<std::string> file;  // it asks for a file name, offering this one
  };
  struct Progress {
    std::string what;   // "upload", "download", "page"
    std::string title;  // a page's, for "page"
    std::size_t done = 0;
    std::size_t queued = 0;
  };
  struct Notice {
    bool error = false;
    std::string text;
  };

  std::uint64_t version = 0;
  bool german = false;
  bool online = false;
  bool busy = false;
  std::vector<Function> functions;  // those not hidden
  std::vector<std::int32_t> hidden;
  std::vector<Tab> tabs;
  std::string active;  // "" while no tab is shown
  std::optional<Dialog> dialog;
  std::optional<std::string> file;
  std::optional<Progress> progress;
  std::vector<Notice> notices;
  std::vector<std::string> failures;
};

Json StateJson(const FrameState& state);

}  // namespace dtm::live
