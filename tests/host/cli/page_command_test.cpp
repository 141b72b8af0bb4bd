// vd4625 page as a user meets it: each run judged by its exit status, its
// standard output and its standard error; and the steps it understands.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <variant>

#include "host/cli/page_command.h"
#include "host/session/exit_status.h"
#include "tests/host/cli/cli_driver.h"
#include "tests/testing/surroundings.h"

namespace dtm::testing {
namespace {

namespace status = host::exit_status;

// The first line of every page 11 run in this file.
constexpr const char* kPageLine = "Page 11 ctlMonitor (VD4625FDT.ctlMonitor)";
// The standard error tail of a run that opens page 11, changes nothing and closes it.
constexpr const char* kReleased =
    "[frame] CommunicationReleased(VD4625)\n[frame] PreparedToRelease(VD4625)\n";
// Follows a message only when the arguments or a step's text are refused before the page opens.
// Refusals raised while a step runs on the open page end with `kReleased` instead, as the table of
// refused runs shows.
constexpr const char* kUsageLines =
    "Usage: vd4625 page [OPTIONS] [function]\nRun 'vd4625 page --help' for more.\n";

// The protocol's opening: the title line and the language block.
const std::vector<std::string> kOpening = {
    "  | VD4625FDT Version 1.0.32",
    "  |",
    "  | ---- Language (VD4625) --------------------------------------",
    "  | Language-ID = 9",
    "  | Primary language ID = 9",
    "  | Secondary language ID = 0",
};

// Whether `wanted` stand in `lines` in this order (not necessarily next to
// each other).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  // Greedy match: `at` moves on when a line equals the next wanted one, and other lines are
  // skipped. With lines a, x, b, a, c and wanted a, c, `at` goes to 1 on the first a and to 2 on
  // c, so the result is true. An empty `wanted` is always true.
  std::size_t at = 0;
  for (const std::string& line : lines) {
    if (at < wanted.size() && line == wanted[at]) ++at;
  }
  return at == wanted.size();
}

// Binary mode keeps "\r\n" as written, which the saved-protocol comparison depends on.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets its own temporary folder, which the commands use as their working place.
class MonitorPage : public ::testing::Test {
 protected:
  CliRun Run(const std::vector<std::string>& args) { return RunCli(args, folder_); }
  TempFolder folder_;
};

// The whole output is compared. The list's 6 lines are exactly the six lines of `kOpening`, and
// the two buttons follow them with no box list, since nothing was asked.
TEST_F(MonitorPage, OpenedAloneShowsTitleAndLanguageBlock) {
  const CliRun run = Run({"page", "11"});
  EXPECT_EQ(run.status, status::kOk);
  std::vector<std::string> expected = {kPageLine, "Headline: Communication monitor",
                                       "List lstComm, 6 lines"};
  expected.insert(expected.end(), kOpening.begin(), kOpening.end());
  expected.push_back("Button cmdClear \"Clear\" enabled");
  expected.push_back("Button cmdSave \"Save\" enabled");
  EXPECT_EQ(Lines(run.out), expected);
  EXPECT_EQ(run.err, kReleased);
}

TEST_F(MonitorPage, UploadShowsItsProtocolWithHeadingsAndHexDumps) {
  const CliRun run = Run({"page", "11", "--do", "upload"});
  EXPECT_EQ(run.status, status::kOk);
  const std::vector<std::string> lines = Lines(run.out);
  // Guards the fixed indexes below and the slice up to index 9.
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(lines[0], kPageLine);
  // The uploaded set is not saved yet: the title carries the mark.
  EXPECT_EQ(lines[1], "Headline: Communication monitor (*)");
  EXPECT_TRUE(lines[2].starts_with("List lstComm, ")) << lines[2];
  // The six opening lines must come right after the list header, before anything the upload adds.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 9), kOpening);
  // Other protocol lines may stand between these. The split receive line shows how a dump longer
  // than sixteen bytes wraps: the seventeenth byte goes on its own line, under the first.
  EXPECT_TRUE(InOrder(lines, {
                                 "  | ---- IFDT: Upload all parameters (VD4625) -------------------",
                                 "  | *** Connect *** (VD4625)",
                                 "  | HART Command: 0",
                                 "  |      Send:    00 ",
                                 "  |      Status:  00 00",
                                 "  |      Receive: FE A5 46 05 05 01 03 01 00 01 E2 40 ",
                                 "  | Value Manufacturer = 165",
                                 "  | HART Command: 15",
                                 // seventeen bytes: the seventeenth under the first
                                 "  |      Receive: 00 00 39 42 C8 00 00 00 00 00 00 00 00 00 00 00 ",
                                 "  |               A5 ",
                             }))
      << run.out;
  EXPECT_EQ(lines.back(), "Button cmdSave \"Save\" enabled");
  // The upload's end is reported to the frame first. Because the uploaded set is unsaved, the
  // release carries a SaveRequest.
  EXPECT_EQ(run.err, std::string("[frame] UploadFinished(upload-1, true)\n"
                                 "[frame] CommunicationReleased(VD4625)\n"
                                 "[frame] SaveRequest(VD4625)\n"
                                 "[frame] PreparedToRelease(VD4625)\n"));
}

// Steps run in the order given: the wait, then Clear empties the list, including its title line,
// then the language change adds exactly one German block. That gives 5 lines: a blank line, the
// heading and three ID lines. The captions are translated too.
TEST_F(MonitorPage, StepsRunInOrderOnTheOpenPage) {
  const CliRun run =
      Run({"page", "11", "--do", "wait 3min", "--do", "click cmdClear", "--do", "language de"});
  EXPECT_EQ(run.status, status::kOk);
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                kPageLine,
                                "Headline: Kommunikationsmonitor",
                                // The language change reaches the page through the
                                // DTM and through the page's ambient locale, as a
                                // frame changes both: one change, one block.
                                "List lstComm, 5 lines",
                                "  |",
                                "  | ---- Sprache (VD4625) ---------------------------------------",
                                "  | Sprach-ID = 7",
                                "  | Primäre Sprach-ID = 7",
                                "  | Sekundäre Sprach-ID = 0",
                                "Button cmdClear \"Löschen\" enabled",
                                "Button cmdSave \"Speichern\" enabled",
                            }));
  EXPECT_EQ(run.err, kReleased);
}

