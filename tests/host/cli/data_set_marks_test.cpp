// A saved data set's input-error marks and its date, as the command line
// meets them: a mark stands only where the value it was saved beside fails
// its element's check, so the page, the data set's state and the download
// agree; and a date the device cannot hold refuses the set when it loads.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/session/exit_status.h"
#include "tests/host/cli/cli_driver.h"
#include "tests/testing/surroundings.h"

namespace dtm::testing {
namespace {

namespace status = host::exit_status;

// A set saved by a whole upload from the default device, shared by the cases.
class SavedSet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared_ = new TempFolder;
    const CliRun saved = RunCli({"upload", "--save", Saved().string()}, *shared_);
    ASSERT_EQ(saved.status, status::kOk) << saved.err;
  }
  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }
  static std::filesystem::path Saved() { return shared_->Path() / "set.xml"; }

  // The saved set with each named entry's type and value replaced, as
  // `type="Long" value="16793600"`.
  std::filesystem::path Edited(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string text = ReadText(Saved());
    for (const auto& [name, typed] : entries) {
      const std::string head = "<Entry name=\"" + name + "\" ";
      const std::size_t at = text.find(head);
      EXPECT_NE(at, std::string::npos) << name;
      if (at == std::string::npos) continue;
      const std::size_t end = text.find("/>", at);
      text.replace(at + head.size(), end - at - head.size(), typed);
    }
    const std::filesystem::path file = folder_.Path() / "edited.xml";
    WriteText(file, text);
    return file;
  }
  CliRun Run(const std::vector<std::string>& args) { return RunCli(args, folder_); }

  static TempFolder* shared_;
  TempFolder folder_;
};

TempFolder* SavedSet::shared_ = nullptr;

std::vector<std::string> VdLines(const std::string& err) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(err)) {
    if (line.starts_with("vd4625")) lines.push_back(line);
  }
  return lines;
}

// A mark beside the value it was saved with: through the load, the page
// that shows the value and the download.
struct MarkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> entries;  // as Edited takes them
  const char* function;
  const char* field;  // the page's line of the value
  // The download: empty when it goes out, else the lines that refuse it.
  std::vector<std::string> refusal;
  const char* row;  // a gone-out download's row of the value
};

const MarkCase kMarks[] = {
    // Saved while the field showed "999" it refused: the value held passes.
    {"OutOfRangeBesideASoundValue",
     {{"SC128Tr9/Par4.Flags", R"(type="Long" value="16793600")"}},
     "2",
     "  Field ctlParameter(3) \"w scaling end\": 20 mA [SavedValue]",
     {},
     "SC128Tr9/Par4\tw scaling end\t20.0\tmA\tok"},
    // Saved while the field showed "abc" it refused.
    {"NotNumericBesideASoundValue",
     {{"SC128Tr12/Par2.Flags", R"(type="Long" value="16785408")"}},
     "2",
     "  Field ctlParameter(2) \"End position at low w\": 1 % [SavedValue]",
     {},
     "SC128Tr12/Par2\tEnd position at low w\t1.0\t%\tok"},
    {"TooLongBesideAFittingTag",
     {{"UC013/Tag.Flags", R"(type="Long" value="16797696")"}},
     "1",
     "  Field ctlParameter(1) \"Tag\": 4625_1 [SavedValue]",
     {},
     "UC013/Tag\tTag\t4625_1\t\tok"},
    // The device's tag takes the instance's, and its value's mark goes with it.
    {"DeviceTagThePackedCodingRefusesBesideAGoodInstanceTag",
     {{"UC013/Tag", R"(type="String" value="valve_a1")"}},
     "1",
     "  Field ctlParameter(1) \"Tag\": 4625_1 [SavedValue]",
     {},
     "UC013/Tag\tTag\t4625_1\t\tok"},
    {"OutOfRangeValue",
     {{"SC128Tr9/Par4", R"(type="Single" value="999")"},
      {"SC128Tr9/Par4.Flags", R"(type="Long" value="16793600")"}},
     "2",
     "  Field ctlParameter(3) \"w scaling end\": 999 mA [RangeErr]",
     {"vd4625: SC128Tr9/Par4 (w scaling end) = \"999.0\": out of range"},
     nullptr},
    // The refusal names the check the value fails, not the one it was saved under.
    {"OutOfRangeValueSavedAsNoNumber",
     {{"SC128Tr9/Par4", R"(type="Single" value="999")"},
      {"SC128Tr9/Par4.Flags", R"(type="Long" value="16785408")"}},
     "2",
     "  Field ctlParameter(3) \"w scaling end\": 999 mA [RangeErr]",
     {"vd4625: SC128Tr9/Par4 (w scaling end) = \"999.0\": out of range"},
     nullptr},
    {"NotANumber",
     {{"SC128Tr9/Par4", R"(type="Single" value="nan")"}},
     "2",
     "  Field ctlParameter(3) \"w scaling end\": NaN mA [InputErr]",
     {"vd4625: SC128Tr9/Par4 (w scaling end) = \"NaN\": no number"},
     nullptr},
    {"TagWithCharactersTheDeviceCannotHold",
     {{"~/Tag", "type=\"String\" value=\"\xC3\x84\xC3\x96\xC3\x9C\xE2\x82\xAC\""},
      {"~/Tag.Flags", R"(type="Long" value="16801792")"},
      {"UC013/Tag", "type=\"String\" value=\"\xC3\x84\xC3\x96\xC3\x9C\xE2\x82\xAC\""},
      {"UC013/Tag.Flags", R"(type="Long" value="16801792")"}},
     "1",
     "  Field ctlParameter(1) \"Tag\": \xC3\x84\xC3\x96\xC3\x9C\xE2\x82\xAC [InputErr]",
     {"vd4625: ~/Tag (Instance tag) = \"\xC3\x84\xC3\x96\xC3\x9C\xE2\x82\xAC\": a character the "
      "element does not take",
      "vd4625: UC013/Tag (Tag) = \"\xC3\x84\xC3\x96\xC3\x9C\xE2\x82\xAC\": a character the "
      "element does not take"},
     nullptr},
};

