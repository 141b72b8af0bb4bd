// The monitor page's life: what it writes when it opens and at each language
// change, whose protocol it is while several are open, clearing, and saving
// the protocol to a file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "component/ui/framework/ctl_monitor.h"
#include "tests/component/dtm/dtm_fixture.h"
#include "tests/testing/temp_folder.h"

namespace dtm::testing {
namespace {

using Lines = std::vector<std::string>;

// Drives the communication monitor page on a DTM instance that is set to English, with the page's
// install folder pointed at a temporary folder. Each test opens a page under its own invoke ID and
// checks one part of its behaviour: the protocol lines it holds, which open monitor the DTM names
// as its own, clearing, and saving through either the default log file or the save dialog.
// Language blocks are compared against fixed line lists, and saved files are read back byte for
// byte. A last test needs no DTM and checks how resizing shares out extra space.
constexpr const char* kEnglishBlock[] = {
    "", "---- Language (TAG1) ----------------------------------------", "Language-ID = 1033",
    "Primary language ID = 9", "Secondary language ID = 1"};

// Copies the page's lines into a vector, so a whole protocol can be compared with EXPECT_EQ and
// printed when a test fails.
Lines Of(const ctlMonitor& monitor) { return {monitor.Lines().begin(), monitor.Lines().end()}; }

// Binary mode keeps the CR LF line ends exactly as the page wrote them. A file that cannot be
// opened reads as an empty string, so tests that care check with exists() separately.
std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Answers the save dialog for the test: each call counts itself, keeps the flags the dialog was
// shown with and returns the preset path, and an empty optional acts as Cancel.
class Answerer : public forms::FileDialogAnswerer {
 public:
  std::optional<std::string> AnswerSave(const forms::CommonDialog& dialog) override {
    flags_seen = dialog.Flags();
    ++asked;
    return answer;
  }
  std::optional<std::string> answer;
  // Stays -1 until AnswerSave first runs, so a test can tell whether the dialog was shown at all.
  std::int32_t flags_seen = -1;
  int asked = 0;
};

class MonitorPage : public DtmFixture {
 protected:
  // A frame ends its pages before it lets the DTM go; an open page would
  // otherwise keep the DTM, and the DTM the page.
  ~MonitorPage() override {
    // A destructor must not throw, so any failure while closing the pages is swallowed.
    try {
      Context().GUIMan().CloseAllGUIs();
    } catch (...) {
    }
  }
  // Language 1033 is set before any page opens, so every page starts with the English block;
  // install_folder decides where the default log file goes.
  MonitorPage() {
    SetUpInstance();
    dtm_->IDtm_SetLanguage(1033);
    page_services_.install_folder = folder_.Path();
  }

  std::shared_ptr<ctlMonitor> Open(const std::string& id) {
    auto monitor = std::make_shared<ctlMonitor>(&page_services_);
    EXPECT_TRUE(monitor->IDtmActiveXControl_Init(id, "", dtm_));
    return monitor;
  }

  std::vector<runtime::RecordingMessageSink::Entry> Boxes() const {
    std::vector<runtime::RecordingMessageSink::Entry> boxes;
    for (const auto& entry : messages_.entries) {
      if (entry.kind == runtime::RecordingMessageSink::Entry::kBox) boxes.push_back(entry);
    }
    return boxes;
  }

