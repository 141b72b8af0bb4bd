#pragma once
// Opening a function's page, the one way the program's hosts open one: the
// function call's document, the page opened in its host, and the page's
// browser controls and save dialogs given what the host has for them.

#include <cstdint>
#include <functional>

#include "host/frame/page_host.h"
#include "platform/com/object.h"

namespace dtm::controls {
class WebBrowser;
}
namespace dtm::forms {
class FileDialogAnswerer;
}
namespace dtm::runtime {
class DTMContext;
}

namespace dtm::frame {

// What a host gives the controls of a page it opens: its browsers differ
// per host (the print engine, where a PDF goes); its save dialogs are
// answered by the host's person.
struct PageEquipment {
  // Called for each browser control of the page, in form order; none
  // leaves the browsers as the page made them.
  std::function<void(controls::WebBrowser&)> browser;
  // Plays the person at each save dialog of the page; not owned, and it
  // must outlive the page. nullptr: nobody answers, as a cancel.
  forms::FileDialogAnswerer* save_dialogs = nullptr;
};

// Opens the page of `function` in `host` for `dtm`, with the function
// call's document built in `context` and the ambient locale `locale_id`;
// an opened page's controls, those of the pages it hosts as well, are then
// equipped as `equipment` says. The outcome is the host's (PageHost::Open),
// and its failures stay in the host.
PageHost::Opened OpenPage(PageHost& host, runtime::DTMContext& context, const com::ObjectPtr& dtm,
                          std::int32_t function, std::int32_t locale_id,
                          const PageEquipment& equipment);

}  // namespace dtm::frame