TEST_F(MonitorPage, AnUploadHoldsOnlyTheLanguageBlockThePageOpensWith) {
  const CliRun run = Run({"page", "11", "--do", "upload"});
  EXPECT_EQ(run.status, status::kOk);
  const std::vector<std::string> lines = Lines(run.out);
  // Counts exact copies of the English heading; a second block added by the upload would make it
  // 2.
  const auto blocks = std::count(lines.begin(), lines.end(),
                                 std::string("  | ---- Language (VD4625) --------------------------------------"));
  EXPECT_EQ(blocks, 1);
  EXPECT_TRUE(InOrder(lines, kOpening));
  EXPECT_EQ(run.err, "[frame] UploadFinished(upload-1, true)\n[frame] CommunicationReleased(VD4625)\n"
                     "[frame] SaveRequest(VD4625)\n[frame] PreparedToRelease(VD4625)\n");
}

// A folder stands where the protocol file should go, so the save fails. The run must end with
// `kError`, and the failure must show both as a box on the page and on standard error.
TEST_F(MonitorPage, AProtocolThatCannotBeSavedEndsTheRunWithStatus1) {
  // The file's place is taken by a folder.
  const std::filesystem::path taken = folder_.Path() / "VD4625FDT.LOG";
  std::filesystem::create_directories(taken);
  const CliRun run = Run({"page", "11", "--save-as", taken.string(), "--do", "click cmdSave"});
  EXPECT_EQ(run.status, status::kError);
  const std::string log = taken.string();
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  // The path appears twice: once in the page's own text and once at the head of the underlying
  // error.
  EXPECT_EQ(lines.back(), "  \"The protocol could not be saved to the file " + log + ": " + log +
                              ": not a regular file\" (style 16): OK");
  EXPECT_EQ(run.err, "[box] The protocol could not be saved to the file " + log + ": " + log +
                         ": not a regular file -> OK\n" + kReleased);
}

