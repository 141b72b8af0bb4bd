/*
 * Equips the browser controls of a page with a print engine and a print target, marks the page's
 * print buttons when printing cannot work, and reads what the browsers show and did. Every
 * function finds the browsers afresh through BrowsersOf, in form order. MarksOf and NewsSince rely
 * on that order: marks taken before a step are compared index by index with the browsers' counters
 * after it.
 */
#include "host/frame/browsers.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "component/common/language_helpers.h"
#include "host/frame/page_host.h"
#include "platform/com/error.h"
#include "platform/forms/user_control.h"
#include "platform/runtime/context.h"

namespace dtm::frame {
namespace {

// The buttons of a page that run its browser's preview and print.
constexpr const char* kPrintButtons[] = {"cmdPreview", "cmdPrint"};

}  // namespace

// Keeps each control whose dynamic type is a WebBrowser; the pointers point into the form's own
// controls and own nothing.
std::vector<controls::WebBrowser*> BrowsersOf(PageHost& host) {
  std::vector<controls::WebBrowser*> browsers;
  for (const forms::ControlPtr& control : host.Form().Controls()) {
    if (auto* browser = dynamic_cast<controls::WebBrowser*>(control.get())) browsers.push_back(browser);
  }
  return browsers;
}

void EquipBrowsers(PageHost& host, runtime::DTMContext& context, std::shared_ptr<controls::PrintEngine> engine,
                   const std::filesystem::path& print_target) {
  for (controls::WebBrowser* browser : BrowsersOf(host)) {
    // Every browser gets the same shared engine, a null one included.
    browser->SetEngine(engine);
    if (!print_target.empty()) browser->SetPrintTarget(print_target);
  }
  TellPrintingUnavailable(host, context);
}

std::string PrintingUnavailable(runtime::DTMContext& context) {
  return LanguageHelpers::GetLangText(context, "print_not_available");
}

void TellPrintingUnavailable(PageHost& host, runtime::DTMContext& context) {
  const std::vector<controls::WebBrowser*> browsers = BrowsersOf(host);
  // One browser without an engine is enough to mark the buttons. With every browser equipped, or
  // with no browser at all, the function returns and leaves every tooltip as it was.
  const bool without = std::any_of(browsers.begin(), browsers.end(),
                                   [](const controls::WebBrowser* b) { return !b->Engine(); });
  if (!without) return;
  const std::string words = PrintingUnavailable(context);
  // Goes over all controls of the form, not only the browsers, since the print buttons are
  // separate controls found by name.
  for (const forms::ControlPtr& control : host.Form().Controls()) {
    try {
      const std::string name = control->Name();
      for (const char* button : kPrintButtons) {
        if (name == button) control->SetToolTipText(words);
      }
    } catch (const com::ComError&) {
      // A control whose name cannot be read is none of the print buttons.
    }
  }
}

std::map<std::string, std::string> DocumentsOf(PageHost& host) {
  std::map<std::string, std::string> documents;
  for (const controls::WebBrowser* browser : BrowsersOf(host)) {
    // A browser with no location shows nothing and is skipped before any file is opened.
    if (browser->LocationURL().empty()) continue;
    std::ifstream in(browser->ShownFile(), std::ios::binary);
    if (!in) continue;
    // The whole file is read in binary, so its bytes arrive unchanged; a second browser with the
    // same name replaces the first one's entry.
    documents[browser->Name()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return documents;
}

std::vector<BrowserMarks> MarksOf(PageHost& host) {
  std::vector<BrowserMarks> marks;
  for (const controls::WebBrowser* browser : BrowsersOf(host)) {
    // The fields follow the order of BrowserMarks: navigations, asked_without_engine,
    // engine_failures, then the count of executed commands.
    marks.push_back({browser->Navigations(), browser->AskedWithoutEngine(), browser->EngineFailures(),
                     browser->Executed().size()});
  }
  return marks;
}

BrowserNews NewsSince(PageHost& host, const std::vector<BrowserMarks>& before) {
  BrowserNews news;
  const std::vector<controls::WebBrowser*> browsers = BrowsersOf(host);
  for (std::size_t i = 0; i < browsers.size(); ++i) {
    const controls::WebBrowser& browser = *browsers[i];
    // A browser beyond the marks compares against zeros, so anything it has done already counts as
    // news.
    const BrowserMarks then = i < before.size() ? before[i] : BrowserMarks{};
    if (browser.Navigations() != then.navigations) news.rebuilt = true;
    if (browser.AskedWithoutEngine() != then.asked_without_engine) news.unavailable = true;
    if (browser.EngineFailures() != then.engine_failures) news.failed = true;
    const std::vector<std::int32_t>& executed = browser.Executed();
    // Starts at the marked count, clamped to the list's size. For example, with a mark of 3 and 5
    // commands now, entries 3 and 4 are examined.
    for (std::size_t e = std::min(then.executed, executed.size()); e < executed.size(); ++e) {
      // Each new print adds the browser's current Printed path, so two prints in one step add that
      // same path twice.
      if (executed[e] == controls::WebBrowser::kCmdPrint && !browser.Printed().empty()) {
        news.printed.push_back(browser.Printed());
      } else if (executed[e] == controls::WebBrowser::kCmdPrintPreview && !browser.Previewed().empty()) {
        news.previewed.push_back(browser.Previewed());
      }
    }
  }
  return news;
}

}  // namespace dtm::frame
