#pragma once
// Opening a function's page, the one way the program's hosts open one: the
// function call's document, the page opened in its host, and the page's
// browser controls and save dialogs given what the host has for them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "host/frame/page_host.h"
#include "platform/com/object.h"

namespace dtm::controls {
class PrintEngine;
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
  // Asked only for a page with a browser control: the engine its browsers
  // print with (nullptr: this machine has none, and the print buttons say
  // so), and the PDF a print writes ("" keeps the browser's own).
  std::function<std::shared_ptr<controls::PrintEngine>()> print_engine;
  std::function<std::filesystem::path(const PageHost&)> print_target;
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
