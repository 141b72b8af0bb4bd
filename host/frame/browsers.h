#pragma once
// What a frame gives the browser controls of a page it opens, and what it
// tells the person of what they did: the engine that prints and previews,
// where the print goes, and why the buttons cannot print on a machine
// without one.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/web_browser.h"

namespace dtm::runtime {
class DTMContext;
}

namespace dtm::frame {

class PageHost;

// The browser controls on the page, in form order.
std::vector<controls::WebBrowser*> BrowsersOf(PageHost& host);

// Gives the page's browsers `engine` to print with (nullptr: this machine
// has none) and `print_target`, the PDF a print writes (its preview goes
// beside it, with the extension "png"); an empty target keeps the
// browser's own. Without an engine the page's buttons say why they cannot
// print (TellPrintingUnavailable).
void EquipBrowsers(PageHost& host, runtime::DTMContext& context, std::shared_ptr<controls::PrintEngine> engine,
                   const std::filesystem::path& print_target);

// While the page's browsers have no engine, its preview and print buttons
// carry PrintingUnavailable as their tooltip; called again after a
// language change, since the page itself sets no tooltips.
void TellPrintingUnavailable(PageHost& host, runtime::DTMContext& context);

// "Printing is not available on this machine ...", in the DTM's language.
std::string PrintingUnavailable(runtime::DTMContext& context);

// The HTML each browser of the page shows now, by the browser's name, for
// a static page that carries it within; a browser that shows nothing, or
// a file that cannot be read, is left out.
std::map<std::string, std::string> DocumentsOf(PageHost& host);

// Where the page's browsers stood, taken before a step to see after it
// what the step did.
struct BrowserMarks {
  std::int32_t navigations = 0;
  std::int32_t asked_without_engine = 0;
  std::int32_t engine_failures = 0;
  std::size_t executed = 0;
};
std::vector<BrowserMarks> MarksOf(PageHost& host);

// What the page's browsers did since `before` was taken.
struct BrowserNews {
  bool rebuilt = false;      // a browser was pointed at a document anew
  bool unavailable = false;  // a command was asked for without an engine
  bool failed = false;       // the engine wrote nothing
  std::vector<std::filesystem::path> printed, previewed;
};
BrowserNews NewsSince(PageHost& host, const std::vector<BrowserMarks>& before);

}  // namespace dtm::frame
