// The headless browser behind the web-browser control, stood in for by a
// shell script: what it wrote is the answer, and one that never ends is
// stopped once its limit of clock time has passed.

#include "platform/controls/web_browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/error.h"
#include "platform/forms/state.h"
#include "platform/loop/clock.h"
#include "tests/testing/temp_folder.h"

namespace dtm::controls {
namespace {

using testing::TempFolder;

// Gives each test a temporary folder holding page.html with a small page; pdf_ only names where
// output is asked for.
class BrowserRun : public ::testing::Test {
 protected:
  BrowserRun() { testing::WriteText(page_, "<p>page</p>"); }

  // A browser that runs `body` as a shell script with the browser's arguments.
  std::filesystem::path Browser(const std::string& body) const {
    // Each call rewrites the same file; the shebang and owner permissions make it runnable, and
    // the script sees the engine's arguments as $@.
    const std::filesystem::path program = folder_.Path() / "browser";
    testing::WriteText(program, "#!/bin/sh\n" + body);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
  }

  // Declared before page_ and pdf_, which are built from its path: members initialize in
  // declaration order.
  TempFolder folder_;
  const std::filesystem::path page_ = folder_.Path() / "page.html";
  const std::filesystem::path pdf_ = folder_.Path() / "page.pdf";
};

// exec lets sleep replace the shell, so the process stopped is the sleeping one. The virtual clock
// starts at the zero time point, so its reading afterwards is exactly the time the engine waited:
// the whole limit.
TEST_F(BrowserRun, ABrowserThatNeverEndsIsStoppedAtItsLimitOfClockTime) {
  loop::VirtualClock clock;
  ChromiumPrintEngine engine(Browser("exec sleep 600\n"), clock);
  EXPECT_FALSE(engine.PrintToPdf(page_, pdf_));
  EXPECT_EQ(clock.Now() - loop::Clock::TimePoint{}, ChromiumPrintEngine::kBrowserLimit);
  EXPECT_FALSE(std::filesystem::exists(pdf_));
}

struct EndCase {
  const char* name;
  std::string script;
  bool written;
};

class BrowserEnd : public BrowserRun, public ::testing::WithParamInterface<EndCase> {};

// The browser is a program of its own: its end is waited for on the
// system's clock, as a host gives it.
TEST_P(BrowserEnd, AnswersWhetherItWroteThePdf) {
  loop::SystemClock clock;
  ChromiumPrintEngine engine(Browser(GetParam().script), clock);
  EXPECT_EQ(engine.PrintToPdf(page_, pdf_), GetParam().written);
}

// Each script finds its --print-to-pdf=path argument and writes there: a file starting %PDF counts
// as written, and an empty file or none does not. Shell printf turns the doubled % into one.
const EndCase kEnds[] = {
    {"WritesThePdf",
     "for a in \"$@\"; do case $a in --print-to-pdf=*) printf '%%PDF' > \"${a#--print-to-pdf=}\";; esac; done\n",
     true},
    {"WritesAnEmptyFile",
     "for a in \"$@\"; do case $a in --print-to-pdf=*) : > \"${a#--print-to-pdf=}\";; esac; done\n", false},
    {"EndsWithoutWriting", "exit 0\n", false},
};
INSTANTIATE_TEST_SUITE_P(Table, BrowserEnd, ::testing::ValuesIn(kEnds),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- What the control tells the renderers ------------------------------------------------

struct OutlineCase {
  const char* name;
  std::string html;
  std::string title;
  std::vector<std::pair<int, std::string>> headings;
};

// The cases cover tags matched in any case and with attributes, and inner tags dropped without a
// blank, so para and meters join. White space is folded to one blank and trimmed, and named,
// decimal and hex references are resolved, while unknown ones and a bare & stay. Nothing is read
// from script or style, blank and h4 headings are left out, and an unclosed heading ends the
// outline with the title kept.
const OutlineCase kOutlines[] = {
    {"TitleAndHeadingsInOrder",
     "<html><head><title>Device documentation - VD4625</title></head><body><h1>Device documentation</h1>"
     "<h2>Offline parameters</h2><p>x</p><H2 class=\"g\">Device status</H2></body></html>",
     "Device documentation - VD4625",
     {{1, "Device documentation"}, {2, "Offline parameters"}, {2, "Device status"}}},
    {"InnerTagsDroppedAndBlanksFolded", "<h3>\n  Online <b>para</b>meters\t<br/>now</h3>", "",
     {{3, "Online parameters now"}}},
    {"ReferencesResolved", "<title>A &amp; B &lt;1&gt; &#228;&#x00FC; &uuml;</title><h1>Ger&auml;t</h1>",
     "A & B <1> \xC3\xA4\xC3\xBC \xC3\xBC", {{1, "Ger\xC3\xA4t"}}},
    {"AnUnknownReferenceStandsAsItIs", "<h1>R&D &bogus; done</h1>", "", {{1, "R&D &bogus; done"}}},
    {"ScriptsAndStylesHoldNoHeadings", "<style>h1{}</style><script>'<h1>no</h1>'</script><h2>yes</h2>", "",
     {{2, "yes"}}},
    {"AnEmptyHeadingIsLeftOut", "<h1> </h1><h4>not a heading kept</h4>", "", {}},
    {"AnUnclosedHeadingEndsTheOutline", "<title>T</title><h1>open", "T", {}},
};

class Outline : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(Outline, TitleAndHeadings) {
  const HtmlOutline outline = OutlineOf(GetParam().html);
  EXPECT_EQ(outline.title, GetParam().title);
  EXPECT_EQ(outline.headings, GetParam().headings);
}
INSTANTIATE_TEST_SUITE_P(Table, Outline, ::testing::ValuesIn(kOutlines),
                         [](const auto& i) { return std::string(i.param.name); });

// Described fills a fresh ControlState on each call, so it shows the browser as it is at that
// moment.
class BrowserState : public BrowserRun {
 protected:
  forms::ControlState Described() const {
    forms::ControlState state;
    browser_.Describe(state);
    return state;
  }
  WebBrowser browser_{"wwwPrint"};
};

TEST_F(BrowserState, TellsTheFileItsOutlineAndWhatWasMadeOfIt) {
  EXPECT_EQ(Described().kind, "WebBrowser");
  EXPECT_EQ(Described().Attribute("location"), "");
  // The page is rewritten before navigating; the outline below comes from this content.
  testing::WriteText(page_, "<title>Doc</title><h1>Top</h1><h2>Group</h2>");
  auto engine = std::make_shared<RecordingPrintEngine>();
  browser_.SetEngine(engine);
  browser_.SetPrintTarget(folder_.Path() / "out.pdf");
  browser_.Navigate(page_.string());
  forms::ControlState state = Described();
  // Headings are numbered from 1, each followed by its level, and engine reads 1 once an engine is
  // set.
  EXPECT_EQ(state.attributes, (std::vector<std::pair<std::string, std::string>>{
                                  {"location", page_.string()},
                                  {"title", "Doc"},
                                  {"heading.1", "Top"},
                                  {"heading.1.level", "1"},
                                  {"heading.2", "Group"},
                                  {"heading.2.level", "2"},
                                  {"engine", "1"}}));
  browser_.ExecWB(WebBrowser::kCmdPrint, WebBrowser::kPromptUser);
  browser_.ExecWB(WebBrowser::kCmdPrintPreview, WebBrowser::kPromptUser);
  state = Described();
  // Preview goes to the print target's path with a .png extension.
  EXPECT_EQ(state.Attribute("pdf"), (folder_.Path() / "out.pdf").string());
  EXPECT_EQ(state.Attribute("preview"), (folder_.Path() / "out.png").string());

  // A new file: its own outline, and nothing yet printed of it.
  const std::filesystem::path next = folder_.Path() / "next.tmp";
  testing::WriteText(next, "<title>Next</title>");
  browser_.Navigate("file://" + next.string());
  state = Described();
  EXPECT_EQ(state.Attribute("location"), next.string());
  EXPECT_EQ(state.Attribute("title"), "Next");
  EXPECT_EQ(state.Attribute("heading.1"), "");
  EXPECT_EQ(state.Attribute("pdf"), "");
  EXPECT_EQ(state.Attribute("preview"), "");
  EXPECT_TRUE(browser_.Printed().empty());
}

TEST_F(BrowserState, CountsCommandsAskedWithoutAnEngineAndTheEnginesFailures) {
  browser_.Navigate(page_.string());
  // Without an engine each query answers 0 and is counted, so two give 2.
  EXPECT_EQ(browser_.QueryStatusWB(WebBrowser::kCmdPrint), 0);
  EXPECT_EQ(browser_.QueryStatusWB(WebBrowser::kCmdPrintPreview), 0);
  EXPECT_EQ(browser_.AskedWithoutEngine(), 2);
  EXPECT_EQ(Described().Attribute("engine"), "0");

  auto engine = std::make_shared<RecordingPrintEngine>();
  engine->answer = false;
  browser_.SetEngine(engine);
  // A failing engine makes ExecWB raise a ComError; the failure is counted, the no-engine count
  // stays 2, and nothing is recorded as printed or executed.
  EXPECT_THROW(browser_.ExecWB(WebBrowser::kCmdPrint, WebBrowser::kPromptUser), com::ComError);
  EXPECT_EQ(browser_.EngineFailures(), 1);
  EXPECT_EQ(browser_.AskedWithoutEngine(), 2);
  EXPECT_TRUE(browser_.Printed().empty());
  EXPECT_TRUE(browser_.Executed().empty());
}

}  // namespace
}  // namespace dtm::controls
