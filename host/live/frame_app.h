#pragma once
// The live frame's application on the DTM's thread: the function list, the
// frame's own actions, and the open pages, one tab each. Every browser
// request arrives here as an ApiRequest (see web/app.html for the client).
//
// GET  /api/state                     the JSON state (frame_state.h)
// GET  /api/page?tab=ID               the tab's page as an HTML fragment (text/html)
// GET  /api/style                     the pages' CSS (text/css), for the fragments
// GET  /api/document?tab=ID&control=NAME&part=page|preview|pdf
//                                     what the tab's browser control shows (its
//                                     HTML, sandboxed: no script, nothing fetched),
//                                     the picture of its last preview or the PDF
//                                     of its last print; never any other file
// POST /api/open     function=N       opens the page of function N as a new tab
// POST /api/close    tab=ID           releases the page and closes its tab
// POST /api/select   tab=ID           the frame shows another tab (focus moves)
// POST /api/event    tab=ID control=NAME kind=click|set|key|focus|tab|choose|menu
//                    [value=TEXT] [key=[Shift+]Enter|Escape|Tab|F1..|c] [index=N]
//                    (menu: item N of the control's context menu)
//                    what a person does on the page, taken as the command
//                    line takes its steps (host/frame/page_steps.h); a chosen
//                    search hit opens its function's page as a new tab;
//                    "open" lists the addresses the page asked the shell to
//                    open (the maker's page), for the browser to open in new
//                    tabs; each file or address asked for is told in the notices
// POST /api/frame    action=connect|disconnect|upload|download|save|load|language
//                    [file=PATH] [value=de|en]   (upload and download are refused
//                    while no device is connected)
// POST /api/answer   dialog=ID button=N | file=NAME
//                    a box's button; a file dialog (a page's save dialog,
//                    which asks the person) takes its OK as file=NAME and its
//                    Cancel as button=2
//
// Answers: 200 with {"ok":true,...}; 400 for a malformed request; 404 for an
// unknown path, tab, control, function or search hit; 409 while a dialog
// waits for its answer (only GETs and /api/answer go through then), when the
// DTM refuses, or when the page's control cannot take the event (a button
// takes no text, a locked field no typing); nothing changes on a refused
// request. A frame action's refusal carries its line, in the user's
// language, as the error.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/live/api.h"
#include "host/live/live_messages.h"

namespace dtm::host {
class Session;
}

namespace dtm::controls {
class PrintEngine;
}

namespace dtm::live {

struct FrameAppSetup {
  host::Session* session = nullptr;  // started; required
  LiveMessages* messages = nullptr;  // the session's message sink; required
  std::optional<std::filesystem::path> device_profile;
  bool offline = false;                       // no device: a loaded data set only
  std::optional<std::filesystem::path> file;  // the data set's file (--load), for save
  // What a page's browser prints and previews with, asked as the page
  // opens; nullptr for none. Unset: the installed Chromium, if any.
  std::function<std::shared_ptr<controls::PrintEngine>()> print_engine;
};

class FrameApp {
 public:
  explicit FrameApp(const FrameAppSetup& setup);
  ~FrameApp();
  FrameApp(const FrameApp&) = delete;
  FrameApp& operator=(const FrameApp&) = delete;

  // Puts the device on the line (unless offline). False when the DTM refuses.
  bool Start();
  ApiResponse Handle(const ApiRequest& request);
  // What the browser shows now: the state and the shown tab's page, as the
  // reads answer them. Reading them changes neither.
  std::string View();
  // The stop, in the shell's order: every page is released (its tab
  // closes), then communication is shut down and the DTM released; a save
  // the DTM asks for on the way is done. The frame's folder of previews and
  // PDFs goes too. False when a step was refused.
  bool Shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dtm::live
