// The headless browser behind the web-browser control, stood in for by a
// shell script: what it wrote is the answer, and one that never ends is
// stopped once its limit of clock time has passed.

#include "platform/controls/web_browser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/loop/clock.h"
#include "tests/testing/temp_folder.h"

namespace dtm::controls {
namespace {

using testing::TempFolder;

class BrowserRun : public ::testing::Test {
 protected:
  BrowserRun() { testing::WriteText(page_, "<p>page</p>"); }

  // A browser that runs `body` as a shell script with the browser's arguments.
  std::filesystem::path Browser(const std::string& body) const {
    const std::filesystem::path program = folder_.Path() / "browser";
    testing::WriteText(program, "#!/bin/sh\n" + body);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    return program;
  }

  TempFolder folder_;
  const std::filesystem::path page_ = folder_.Path() / "page.html";
  const std::filesystem::path pdf_ = folder_.Path() / "page.pdf";
};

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

}  // namespace
}  // namespace dtm::controls