  TempFolder folder_;
  // Copy-initialised from the fixture's services when the fixture is built, so only this copy
  // carries the temporary install folder; every Open hands the page its address, and tests that
  // change the folder do so before Open.
  runtime::Services page_services_ = services_;
};

TEST_F(MonitorPage, OpensWithItsTitleLineAndLanguageBlock) {
  auto monitor = Open("11");
  Lines expected = {"VD4625FDT Version 1.0.32"};
  expected.insert(expected.end(), std::begin(kEnglishBlock), std::end(kEnglishBlock));
  EXPECT_EQ(Of(*monitor), expected);
  // The page opens with six lines at indices 0 to 5, and the top index is the last one, so the
  // newest line is in view.
  EXPECT_EQ(monitor->TopIndex(), 5u);
  // Opening makes this page the DTM's monitor and registers it under its invoke ID.
  EXPECT_EQ(dtm_->MonitorInvokeID(), "11");
  EXPECT_EQ(Context().GUIMan().GetGUIObject("11"), monitor);
  EXPECT_EQ(monitor->Headline()->Title(), "Communication monitor");
  EXPECT_EQ(monitor->cmdClear().Caption(), "&Clear");
  EXPECT_EQ(monitor->cmdSave().Caption(), "&Save");
  // No tool tips on this page.
  EXPECT_EQ(monitor->cmdSave().ToolTipText(), "");
}

// Each change appends one block, told by the runtime or by the page's
// locale; a frame tells a change to both, in either order, and the
// protocol still records it once.
TEST_F(MonitorPage, EachLanguageChangeAppendsOneLanguageBlock) {
  enum class By { kRuntime, kLocale };
  // Worked LANGID: 1031 is 0x407, whose low ten bits give primary 7 and whose upper bits give
  // secondary 1; the same split turns 1033 (0x409) into 9 and 1. The locale path leaves plain
  // language 7, hence the 7, 7, 0 block.
  const Lines by_runtime = {"", "---- Sprache (TAG1) -----------------------------------------",
                            "Sprach-ID = 1031", "Primäre Sprach-ID = 7", "Sekundäre Sprach-ID = 1"};
  const Lines by_locale = {"", "---- Sprache (TAG1) -----------------------------------------", "Sprach-ID = 7",
                           "Primäre Sprach-ID = 7", "Sekundäre Sprach-ID = 0"};
  struct Case {
    const char* name;
    std::vector<By> told;
    Lines block;
  };
  const Case cases[] = {
      {"FromTheRuntime", {By::kRuntime}, by_runtime},
      {"FromTheAmbientLocale", {By::kLocale}, by_locale},
      {"RuntimeThenLocale", {By::kRuntime, By::kLocale}, by_runtime},
      {"LocaleThenRuntime", {By::kLocale, By::kRuntime}, by_locale},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto monitor = Open(std::string("m-") + c.name);
    // Clearing first leaves in the list exactly the block that the change writes.
    monitor->Clear();
    // When both paths are told, only the first one writes a block, so the expected block is
    // whichever came first; the second names the same language and adds nothing.
    for (const By by : c.told) {
      if (by == By::kLocale) {
        Context().Dictionary().SelectLanguage(7);
        monitor->SetAmbientLocaleID(1031);
      } else {
        dtm_->IDtm_SetLanguage(1031);
      }
    }
    EXPECT_EQ(Of(*monitor), c.block);
    EXPECT_EQ(monitor->GetText("Language"), "Sprache");
    EXPECT_EQ(monitor->Headline()->Title(), "Kommunikationsmonitor");
    // The next change is a change again: one block.
    monitor->Clear();
    // Switching back by all three calls at once must again write one block, the English one.
    Context().Dictionary().SelectLanguage(9);
    dtm_->IDtm_SetLanguage(1033);
    monitor->SetAmbientLocaleID(1033);
    EXPECT_EQ(Of(*monitor), (Lines{std::begin(kEnglishBlock), std::end(kEnglishBlock)}));
    EXPECT_TRUE(monitor->IDtmActiveXControl_PrepareToRelease());
  }
}

TEST_F(MonitorPage, WritesNoLinesOfItsOwnStartOrEnd) {
  // A second monitor is opened and released while the first stays open.
  auto first = Open("11");
  auto second = Open("11.b");
  // The first monitor's six opening lines stay untouched throughout, because monitors write no
  // start or exit headings for themselves.
  EXPECT_EQ(Of(*first).size(), 6u);
  EXPECT_TRUE(second->IDtmActiveXControl_PrepareToRelease());
  EXPECT_EQ(Of(*first).size(), 6u);
}

TEST_F(MonitorPage, TheProtocolBelongsToTheMonitorOpenedLastUntilItCloses) {
  struct Case {
    const char* name;
    bool terminate;     // ends without being released
    bool newest_first;  // the monitor opened last ends first
    std::string after_first, after_second;
  };
  const Case cases[] = {
      {"ReleaseOlderFirst", false, false, "B", ""},
      {"ReleaseNewerFirst", false, true, "", ""},
      {"TerminateOlderFirst", true, false, "B", ""},
      {"TerminateNewerFirst", true, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = Open("A");
    auto b = Open("B");
    EXPECT_EQ(dtm_->MonitorInvokeID(), "B");
    // Release and Terminate must leave the same state behind: the page holds no invoke ID.
    auto end = [&](ctlMonitor& monitor) {
      if (c.terminate) {
        monitor.Terminate();
      } else {
        EXPECT_TRUE(monitor.IDtmActiveXControl_PrepareToRelease());
      }
      EXPECT_EQ(monitor.InvokeID(), "");
    };
    // Ending the newer monitor clears the DTM's monitor name even while the older one is still
    // open; ending the older one leaves the newer one in charge.
    end(c.newest_first ? *b : *a);
    EXPECT_EQ(dtm_->MonitorInvokeID(), c.after_first);
    if (!c.after_first.empty()) {
      // The open monitor still hears the writers.
      ctlMonitor::Find(Context())->MonitorLine("still here");
      EXPECT_EQ(Of(*b).back(), "still here");
    }
    end(c.newest_first ? *a : *b);
    EXPECT_EQ(dtm_->MonitorInvokeID(), c.after_second);
    // Both ways of ending also unregister the page from the GUI manager.
    EXPECT_EQ(Context().GUIMan().GetGUIObject("A"), nullptr);
    EXPECT_EQ(Context().GUIMan().GetGUIObject("B"), nullptr);
  }
}

TEST_F(MonitorPage, ASecondInitIsRefusedAndRegistersNothing) {
  auto monitor = Open("11");
  // A page that is already initialised refuses a second Init: it registers nothing new, leaves the
  // monitor name alone and writes no extra lines.
  EXPECT_FALSE(monitor->IDtmActiveXControl_Init("12", "", dtm_));
  EXPECT_EQ(Context().GUIMan().GetGUIObject("12"), nullptr);
  EXPECT_EQ(dtm_->MonitorInvokeID(), "11");
  EXPECT_EQ(Of(*monitor).size(), 6u);
}

TEST_F(MonitorPage, ClearEmptiesTheListAndAHeadingThenStartsWithAnEmptyLine) {
  auto monitor = Open("11");
  monitor->cmdClear().Raise("Click");
  EXPECT_TRUE(monitor->Lines().empty());
  // Headings are padded with dashes to 61 characters: "---- X " is 7 characters, plus 54 dashes. A
  // heading starts with an empty line even when the list is empty.
  monitor->MonitorHeading("X");
  EXPECT_EQ(Of(*monitor), (Lines{"", "---- X " + std::string(54, '-')}));
}

TEST_F(MonitorPage, ButtonsStayEnabledWhateverTheLockAndTheUserLevel) {
  auto monitor = Open("11");
  // The monitor's buttons stay enabled at user level 0 and while locked.
  Context().User().SetUserLevel(0);
  monitor->IPrivateGUI_LockStateChanged(true);
  EXPECT_TRUE(monitor->cmdClear().Enabled());
  EXPECT_TRUE(monitor->cmdSave().Enabled());
}

// ---- Saving -----------------------------------------------------------------------------------

TEST_F(MonitorPage, SavingWithoutTheDialogWritesTheDefaultFileThenSaysSo) {
  auto monitor = Open("11");
  monitor->Clear();
  // The line holds an embedded CR LF and characters that take two or three bytes in UTF-8.
  monitor->MonitorLine("Größe 1\r\n€ 2");
  monitor->MonitorHexDump("D", com::ByteArray{0x0A});
  monitor->cmdSave().Raise("Click");
  const std::filesystem::path file = folder_.Path() / "VD4625FDT.LOG";
  // The expected bytes show each of those characters saved as a single byte. The embedded CR LF is
  // kept, and every line, including the hex dump's "D 0A ", ends in CR LF.
  EXPECT_EQ(FileText(file), "Gr\xF6\xDF" "e 1\r\n\x80 2\r\nD 0A \r\n");
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The protocol was saved to the file " + file.string() + ".");
  EXPECT_EQ(boxes[0].style, 64);

  // The same file again, replaced; an empty protocol gives an empty file.
  monitor->Clear();
  // Saving again overwrites instead of appending: the empty list leaves a zero-byte file and shows
  // one more box.
  monitor->cmdSave().Raise("Click");
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(FileText(file), "");
  EXPECT_EQ(Boxes().size(), 2u);
}

// A byte that is no character of UTF-8 is one '?' in the file, an
// overlong "A" and a surrogate among them, and spoils nothing after it.
TEST_F(MonitorPage, SavedBytesThatAreNoCharacterBecomeAQuestionMarkEach) {
  auto monitor = Open("11");
  monitor->Clear();
  monitor->MonitorLine("A\xC1\x81 \xE2\x82Z \xED\xA0\x80\xC3\xA4");
  monitor->cmdSave().Raise("Click");
  // Reading the expectation: the two overlong bytes give two '?', the cut-short three-byte
  // sequence before Z gives two, the surrogate gives three, and the valid two-byte character after
  // them is still saved as one byte.
  EXPECT_EQ(FileText(folder_.Path() / "VD4625FDT.LOG"), "A?? ??Z ???\xE4\r\n");
}

TEST_F(MonitorPage, TextsReadAgainAfterADataChangeWriteNoLanguageBlock) {
  auto monitor = Open("11");
  monitor->Clear();
  // What a change of the actuator type does: the pages reread their texts.
  Context().GUIMan().NotifyTextsChanged();
  // Rereading the texts only refreshes captions and writes no lines.
  EXPECT_EQ(Of(*monitor), Lines{});
  EXPECT_EQ(monitor->cmdSave().Caption(), "&Save");
  // Setting the language, even the one in use, is recorded.
  dtm_->IDtm_SetLanguage(1033);
  EXPECT_EQ(Of(*monitor), (Lines{std::begin(kEnglishBlock), std::end(kEnglishBlock)}));
}

TEST_F(MonitorPage, AFailedWriteIsReportedAndNeverCalledSaved) {
  // This folder does not exist and the save does not create it, so the write fails.
  page_services_.install_folder = folder_.Path() / "missing";
  auto monitor = Open("11");
  monitor->cmdSave().Raise("Click");  // raises nothing
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].style, 16);
  // Only the start of the message is fixed; the text after ": " comes from the failed write.
  EXPECT_EQ(boxes[0].text.rfind("The protocol could not be saved to the file " +
                                    (folder_.Path() / "missing" / "VD4625FDT.LOG").string() + ": ",
                                0),
            0u);
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "missing"));
  EXPECT_TRUE(monitor->SaveFailed());
}

