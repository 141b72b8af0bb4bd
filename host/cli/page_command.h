#pragma once
// vd4625 page: opens the page of a function as the frame does, online
// against the simulated device or on a loaded data set, lets its first
// action finish, performs the user's and the frame's steps in order and
// prints the page as text (and, when asked, as a static HTML file).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "host/frame/page_steps.h"
#include "platform/loop/clock.h"

namespace dtm::host {

class Session;

// One step, as given after --do. The steps on the page are taken as the
// live frame takes a user's (host/frame/page_steps.h), which also says how
// a control is named:
//   click NAME         a click on the control
//   set TARGET=VALUE   typing into a control, or into the field of a parameter path
//   key NAME KEY       a key pressed on the control: Enter, Escape, Tab, Back,
//                      Space, Up, Down, Left, Right, Delete, Home, End, F1..F12
//                      or one character, after any of Shift+, Ctrl+ and Alt+
//                      held with it ("Shift+F1")
//   menu NAME N        choosing item N (from 1) of the control's context menu
//   tab [STRIP] N      selecting tab N (from 1) of the page's tab strip, or of
//                      the strip named (a hosted page's: "ctlOfflineParams.TabStrip")
//   wait TIME          TIME of device time passing: 500ms, 5s, 3min, 1h
//   upload, download   the frame's request to upload or download all parameters
//   language de|en     the frame's language change
//   search TEXT        a search on the page's search control (function 14)
//   choose N           opening hit N (from 1) of that search: the page of its
//                      function takes the place of the search page and
//                      selects the hit's field
// A step of the frame's own, around the page.
struct FrameStep {
  enum class Kind { kWait, kUpload, kDownload, kLanguage };
  Kind kind = Kind::kWait;
  std::string language;  // kLanguage: "de" or "en"
  std::chrono::milliseconds wait{0};
};

struct PageStep {
  std::string text;  // as given, for messages
  // A step on the page, taken as the live frame takes a person's, or one
  // of the frame's.
  std::variant<frame::PageAction, FrameStep> what;
};

// The step, or what is wrong with it.
std::variant<PageStep, std::string> ParsePageStep(const std::string& text);

struct PageOptions {
  std::int32_t function = 0;
  std::optional<std::filesystem::path> device_profile;  // default: the installed one
  bool offline = false;  // on the loaded data set, with no device
  bool trace = false;
  std::vector<PageStep> steps;
  std::optional<std::filesystem::path> html;
  // The file the page's save dialogs are answered with (the monitor's
  // Save). None: each is cancelled, nothing is saved, and the run says so.
  std::optional<std::filesystem::path> save_as;
  // What a headless browser's run is timed on: it runs in real time while
  // the page's clock jumps. None: the session's clock.
  loop::Clock* browser_clock = nullptr;
};

// Needs a started session. The exit status: 2 for a function without a
// page of its own yet and for a step that cannot be done on the page (the
// page is then not shown); 1 when the page refused to open or to be
// released, the DTM refused a frame request, one of the page's event
// handlers failed or a save dialog went unanswered (no --save-as); else 0.
int RunPage(Session& session, const PageOptions& options, std::ostream& out);

}  // namespace dtm::host
