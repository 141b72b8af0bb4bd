/*
 * Builds every line the live frame shows a person, in English or German. One Words table per
 * language holds the fixed texts, and WordsOf picks the table from the language code. Each public
 * function then joins a chosen text with a file, title, summary or reason; texts marked %1 take
 * their single argument through Filled. A few lines keep both language versions inline and choose
 * between them by calling German directly: the inconsistent download, the save-at-stop note and
 * the documentation events.
 */
#include "host/live/frame_words.h"

namespace dtm::live {
namespace {

// Only the low ten bits of the code count, so 7 and 0x407 (0x407 & 0x3FF = 7) both give German,
// while 9 or any other value gives English.
bool German(std::int32_t language) { return (language & 0x3FF) == 7; }

// The two tables below fill these fields by position, through aggregate initialization. A new
// field must therefore go in at the same place in both tables, or every later text lands on the
// wrong field.
struct Words {
  const char* upload_finished;
  const char* upload_incomplete;
  const char* download_finished;
  const char* download_incomplete;
  const char* download_write_protected;
  const char* upload_not_started;
  const char* download_not_started;
  const char* saved;
  const char* saved_over;  // after the file, when it was the data set's own
  const char* not_saved;
  const char* no_file;
  const char* loaded;
  const char* not_loaded;
  const char* close_pages;
  const char* connected;
  const char* not_connected;
  const char* already_connected;
  const char* disconnected;
  const char* not_disconnected;
  const char* not_online;
  const char* language;
  const char* language_refused;
  const char* folder_missing;  // %1 the folder
  const char* file_missing;    // %1 the file
  const char* no_permission_write;
  const char* no_permission_read;
  const char* disk_full;
  const char* not_written;  // %1 the file, then ": " and the system's text
  const char* not_read;
  const char* function;
  const char* cannot_open_now;  // %1 the page's title
  const char* refused_to_open;
  const char* refused_to_close;
  const char* upload_not_connected;
  const char* download_not_connected;
  // ButtonLabel reads entry id - 1, so button ids 1 to 7 map to these seven in this order.
  const char* buttons[7];  // OK, Cancel, Abort, Retry, Ignore, Yes, No
  const char* no_file_named;
  const char* control_in_name;
  const char* not_utf8_name;
  const char* direction_in_name;
  const char* separator_in_name;
  const char* zero_width_in_name;
  const char* foreign_link;  // %1 the link
  const char* save_prompt;
  const char* save_prompt_types;  // %1 the file types: "*.LOG"
  const char* nothing_saved;
  const char* page_saved;  // %1 the file
  const char* replace_question;  // %1 the file
};

// Both tables are function-local statics, built once on first use and kept for the program's life,
// so the char pointers handed out of them stay valid.
const Words& WordsOf(std::int32_t language) {
  static const Words kEnglish = {
      "Upload finished: ",
      "Upload incomplete: ",
      "Download finished: ",
      "Download incomplete: ",
      "Download refused: the device is write-protected",
      "Upload not started: the DTM refused it",
      "Download not started: the DTM refused it",
      "Data set saved to ",
      ", replacing the data set's own file",
      "Data set not saved: ",
      "no file was named, and none was loaded",
      "Data set loaded from ",
      "Data set not loaded: ",
      "close every page first",
      "Device connected",
      "Device not connected",
      "Device not connected: it is connected already",
      "Device disconnected",
      "Device not disconnected: the DTM refused to let it go",
      "Device not disconnected: no device is connected",
      "Language: English",
      "Language not changed: the DTM refused it",
      "the folder %1 does not exist",
      "the file %1 does not exist",
      "no permission to write %1",
      "no permission to read %1",
      "the disk is full (%1)",
      "%1 could not be written",
      "%1 could not be read",
      "function ",
      "%1 cannot be opened now",
      "%1 did not open: the page refused",
      "%1 not closed: the page refused",
      "Upload not started: no device is connected",
      "Download not started: no device is connected",
      {"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"},
      "no file was named",
      "the file name holds a control character",
      "the file name is not valid UTF-8",
      "the file name holds a character that changes the writing direction",
      "the file name holds a line or paragraph separator",
      "the file name holds an invisible character of zero width",
      "%1 is a link another user put in a folder anyone may write, which is not followed",
      "Save to the file:",
      "Save to the file (%1):",
      "Nothing saved: the save was cancelled",
      "Saved to %1",
      "%1 already exists.\nDo you want to replace it?",
  };
  // In German both Cancel and Abort read "Abbrechen", so those two buttons show the same label.
  static const Words kGerman = {
      "Lesen aus dem Gerät beendet: ",
      "Lesen aus dem Gerät unvollständig: ",
      "Schreiben in das Gerät beendet: ",
      "Schreiben in das Gerät unvollständig: ",
      "Schreiben in das Gerät abgelehnt: das Gerät ist schreibgeschützt",
      "Lesen aus dem Gerät nicht begonnen: der DTM hat es abgelehnt",
      "Schreiben in das Gerät nicht begonnen: der DTM hat es abgelehnt",
      "Datensatz gespeichert in ",
      "; die bisherige Datei des Datensatzes ist ersetzt",
      "Datensatz nicht gespeichert: ",
      "keine Datei genannt, und keine wurde geladen",
      "Datensatz geladen aus ",
      "Datensatz nicht geladen: ",
      "zuerst alle Seiten schließen",
      "Gerät verbunden",
      "Gerät nicht verbunden",
      "Gerät nicht verbunden: es ist schon verbunden",
      "Gerät getrennt",
      "Gerät nicht getrennt: der DTM hat es nicht freigegeben",
      "Gerät nicht getrennt: kein Gerät ist verbunden",
      "Sprache: Deutsch",
      "Sprache nicht gewechselt: der DTM hat es abgelehnt",
      "der Ordner %1 existiert nicht",
      "die Datei %1 existiert nicht",
      "keine Berechtigung, %1 zu schreiben",
      "keine Berechtigung, %1 zu lesen",
      "der Datenträger ist voll (%1)",
      "%1 konnte nicht geschrieben werden",
      "%1 konnte nicht gelesen werden",
      "Funktion ",
      "%1 kann jetzt nicht geöffnet werden",
      "%1 nicht geöffnet: die Seite hat es abgelehnt",
      "%1 nicht geschlossen: die Seite hat es abgelehnt",
      "Lesen aus dem Gerät nicht begonnen: kein Gerät verbunden",
      "Schreiben in das Gerät nicht begonnen: kein Gerät verbunden",
      {"OK", "Abbrechen", "Abbrechen", "Wiederholen", "Ignorieren", "Ja", "Nein"},
      "keine Datei genannt",
      "der Dateiname enthält ein Steuerzeichen",
      "der Dateiname ist kein gültiges UTF-8",
      "der Dateiname enthält ein Zeichen, das die Schreibrichtung ändert",
      "der Dateiname enthält einen Zeilen- oder Absatztrenner",
      "der Dateiname enthält ein unsichtbares Zeichen ohne Breite",
      "%1 ist ein Verweis, den ein anderer Benutzer in einen Ordner gelegt hat, in den jeder schreiben darf; "
      "er wird nicht verfolgt",
      "Speichern in die Datei:",
      "Speichern in die Datei (%1):",
      "Nichts gespeichert: das Speichern wurde abgebrochen",
      "Gespeichert in %1",
      "%1 ist bereits vorhanden.\nMöchten Sie sie ersetzen?",
  };
  return German(language) ? kGerman : kEnglish;
}

// Only the first %1 is replaced; a text without one comes back unchanged and the argument is
// dropped. For example, "Saved to %1" with "/tmp/a.log" gives "Saved to /tmp/a.log".
std::string Filled(const char* text, const std::string& argument) {
  std::string out = text;
  const std::size_t at = out.find("%1");
  if (at != std::string::npos) out.replace(at, 2, argument);
  return out;
}

}  // namespace

// A known problem gets its own sentence, and the system's text is dropped. A missing folder names
// the file's parent path, not the file itself. Only kOther builds the general line: for example,
// writing "/tmp/x.xml" with "I/O error" gives "/tmp/x.xml could not be written: I/O error", and an
// empty text leaves the line without the ": ".
std::string FileProblemWords(FileProblem problem, bool writing, const std::filesystem::path& file,
                             const std::string& text, std::int32_t language) {
  const Words& words = WordsOf(language);
  switch (problem) {
    case FileProblem::kFolderMissing: return Filled(words.folder_missing, file.parent_path().string());
    case FileProblem::kFileMissing: return Filled(words.file_missing, file.string());
    case FileProblem::kNoPermission:
      return Filled(writing ? words.no_permission_write : words.no_permission_read, file.string());
    case FileProblem::kDiskFull: return Filled(words.disk_full, file.string());
    case FileProblem::kForeignLink: return Filled(words.foreign_link, file.string());
    case FileProblem::kOther: break;
  }
  const std::string head = Filled(writing ? words.not_written : words.not_read, file.string());
  return text.empty() ? head : head + ": " + text;
}

// The number is appended as decimal, so 7 gives "function 7" or "Funktion 7".
std::string FunctionWords(std::int32_t function, std::int32_t language) {
  return WordsOf(language).function + std::to_string(function);
}

// kRefusedToClose, and any value outside the enum, falls through to the close refusal line.
std::string PageRefusalLine(PageRefusal refusal, const std::string& title, std::int32_t language) {
  const Words& words = WordsOf(language);
  switch (refusal) {
    case PageRefusal::kCannotOpenNow: return Filled(words.cannot_open_now, title);
    case PageRefusal::kRefusedToOpen: return Filled(words.refused_to_open, title);
    case PageRefusal::kRefusedToClose: break;
  }
  return Filled(words.refused_to_close, title);
}

// These lines take no argument; the download flag alone chooses between the two fixed texts.
std::string TransferNotConnected(bool download, std::int32_t language) {
  const Words& words = WordsOf(language);
  return download ? words.download_not_connected : words.upload_not_connected;
}

std::string ButtonLabel(std::int32_t button, std::int32_t language) {
  // Ids outside 1..7 come back as their own number, so 12 gives "12". Id 6 gives "Yes" or "Ja".
  if (button < 1 || button > 7) return std::to_string(button);
  return WordsOf(language).buttons[button - 1];
}

// For a download, a write-protected device outranks everything else and counts as an error; for an
// upload the flag is ignored. Otherwise the transfer is complete only when it ended well and the
// listing reports every item accepted. The Outcome's first member is true for the write-protected
// refusal and for an incomplete transfer, and the line goes on with the listing's summary.
Outcome TransferOutcome(const host::Listing& listing, bool download, bool ended_well,
                        bool write_protected, std::int32_t language) {
  const Words& words = WordsOf(language);
  if (download && write_protected) return {true, words.download_write_protected};
  const bool complete = ended_well && listing.AllAccepted();
  const char* head = download ? (complete ? words.download_finished : words.download_incomplete)
                              : (complete ? words.upload_finished : words.upload_incomplete);
  return {!complete, head + host::SummaryLine(listing, language)};
}

std::string TransferNotStarted(bool download, std::int32_t language) {
  const Words& words = WordsOf(language);
  return download ? words.download_not_started : words.upload_not_started;
}

// The values are joined with "; " inside the parentheses. For example, {"a", "b"} gives "...
// inconsistent (a; b)", and an empty list gives "()".
std::string DownloadInconsistent(const std::vector<std::string>& values, std::int32_t language) {
  std::string line = German(language) ? "Schreiben in das Gerät nicht begonnen: der Datensatz ist inkonsistent ("
                                      : "Download not started: the data set is inconsistent (";
  for (std::size_t i = 0; i < values.size(); ++i) line += (i ? "; " : "") + values[i];
  return line + ")";
}

// When over_loaded is set, the note that the data set's own file was replaced follows the path.
std::string SavedLine(const std::filesystem::path& file, bool over_loaded, std::int32_t language) {
  const Words& words = WordsOf(language);
  return words.saved + file.string() + (over_loaded ? words.saved_over : "");
}

// An empty reason stands for the case where no file was named and none was loaded, so the line
// ends with that text.
std::string NotSavedLine(const std::string& why, std::int32_t language) {
  const Words& words = WordsOf(language);
  return words.not_saved + (why.empty() ? std::string(words.no_file) : why);
}

std::string LoadedLine(const std::filesystem::path& file, std::int32_t language) {
  return WordsOf(language).loaded + file.string();
}

// Unlike LoadedLine, this line adds that changes are written back to the same file when the frame
// stops. Its texts live here rather than in the table.
std::string SavedAtStopLine(const std::filesystem::path& file, std::int32_t language) {
  if (German(language)) {
    return "Datensatz geladen aus " + file.string() +
           "; seine Änderungen werden beim Beenden des Frames in diese Datei zurückgeschrieben";
  }
  return "Data set loaded from " + file.string() + "; its changes are saved back to this file when the frame stops";
}

// An empty reason stands for pages that are still open, so the line asks for every page to be
// closed first.
std::string NotLoadedLine(const std::string& why, std::int32_t language) {
  const Words& words = WordsOf(language);
  return words.not_loaded + (why.empty() ? std::string(words.close_pages) : why);
}

std::string NoFileNamed(std::int32_t language) { return WordsOf(language).no_file_named; }

// kNone, and any value outside the enum, answers an empty string.
std::string NameFaultWords(NameFault fault, std::int32_t language) {
  const Words& words = WordsOf(language);
  switch (fault) {
    case NameFault::kNone: return "";
    case NameFault::kControl: return words.control_in_name;
    case NameFault::kNotUtf8: return words.not_utf8_name;
    case NameFault::kDirection: return words.direction_in_name;
    case NameFault::kSeparator: return words.separator_in_name;
    case NameFault::kZeroWidth: return words.zero_width_in_name;
  }
  return "";
}

// A non-empty reason follows the event's text after ": ".
std::string EventLine(LineEvent event, std::int32_t language, const std::string& why) {
  const Words& words = WordsOf(language);
  const char* line = "";
  switch (event) {
    case LineEvent::kConnected: line = words.connected; break;
    case LineEvent::kNotConnected: line = words.not_connected; break;
    case LineEvent::kAlreadyConnected: line = words.already_connected; break;
    case LineEvent::kDisconnected: line = words.disconnected; break;
    case LineEvent::kNotDisconnected: line = words.not_disconnected; break;
    case LineEvent::kNotOnline: line = words.not_online; break;
    case LineEvent::kLanguage: line = words.language; break;
    case LineEvent::kLanguageRefused: line = words.language_refused; break;
  }
  return why.empty() ? std::string(line) : std::string(line) + ": " + why;
}

// The pieces between '|' alternate description and pattern. Only the odd pieces, the patterns, are
// gathered, and empty ones are skipped. For example, "Log file (*.LOG)|*.LOG|Text (*.txt)|*.txt"
// gives "Save to the file (*.LOG, *.txt):". A filter with no '|', or with only empty patterns,
// gives the plain prompt.
std::string SavePrompt(const std::string& filter, std::int32_t language) {
  // The filter pairs a description with its pattern: "Log file (*.LOG)|*.LOG".
  std::string types;
  std::size_t start = 0;
  for (std::size_t part = 0;; ++part) {
    const std::size_t end = filter.find('|', start);
    // Once no '|' remains, npos as the length makes substr take the rest of the string.
    const std::string text = filter.substr(start, end == std::string::npos ? end : end - start);
    if (part % 2 == 1 && !text.empty()) types += (types.empty() ? "" : ", ") + text;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const Words& words = WordsOf(language);
  return types.empty() ? std::string(words.save_prompt) : Filled(words.save_prompt_types, types);
}

std::string NothingSavedLine(std::int32_t language) { return WordsOf(language).nothing_saved; }

std::string PageSavedLine(const std::filesystem::path& file, std::int32_t language) {
  return Filled(WordsOf(language).page_saved, file.string());
}

// The text holds a line break, so the question shows on two lines, with the file name at the start
// of the first.
std::string ReplaceQuestion(const std::filesystem::path& file, std::int32_t language) {
  return Filled(WordsOf(language).replace_question, file.string());
}

// The file appears only in the preview and print lines; the rebuilt and failed lines ignore it.
std::string DocumentLine(DocumentEvent event, std::int32_t language, const std::filesystem::path& file) {
  const bool german = German(language);
  switch (event) {
    case DocumentEvent::kRebuilt:
      return german ? "Dokumentation neu erstellt" : "Documentation rebuilt";
    case DocumentEvent::kPreviewed:
      return (german ? "Seitenansicht unter der Dokumentation gezeigt: " : "Print preview shown below the documentation: ") +
             file.string();
    case DocumentEvent::kPrinted:
      return (german ? "Dokumentation als PDF gedruckt (der Verweis unter der Dokumentation öffnet sie): "
                     : "Documentation printed to PDF (the link below the documentation opens it): ") +
             file.string();
    case DocumentEvent::kFailed:
      return german ? "Der Browser hat kein PDF und keine Seitenansicht geschrieben"
                    : "The browser wrote no PDF and no preview";
  }
  return {};
}

}  // namespace dtm::live