TEST_F(MonitorPage, WithTheDialogTheUserChoosesTheFileAndNoBoxFollows) {
  // With private dialogs enabled, Save asks for a path instead of writing the default file.
  Context().SetPrivateDialogEnabled(true);
  auto monitor = Open("11");
  Answerer answerer;
  monitor->comdlgSave().SetAnswerer(&answerer);
  EXPECT_EQ(monitor->comdlgSave().Filter(), "Logdatei (*.LOG)|*.LOG");

  answerer.answer = (folder_.Path() / "mine.log").string();
  monitor->cmdSave().Raise("Click");
  EXPECT_EQ(answerer.flags_seen, 6);
  // The first 26 bytes are the 24-character title line plus CR LF, so the chosen file holds the
  // protocol as it was opened.
  EXPECT_EQ(FileText(folder_.Path() / "mine.log").substr(0, 26), "VD4625FDT Version 1.0.32\r\n");
  EXPECT_TRUE(Boxes().empty());

  answerer.answer.reset();  // cancelled
  std::filesystem::remove(folder_.Path() / "mine.log");
  monitor->cmdSave().Raise("Click");
  // Cancel still counts as an ask, but it writes neither the chosen nor the default file and shows
  // no box.
  EXPECT_EQ(answerer.asked, 2);
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "mine.log"));
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "VD4625FDT.LOG"));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MonitorPage, SavingOnAPageNeverOpenedDoesNothing) {
  // The page is never initialised, so Save writes nothing and shows nothing even though the list
  // holds a line.
  auto monitor = std::make_shared<ctlMonitor>(&page_services_);
  monitor->MonitorLine("x");
  monitor->cmdSave().Raise("Click");
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "VD4625FDT.LOG"));
  EXPECT_TRUE(Boxes().empty());
}

