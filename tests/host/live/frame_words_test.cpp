// The frame's own words for what went wrong with a data set's file, and
// for its pages and boxes, in both languages.

#include "host/live/frame_words.h"

#include <gtest/gtest.h>

#include <string>

namespace dtm::live {
namespace {

struct ProblemCase {
  const char* name;
  FileProblem problem;
  bool writing;
  std::int32_t language;
  const char* words;
};

const ProblemCase kProblems[] = {
    {"FolderMissing", FileProblem::kFolderMissing, true, 9, "the folder /data/sets does not exist"},
    {"FolderMissingGerman", FileProblem::kFolderMissing, true, 7, "der Ordner /data/sets existiert nicht"},
    {"FileMissing", FileProblem::kFileMissing, false, 9, "the file /data/sets/a.xml does not exist"},
    {"FileMissingGerman", FileProblem::kFileMissing, false, 7, "die Datei /data/sets/a.xml existiert nicht"},
    {"NoPermissionToWrite", FileProblem::kNoPermission, true, 9, "no permission to write /data/sets/a.xml"},
    {"NoPermissionToReadGerman", FileProblem::kNoPermission, false, 7,
     "keine Berechtigung, /data/sets/a.xml zu lesen"},
    {"DiskFull", FileProblem::kDiskFull, true, 9, "the disk is full (/data/sets/a.xml)"},
    {"DiskFullGerman", FileProblem::kDiskFull, true, 7, "der Datenträger ist voll (/data/sets/a.xml)"},
    // The file named is the link refused, which the system's text is not repeated for.
    {"ForeignLink", FileProblem::kForeignLink, true, 9,
     "/data/sets/a.xml is a link another user put in a folder anyone may write, which is not followed"},
    {"ForeignLinkGerman", FileProblem::kForeignLink, true, 7,
     "/data/sets/a.xml ist ein Verweis, den ein anderer Benutzer in einen Ordner gelegt hat, in den jeder "
     "schreiben darf; er wird nicht verfolgt"},
    // Any other: the frame's words first, the system's text after them.
    {"Other", FileProblem::kOther, true, 9, "/data/sets/a.xml could not be written: Input/output error"},
    {"OtherGerman", FileProblem::kOther, false, 7,
     "/data/sets/a.xml konnte nicht gelesen werden: Input/output error"},
};

class FileProblemWordsTable : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(FileProblemWordsTable, NameTheProblemInTheUsersLanguage) {
  const ProblemCase& c = GetParam();
  EXPECT_EQ(FileProblemWords(c.problem, c.writing, "/data/sets/a.xml", "Input/output error", c.language), c.words);
}

INSTANTIATE_TEST_SUITE_P(Table, FileProblemWordsTable, ::testing::ValuesIn(kProblems),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(FrameWords, PagesAndBoxesInBothLanguages) {
  EXPECT_EQ(PageRefusalLine(PageRefusal::kCannotOpenNow, "Kaltstart", 7), "Kaltstart kann jetzt nicht geöffnet werden");
  EXPECT_EQ(PageRefusalLine(PageRefusal::kRefusedToClose, "Cold start", 9), "Cold start not closed: the page refused");
  EXPECT_EQ(FunctionWords(9, 7), "Funktion 9");
  EXPECT_EQ(ButtonLabel(2, 7), "Abbrechen");
  EXPECT_EQ(ButtonLabel(6, 9), "Yes");
  EXPECT_EQ(ButtonLabel(12, 9), "12");
}

// A save dialog's prompt names the patterns of its filter, not their
// descriptions; a cancel's line says nothing was saved, a save's names the file.
TEST(FrameWords, ASaveDialogsPromptAndItsCancel) {
  struct Case {
    std::string filter;
    std::int32_t language;
    std::string prompt;
  };
  const Case cases[] = {
      {"Logdatei (*.LOG)|*.LOG", 9, "Save to the file (*.LOG):"},
      {"Logdatei (*.LOG)|*.LOG", 7, "Speichern in die Datei (*.LOG):"},
      {"Text|*.txt|All files|*.*", 9, "Save to the file (*.txt, *.*):"},
      {"", 9, "Save to the file:"},
      {"Only a description", 7, "Speichern in die Datei:"},
      {"Empty pattern|", 9, "Save to the file:"},
  };
  for (const Case& c : cases) EXPECT_EQ(SavePrompt(c.filter, c.language), c.prompt) << c.filter;
  EXPECT_EQ(NothingSavedLine(9), "Nothing saved: the save was cancelled");
  EXPECT_EQ(NothingSavedLine(7), "Nichts gespeichert: das Speichern wurde abgebrochen");
  EXPECT_EQ(PageSavedLine("/home/me/VD4625.LOG", 9), "Saved to /home/me/VD4625.LOG");
  EXPECT_EQ(PageSavedLine("/home/me/VD4625.LOG", 7), "Gespeichert in /home/me/VD4625.LOG");
}

// A frame started on a file says at once that it writes the changes back.
TEST(FrameWords, AFileStartedOnIsSavedAtTheStopInBothLanguages) {
  EXPECT_EQ(SavedAtStopLine("/data/sets/a.xml", 9),
            "Data set loaded from /data/sets/a.xml; its changes are saved back to this file when the frame stops");
  EXPECT_EQ(SavedAtStopLine("/data/sets/a.xml", 7),
            "Datensatz geladen aus /data/sets/a.xml; seine Änderungen werden beim Beenden des Frames in diese "
            "Datei zurückgeschrieben");
}

}  // namespace
}  // namespace dtm::live
