// vd4625 page 7 and page 1: the online parameters and identification pages
// against the simulated positioner, each run judged by its exit status, its
// standard output and its standard error.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "host/session/exit_status.h"
#include "tests/host/cli/cli_driver.h"

namespace dtm::testing {
namespace {

namespace status = host::exit_status;

// On page 7 runs, stderr ends with these three frame lines, and in many tests they are all it
// holds. Page 1 runs print no SaveRequest line, as the identification test shows.
constexpr const char* kReleased =
    "[frame] CommunicationReleased(VD4625)\n[frame] SaveRequest(VD4625)\n"
    "[frame] PreparedToRelease(VD4625)\n";

// The line of a field in the text rendering, "" when there is none.
std::string FieldLine(const std::string& out, const std::string& field) {
  // The name must be followed by a space, so only a line for exactly that field matches. The first
  // such line wins. An empty result is used elsewhere to assert that a field is absent.
  for (const std::string& line : Lines(out)) {
    if (line.find("Field " + field + " ") != std::string::npos) return line;
  }
  return "";
}

// This is the fixture for both pages. Run ties each CLI call to the test's own TempFolder.
class ParameterPages : public ::testing::Test {
 protected:
  CliRun Run(const std::vector<std::string>& args) { return RunCli(args, folder_); }
  // The profile sets WriteProtect to 1, so the simulated device refuses parameter writes.
  std::string WriteProtectedProfile() {
    const std::filesystem::path file = folder_.Path() / "protected.xml";
    std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<DeviceProfile version=\"1\">\n  <WriteProtect>1</WriteProtect>\n"
                           "</DeviceProfile>\n";
    return file.string();
  }
  TempFolder folder_;
};

TEST_F(ParameterPages, OnlineParametersOpenWithTheDevicesValues) {
  const CliRun run = Run({"page", "7"});
  EXPECT_EQ(run.status, status::kOk);
  const std::vector<std::string> lines = Lines(run.out);
  // This check guards the fixed indexes below, so a short output fails cleanly instead of reading
  // past the end.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Page 7 ctlOnlineParams (VD4625FDT.ctlOnlineParams)");
  EXPECT_EQ(lines[2], "Frame frmIdentOperUnit \"Identification of the operating unit\"");
  EXPECT_EQ(lines[3], "  Field ctlParameter(0) \"Tag\": 4625_1 [OnlineValue]");
  EXPECT_EQ(FieldLine(run.out, "ctlParameter(13)"),
            "  Field ctlParameter(13) \"KP_Y1 supply air\": 1.2 [OnlineValue]");
  // The last two lines of page 7 are always its Read and Write buttons, both enabled.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"Button cmdReadDynPars \"Read\" enabled",
                                      "Button cmdWriteDynPars \"Write\" enabled"}));
  // When nothing goes wrong, stderr holds nothing but the release frames.
  EXPECT_EQ(run.err, kReleased);
}

// What field 13 shows after the steps.
struct StepsCase {
  const char* name;
  std::vector<std::string> steps;
  const char* field;
};

// This combines the ParameterPages fixture with a StepsCase parameter, so each row runs against
// its own TempFolder.
class OnlineSteps : public ParameterPages, public ::testing::WithParamInterface<StepsCase> {};

TEST_P(OnlineSteps, FieldShowsWhereItsValueStands) {
  std::vector<std::string> args = {"page", "7"};
  // The steps are passed in their given order, and that order decides the outcome. For example,
  // write and then read gives 2.5, while read alone gives 1.2 back.
  for (const std::string& step : GetParam().steps) {
    args.push_back("--do");
    args.push_back(step);
  }
  const CliRun run = Run(args);
  EXPECT_EQ(run.status, status::kOk);
  EXPECT_EQ(FieldLine(run.out, "ctlParameter(13)"), GetParam().field);
  // None of these step sequences may raise a message box.
  EXPECT_EQ(run.out.find("Message boxes:"), std::string::npos);
  EXPECT_EQ(run.err, kReleased);
}

// The device starts with 1.2. A typed value shows as [Changed]. Reading again restores the
// device's 1.2. Writing first makes the device hold 2.5, which a later read shows as
// [OnlineValue].
INSTANTIATE_TEST_SUITE_P(
    Table, OnlineSteps,
    ::testing::Values(
        StepsCase{"Typed", {"set ctlParameter(13)=2.5"},
                  "  Field ctlParameter(13) \"KP_Y1 supply air\": 2.5 [Changed]"},
        // Read again without a write: the device still holds its value.
        StepsCase{"TypedThenRead", {"set ctlParameter(13)=2.5", "click cmdReadDynPars"},
                  "  Field ctlParameter(13) \"KP_Y1 supply air\": 1.2 [OnlineValue]"},
        StepsCase{"WrittenThenRead",
                  {"set ctlParameter(13)=2.5", "click cmdWriteDynPars", "click cmdReadDynPars"},
                  "  Field ctlParameter(13) \"KP_Y1 supply air\": 2.5 [OnlineValue]"}),
    [](const ::testing::TestParamInfo<StepsCase>& c) { return std::string(c.param.name); });