class SavedMark : public SavedSet, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(SavedMark, PageAndDownloadAgreeOnIt) {
  const MarkCase& c = GetParam();
  const std::filesystem::path file = Edited(c.entries);

  const CliRun page = Run({"page", c.function, "--load", file.string()});
  EXPECT_EQ(page.status, status::kOk) << page.err;
  const std::vector<std::string> shown = Lines(page.out);
  EXPECT_NE(std::find(shown.begin(), shown.end(), c.field), shown.end()) << page.out;
  EXPECT_EQ(VdLines(page.err), std::vector<std::string>()) << page.err;

  const CliRun download = Run({"download", "--load", file.string(), "--format", "tsv"});
  if (c.refusal.empty()) {
    EXPECT_EQ(download.status, status::kOk) << download.err;
    const std::vector<std::string> rows = Lines(download.out);
    EXPECT_NE(std::find(rows.begin(), rows.end(), c.row), rows.end()) << download.out;
    EXPECT_EQ(VdLines(download.err), std::vector<std::string>()) << download.err;
  } else {
    EXPECT_EQ(download.status, status::kError);
    EXPECT_EQ(download.out, "");
    std::vector<std::string> refusal = c.refusal;
    refusal.push_back("vd4625: the download did not start");
    EXPECT_EQ(VdLines(download.err), refusal) << download.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SavedMark, ::testing::ValuesIn(kMarks),
                         [](const auto& i) { return std::string(i.param.name); });

// Input typed into a field and refused was never stored: the refusal of
// the download says that input was refused, and of what kind, and does not
// present the value the field kept as the fault.
TEST_F(SavedSet, ADownloadAfterRefusedTypingNamesTheInput) {
  const CliRun run =
      Run({"page", "2", "--load", Saved().string(), "--do", "set ctlParameter(3)=999", "--do",
           "set ctlParameter(2)=abc", "--do", "download"});
  EXPECT_EQ(run.status, status::kError);
  const std::vector<std::string> shown = Lines(run.out);
  EXPECT_NE(std::find(shown.begin(), shown.end(),
                      "  Field ctlParameter(3) \"w scaling end\": 999 mA [RangeErr]"),
            shown.end())
      << run.out;
  EXPECT_EQ(VdLines(run.err),
            (std::vector<std::string>{
                "vd4625 page: SC128Tr9/Par4 (w scaling end): the input typed for this field was "
                "refused: out of range",
                "vd4625 page: SC128Tr12/Par2 (End position at low w): the input typed for this "
                "field was refused: no number",
                "vd4625 page: step 'download': the DTM refused the download"}));
}

// A date is a day the device holds, 1900-01-01 (serial 2) to 2155-12-31
// (93503); any other refuses the set at its load, naming the file, the
// entry and the value, before a page opens or a request goes out.
struct DateCase {
  const char* name;
  const char* value;  // as the file holds it
  const char* shown;  // as the refusal names it; nullptr: the set loads
};

const DateCase kDates[] = {
    {"MinusOne", "-1", "-1"},
    {"Zero", "0", "0"},
    {"AThousandMillion", "1e+09", "1000000000"},
    {"BeyondTheLastOleDay", "2958466", "2958466"},
    {"FarBeforeTheCalendar", "-700000", "-700000"},
    {"NotANumber", "nan", "NaN"},
    {"TheDayAfterTheLast", "93504", "93504"},
    {"TheFirstDay", "2", nullptr},
    {"ADayWithItsTime", "45789.5", nullptr},
    {"TheLastDay", "93503", nullptr},
};

class SavedDate : public SavedSet, public ::testing::WithParamInterface<DateCase> {};

TEST_P(SavedDate, IsADayTheDeviceHoldsOrRefusesTheSet) {
  const DateCase& c = GetParam();
  const std::filesystem::path file =
      Edited({{"UC013/Date", std::string("type=\"Date\" value=\"") + c.value + "\""}});
  const std::string before = ReadText(file);
  const std::vector<std::vector<std::string>> commands = {
      {"page", "1", "--load", file.string()},
      {"document", "--load", file.string()},
      {"download", "--load", file.string(), "--trace", "--format", "tsv"}};
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0]);
    const CliRun run = Run(args);
    if (c.shown) {
      EXPECT_EQ(run.status, status::kError);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "vd4625: " + file.string() + ": entry UC013/Date: Date " + c.shown +
                             " is no day of the years 1900 to 2155\n");
    } else {
      EXPECT_EQ(run.status, status::kOk) << run.err;
      EXPECT_NE(run.out, "");
      EXPECT_EQ(VdLines(run.err), std::vector<std::string>()) << run.err;
    }
  }
  EXPECT_EQ(ReadText(file), before);
}

INSTANTIATE_TEST_SUITE_P(Table, SavedDate, ::testing::ValuesIn(kDates),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace dtm::testing