// Records, as the page's parameter site is set up, whether the page was
// registered and the protocol named it already: writers started by the
// set-up must find it.
class OrderProbe : public ctlMonitor {
 public:
  using ctlMonitor::ctlMonitor;
  bool registered_at_site_init = false;
  std::string monitor_id_at_site_init = "unset";

 protected:
  // Takes both readings before it delegates, so they reflect the state at the moment site set-up
  // begins.
  void InitParamSite() override {
    registered_at_site_init = GetDtmContext()->GUIMan().GetGUIObject(InvokeID()) != nullptr;
    monitor_id_at_site_init = DTM()->GetProperty("MonitorInvokeID").ToString();
    ctlMonitor::InitParamSite();
  }
};

TEST_F(MonitorPage, TakesTheProtocolAfterRegisteringAndBeforeItsSiteIsSetUp) {
  auto probe = std::make_shared<OrderProbe>(&page_services_);
  ASSERT_TRUE(probe->IDtmActiveXControl_Init("11", "", dtm_));
  EXPECT_TRUE(probe->registered_at_site_init);
  // Shows that registering and taking the protocol both happen before InitParamSite.
  EXPECT_EQ(probe->monitor_id_at_site_init, "11");
}

TEST(MonitorLayout, ExtraSpaceGoesToTheListAndHeadlineAndNothingShrinks) {
  struct Case {
    const char* name;
    std::int32_t width, height;
    std::int32_t list_width, list_height, button_top, headline_width;
  };
  // Designed: 9600 x 6600; list 9360 x 5040; buttons at 5940; headline 9600.
  const Case cases[] = {
      {"AsDesigned", 9600, 6600, 9360, 5040, 5940, 9600},
      {"Bigger", 12000, 8000, 11760, 6440, 7340, 12000},
      {"Smaller", 4000, 3000, 9360, 5040, 5940, 9600},
      {"WiderButLower", 11000, 5000, 10760, 5040, 5940, 11000},
      {"NarrowerButTaller", 5000, 7000, 9360, 5440, 6340, 9600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctlMonitor monitor;
    monitor.Resize(12345, 9876);  // a size in between: the rule works from the design
    // Worked example "Bigger": 12000 x 8000 is 2400 wider and 1400 taller than the design size, so
    // the list grows to 11760 x 6440, the buttons move down to 7340 and the headline widens to
    // 12000. An axis below the design size keeps its designed values.
    monitor.Resize(c.width, c.height);
    EXPECT_EQ(monitor.lstComm().Width(), c.list_width);
    EXPECT_EQ(monitor.lstComm().Height(), c.list_height);
    // The list's position and the buttons' left edges never move; only sizes and the button row's
    // top change.
    EXPECT_EQ(monitor.lstComm().Left(), 120);
    EXPECT_EQ(monitor.lstComm().Top(), 780);
    EXPECT_EQ(monitor.cmdSave().Top(), c.button_top);
    EXPECT_EQ(monitor.cmdClear().Top(), c.button_top);
    EXPECT_EQ(monitor.cmdClear().Left(), 120);
    EXPECT_EQ(monitor.cmdSave().Left(), 1740);
    ASSERT_NE(monitor.Headline(), nullptr);
    EXPECT_EQ(monitor.Headline()->Width(), c.headline_width);
    EXPECT_EQ(monitor.Headline()->ScaleWidth(), c.headline_width);
  }
}

}  // namespace
}  // namespace dtm::testing
