// vd4625 page as a person works it: numbers in the locale of the chosen
// language, typing that a locked field refuses, the measured-value page's
// operating mode written as typed, the pages the offline container hosts,
// and the parameter search. Each run is judged by its exit status, its
// standard output and its standard error.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/session/exit_status.h"
#include "tests/host/cli/cli_driver.h"
#include "tests/testing/surroundings.h"

namespace dtm::testing {
namespace {

namespace status = host::exit_status;

// Expected end of standard error for a run that leaves nothing changed: the frame notices printed
// after the steps, with no SaveRequest between the two release notices.
constexpr const char* kReleased =
    "[frame] CommunicationReleased(VD4625)\n[frame] PreparedToRelease(VD4625)\n";
// End of standard error for a run the frame treats as changed: a SaveRequest sits between the two
// release notices. Each test picks one of the two by whether its steps should leave a change
// behind.
constexpr const char* kReleasedAfterChange =
    "[frame] CommunicationReleased(VD4625)\n[frame] SaveRequest(VD4625)\n"
    "[frame] PreparedToRelease(VD4625)\n";

// Returns the first output line that holds the fragment, or an empty string when none does. A
// field missing from the page then fails the comparison with an empty actual value instead of
// throwing.
std::string LineWith(const std::string& out, const std::string& part) {
  for (const std::string& line : Lines(out)) {
    if (line.find(part) != std::string::npos) return line;
  }
  return "";
}

// The HART requests of a trace, "cmd=131 data=41 01".
std::vector<std::string> Requests(const std::string& err) {
  std::vector<std::string> requests;
  for (const std::string& line : Lines(err)) {
    // Only lines that begin with the trace prefix count. The seven characters of "HART > " are cut
    // off, which leaves the "cmd=... data=..." form that the tables compare against.
    if (line.starts_with("HART > ")) requests.push_back(line.substr(7));
  }
  return requests;
}

// Each test gets its own temporary folder. Run hands that folder to every invocation, so runs
// within one test share it while separate tests stay apart.
class PersonOnPage : public ::testing::Test {
 protected:
  CliRun Run(const std::vector<std::string>& args) { return RunCli(args, folder_); }
  TempFolder folder_;
};

// ---- numbers in the user's locale -------------------------------------------------------------

struct FieldCase {
  // Becomes the suffix of the generated test's name.
  const char* name;
  const char* lang;
  const char* typed;
  const char* line;     // the dead band's line as shown after the download
  const char* request;  // the download's write of it: the stored value's bytes; "" for none
};

// Every case opens page 2 in its language and types into the same dead band field. A case with an
// empty request expects the [InputErr] tag and no matching write, and the refused text stays on
// display exactly as typed.
const FieldCase kFieldCases[] = {
    {"GermanDecimalComma", "de", "0,7", "  Field ctlParameter(41) \"Tote Zone\": 0,7 % [OnlineValue]",
     "cmd=129 data=16 3F 33 33 33"},
    {"GermanTwoCommasRefused", "de", "1,2,3",
     "  Field ctlParameter(41) \"Tote Zone\": 1,2,3 % [InputErr]", ""},
    {"GermanWordRefused", "de", "abc", "  Field ctlParameter(41) \"Tote Zone\": abc % [InputErr]", ""},
    {"EnglishDecimalPoint", "en", "0.7", "  Field ctlParameter(41) \"Dead band\": 0.7 % [OnlineValue]",
     "cmd=129 data=16 3F 33 33 33"},
    {"EnglishWordRefused", "en", "abc", "  Field ctlParameter(41) \"Dead band\": abc % [InputErr]", ""},
    // The fields never group digits: a grouping mark or the other
    // language's decimal mark makes no number.
    {"EnglishCommaRefused", "en", "0,7", "  Field ctlParameter(41) \"Dead band\": 0,7 % [InputErr]", ""},
    {"EnglishCommaBetweenDigitsRefused", "en", "2,5",
     "  Field ctlParameter(41) \"Dead band\": 2,5 % [InputErr]", ""},
    {"GermanPointRefused", "de", "2.000", "  Field ctlParameter(41) \"Tote Zone\": 2.000 % [InputErr]",
     ""},
    {"GermanGroupedRefused", "de", "1.234,5",
     "  Field ctlParameter(41) \"Tote Zone\": 1.234,5 % [InputErr]", ""},
};

class TypedNumber : public PersonOnPage, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(TypedNumber, IsReadAndShownInTheLanguagesLocale) {
  const FieldCase& c = GetParam();
  // --trace puts the HART requests on standard error, where Requests reads them. Tab 3 brings the
  // field into view before it is set, and the download runs last, after the typed value.
  const CliRun run = Run({"page", "2", "--lang", c.lang, "--trace", "--do", "tab 3", "--do",
                          std::string("set ctlParameter(41)=") + c.typed, "--do", "download"});
  // The whole line is compared, so the label's language, the shown text and the state tag in
  // brackets all count.
  EXPECT_EQ(LineWith(run.out, "ctlParameter(41)"), c.line) << run.out;
  const std::vector<std::string> requests = Requests(run.err);
  bool written = false;
  // Once any request matches the expected one exactly, written becomes true, and the || keeps it
  // true for the rest of the loop.
  for (const std::string& request : requests) written = written || request == c.request;
  // A non-empty expected request must appear in the trace. An empty one means the refused entry
  // must produce no match at all.
  EXPECT_EQ(written, *c.request != '\0') << run.err;
}

// Each instance is named after its case, e.g.
// Table/TypedNumber.IsReadAndShownInTheLanguagesLocale/GermanDecimalComma.
INSTANTIATE_TEST_SUITE_P(Table, TypedNumber, ::testing::ValuesIn(kFieldCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PersonOnPage, GermanFieldShowsTheDeviceValueWithADecimalComma) {
  // No --trace is given here, so standard error carries only the release notices.
  const CliRun run = Run({"page", "2", "--lang", "de", "--do", "tab 3"});
  EXPECT_EQ(run.status, status::kOk);
  // The value read from the device is shown with a decimal comma, "1,2", under the German label.
  EXPECT_EQ(LineWith(run.out, "ctlParameter(40)"),
            "  Field ctlParameter(40) \"KP_Y1 Zuluft\": 1,2 [Initial]");
  EXPECT_EQ(run.err, kReleased);
}

TEST_F(PersonOnPage, LanguageChangeOnTheOpenPageShowsItsNumbersInTheNewLocale) {
  // The run opens in the default language and switches after the tab is shown. The expected line
  // is the same one that a run opened in German shows.
  const CliRun run = Run({"page", "2", "--do", "tab 3", "--do", "language de"});
  EXPECT_EQ(run.status, status::kOk);
  EXPECT_EQ(LineWith(run.out, "ctlParameter(40)"),
            "  Field ctlParameter(40) \"KP_Y1 Zuluft\": 1,2 [Initial]");
  EXPECT_EQ(run.err, kReleased);
}

struct EditorCase {
  const char* name;
  const char* lang;
  const char* typed;
  const char* label;  // the point shown after Next: y1 when the entry was taken
};

// Each case sets ctlParameter(20) to 5, clicks Next, types y and clicks Next again. The label
// reads y1 only when the editor accepted the entry and moved on; it stays y0 when the entry was
// refused.
const EditorCase kEditorCases[] = {
    {"GermanCommaTaken", "de", "12,5", "  Label lblParY \"y1\""},
    {"GermanPointRefused", "de", "12.5", "  Label lblParY \"y0\""},
    {"GermanWordRefused", "de", "abc", "  Label lblParY \"y0\""},
    {"EnglishPointTaken", "en", "12.5", "  Label lblParY \"y1\""},
    {"EnglishCommaRefused", "en", "12,5", "  Label lblParY \"y0\""},
    {"GermanPointInASmallNumberRefused", "de", "1.5", "  Label lblParY \"y0\""},
    {"EnglishCommaInASmallNumberRefused", "en", "1,5", "  Label lblParY \"y0\""},
};

class EditorEntry : public PersonOnPage, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(EditorEntry, IsReadInTheLanguagesLocale) {
  const EditorCase& c = GetParam();
  // The order matters: the first Next follows the setting of ctlParameter(20), and the typed y
  // comes before the second Next.
  const CliRun run = Run({"page", "2", "--lang", c.lang, "--do", "tab 2", "--do",
                          "set ctlParameter(20)=5", "--do", "click cmdNext", "--do",
                          std::string("set txtParY=") + c.typed, "--do", "click cmdNext"});
  EXPECT_EQ(run.status, status::kOk);
  EXPECT_EQ(LineWith(run.out, "lblParY"), c.label) << run.out;
  // Every case, whether its entry was taken or refused, expects the SaveRequest ending.
  EXPECT_EQ(run.err, kReleasedAfterChange);
}

INSTANTIATE_TEST_SUITE_P(Table, EditorEntry, ::testing::ValuesIn(kEditorCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PersonOnPage, EditorShowsATakenGermanPointWithItsComma) {
  // After the entry is taken, Prev goes back to the first point so that its text box can be read
  // again.
  const CliRun run =
      Run({"page", "2", "--lang", "de", "--do", "tab 2", "--do", "set ctlParameter(20)=5", "--do",
           "click cmdNext", "--do", "set txtParY=12,5", "--do", "click cmdNext", "--do",
           "click cmdPrev"});
  EXPECT_EQ(run.status, status::kOk);
  // The accepted value comes back exactly as typed, with its comma. The y0 label shows that the
  // editor is back at the first point.
  EXPECT_EQ(LineWith(run.out, "txtParY"), "  Text txtParY: \"12,5\"");
  EXPECT_EQ(LineWith(run.out, "lblParY"), "  Label lblParY \"y0\"");
  EXPECT_EQ(run.err, kReleasedAfterChange);
}

// ---- one way to type ----------------------------------------------------------------------------

TEST_F(PersonOnPage, LockedFieldTakesNoTyping) {
  // On tab 3, ctlParameter(47) is locked.
  const CliRun run = Run({"page", "2", "--do", "tab 3", "--do", "set ctlParameter(47)=5"});
  // A refused step is a usage error. Nothing reaches standard output, and standard error holds the
  // step's message followed by the ending of an unchanged run.
  EXPECT_EQ(run.status, status::kUsage);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, std::string("vd4625 page: step 'set ctlParameter(47)=5': ctlParameter(47) "
                                 "is locked\n") +
                         kReleased);
}

TEST_F(PersonOnPage, LockedTextBoxTakesNoTyping) {
  // Without the steps that EditorEntry runs first, txtParY on tab 2 refuses typing.
  const CliRun run = Run({"page", "2", "--do", "tab 2", "--do", "set txtParY=5"});
  EXPECT_EQ(run.status, status::kUsage);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            std::string("vd4625 page: step 'set txtParY=5': txtParY is locked\n") + kReleased);
}

// A control the user clicks takes no text: a button, a frame, a command field.
TEST_F(PersonOnPage, SetOnAControlWithoutTextIsAUsageError) {
  // Each case names the page that holds the control and the ending its run must have.
  struct Case {
    const char* name;
    const char* page;
    const char* control;
    const char* released;
  };
  const Case cases[] = {
      {"Button", "2", "cmdNext", kReleased},
      {"Frame", "7", "frmRange", kReleasedAfterChange},
      {"CommandField", "8", "ctlParameter(1)", kReleasedAfterChange},
  };
  // Each case is a run of its own. SCOPED_TRACE adds the case name to any failure, so the cases in
  // the loop can be told apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string step = std::string("set ") + c.control + "=5";
    const CliRun run = Run({"page", c.page, "--do", step});
    EXPECT_EQ(run.status, status::kUsage);
    EXPECT_EQ(run.out, "");
    // The message quotes the step, names the control and says to click it. On pages 7 and 8 the
    // run still ends with the SaveRequest ending, even though the step is refused.
    EXPECT_EQ(run.err, "vd4625 page: step '" + step + "': " + c.control +
                           " takes no text: click it\n" + c.released);
  }
}

// The position transmitter test's value is a command's field that shows a
// value of the device: it takes typing, in the language's locale, and the
// test writes what was typed.
TEST_F(PersonOnPage, ThePositionTransmitterTestWritesTheTypedValue) {
  struct Case {
    const char* lang;
    const char* typed;
    const char* shown;
    const char* written;
  };
  // Each case gives the typed value, the form it is shown in, and the one request the run must
  // send.
  const Case cases[] = {
      {"en", "50", "50 %", "cmd=129 data=33 42 48 00 00"},
      {"de", "12,5", "12,5 %", "cmd=129 data=33 41 48 00 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    // --answer yes confirms the question that the click raises. The 30 s wait lets the test run
    // its course before the page is printed.
    const CliRun run = Run({"page", "10", "--lang", c.lang, "--answer", "yes", "--trace", "--do",
                            std::string("set ctlParameter(1)=") + c.typed, "--do",
                            "click cmdTestPositTrans", "--do", "wait 30s"});
    EXPECT_EQ(run.status, status::kOk);
    // The shown value is matched between ": " and the following space. A value that merely begins
    // with the expected text, such as "12,55 %", therefore does not pass.
    EXPECT_NE(LineWith(run.out, "ctlParameter(1)").find(std::string(": ") + c.shown + " "), std::string::npos)
        << run.out;
    std::vector<std::string> writes;
    for (const std::string& request : Requests(run.err)) {
      // Only requests that start with "cmd=129 " are kept. The vector must hold exactly the
      // expected one, so a second such request or a different payload fails.
      if (request.starts_with("cmd=129 ")) writes.push_back(request);
    }
    EXPECT_EQ(writes, std::vector<std::string>{c.written}) << run.err;
  }
}

// Whatever time passes between typing and Write, the mode typed is written.
class OperatingModeWrite : public PersonOnPage,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(OperatingModeWrite, SendsTheTypedMode) {
  std::vector<std::string> args = {"page", "4", "--trace", "--do", "set ctlParameter(9)=1"};
  // An empty parameter adds no wait step, so the click follows the typing at once.
  if (*GetParam() != '\0') args.insert(args.end(), {"--do", std::string("wait ") + GetParam()});
  args.insert(args.end(), {"--do", "click cmdWriteOpMode"});
  const CliRun run = Run(args);
  EXPECT_EQ(run.status, status::kOk);
  std::vector<std::string> writes;
  for (const std::string& request : Requests(run.err)) {
    if (request.starts_with("cmd=131 ")) writes.push_back(request);
  }
  // For every timing, exactly one "cmd=131 " request must be sent, carrying the payload "41 01".
  EXPECT_EQ(writes, std::vector<std::string>{"cmd=131 data=41 01"}) << run.err;
}

// The timings run from no wait up to a minute, with 3900ms, 4s and 5s set close around four
// seconds.
INSTANTIATE_TEST_SUITE_P(Timings, OperatingModeWrite,
                         ::testing::Values("", "100ms", "3900ms", "4s", "5s", "1min"),
                         [](const auto& i) {
                           // The empty parameter has no text to name it, so it is called "AtOnce".
                           // Other values are used as given: "100ms" gives "After100ms".
                           std::string name = *i.param ? i.param : "AtOnce";
                           return "After" + name;
                         });

// ---- the pages of the offline container -------------------------------------------------------

TEST_F(PersonOnPage, ContainerStepReachesTheShownChildsControl) {
  // The field lives in a child of the page 12 container, yet the step names it without a path. The
  // deeper indentation of the expected line shows that it is nested a level down.
  const CliRun run = Run({"page", "12", "--do", "tab 2", "--do", "set ctlParameter(4)=98"});
  EXPECT_EQ(run.status, status::kOk);
  // After the step the state tag reads [Changed], and the run ends with the changed ending.
  EXPECT_EQ(LineWith(run.out, "ctlParameter(4)"),
            "    Field ctlParameter(4) \"End position at high w\": 98 % [Changed]");
  EXPECT_EQ(run.err, kReleasedAfterChange);
}

TEST_F(PersonOnPage, ChildsTabStripIsItsOwn) {
  // "tab 2" selects the container's tab. The dotted "tab ctlOfflineParams.TabStrip 2" selects a
  // tab on the child's own strip, and then cmdNext is clicked.
  const CliRun run = Run({"page", "12", "--do", "tab 2", "--do", "tab ctlOfflineParams.TabStrip 2",
                          "--do", "click cmdNext"});
  EXPECT_EQ(run.status, status::kOk);
  const std::vector<std::string> lines = Lines(run.out);
  // This guards the indexing below, so a short output fails the test instead of reading past the
  // end of the vector.
  ASSERT_GE(lines.size(), 5u);
  // The container's strip (top level) and the child's strip (indented) both show tab 2 selected
  // after the click.
  EXPECT_EQ(lines[2], "Tabs TabStrip: 1 Identification | 2 Parameters (selected) | 3 Start-up");
  EXPECT_EQ(lines[4], "  Tabs TabStrip: 1 Input | 2 Characteristic (selected) | 3 Control values");
  EXPECT_EQ(LineWith(run.out, "cmdNext"), "    Button cmdNext \"Next  >\" enabled");
  EXPECT_EQ(run.err, kReleased);
}

TEST_F(PersonOnPage, DottedPathNamesAHiddenChildsControl) {
  // The start-up page is not shown: its control is named by its path.
  const CliRun shown = Run({"page", "12", "--do", "click ctlOfflineParams.cmdNext"});
  // A dotted path to a hidden control is refused as a usage error. The message names only the last
  // part of the path.
  EXPECT_EQ(shown.status, status::kUsage);
  EXPECT_EQ(shown.out, "");
  EXPECT_EQ(shown.err, std::string("vd4625 page: step 'click ctlOfflineParams.cmdNext': cmdNext is "
                                   "hidden or disabled and cannot take the focus\n") +
                           kReleased);
  // An unknown first part is refused as well. This message names the whole path and the page's
  // control, ctlOffline.
  const CliRun unknown = Run({"page", "12", "--do", "click ctlNone.cmdNext"});
  EXPECT_EQ(unknown.status, status::kUsage);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err,
            std::string("vd4625 page: step 'click ctlNone.cmdNext': no control ctlNone.cmdNext on "
                        "ctlOffline\n") +
                kReleased);
}

// ---- the parameter search -----------------------------------------------------------------------

TEST_F(PersonOnPage, SearchListsTheMatchingParameters) {
  // A search text may contain a space; it still forms one step.
  const CliRun run = Run({"page", "14", "--do", "search Rated travel"});
  EXPECT_EQ(run.status, status::kOk);
  // The output is the page line, the headline and the search box with its text, then one numbered
  // line per hit. Each hit line gives the label and the tabs that lead to it, joined by U+203A.
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                "Page 14 ctlSearch (VD4625FDT.ctlSearch)",
                                "Headline: Parameter search",
                                "Search ctlDTMSearch: \"Rated travel\"",
                                // Once, though two pages of the function hold it,
                                // with the tabs that show it.
                                "  1 Rated travel | Offline parameterization \u203A Identification \u203A "
                                "Ident. actuator / valve",
                            }));
  EXPECT_EQ(run.err, kReleased);
}

