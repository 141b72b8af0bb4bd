// vd4625 page 8: an action on the calibration page run to its end against
// the simulated device, judged by exit status, standard output and
// standard error each on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/session/exit_status.h"
#include "tests/host/cli/cli_driver.h"
#include "tests/testing/surroundings.h"

namespace dtm::testing {
namespace {

namespace status = host::exit_status;

// The question asked before an initialisation starts. With `--answer yes` it is answered OK; both
// the message box list on standard output and the box line on standard error repeat it word for
// word.
constexpr const char* kAsk =
    "The initialisation moves the valve over its whole travel. Make sure the process allows it. "
    "Start the initialisation now?";
// Here the release also carries a SaveRequest between its two lines; every test in this file that
// runs the page to its end expects this exact tail.
constexpr const char* kReleased =
    "[frame] CommunicationReleased(VD4625)\n[frame] SaveRequest(VD4625)\n[frame] PreparedToRelease(VD4625)\n";

// True only for a whole, exact line.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each test has its own temporary folder, which holds the scripted profile file that `ProfileWith`
// writes.
class CalibPageCli : public ::testing::Test {
 protected:
  // The shipped profile with an action script added.
  std::string ProfileWith(const std::string& script) {
    // Starts from the profile in the source tree, read in binary so the text is copied byte for
    // byte.
    std::ifstream in(SourceDir() / "data" / "profiles" / "default.xml", std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Places the script just before the last closing tag, found with rfind. If the tag were
    // absent, rfind would give npos and std::string::insert would throw std::out_of_range.
    text.insert(text.rfind("</DeviceProfile>"), "<ActionScript>" + script + "</ActionScript>\n");
    const std::string file = (folder_.Path() / "scripted.xml").string();
    // The temporary stream closes at the end of the statement, so the file is complete before its
    // path is handed to the command.
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  CliRun Run(std::vector<std::string> args) { return RunCli(args, folder_); }
  TempFolder folder_;
};

// The wait step lets the initialisation finish before the page is printed. The page must then be
// idle: the action buttons are enabled, the calibration status shows its successful value, and the
// communication label reads not active.
TEST_F(CalibPageCli, AnInitialisationRunsToItsEndAndLeavesThePageIdle) {
  const CliRun run = Run({"--answer", "yes", "page", "8", "--do", "click cmdInitialization", "--do", "wait 3min"});
  EXPECT_EQ(run.status, status::kOk);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Page 8 ctlCalib (VD4625FDT.ctlCalib)");
  EXPECT_TRUE(Has(lines, "  Button cmdInitialization \"Initialisation\" enabled"));
  EXPECT_TRUE(Has(lines, "  Button cmdZeroPointCalib \"Zero-point calibration\" enabled"));
  EXPECT_TRUE(Has(lines, "  Button cmdReadDynPars \"Read\" enabled"));
  EXPECT_TRUE(Has(lines, "  Field ctlParameter(0) \"Calibration status\": 254 (Successful) [OnlineValue] locked"));
  EXPECT_TRUE(Has(lines, "  Label lblComm \"Communication not active.\""));
  EXPECT_TRUE(Has(lines, "  Label lblProt \"\""));
  const std::vector<std::string> boxes = {"Message boxes:", std::string("  \"") + kAsk + "\" (style 289): OK",
                                          "  \"Initialisation finished.\" (style 64): OK"};
  // The message box list stands at the end of the output: its header, then the start question and
  // the finished message, in that order.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), boxes);
  EXPECT_EQ(run.err, std::string("[box] ") + kAsk + " -> OK\n" +
                         "[box: Initialisation] Initialisation finished. -> OK\n" + kReleased);
}

// The script's action 2 carries `lineBreakAfter`, and the test expects the connection to be lost
// before the action ends. The page must show the loss as a box and leave every action button,
// Write included, enabled.
TEST_F(CalibPageCli, AConnectionLostMidActionEndsWithItsMessageAndTheButtonsUsable) {
  const std::string profile = ProfileWith("<Action action=\"2\" lineBreakAfter=\"7\"/>");
  const CliRun run = Run({"--answer", "yes", "page", "8", "--device-profile", profile, "--do",
                          "click cmdInitialization", "--do", "wait 3min"});
  // The transactions the lost line took went unanswered.
  EXPECT_EQ(run.status, status::kIncomplete);
  const std::vector<std::string> lines = Lines(run.out);
  EXPECT_TRUE(Has(lines, "  Button cmdInitialization \"Initialisation\" enabled"));
  EXPECT_TRUE(Has(lines, "  Button cmdZeroPointCalib \"Zero-point calibration\" enabled"));
  EXPECT_TRUE(Has(lines, "  Button cmdWriteDynPars \"Write\" enabled"));
  EXPECT_TRUE(Has(lines, "  Label lblComm \"Communication not active.\""));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"Message boxes:", std::string("  \"") + kAsk + "\" (style 289): OK",
                                      "  \"The connection to the device was lost.\" (style 0): OK"}));
  // The loss appears twice on standard error: once as an error line, then as the box that tells
  // it, followed by the usual release.
  EXPECT_EQ(run.err, std::string("[box] ") + kAsk + " -> OK\n" + "[error] The connection to the device was lost.\n" +
                         "[box] The connection to the device was lost. -> OK\n" + kReleased);
}

// The script makes action 2 end with result 4. The calibration status field must show that value
// with its text, and the run must end with the cancelled box rather than the finished one.
TEST_F(CalibPageCli, AFailedInitialisationShowsTheDevicesResult) {
  const std::string profile = ProfileWith("<Action action=\"2\" result=\"4\"/>");
  const CliRun run = Run({"--answer", "yes", "page", "8", "--device-profile", profile, "--do",
                          "click cmdInitialization", "--do", "wait 3min"});
  EXPECT_EQ(run.status, status::kOk);
  const std::vector<std::string> lines = Lines(run.out);
  EXPECT_TRUE(Has(lines, "  Field ctlParameter(0) \"Calibration status\": 4 (Mechanics or pneumatics faulty) [OnlineValue] locked"));
  EXPECT_TRUE(Has(lines, "  Button cmdInitialization \"Initialisation\" enabled"));
  ASSERT_FALSE(lines.empty());
  // The cancelled box is the last line of the output, after the start question.
  EXPECT_EQ(lines.back(), "  \"Initialisation was cancelled.\" (style 16): OK");
  EXPECT_EQ(run.err, std::string("[box] ") + kAsk + " -> OK\n" +
                         "[box: Initialisation] Initialisation was cancelled. -> OK\n" + kReleased);
}

// The profile is checked before any page opens: action 3 is outside the accepted range 1..2, so
// nothing goes to standard output. Standard error is searched rather than compared, since the
// message is only part of what it holds.
TEST_F(CalibPageCli, ADamagedActionScriptIsRefused) {
  const std::string profile = ProfileWith("<Action action=\"3\"/>");
  const CliRun run = Run({"page", "8", "--device-profile", profile});
  EXPECT_EQ(run.status, status::kError);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("<Action> action 3 lies outside 1..2"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace dtm::testing