// The save dialog is answered by --save-as: the protocol is written there,
// as the list shows it, with no box; without it nothing is written, and
// the run says so and fails.
TEST_F(MonitorPage, TheSaveDialogIsAnsweredByTheSaveAsFile) {
  const std::filesystem::path file = folder_.Path() / "protocol.log";
  // One save run. `written` is compared only when the status is `kOk`.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
    std::string written;  // the file, when it is written
  };
  // Also expected word for word for the German run: this message comes from the command line, not
  // from the page, and is not translated.
  const std::string unanswered =
      "vd4625 page: the page asked for a file to save to, and none was given (--save-as FILE): "
      "nothing was saved\n";
  // The file form of the protocol: CRLF line ends and no "  | " list prefix.
  const std::string opening =
      "VD4625FDT Version 1.0.32\r\n\r\n"
      "---- Language (VD4625) --------------------------------------\r\n"
      "Language-ID = 9\r\nPrimary language ID = 9\r\nSecondary language ID = 0\r\n";
  // In AnsweredTwice, the second save follows Clear, so the file must exist but be empty: the last
  // save replaced the first.
  const Case cases[] = {
      {"Answered", {"page", "11", "--save-as", file.string(), "--do", "click cmdSave"}, status::kOk,
       kReleased, opening},
      // Each save replaces the file with the protocol as it stands.
      {"AnsweredTwice",
       {"page", "11", "--save-as", file.string(), "--do", "click cmdSave", "--do", "click cmdClear",
        "--do", "click cmdSave"},
       status::kOk, kReleased, ""},
      {"Unanswered", {"page", "11", "--do", "click cmdSave"}, status::kError, unanswered + kReleased, ""},
      {"UnansweredGerman", {"page", "11", "--lang", "de", "--do", "click cmdSave"}, status::kError,
       unanswered + kReleased, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing first makes the existence check below show what this case did. Removing a file that
    // is not there is no error.
    std::filesystem::remove(file);
    const CliRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status);
    // The page is shown as it stands, with no box: the dialog was the question.
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), kPageLine);
    EXPECT_TRUE(lines.back().starts_with("Button cmdSave ")) << lines.back();
    EXPECT_EQ(run.err, c.err);
    // A case counts as answered exactly when it expects `kOk`, and the file must exist in exactly
    // those cases.
    const bool answered = c.status == status::kOk;
    EXPECT_EQ(std::filesystem::exists(file), answered);
    if (answered) {
      EXPECT_EQ(ReadFile(file), c.written);
    }
  }
}

// The HTML must hold the same page as the text: the heading, the list content with plain "\n" line
// ends, and the Clear button.
TEST_F(MonitorPage, HtmlFileHoldsTheSamePage) {
  const std::filesystem::path file = folder_.Path() / "m.html";
  const CliRun run = Run({"page", "11", "--html", file.string()});
  EXPECT_EQ(run.status, status::kOk);
  EXPECT_EQ(Lines(run.out).front(), kPageLine);
  EXPECT_EQ(run.err, kReleased);
  std::ifstream in(file, std::ios::binary);
  std::stringstream html;
  html << in.rdbuf();
  for (const char* part : {"<!DOCTYPE html>",
                           "<h1>Communication monitor</h1>",
                           "<pre class=\"list\" data-name=\"lstComm\">VD4625FDT Version 1.0.32\n\n"
                           "---- Language (VD4625) --------------------------------------\n",
                           "<button type=\"button\" data-name=\"cmdClear\">Clear</button>"}) {
    EXPECT_NE(html.str().find(part), std::string::npos) << part;
  }
}

TEST_F(MonitorPage, AnUnwritableHtmlFileFailsTheRunButTheTextIsShown) {
  // The parent folder does not exist, so the file cannot be written. The page text must still be
  // printed before the run fails, and the message comes ahead of the release lines.
  const std::string file = (folder_.Path() / "missing" / "m.html").string();
  const CliRun run = Run({"page", "11", "--html", file});
  EXPECT_EQ(run.status, status::kError);
  EXPECT_EQ(Lines(run.out).front(), kPageLine);
  EXPECT_EQ(run.err, "vd4625 page: cannot write " + file + "\n" + kReleased);
}