TEST_F(ParameterPages, ATagWriteSendsTheDescriptorAndDateTheDeviceHolds) {
  // --trace adds the HART frames to stderr. The two --do steps type a new tag and then write it.
  const CliRun run = Run({"page", "7", "--trace", "--do", "set ctlParameter(0)=NEWTAG", "--do",
                          "click cmdWriteDynPars"});
  EXPECT_EQ(run.status, status::kOk);
  EXPECT_EQ(FieldLine(run.out, "ctlParameter(0)"), "  Field ctlParameter(0) \"Tag\": NEWTAG [OnlineValue]");
  // The tag goes with the descriptor "LINEAR VALVE" and the date 12.05.2025
  // that command 13 brought.
  EXPECT_NE(run.err.find("HART < cmd=13 rc=00 ds=00 data=D3 6C B5 7F 18 20 30 93 85 05 28 16 04 C5 85 82 08 20 "
                         "0C 05 7D\n"),
            std::string::npos);
  // This request and the command 13 reply above share the same last fifteen data bytes; only the
  // first six differ.
  EXPECT_NE(run.err.find("HART > cmd=18 data=38 55 D4 04 78 20 30 93 85 05 28 16 04 C5 85 82 08 20 0C 05 7D\n"),
            std::string::npos);
  // Trace lines come first, so the release frames are expected only at the end of stderr.
  EXPECT_TRUE(run.err.ends_with(kReleased));
}

// A refusal, and a code no class flags that comes without the tag's bytes:
// neither reads the tag.
TEST_F(ParameterPages, ARefusedTagReadMarksTheTagFieldAndEndsWithStatus3) {
  // Each case is injected as a responseCode fault on command 13 from time 0 s.
  struct Case {
    const char* name;
    const char* fault;
  };
  const Case cases[] = {
      {"InvalidSelection", "command=\"13\" code=\"2\" replies=\"1000\""},
      {"Code40WithoutData", "command=\"13\" code=\"40\" replies=\"1\""},
  };
  // Every case rewrites the same refuses13.xml file, so each run sees only its own fault.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path profile = folder_.Path() / "refuses13.xml";
    std::ofstream(profile) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceProfile version=\"1\">\n"
                              "  <Script><Fault at=\"0s\" kind=\"responseCode\" "
                           << c.fault << "/></Script>\n</DeviceProfile>\n";
    const CliRun run = Run({"page", "7", "--device-profile", profile.string()});
    // A failed tag read makes the run kIncomplete. The tag keeps its shown value 4625_1 marked
    // CommErr, while field 13 is still read normally. No box is raised, since stderr holds only
    // the release frames.
    EXPECT_EQ(run.status, status::kIncomplete);
    EXPECT_EQ(FieldLine(run.out, "ctlParameter(0)"), "  Field ctlParameter(0) \"Tag\": 4625_1 [CommErr]");
    EXPECT_EQ(FieldLine(run.out, "ctlParameter(13)"),
              "  Field ctlParameter(13) \"KP_Y1 supply air\": 1.2 [OnlineValue]");
    EXPECT_EQ(run.err, kReleased);
  }
}

TEST_F(ParameterPages, AWriteTheDeviceRefusesIsToldAndLeavesItsFieldMarked) {
  const CliRun run = Run({"page", "7", "--device-profile", WriteProtectedProfile(), "--do",
                          "set ctlParameter(13)=2.5", "--do", "click cmdWriteDynPars"});
  // A refused write ends the run with kIncomplete. The typed 2.5 stays visible but is marked
  // CommErr.
  EXPECT_EQ(run.status, status::kIncomplete);
  EXPECT_EQ(FieldLine(run.out, "ctlParameter(13)"),
            "  Field ctlParameter(13) \"KP_Y1 supply air\": 2.5 [CommErr]");
  // The tag was read and not written: it shows what the device said.
  EXPECT_EQ(FieldLine(run.out, "ctlParameter(0)"), "  Field ctlParameter(0) \"Tag\": 4625_1 [OnlineValue]");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 2u);
  // The refusal is reported as a style 16 message box, listed last on stdout.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{
                "Message boxes:",
                "  \"The device is write-protected: the parameter was not written.\" (style 16): OK"}));
  // The box line on stderr comes before the release frames.
  EXPECT_EQ(run.err, std::string("[box] The device is write-protected: the parameter was not written. -> OK\n") +
                         kReleased);
}

