// What an upload or a download says it did matches what crossed the line:
// a refused command 1 counts although its group holds no value, a
// download's writes are told apart from the status it reads after them,
// and after a lost connection only what went out counts as a transaction.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/session/exit_status.h"
#include "tests/host/cli/cli_driver.h"
#include "tests/testing/surroundings.h"

namespace dtm::testing {
namespace {

namespace status = host::exit_status;

// Matches whole lines only, so text inside a longer row does not count as a hit.
bool HasLine(const std::string& text, const std::string& line) {
  const std::vector<std::string> lines = Lines(text);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A device profile of `body` in `folder`; its path.
std::string Profile(const TempFolder& folder, const std::string& name, const std::string& body) {
  // Any earlier file of this name is replaced. The body is wrapped in the DeviceProfile root
  // element.
  const std::filesystem::path file = folder.Path() / name;
  WriteText(file, "<DeviceProfile version=\"1\">\n" + body + "</DeviceProfile>\n");
  return file.string();
}

// ---- command 1 refused ----------------------------------------------------------------

struct CommandOneCase {
  // Used as the suffix of each instantiated test's name, so it must be unique and a valid
  // identifier.
  const char* name;
  const char* code;    // as the profile writes it
  const char* reason;  // the listing's word for it
};

// Each code is scripted at 0 s as command 1's response code. The reason word must appear in the
// refused row and nowhere else in the expected output.
const CommandOneCase kCommandOneCases[] = {
    {"InvalidSelection", "2", "Invalid selection"},
    {"TooFewDataBytes", "5", "Too few data bytes received"},
    {"AccessRestricted", "16", "Access restricted"},
    {"NotImplemented", "64", "Command not implemented in the device"},
    // A code whose class takes the reply, yet it brings no data.
    {"HighBitWithoutData", "0x80", "Too few data bytes received"},
};

// SetUp writes a profile that refuses command 1 with the case's code. It also fills saved_ with a
// marker text, so a test can show that a failed upload leaves the earlier file as it was.
class CommandOneRefused : public ::testing::TestWithParam<CommandOneCase> {
 protected:
  void SetUp() override {
    profile_ = Profile(folder_, "refuses1.xml",
                       std::string("  <Script><Fault at=\"0s\" kind=\"responseCode\" command=\"1\" code=\"") +
                           GetParam().code + "\"/></Script>\n");
    WriteText(saved_, "the previous set\n");
  }
  TempFolder folder_;
  std::string profile_;
  // Initialised from folder_, which works only because folder_ is declared first and is therefore
  // constructed first.
  std::filesystem::path saved_ = folder_.Path() / "up.xml";
};

// The refused group still yields a row, with empty label, value and unit cells, while the other
// rows such as the tag are read as usual. Without --save-anyway, the incomplete upload refuses to
// overwrite the set and says so before the frame notices.
TEST_P(CommandOneRefused, TheUploadNamesItAndIsIncompleteAndSavesNothing) {
  const CliRun run = RunCli({"upload", "--save", saved_.string(), "--device-profile", profile_,
                             "--format", "tsv"},
                            folder_);
  EXPECT_EQ(run.status, status::kIncomplete) << run.err;
  EXPECT_TRUE(HasLine(run.out, std::string("UC001/\t\t\t\trefused: ") + GetParam().reason)) << run.out;
  EXPECT_TRUE(HasLine(run.out, "UC013/Tag\tTag\t4625_1\t\tok")) << run.out;
  EXPECT_EQ(run.err,
            "37 transactions, 142 values read, 1 refused, 0 not answered\n"
            "vd4625: the upload did not succeed; " +
                saved_.string() +
                " was not written (--save-anyway writes it all the same)\n"
                "[frame] UploadFinished(upload-1, false)\n"
                "[frame] CommunicationReleased(VD4625)\n"
                "[frame] SaveRequest(VD4625)\n"
                "[frame] PreparedToRelease(VD4625)\n");
  EXPECT_EQ(ReadText(saved_), "the previous set\n");
}

// Reading only the command 1 group makes one transaction with no values. Its single row is the
// refusal, under the header.
TEST_P(CommandOneRefused, ReadNamesTheGroup) {
  const CliRun run =
      RunCli({"read", "UC001/", "--device-profile", profile_, "--format", "tsv"}, folder_);
  EXPECT_EQ(run.status, status::kIncomplete) << run.err;
  EXPECT_EQ(run.out, std::string("path\tlabel\tvalue\tunit\tstatus\n"
                                 "UC001/\t\t\t\trefused: ") +
                         GetParam().reason + "\n");
  EXPECT_NE(run.err.find("1 transaction, 0 values read, 1 refused, 0 not answered\n"),
            std::string::npos)
      << run.err;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandOneRefused, ::testing::ValuesIn(kCommandOneCases),
                         [](const auto& i) { return std::string(i.param.name); });

// When command 1 is answered, its group yields no row because it holds no value. It still counts
// as one transaction, and the status is ok.
TEST(CommandOneAnswered, HasNoRowOfItsOwn) {
  TempFolder folder;
  const CliRun run = RunCli({"read", "UC001/", "--format", "tsv"}, folder);
  EXPECT_EQ(run.status, status::kOk) << run.err;
  EXPECT_EQ(run.out, "path\tlabel\tvalue\tunit\tstatus\n");
  EXPECT_NE(run.err.find("1 transaction, 0 values read, 0 refused, 0 not answered\n"),
            std::string::npos)
      << run.err;
}

// --save-anyway writes the set even though the upload is incomplete. The exit status stays
// kIncomplete, and the saved file still holds values read elsewhere, such as the tag.
TEST(CommandOneRefusedOnce, SaveAnywayWritesTheSet) {
  TempFolder folder;
  const std::string profile = Profile(
      folder, "refuses1.xml",
      "  <Script><Fault at=\"0s\" kind=\"responseCode\" command=\"1\" code=\"64\"/></Script>\n");
  const std::filesystem::path saved = folder.Path() / "up.xml";
  const CliRun run = RunCli({"upload", "--save", saved.string(), "--save-anyway", "--device-profile",
                             profile, "--format", "tsv"},
                            folder);
  EXPECT_EQ(run.status, status::kIncomplete) << run.err;
  EXPECT_NE(run.err.find("vd4625: data set saved to " + saved.string() + "\n"), std::string::npos)
      << run.err;
  EXPECT_NE(ReadText(saved).find("4625_1"), std::string::npos);
}

// ---- a download's summary -------------------------------------------------------------

struct DownloadCase {
  const char* language;
  const char* summary;
};

// The summary wording per language. Its counts stay the same in both: 65 written plus 24 read.
const DownloadCase kDownloadCases[] = {
    {"en", "64 transactions, 65 values written, 24 values read, 0 refused, 0 not answered"},
    {"de", "64 Transaktionen, 65 Werte geschrieben, 24 Werte gelesen, 0 abgelehnt, 0 keine Antwort"},
};

class DownloadSummary : public ::testing::TestWithParam<DownloadCase> {};

// An upload from the default device first produces a set. Downloading it writes 65 values and then
// reads 24, and the summary counts the two apart.
TEST_P(DownloadSummary, CountsTheStatusReadAfterTheWritesApart) {
  TempFolder folder;
  const std::string set = (folder.Path() / "set.xml").string();
  ASSERT_EQ(RunCli({"upload", "--save", set}, folder).status, status::kOk);
  const CliRun run = RunCli({"download", "--load", set, "--lang", GetParam().language}, folder);
  EXPECT_EQ(run.status, status::kOk) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), GetParam().summary);
  // 65 written and 24 read, one row each, below the header.
  EXPECT_EQ(lines.size(), 1u + 89u + 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, DownloadSummary, ::testing::ValuesIn(kDownloadCases),
                         [](const auto& i) { return std::string(i.param.language); });

// ---- a lost connection ----------------------------------------------------------------

struct LostCase {
  // Also the test name suffix, so it must be a valid identifier.
  const char* name;
  std::vector<std::string> args;
  std::vector<const char*> out_lines;
  const char* summary;
};

// The German case checks only the "not sent" row, which is enough to show that the status word
// follows the language. The summary counts match the English case.
const LostCase kLostCases[] = {
    {"English",
     {"upload", "--format", "tsv"},
     {"UC000/ManuId\tManufacturer\t165 (VELDAR)\t\tok",
      "SC128Tr11/Par1\tUpper limit\t\t%\tnot answered",
      "SC130Tr4/Par1\tInductive limit switches\t\t\tnot sent"},
     "20 transactions, 68 values read, 0 refused, 4 not answered, 70 not sent\n"},
    {"German",
     {"upload", "--format", "tsv", "--lang", "de"},
     {"SC130Tr4/Par1\tInduktive Grenzk.\t\t\tnicht gesendet"},
     "20 Transaktionen, 68 Werte gelesen, 0 abgelehnt, 4 keine Antwort, 70 nicht gesendet\n"},
};

class LostConnection : public ::testing::TestWithParam<LostCase> {};

// The line breaks at the first request from 2 s on (each takes 100 ms), the
// 20th: that one went out and got no answer; the 17 after it never went out.
TEST_P(LostConnection, CountsWhatWasSentAndNamesTheRestNotSent) {
  TempFolder folder;
  std::vector<std::string> args = GetParam().args;
  // The profile and --trace come after the case's own arguments. --trace makes each request that
  // goes out appear on stderr as a "HART > " line, which the check below counts.
  args.insert(args.end(), {"--trace", "--device-profile",
                           Profile(folder, "lost.xml",
                                   "  <Latency>100ms</Latency>\n"
                                   "  <Script><Fault at=\"2s\" kind=\"lostConnection\"/></Script>\n")});
  const CliRun run = RunCli(args, folder);
  EXPECT_EQ(run.status, status::kIncomplete) << run.err;
  for (const char* line : GetParam().out_lines) EXPECT_TRUE(HasLine(run.out, line)) << line << "\n" << run.out;
  // Exactly the 20 requests that went out are traced. The 17 that never left produce no trace
  // line.
  EXPECT_EQ(Occurrences(run.err, "HART > "), 20u) << run.err;
  EXPECT_NE(run.err.find(GetParam().summary), std::string::npos) << run.err;
}

// Test names come from the case's name field, giving
// Table/LostConnection.CountsWhatWasSentAndNamesTheRestNotSent/English and its German twin.
INSTANTIATE_TEST_SUITE_P(Table, LostConnection, ::testing::ValuesIn(kLostCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace dtm::testing