// Offline there is no device to upload from: the DTM refuses with a box,
// the run goes on and the page lists the box with its answer.
TEST_F(MonitorPage, ARefusedFrameRequestIsToldAndThePageStillShown) {
  // A set from an upload is loaded, so the page runs offline. The upload step is then refused by
  // the DTM with a box, the page is still printed, and the run fails.
  const std::filesystem::path set = folder_.Path() / "set.xml";
  ASSERT_EQ(Run({"upload", "--save", set.string()}).status, status::kOk);
  const CliRun run = Run({"page", "11", "--load", set.string(), "--do", "upload"});
  EXPECT_EQ(run.status, status::kError);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), kPageLine);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{
                "Message boxes:", "  \"The parameter upload cannot be started.\" (style 0): OK"}));
  // The box comes first, then the command line's note naming the refused step, then the release.
  EXPECT_EQ(run.err, std::string("[box] The parameter upload cannot be started. -> OK\n"
                                 "vd4625 page: step 'upload': the DTM refused the upload\n") +
                         kReleased);
}

// Runs that show no page: the exit status, nothing on stdout, and why.
struct RefusedCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string err;
};

// Takes `MonitorPage`'s folder and `Run`; only the case comes from the parameter.
class PageNotShown : public MonitorPage, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PageNotShown, ExitsWithItsStatusAndSaysWhy) {
  const CliRun run = Run(GetParam().args);
  EXPECT_EQ(run.status, GetParam().status);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, GetParam().err);
}

// All of these end with `kUsage`. Cases refused while reading arguments and step text end with the
// usage lines; those refused by the open page end with the release lines. In the cut cases the
// step text is kept to its first 40 characters plus "...": "click " followed by 60 x is 66
// characters, cut to "click " plus 34 x. The control name is cut to 40 x. Counted in nanoseconds,
// 2562048 h is 9,223,372,800,000,000,000, just past the largest signed 64-bit value, yet it must
// still meet the 24 h rule.
INSTANTIATE_TEST_SUITE_P(
    Table, PageNotShown,
    ::testing::Values(
        RefusedCase{"UnknownFunction", {"page", "15"}, status::kUsage,
                    std::string("vd4625 page: there is no function 15; the pages are the "
                                "functions 1 to 14\n") + kUsageLines},
        RefusedCase{"FunctionZero", {"page", "0"}, status::kUsage,
                    std::string("vd4625 page: there is no function 0; the pages are the "
                                "functions 1 to 14\n") + kUsageLines},
        RefusedCase{"NoFunction", {"page"}, status::kUsage,
                    std::string("vd4625 page: function is required\n") + kUsageLines},
        RefusedCase{"UnknownStep", {"page", "11", "--do", "jump"}, status::kUsage,
                    std::string("vd4625 page: bad step 'jump': unknown step 'jump'\n") +
                        kUsageLines},
        RefusedCase{"StepWithoutItsArgument", {"page", "11", "--do", "click"}, status::kUsage,
                    std::string("vd4625 page: bad step 'click': wrong arguments for 'click'\n") +
                        kUsageLines},
        RefusedCase{"ControlNotOnThePage", {"page", "11", "--do", "click cmdRead"},
                    status::kUsage,
                    std::string("vd4625 page: step 'click cmdRead': no control cmdRead on "
                                "ctlMonitor\n") + kReleased},
        RefusedCase{"NoFieldForThePath", {"page", "11", "--do", "set SC128Tr3/Par1=1.2"},
                    status::kUsage,
                    std::string("vd4625 page: step 'set SC128Tr3/Par1=1.2': no field on "
                                "ctlMonitor shows SC128Tr3/Par1\n") + kReleased},
        RefusedCase{"PageWithoutTabs", {"page", "11", "--do", "tab 2"}, status::kUsage,
                    std::string("vd4625 page: step 'tab 2': ctlMonitor has no tabs\n") +
                        kReleased},
        RefusedCase{"TabBeyondTheTwoOfThePage", {"page", "3", "--do", "tab 3"}, status::kUsage,
                    std::string("vd4625 page: step 'tab 3': ctlStartUp has tabs 1 and 2\n") +
                        kReleased},
        RefusedCase{"TabBeyondTheThreeOfThePage", {"page", "1", "--do", "tab 4"}, status::kUsage,
                    std::string("vd4625 page: step 'tab 4': ctlIdent has tabs 1 to 3\n") +
                        kReleased},
        RefusedCase{"LongControlNameIsCut",
                    {"page", "11", "--do", "click " + std::string(60, 'x')},
                    status::kUsage,
                    "vd4625 page: step 'click " + std::string(34, 'x') +
                        "...': no control " + std::string(40, 'x') + "... on ctlMonitor\n" +
                        kReleased},
        RefusedCase{"LongUnknownStepIsCut", {"page", "11", "--do", std::string(50, 'j')},
                    status::kUsage,
                    "vd4625 page: bad step '" + std::string(40, 'j') + "...': unknown step '" +
                        std::string(40, 'j') + "...'\n" + kUsageLines},
        RefusedCase{"WaitBeyondADay", {"page", "11", "--do", "wait 25h"}, status::kUsage,
                    std::string("vd4625 page: bad step 'wait 25h': 'wait' waits 24h at most\n") +
                        kUsageLines},
        RefusedCase{"WaitThatWouldOverflowTheClock", {"page", "11", "--do", "wait 2562048h"},
                    status::kUsage,
                    std::string("vd4625 page: bad step 'wait 2562048h': 'wait' waits 24h at "
                                "most\n") + kUsageLines}),
    [](const auto& i) { return std::string(i.param.name); });

