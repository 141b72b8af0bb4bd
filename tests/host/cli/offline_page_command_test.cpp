// vd4625 page 2, the offline parameters page, on a saved data set without a
// device: each run judged by its exit status, its standard output and its
// standard error.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/session/exit_status.h"
#include "tests/host/cli/cli_driver.h"

namespace dtm::testing {
namespace {

namespace status = host::exit_status;

// The standard error of a run that changes nothing: the frame is told the communication is
// released, then that the DTM is prepared to release. Tests compare standard error with it whole,
// so any extra box, error or save request fails them.
constexpr const char* kReleased =
    "[frame] CommunicationReleased(VD4625)\n[frame] PreparedToRelease(VD4625)\n";

// Each test gets its own temporary folder and a fresh data set. The constructor saves that set by
// a whole upload, so every test starts from the same uploaded values before it overwrites or loads
// the set.
class OfflinePageCommand : public ::testing::Test {
 protected:
  OfflinePageCommand() {
    // gtest's ASSERT_ macros cannot stand in a constructor, so a failed upload is only recorded
    // here; the test still runs against whatever the file then holds.
    EXPECT_EQ(RunCli({"upload", "--save", set_.string()}, folder_).status, status::kOk);
  }
  CliRun Run(std::vector<std::string> args) {
    // Puts "page 2 --load <set>" in front of the given arguments, so each test passes only its
    // options and steps; `args` is taken by value, so the insert works on the test's own copy.
    args.insert(args.begin(), {"page", "2", "--load", set_.string()});
    return RunCli(args, folder_);
  }
  // Looks for the line whole and exact: leading blanks, quotes and the trailing state words must
  // all match.
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  TempFolder folder_;
  // Declared after `folder_` on purpose: members are initialised in declaration order, and this
  // initialiser calls `folder_.Path()`, so swapping the two would read a folder not yet made.
  std::filesystem::path set_ = folder_.Path() / "set.xml";
};

// Checks the first three lines exactly: the page, the tab strip with tab 1 selected, and the Input
// frame. It then checks that the Working range frame shows on the same tab while frames of the
// other tabs do not.
TEST_F(OfflinePageCommand, OpensOnTheInputTab) {
  const CliRun run = Run({});
  EXPECT_EQ(run.status, status::kOk);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Page 2 ctlOfflineParams (VD4625FDT.ctlOfflineParams)");
  EXPECT_EQ(lines[1], "Tabs TabStrip: 1 Input (selected) | 2 Characteristic | 3 Control values");
  EXPECT_EQ(lines[2], "Frame frmInput \"Input variable\"");
  EXPECT_TRUE(Has(lines, "Frame frmRange \"Working range\""));
  EXPECT_FALSE(Has(lines, "Frame frmCharact \"Characteristic\""));
  EXPECT_FALSE(Has(lines, "Frame frmTimes \"Transit times\""));
  EXPECT_EQ(run.err, kReleased);
}

// A data set with an infinity where a number belongs: the page shows the
// word the listing and the protocol show, never the language's "-1.#INF".
TEST_F(OfflinePageCommand, NonFiniteValueShowsItsWord) {
  // Replaces the uploaded set with a bag holding a single entry. The temporary stream is flushed
  // and closed at the end of the statement, so the file is complete before the command reads it.
  std::ofstream(set_, std::ios::trunc)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<PropertyBag version=\"1\" library=\"VD4625FDT\" deviceType=\"165/70\" format=\"1\">"
         "<Entry name=\"SC136/TotTravel\" type=\"Single\" value=\"-inf\"/></PropertyBag>";
  // Calls RunCli directly because `Run` always opens page 2; the entry sits on page 4.
  const CliRun run = RunCli({"page", "4", "--load", set_.string()}, folder_);
  EXPECT_EQ(run.status, status::kOk);
  const std::vector<std::string> lines = Lines(run.out);
  EXPECT_TRUE(Has(lines, "  Field ctlParameter(8) \"Abs. travel integral\": -Inf [CommErr] locked"))
      << run.out;
  // No spelling containing "#IN" may appear anywhere in the output, not only on the field's line.
  EXPECT_EQ(run.out.find("#IN"), std::string::npos);
  // Unlike `kReleased`, this run also shows the box saying no device is connected, and a
  // SaveRequest between the two release lines.
  EXPECT_EQ(run.err,
            "[box] No device is connected: the connection to the device could not be established. -> OK\n"
            "[frame] CommunicationReleased(VD4625)\n[frame] SaveRequest(VD4625)\n"
            "[frame] PreparedToRelease(VD4625)\n");
}

// Not-a-number in a data set is no value to send: the page shows it with
// its input error.
TEST_F(OfflinePageCommand, NotANumberShowsWithItsInputError) {
  std::ofstream(set_, std::ios::trunc)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<PropertyBag version=\"1\" library=\"VD4625FDT\" deviceType=\"165/70\" format=\"1\">"
         "<Entry name=\"SC128Tr2/Par2\" type=\"Single\" value=\"nan\"/></PropertyBag>";
  // Page 3 holds the field showing SC128Tr2/Par2; as above, it is opened without `Run`.
  const CliRun run = RunCli({"page", "3", "--load", set_.string()}, folder_);
  EXPECT_EQ(run.status, status::kOk);
  EXPECT_TRUE(Has(Lines(run.out), "  Field ctlParameter(2) \"Rated travel\": NaN mm [InputErr]"))
      << run.out;
  EXPECT_EQ(run.err, kReleased);
}

// On the Characteristic tab the editor is moved to its first point, "abc" is typed into the x
// value, and Next is clicked again. The refused entry must keep the editor on x0/y0, showing the
// text in red with its message. The same state must also reach the HTML file.
TEST_F(OfflinePageCommand, AWrongEntryKeepsTheEditorOnItsFirstPoint) {
  const std::filesystem::path file = folder_.Path() / "p.html";
  const CliRun run = Run({"--do", "tab 2", "--do", "click cmdNext", "--do", "set txtParX=abc",
                          "--do", "click cmdNext", "--html", file.string()});
  EXPECT_EQ(run.status, status::kOk);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "Tabs TabStrip: 1 Input | 2 Characteristic (selected) | 3 Control values");
  const std::vector<std::string> editor = {
      "  Button cmdPrev \"<  Back\" enabled", "  Button cmdNext \"Next  >\" enabled",
      "  Text txtParX: \"abc\" #FF0000 \"The entry is not a number.\"","  Label lblParX \"x0\"",
      "  Label lblParY \"y0\"",               "  Label lblUnitX \"%\""};
  for (const std::string& line : editor) EXPECT_TRUE(Has(lines, line)) << line;
  // The Input frame belongs to tab 1, so it must be gone once tab 2 is selected.
  EXPECT_FALSE(Has(lines, "Frame frmInput \"Input variable\""));
  EXPECT_EQ(run.err, kReleased);

  // Reads the HTML whole in binary and looks only for fragments, so layout changes elsewhere in
  // the file do not matter.
  std::ifstream in(file, std::ios::binary);
  std::stringstream html;
  html << in.rdbuf();
  for (const char* part : {"<!DOCTYPE html>", "User-defined characteristic", "x0"}) {
    EXPECT_NE(html.str().find(part), std::string::npos) << part;
  }
}

// `--lang de` must translate the tab labels and the button captions. On the editor's first point
// Back stays disabled, and Next reads "Einstellen".
TEST_F(OfflinePageCommand, GermanTexts) {
  const CliRun run = Run({"--lang", "de", "--do", "tab 2"});
  EXPECT_EQ(run.status, status::kOk);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Tabs TabStrip: 1 Eingang | 2 Kennlinie (selected) | 3 Kennwerte");
  EXPECT_TRUE(Has(lines, "  Button cmdNext \"Einstellen\" enabled"));
  EXPECT_TRUE(Has(lines, "  Button cmdPrev \"<  Zurück\" disabled"));
  EXPECT_EQ(run.err, kReleased);
}

}  // namespace
}  // namespace dtm::testing