TEST_F(ParameterPages, IdentificationShowsItsTabsAndTheFirstTabsFields) {
  // Page 1 is the identification page with its tab strip, and its first tab is selected.
  const CliRun run = Run({"page", "1"});
  EXPECT_EQ(run.status, status::kOk);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 6u);
  // These six lines show the tab strip, with the first tab marked selected, followed by the first
  // tab's frame and its first controls.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
            (std::vector<std::string>{
                "Page 1 ctlIdent (VD4625FDT.ctlIdent)",
                "Tabs TabStrip: 1 Ident. operating unit (selected) | 2 Ident. positioner | 3 Ident. actuator / valve",
                "Frame frmIdentOperUnit \"Identification of the operating unit\"",
                "  Frame frmSeparator \"\"",
                "  Button cmdSetPollAddr \"Write polling address\" enabled",
                "  Field ctlParameter(0) \"Polling address\": 0 (0) [Initial]"}));
  // An empty result means ctlParameter(20) is not printed on the first tab.
  EXPECT_EQ(FieldLine(run.out, "ctlParameter(20)"), "");
  // Unlike page 7, this run emits no SaveRequest frame.
  EXPECT_EQ(run.err, "[frame] CommunicationReleased(VD4625)\n[frame] PreparedToRelease(VD4625)\n");
}

// A field's help, asked for by its menu's item or by Shift+F1, shows on the
// page's help panel beside the field, in the page's language: the element's
// whole description, where the field's tooltip cuts it short.
TEST_F(ParameterPages, FieldHelpShowsBesideItsField) {
  // An empty help string stands for a case where no help panel may appear, and field is then
  // unused.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* field;  // the line the help follows
    const char* help;   // "" for none
  };
  const Case cases[] = {
      {"MenuInEnglish", {"--do", "menu ctlParameter(0) 1"},
       "  Field ctlParameter(0) \"Tag\": 4625_1 [OnlineValue]",
       "    Help ctlParamHelp1 \"Tag / measuring point designation (8 characters)\""},
      {"MenuInGerman", {"--lang", "de", "--do", "menu ctlParameter(0) 1"},
       "  Field ctlParameter(0) \"Tag\": 4625_1 [OnlineValue]",
       "    Help ctlParamHelp1 \"Tag/Messstellenbezeichnung (8 Zeichen)\""},
      {"ShiftF1InEnglish", {"--do", "key ctlParameter(13) Shift+F1"},
       "  Field ctlParameter(13) \"KP_Y1 supply air\": 1.2 [OnlineValue]",
       "    Help ctlParamHelp1 \"Proportional gain for the supply air that pressurizes the actuator (0.01...10)\""},
      {"ShiftF1InGerman", {"--lang", "de", "--do", "key ctlParameter(13) Shift+F1"},
       "  Field ctlParameter(13) \"KP_Y1 Zuluft\": 1,2 [OnlineValue]",
       "    Help ctlParamHelp1 \"Proportionalit\xC3\xA4tsfaktor Zuluft zum bel\xC3\xBC" "ften des Antriebs (0,01...10)\""},
      {"MovesToTheFieldAskedLast", {"--do", "menu ctlParameter(0) 1", "--do", "key ctlParameter(3) Shift+F1"},
       "  Field ctlParameter(3) \"Travel range end\": 15 mm [OnlineValue]",
       "    Help ctlParamHelp1 \"Upper setting of the actual travel working range (0...255.9 mm)\""},
      {"F1AloneShowsNone", {"--do", "key ctlParameter(0) F1"}, "", ""},
      {"CtrlF1ShowsNone", {"--do", "key ctlParameter(0) Ctrl+F1"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"page", "7"};
    // The case's arguments are appended after "page 7", so options such as --lang come before its
    // --do steps.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = Run(args);
    EXPECT_EQ(run.status, status::kOk);
    EXPECT_EQ(run.err, kReleased);
    // *c.help is nonzero exactly when the help text is non-empty. Exactly one help line is
    // expected in that case, and none otherwise, so a second request moves the panel instead of
    // adding one.
    EXPECT_EQ(Occurrences(run.out, "Help ctlParamHelp1"), *c.help ? 1u : 0u) << run.out;
    if (!*c.help) continue;
    const std::vector<std::string> lines = Lines(run.out);
    // The help line must directly follow the exact field line. A later request moves it to the
    // field asked for last.
    const auto at = std::find(lines.begin(), lines.end(), c.field);
    ASSERT_NE(at, lines.end()) << run.out;
    // This guards against reading past the end when the field is the last line.
    ASSERT_NE(at + 1, lines.end()) << run.out;
    EXPECT_EQ(*(at + 1), c.help);
  }
}