// The steps as written after --do: one on the page, or one of the frame's.
using A = frame::PageAction::Kind;
using F = host::FrameStep::Kind;

// One step's expected reading. Fields that do not apply to its kind hold zero, empty or nullopt.
struct StepCase {
  const char* name;
  const char* text;
  // Which alternative is set decides which branch of the test checks the step: a page action or a
  // frame step.
  std::variant<A, F> kind;
  const char* target;
  const char* value;  // the text typed or searched, or the language
  std::int16_t key_code;
  // The character the key gives, or nullopt for keys such as Up or F2, and for Ctrl+letter.
  std::optional<std::int16_t> key_ascii;
  // The tab number, the menu item or the number chosen. It is 0 when the step has none.
  std::size_t number;  // a tab or a hit
  // A wait in milliseconds, after the unit is applied.
  std::int64_t wait_ms;
  // A sum of the held-key bits. Defaulting to 0 lets most rows leave it out; for example, alt+CTRL
  // gives 4 + 2 = 6.
  std::int16_t shift = 0;  // the keys held: 1 Shift, 2 Ctrl, 4 Alt
};

class StepGrammar : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepGrammar, ReadsWhatTheStepAsks) {
  const StepCase& c = GetParam();
  // ParsePageStep returns either the step or an error string; on failure the string is printed
  // with the assertion.
  const auto parsed = host::ParsePageStep(c.text);
  ASSERT_TRUE(std::holds_alternative<host::PageStep>(parsed)) << std::get<std::string>(parsed);
  const host::PageStep& step = std::get<host::PageStep>(parsed);
  // The step keeps its text as written, blanks included: " download " is stored untrimmed.
  EXPECT_EQ(step.text, c.text);
  if (const A* kind = std::get_if<A>(&c.kind)) {
    const auto* action = std::get_if<frame::PageAction>(&step.what);
    ASSERT_NE(action, nullptr) << "a step of the frame's";
    EXPECT_EQ(action->kind, *kind);
    EXPECT_EQ(action->target, c.target);
    EXPECT_EQ(action->text, c.value);
    EXPECT_EQ(action->key_code, c.key_code);
    EXPECT_EQ(action->key_ascii, c.key_ascii);
    EXPECT_EQ(action->number, c.number);
    EXPECT_EQ(action->shift, c.shift);
    // A page action has no wait, so a row giving one must be a mistake in the table itself.
    EXPECT_EQ(c.wait_ms, 0);
  } else {
    const auto* frame_step = std::get_if<host::FrameStep>(&step.what);
    ASSERT_NE(frame_step, nullptr) << "a step on the page";
    EXPECT_EQ(frame_step->kind, std::get<F>(c.kind));
    EXPECT_EQ(frame_step->language, c.value);
    EXPECT_EQ(frame_step->wait.count(), c.wait_ms);
    // Frame steps carry no target; the language, when there is one, travels in `value`.
    EXPECT_EQ(std::string(c.target), "");
  }
}

