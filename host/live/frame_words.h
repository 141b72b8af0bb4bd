#pragma once
// The lines the live frame ends its own actions with, in the user's
// language (7 German, else English). A transfer's line carries the same
// summary as the command line's listing.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/live/name_check.h"
#include "host/session/listing.h"

namespace dtm::live {

// How a frame action ended, for the notices' list.
struct Outcome {
  bool error = false;
  std::string text;
};

// The end of an upload or download: "Upload finished: 37 transactions, ...";
// an incomplete one is an error, and a download the device refused for its
// write protection says so.
Outcome TransferOutcome(const host::Listing& listing, bool download, bool ended_well,
                        bool write_protected, std::int32_t language);
// The DTM did not start the upload or download.
std::string TransferNotStarted(bool download, std::int32_t language);
// A download the data set's state kept from starting, with the values that
// keep it ("UC012 (Message) = ...: ..."), as InconsistentValues gives them.
std::string DownloadInconsistent(const std::vector<std::string>& values, std::int32_t language);

// "Data set saved to FILE"; `over_loaded` when FILE is the data set's own
// (the one loaded or saved last), which the save replaced.
std::string SavedLine(const std::filesystem::path& file, bool over_loaded, std::int32_t language);
// "Data set not saved: WHY"; an empty `why` says no file was named.
std::string NotSavedLine(const std::string& why, std::int32_t language);
std::string LoadedLine(const std::filesystem::path& file, std::int32_t language);
// A frame started on FILE: "Data set loaded from FILE; its changes are saved
// back to this file when the frame stops".
std::string SavedAtStopLine(const std::filesystem::path& file, std::int32_t language);
// "Data set not loaded: WHY"; an empty `why` says the pages are to be closed first.
std::string NotLoadedLine(const std::string& why, std::int32_t language);
// "no file was named", for a load without one.
std::string NoFileNamed(std::int32_t language);
// Why a file name is refused: "the file name holds a control character",
// ...; empty for kNone.
std::string NameFaultWords(NameFault fault, std::int32_t language);

// Why a file could not be written or read, as far as the frame tells it in
// words of its own.
// kForeignLink: a link on the way that the save does not follow, named as
// the file.
enum class FileProblem { kFolderMissing, kFileMissing, kNoPermission, kDiskFull, kForeignLink, kOther };
// The reason in words: the problem with the file (or its folder) named;
// for kOther the system's `text` follows the frame's words.
std::string FileProblemWords(FileProblem problem, bool writing, const std::filesystem::path& file,
                             const std::string& text, std::int32_t language);

// What a page's save dialog asks: "Save to the file (*.LOG):", with the
// patterns of its filter ("Log file (*.LOG)|*.LOG").
std::string SavePrompt(const std::string& filter, std::int32_t language);
// A page's save dialog was cancelled.
std::string NothingSavedLine(std::int32_t language);
// A page's save dialog was answered and the page wrote FILE (named whole).
std::string PageSavedLine(const std::filesystem::path& file, std::int32_t language);
// What a save dialog that guards existing files asks before one is replaced.
std::string ReplaceQuestion(const std::filesystem::path& file, std::int32_t language);

// "function 9" in words.
std::string FunctionWords(std::int32_t function, std::int32_t language);
enum class PageRefusal { kCannotOpenNow, kRefusedToOpen, kRefusedToClose };
// "Cold start cannot be opened now", ... for the page of `title`.
std::string PageRefusalLine(PageRefusal refusal, const std::string& title, std::int32_t language);
// The upload or download not started because no device is connected.
std::string TransferNotConnected(bool download, std::int32_t language);
// A message box's button as the frame labels it: "Yes", "Ja", ...
std::string ButtonLabel(std::int32_t button, std::int32_t language);

enum class LineEvent { kConnected, kNotConnected, kAlreadyConnected, kDisconnected,
                       kNotDisconnected, kNotOnline, kLanguage, kLanguageRefused };
// The connection's and the language's lines; `why` is added after a colon
// when not empty.
std::string EventLine(LineEvent event, std::int32_t language, const std::string& why = "");

// What a page's browser control did on a person's click: the document
// rebuilt, its preview shown, its PDF written (FILE named), or nothing
// written by the browser that prints.
enum class DocumentEvent { kRebuilt, kPreviewed, kPrinted, kFailed };
std::string DocumentLine(DocumentEvent event, std::int32_t language, const std::filesystem::path& file = {});

}  // namespace dtm::live