// A menu step the page cannot take is refused before the page is shown.
TEST_F(ParameterPages, AMenuStepThePageCannotTakeIsRefused) {
  struct Case {
    const char* step;
    const char* error;
  };
  // The cases cover three refusals: a menu item number the field lacks, a control without a menu,
  // and a control the page does not have.
  const Case cases[] = {
      {"menu ctlParameter(0) 2",
       "vd4625 page: step 'menu ctlParameter(0) 2': ctlParameter(0) has menu item 1 only\n"},
      {"menu cmdReadDynPars 1", "vd4625 page: step 'menu cmdReadDynPars 1': cmdReadDynPars has no menu\n"},
      {"menu ctlParameter(99) 1",
       "vd4625 page: step 'menu ctlParameter(99) 1': no control ctlParameter(99) on ctlOnlineParams\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const CliRun run = Run({"page", "7", "--do", c.step});
    // A refused step ends the run with kUsage and prints no page. The release frames still follow
    // the error on stderr.
    EXPECT_EQ(run.status, status::kUsage);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(c.error) + kReleased);
  }
}

// The static page carries each field's description as its tooltip and the
// help panel beside the field it was asked for, in either language.
TEST_F(ParameterPages, TheHtmlPageShowsTooltipsAndTheHelpPanel) {
  struct Case {
    const char* language;
    std::vector<const char*> parts;
  };
  const Case cases[] = {
      {"en",
       {"<div class=\"field\" data-name=\"ctlParameter(0)\" data-focused title=\"Tag / measuring point designation "
        "(8 characters) (-&gt; Shift+F1)\"><label>Tag</label>",
        "data-name=\"ctlParameter(3)\" title=\"Upper setting of the actual travel working range (0...255.9 mm) "
        "(-&gt; Shift+F1)\"><label>Travel range end</label>",
        "</span></div>\n<div class=\"param-help\" role=\"note\" data-name=\"ctlParamHelp1\">Tag / measuring point "
        "designation (8 characters)</div>\n</div>\n</fieldset>"}},
      {"de",
       {"<div class=\"field\" data-name=\"ctlParameter(0)\" data-focused title=\"Tag/Messstellenbezeichnung "
        "(8 Zeichen) (-&gt; Umschalt+F1)\"><label>Tag</label>",
        // Longer than 70 characters: cut after 66.
        "data-name=\"ctlParameter(3)\" title=\"Oberer Einstellwert des tats\xC3\xA4" "chlichen Hub-Arbeitsbereiches "
        "(0...25 ... (-&gt; Umschalt+F1)\"><label>Hubbereich Ende</label>",
        "</span></div>\n<div class=\"param-help\" role=\"note\" data-name=\"ctlParamHelp1\">"
        "Tag/Messstellenbezeichnung (8 Zeichen)</div>\n</div>\n</fieldset>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // Each language writes its own file in the TempFolder.
    const std::filesystem::path file = folder_.Path() / (std::string(c.language) + ".html");
    // Field 0's help is requested through its menu, so the HTML marks that field focused and
    // places the help panel in its fieldset.
    const CliRun run = Run({"page", "7", "--lang", c.language, "--do", "menu ctlParameter(0) 1", "--html",
                            file.string()});
    EXPECT_EQ(run.status, status::kOk);
    EXPECT_EQ(run.err, kReleased);
    const std::string html = ReadText(file);
    // Every expected fragment must be present. On failure, the message shows the fragment and the
    // whole page.
    for (const char* part : c.parts) EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
    // Only one help panel is rendered, for the field asked for last.
    EXPECT_EQ(Occurrences(html, "class=\"param-help\""), 1u);
    // The menu is the live frame's to offer.
    EXPECT_EQ(html.find("data-menu"), std::string::npos);
  }
}

TEST_F(ParameterPages, BothPagesRenderInHtml) {
  struct Case {
    const char* function;
    std::vector<const char*> parts;
  };
  const Case cases[] = {
      {"7",
       {"<h1>Online parameters (*)</h1>",
        "<div class=\"field\" data-name=\"ctlParameter(13)\" title=\"Proportional gain for the supply air that "
        "pressurizes the actuator ... (-&gt; Shift+F1)\"><label>KP_Y1 supply air</label>"
        "<span class=\"value\">1.2</span>"}},
      {"1",
       {"Ident. operating unit</span><span class=\"tab\">Ident. positioner</span>",
        "data-name=\"cmdSetPollAddr\" title=\"Write the polling address entered to the device\">"
        "Write polling address<"}},
  };
  // Each function number renders its own HTML file, named after the function.
  for (const Case& c : cases) {
    const std::filesystem::path file = folder_.Path() / (std::string(c.function) + ".html");
    const CliRun run = Run({"page", c.function, "--html", file.string()});
    EXPECT_EQ(run.status, status::kOk) << c.function;
    // Text output is still written to stdout when --html is given.
    EXPECT_FALSE(run.out.empty()) << c.function;
    const std::string html = ReadText(file);
    for (const char* part : c.parts) EXPECT_NE(html.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace dtm::testing