// What a person types finds the field whatever the case of its letters.
TEST_F(PersonOnPage, GermanSearchIgnoresTheCaseOfUmlauts) {
  // The same word typed in lower case and in upper case, umlaut included, must give the same two
  // hits.
  for (const char* typed : {"search übersetzung", "search ÜBERSETZUNG"}) {
    SCOPED_TRACE(typed);
    const CliRun run = Run({"page", "14", "--lang", "de", "--do", typed});
    EXPECT_EQ(run.status, status::kOk);
    const std::vector<std::string> lines = Lines(run.out);
    // The first three lines (page, headline, search box) are skipped, so only the numbered hits
    // are compared.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()),
              (std::vector<std::string>{
                  "  1 Übersetzung Code | Offline-Parametrierung \u203A Inbetriebnahme \u203A Inbetriebnahme",
                  "  2 Übersetzung Länge | Offline-Parametrierung \u203A Inbetriebnahme \u203A Inbetriebnahme",
              }));
  }
}

TEST_F(PersonOnPage, GermanSearchSaysNoneMatched) {
  // A search that matches nothing still exits with kOk and prints one German line in place of
  // hits.
  const CliRun run = Run({"page", "14", "--lang", "de", "--do", "search Nennhub zzz"});
  EXPECT_EQ(run.status, status::kOk);
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                "Page 14 ctlSearch (VD4625FDT.ctlSearch)",
                                "Headline: Parametersuche",
                                "Search ctlDTMSearch: \"Nennhub zzz\"",
                                "  Kein Parameter passt zur Suche.",
                            }));
  EXPECT_EQ(run.err, kReleased);
}

