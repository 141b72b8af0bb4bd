// The shell the hosts give the DTM: an address is kept for the person's
// browser and never reaches the desktop; a file goes on to it; each request
// is told in the person's language, a file that is not there as an error.

#include "host/frame/host_shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dtm::frame {
namespace {

struct Case {
  const char* name;
  std::string verb;
  std::string target;
  std::intptr_t desktop_answer;  // what the desktop's shell answers, if asked
  bool reaches_desktop;
  std::intptr_t answer;  // what the page is answered
  bool in_browser;
  std::int32_t language;
  bool error;
  std::string line;
};

const Case kCases[] = {
    {"AddressOpensInANewTab", "open", "http://www.veldar.example", 2, false, 42, true, 9, false,
     "Opened in a new tab: http://www.veldar.example"},
    {"AddressInCapitals", "open", "HTTPS://www.veldar.example", 2, false, 42, true, 7, false,
     "In einem neuen Tab geöffnet: HTTPS://www.veldar.example"},
    {"AddressWithoutABrowser", "open", "mailto:service@veldar.example", 2, false, 42, false, 9, false,
     "To be opened in a web browser: mailto:service@veldar.example"},
    {"ManualNotInstalled", "open", "/opt/vd/e52071en.pdf", 2, true, 2, true, 9, true,
     "Nothing opened: /opt/vd/e52071en.pdf is not installed on this machine"},
    {"ManualNotInstalledGerman", "open", "/opt/vd/e52071de.pdf", 2, true, 2, true, 7, true,
     "Nichts geöffnet: /opt/vd/e52071de.pdf ist auf diesem Rechner nicht installiert"},
    {"FileOpened", "open", "/opt/vd/e52071en.pdf", 42, true, 42, true, 9, false, "Opened: /opt/vd/e52071en.pdf"},
    {"NothingOpensTheFile", "open", "/tmp/DTM1A2B.htm", 31, true, 31, true, 9, true,
     "Nothing opened: no program on this machine opens /tmp/DTM1A2B.htm"},
    // Only "open" is the browser's: another verb goes to the desktop.
    {"AnotherVerbOfAnAddress", "print", "http://www.veldar.example", 31, true, 31, false, 7, true,
     "Nichts geöffnet: kein Programm auf diesem Rechner öffnet http://www.veldar.example"},
};

class HostShellRequests : public ::testing::TestWithParam<Case> {};

TEST_P(HostShellRequests, AreKeptAndToldInThePersonsLanguage) {
  const Case& c = GetParam();
  win::RecordingShell desktop;
  desktop.answer = c.desktop_answer;
  HostShell shell(desktop);
  EXPECT_EQ(shell.Execute(c.verb, c.target, "", "", 5), c.answer);
  EXPECT_EQ(desktop.calls.size(), c.reaches_desktop ? 1u : 0u);
  const std::vector<HostShell::Request> requests = shell.TakeRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, c.target);
  const RequestLine line = RequestLineOf(requests[0], c.in_browser, c.language);
  EXPECT_EQ(line.error, c.error);
  EXPECT_EQ(line.text, c.line);
  // Told once.
  EXPECT_TRUE(shell.TakeRequests().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, HostShellRequests, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace dtm::frame