// Key rows show the mapping. Letters give the capital's code with the small letter's character, so
// "a" gives 65 and 97. Shift makes the character the capital's 65, while Ctrl drops the character.
// "Shift++" reads the last "+" as the key. Wait rows convert units: 3min is 3 × 60,000 = 180000
// ms, and 24h equals 86400000 ms, which is the inclusive upper limit.
INSTANTIATE_TEST_SUITE_P(
    Table, StepGrammar,
    ::testing::Values(
        StepCase{"Click", "click cmdRead", A::kClick, "cmdRead", "", 0, std::nullopt, 0, 0},
        StepCase{"ClickOnArrayMember", "click ctlParameter(3)", A::kClick, "ctlParameter(3)", "",
                 0, std::nullopt, 0, 0},
        StepCase{"SetPath", "set SC128Tr3/Par1=1.2", A::kSet, "SC128Tr3/Par1", "1.2", 0,
                 std::nullopt, 0, 0},
        StepCase{"SetKeepsBlanksOfTheValue", "set txtTag= TV 101", A::kSet, "txtTag", " TV 101",
                 0, std::nullopt, 0, 0},
        StepCase{"SetEmpty", "set txtTag=", A::kSet, "txtTag", "", 0, std::nullopt, 0, 0},
        StepCase{"KeyEnter", "key txtX Enter", A::kKey, "txtX", "", 13, std::int16_t{13}, 0, 0},
        StepCase{"KeyNamesIgnoreCase", "key txtX escape", A::kKey, "txtX", "", 27,
                 std::int16_t{27}, 0, 0},
        StepCase{"KeyWithoutCharacter", "key txtX Up", A::kKey, "txtX", "", 38, std::nullopt, 0,
                 0},
        StepCase{"FunctionKey", "key txtX F2", A::kKey, "txtX", "", 113, std::nullopt, 0, 0},
        StepCase{"OneLetter", "key txtX a", A::kKey, "txtX", "", 65, std::int16_t{97}, 0, 0},
        StepCase{"OneDigit", "key txtX 7", A::kKey, "txtX", "", 55, std::int16_t{55}, 0, 0},
        StepCase{"ShiftF1", "key ctlParameter(0) Shift+F1", A::kKey, "ctlParameter(0)", "", 112,
                 std::nullopt, 0, 0, 1},
        StepCase{"HeldKeysInAnyOrderAndCase", "key txtX alt+CTRL+Up", A::kKey, "txtX", "", 38,
                 std::nullopt, 0, 0, 6},
        StepCase{"ShiftLetterInCapitals", "key txtX Shift+a", A::kKey, "txtX", "", 65,
                 std::int16_t{65}, 0, 0, 1},
        StepCase{"CtrlLetterWithoutCharacter", "key txtX Ctrl+a", A::kKey, "txtX", "", 65,
                 std::nullopt, 0, 0, 2},
        StepCase{"PlusAlone", "key txtX +", A::kKey, "txtX", "", 43, std::int16_t{43}, 0, 0},
        StepCase{"ShiftPlus", "key txtX Shift++", A::kKey, "txtX", "", 43, std::int16_t{43}, 0, 0, 1},
        StepCase{"MenuItem", "menu ctlParameter(0) 1", A::kMenu, "ctlParameter(0)", "", 0,
                 std::nullopt, 1, 0},
        StepCase{"Tab", "tab 2", A::kTab, "", "", 0, std::nullopt, 2, 0},
        StepCase{"TabOfAStrip", "tab ctlOfflineParams.TabStrip 3", A::kTab, "ctlOfflineParams.TabStrip",
                 "", 0, std::nullopt, 3, 0},
        StepCase{"SearchKeepsInnerBlanks", "search  Rated  travel ", A::kSearch, "", "Rated  travel", 0,
                 std::nullopt, 0, 0},
        StepCase{"Choose", "choose 12", A::kChoose, "", "", 0, std::nullopt, 12, 0},
        StepCase{"WaitMilliseconds", "wait 500ms", F::kWait, "", "", 0, std::nullopt, 0, 500},
        StepCase{"WaitSeconds", "wait 5s", F::kWait, "", "", 0, std::nullopt, 0, 5000},
        StepCase{"WaitMinutes", "wait 3min", F::kWait, "", "", 0, std::nullopt, 0, 180000},
        StepCase{"WaitHours", "wait 1h", F::kWait, "", "", 0, std::nullopt, 0, 3600000},
        StepCase{"WaitADayInHours", "wait 24h", F::kWait, "", "", 0, std::nullopt, 0, 86400000},
        StepCase{"WaitADayInMilliseconds", "wait 86400000ms", F::kWait, "", "", 0, std::nullopt, 0,
                 86400000},
        StepCase{"Upload", "upload", F::kUpload, "", "", 0, std::nullopt, 0, 0},
        StepCase{"Download", " download ", F::kDownload, "", "", 0, std::nullopt, 0, 0},
        StepCase{"Language", "language de", F::kLanguage, "", "de", 0, std::nullopt, 0, 0}),
    [](const auto& i) { return std::string(i.param.name); });