TEST_F(PersonOnPage, ChosenHitOpensItsPageOnTheField) {
  // Hits are numbered from 1, in the order they are listed.
  const CliRun run = Run({"page", "14", "--do", "search Rated travel", "--do", "choose 1"});
  EXPECT_EQ(run.status, status::kOk);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 5u);
  // Choosing the hit leaves page 14. Page 12 is printed with the container's tab 1 and the child's
  // tab 3 selected, the same tabs the hit line named.
  EXPECT_EQ(lines[0], "Page 12 ctlOffline (VD4625FDT.ctlOffline)");
  EXPECT_EQ(lines[2], "Tabs TabStrip: 1 Identification (selected) | 2 Parameters | 3 Start-up");
  EXPECT_EQ(lines[4],
            "  Tabs TabStrip: 1 Ident. operating unit | 2 Ident. positioner | 3 Ident. actuator / "
            "valve (selected)");
  // The chosen field shows its value from the device and is locked. The run ends with the
  // unchanged ending.
  EXPECT_EQ(LineWith(run.out, "ctlParameter(43)"),
            "    Field ctlParameter(43) \"Rated travel\": 15 mm [Initial] locked");
  EXPECT_EQ(run.err, kReleased + std::string());
}

TEST_F(PersonOnPage, ChoosingAHitTheSearchLacksIsAUsageError) {
  // The search lists only one hit, so "choose 3" names nothing. It is a usage error, with empty
  // standard output.
  const CliRun run = Run({"page", "14", "--do", "search Rated travel", "--do", "choose 3"});
  EXPECT_EQ(run.status, status::kUsage);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            std::string("vd4625 page: step 'choose 3': the search has no hit 3\n") + kReleased);
}

// ---- the headline's pictures ----------------------------------------------------------------

// A click on the manual picture is the page's own step: the manual of the
// page's language is not installed, and the run says so; the logo's click
// names the maker's address, which a command line cannot open itself.
TEST_F(PersonOnPage, TheManualsClickSaysItIsNotInstalledAndTheLogosNamesItsAddress) {
  // An install folder is built that holds only links to the real install's XMLData and profiles
  // folders. The page finds its data there, but no manual file.
  const std::filesystem::path install = folder_.Path() / "install";
  std::filesystem::create_directories(install);
  for (const char* folder : {"XMLData", "profiles"}) {
    std::filesystem::create_directory_symlink(InstallFolder() / folder, install / folder);
  }
  // Each language is its own run against the same prepared folder.
  for (const std::string lang : {"en", "de"}) {
    SCOPED_TRACE(lang);
    // Here --lang comes before the subcommand. The empty third argument passes no device hook, and
    // the fourth sets VD4625_INSTALL to the prepared folder for this run.
    const CliRun run = RunCli({"--lang", lang, "page", "7", "--do", "click ctlHeadline.Image1", "--do",
                               "click ctlHeadline.imgLogo"},
                              folder_, {}, {{"VD4625_INSTALL", install.string()}});
    EXPECT_EQ(run.status, status::kOk);
    // Only the first line of standard output is checked.
    EXPECT_TRUE(run.out.starts_with("Page 7 ctlOnlineParams (VD4625FDT.ctlOnlineParams)\n")) << run.out;
    // The manual's path is built from the language, e.g. install/e52071de.pdf for "de". The logo's
    // message follows, then the changed ending.
    EXPECT_EQ(run.err, "vd4625 page: Nothing opened: " + (install / ("e52071" + lang + ".pdf")).string() +
                           " is not installed on this machine\n"
                           "vd4625 page: To be opened in a web browser: http://www.veldar.example\n" +
                           kReleasedAfterChange);
  }
}

}  // namespace
}  // namespace dtm::testing