// Step text and the exact error message the parser must return for it.
struct BadStepCase {
  const char* name;
  const char* text;
  const char* error;
};

class BadStep : public ::testing::TestWithParam<BadStepCase> {};

// The parser's message alone. The command line adds "bad step '...': " in front, as the
// refused-run table shows.
TEST_P(BadStep, SaysWhatIsWrong) {
  const auto parsed = host::ParsePageStep(GetParam().text);
  ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
  EXPECT_EQ(std::get<std::string>(parsed), GetParam().error);
}

// The limit is 86400000 ms inclusive: 86400001ms and 1441min, which is 86,460,000 ms, are refused.
// A number too large for any whole type still gets the 24 h message. A negative value, a missing
// unit or an unknown unit instead gets the time-format message. A held key named twice, a held key
// with nothing after it, or an unknown held key is reported as an unknown key, with the whole key
// text.
INSTANTIATE_TEST_SUITE_P(
    Table, BadStep,
    ::testing::Values(
        BadStepCase{"Empty", "", "an empty step"},
        BadStepCase{"Unknown", "press cmdRead", "unknown step 'press'"},
        BadStepCase{"ClickTwoNames", "click a b", "wrong arguments for 'click'"},
        BadStepCase{"SetWithoutEquals", "set txtTag", "'set' wants TARGET=VALUE"},
        BadStepCase{"SetWithoutTarget", "set =1", "'set' wants TARGET=VALUE"},
        BadStepCase{"SetTargetWithBlank", "set a b=1", "'set' wants TARGET=VALUE"},
        BadStepCase{"UnknownKey", "key txtX Enterr", "unknown key 'Enterr'"},
        BadStepCase{"FunctionKeyBeyondTwelve", "key txtX F13", "unknown key 'F13'"},
        BadStepCase{"KeyHeldTwice", "key txtX Shift+shift+F1", "unknown key 'Shift+shift+F1'"},
        BadStepCase{"HeldKeyAlone", "key txtX Shift+", "unknown key 'Shift+'"},
        BadStepCase{"HeldKeyOfAnotherName", "key txtX Win+F1", "unknown key 'Win+F1'"},
        BadStepCase{"MenuItemZero", "menu ctlParameter(0) 0", "'menu' wants a menu item number from 1"},
        BadStepCase{"MenuItemNoNumber", "menu ctlParameter(0) help",
                    "'menu' wants a menu item number from 1"},
        BadStepCase{"MenuWithoutItem", "menu ctlParameter(0)", "wrong arguments for 'menu'"},
        BadStepCase{"TabZero", "tab 0", "'tab' wants a tab number from 1"},
        BadStepCase{"TabNoNumber", "tab two", "'tab' wants a tab number from 1"},
        BadStepCase{"WaitWithoutUnit", "wait 5", "'wait' wants a time such as 500ms, 5s, 3min or 1h"},
        BadStepCase{"WaitUnknownUnit", "wait 5d", "'wait' wants a time such as 500ms, 5s, 3min or 1h"},
        BadStepCase{"WaitNegative", "wait -5s", "'wait' wants a time such as 500ms, 5s, 3min or 1h"},
        BadStepCase{"WaitJustBeyondADay", "wait 86400001ms", "'wait' waits 24h at most"},
        BadStepCase{"WaitBeyondADayInMinutes", "wait 1441min", "'wait' waits 24h at most"},
        BadStepCase{"WaitHoursThatOverflowTheClock", "wait 2562048h", "'wait' waits 24h at most"},
        BadStepCase{"WaitSecondsForYears", "wait 50000000s", "'wait' waits 24h at most"},
        BadStepCase{"WaitBeyondAnyWholeNumber", "wait 99999999999999999999999999s",
                    "'wait' waits 24h at most"},
        BadStepCase{"UploadWithArgument", "upload all", "wrong arguments for 'upload'"},
        BadStepCase{"LanguageUnknown", "language fr", "'language' wants de or en"}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace dtm::testing
