// The listing of read, upload and download: values in the element's
// display format and the language's, statuses from the transactions'
// outcomes, the summary.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

#include "component/datamodel/data_element.h"
#include "host/session/listing.h"
#include "tests/component/dtm/dtm_fixture.h"

namespace dtm::testing {
namespace {

using runtime::ResultOutcome;

constexpr std::int32_t kGerman = 7;
constexpr std::int32_t kEnglish = 9;

// Gives each test a set-up instance and a way to fetch data elements from its parameter tree by
// path.
class ListingTest : public DtmFixture {
 protected:
  void SetUp() override {
    SetUpInstance();
    // The instance's language is set apart from the language each listing call takes; the assert
    // ends the test early if the instance refuses it.
    ASSERT_TRUE(dtm_->IDtm_SetLanguage(kEnglish));
  }
  // Returns null, and records a failure naming the path, when the path is missing or is not a
  // clsDataElement; the test still goes on with the null element.
  std::shared_ptr<clsDataElement> Element(const std::string& path) {
    auto element = std::dynamic_pointer_cast<clsDataElement>(Context().Parameters().Find(path));
    EXPECT_TRUE(element) << path;
    return element;
  }
};

// One formatting case: the element's value type, display format and value list, the value it
// holds, the language, and the text the listing must show.
struct ValueCase {
  std::int32_t type;
  const char* format;
  const char* list;
  com::Variant value;
  std::int32_t language;
  const char* expected;
};

// Each case builds a free-standing element, not one from the tree, so only the fields set here
// shape the text. For example, 2.675 with "0.00" rounds to "2.68", and a value list entry that
// matches is added in brackets, as "1 (On)", while 7 has no entry and stays "7".
TEST_F(ListingTest, ValuesInTheElementsFormatAndTheLanguages) {
  const ValueCase cases[] = {
      {kVtSingle, "0.0", "", com::Variant(15.0f), kEnglish, "15.0"},
      {kVtSingle, "0.0", "", com::Variant(15.0f), kGerman, "15,0"},
      {kVtDouble, "0.00", "", com::Variant(2.675), kEnglish, "2.68"},
      {kVtSingle, "", "", com::Variant(0.5f), kGerman, "0,5"},
      {kVtDate, "", "", com::Variant::Date(45789), kGerman, "12.05.2025"},
      {kVtDate, "", "", com::Variant::Date(45789), kEnglish, "5/12/2025"},
      {kVtUInt8, "", "0:Off|1:On", com::Variant(std::uint8_t{1}), kEnglish, "1 (On)"},
      {kVtUInt8, "", "0:Off|1:On", com::Variant(std::uint8_t{7}), kEnglish, "7"},
      {kVtBytes, "", "", com::Variant(com::ByteArray{0x01, 0xFF}), kEnglish, "01 FF"},
      {kVtSingle, "0.0", "", com::Variant(), kEnglish, ""},
      // The same words as the pages and the protocol, never "-1.#IND".
      {kVtSingle, "0.0", "", com::Variant(std::numeric_limits<float>::quiet_NaN()), kGerman,
       "NaN"},
      {kVtSingle, "", "", com::Variant(std::numeric_limits<float>::infinity()), kEnglish, "Inf"},
      {kVtDouble, "0.00", "", com::Variant(-std::numeric_limits<double>::infinity()), kEnglish,
       "-Inf"},
  };
  for (const ValueCase& c : cases) {
    clsDataElement element;
    element.ValueType = c.type;
    element.ValueFormat = c.format;
    element.ValueList = c.list;
    // DisplayValue formats the transient value, so an empty variant shows as an empty string.
    element.TransientValue = c.value;
    EXPECT_EQ(host::DisplayValue(Context(), element, c.language), c.expected)
        << c.type << " " << c.format << " in " << c.language;
  }
}

// A result for a group gives a row to each of its members, and every member takes the group's
// outcome.
TEST_F(ListingTest, EachMemberTakesItsGroupsOutcome) {
  const std::vector<runtime::ProcessResult> results = {
      {Element("UC000/"), 0, ResultOutcome::kAccepted},
      {Element("SC128Tr1/"), -5, ResultOutcome::kNotAnswered},
      {Element("UC013/Tag"), 0, ResultOutcome::kRefused},
  };
  const host::Listing listing = host::ListResults(Context(), results, kEnglish, false);
  // 8 rows: three members of UC000, four of SC128Tr1, then UC013/Tag, in the order of the results.
  ASSERT_EQ(listing.rows.size(), 8u);
  EXPECT_EQ(listing.rows[0].path, "UC000/ManuId");
  EXPECT_EQ(listing.rows[0].status, "ok");
  EXPECT_EQ(listing.rows[3].path, "SC128Tr1/Par1");
  EXPECT_EQ(listing.rows[3].status, "not answered");
  EXPECT_EQ(listing.rows[3].value, "");  // what it holds never came from the device
  EXPECT_EQ(listing.rows[7].path, "UC013/Tag");
  EXPECT_EQ(listing.rows[7].status, "refused");
  EXPECT_FALSE(listing.AllAccepted());
  // Only UC000's three accepted rows count as read. The refused tag is counted once, and
  // SC128Tr1's four members are counted as not answered.
  EXPECT_EQ(host::SummaryLine(listing, kEnglish),
            "3 transactions, 3 values read, 1 refused, 4 not answered");
  EXPECT_EQ(host::SummaryLine(listing, kGerman),
            "3 Transaktionen, 3 Werte gelesen, 1 abgelehnt, 4 keine Antwort");
}

// With writing set, a row shows the value that was to be written, even when the transaction got no
// answer.
TEST_F(ListingTest, ADownloadShowsTheValuesItWasToWriteTakenOrNot) {
  const std::vector<runtime::ProcessResult> results = {
      {Element("SC128Tr1/Par1"), -5, ResultOutcome::kNotAnswered, true},
      {Element("CC048/"), -5, ResultOutcome::kNotAnswered, true}};
  const host::Listing written = host::ListResults(Context(), results, kEnglish, true);
  // 25 rows: Par1 plus CC048's 24 members, the same 24 that the summary table counts as read after
  // a download.
  ASSERT_EQ(written.rows.size(), 25u);
  EXPECT_EQ(written.rows[0].path, "SC128Tr1/Par1");
  EXPECT_EQ(written.rows[0].value, "90.0");
  // Command 48's status is read from the reply, not written: none came.
  EXPECT_EQ(written.rows[1].path, "CC048/St0");
  EXPECT_EQ(written.rows[1].value, "");
}

// The summary counts what went over the line, each value by how its
// transaction ended: a download's writes apart from the status it reads
// after them, a group without values by its transaction, and what never
// went out because the connection was gone.
struct SummaryCase {
  const char* name;
  // The result's element is left null in the table and filled in from the path at run time,
  // because elements come from the fixture's context.
  std::vector<std::pair<const char*, runtime::ProcessResult>> results;  // path, result
  bool writing;
  const char* english;
  const char* german;
  // Only the paths listed here have their status checked; any other row is left unchecked.
  std::vector<std::pair<const char*, const char*>> statuses = {};  // path, English status
};

// Worked case "AfterTheLineBrokeTheRestIsNotSent". UC000's 3 values are read. UC013 went out, and
// its 3 members were not answered. SC128Tr1's 4 members and UC001's single row were never sent,
// which makes 5 not sent. So only 2 transactions are counted, because a result whose last field is
// false counts as no transaction.
const SummaryCase kSummaryCases[] = {
    {"DownloadCountsWrittenAndReadApart",
     {{"UC013/", {nullptr, 0, ResultOutcome::kAccepted, true}},
      {"SC128Tr2/Par2", {nullptr, 0, ResultOutcome::kRefused, true}},
      {"CC048/", {nullptr, 0, ResultOutcome::kAccepted, true}}},
     true,
     "3 transactions, 3 values written, 24 values read, 1 refused, 0 not answered",
     "3 Transaktionen, 3 Werte geschrieben, 24 Werte gelesen, 1 abgelehnt, 0 keine Antwort",
     {{"UC013/Tag", "ok"}, {"SC128Tr2/Par2", "refused"}, {"CC048/St0", "ok"}}},
    {"OneOfEach",
     {{"SC128Tr2/Par2", {nullptr, 0, ResultOutcome::kAccepted, true}},
      {"CC048/St0", {nullptr, 0, ResultOutcome::kAccepted, true}}},
     true,
     "2 transactions, 1 value written, 1 value read, 0 refused, 0 not answered",
     "2 Transaktionen, 1 Wert geschrieben, 1 Wert gelesen, 0 abgelehnt, 0 keine Antwort"},
    {"ARefusedGroupWithoutValuesIsNamed",
     {{"UC001/", {nullptr, 0, ResultOutcome::kRefused}},
      {"UC013/", {nullptr, 0, ResultOutcome::kAccepted}}},
     false,
     "2 transactions, 3 values read, 1 refused, 0 not answered",
     "2 Transaktionen, 3 Werte gelesen, 1 abgelehnt, 0 keine Antwort",
     {{"UC001/", "refused"}, {"UC013/Tag", "ok"}}},
    {"AnAcceptedGroupWithoutValuesHasNoRow",
     {{"UC001/", {nullptr, 0, ResultOutcome::kAccepted}}},
     false,
     "1 transaction, 0 values read, 0 refused, 0 not answered",
     "1 Transaktion, 0 Werte gelesen, 0 abgelehnt, 0 keine Antwort"},
    {"AfterTheLineBrokeTheRestIsNotSent",
     {{"UC000/", {nullptr, 0, ResultOutcome::kAccepted}},
      {"UC013/", {nullptr, -5, ResultOutcome::kNotAnswered, false, true}},
      {"SC128Tr1/", {nullptr, -5, ResultOutcome::kNotAnswered, false, false}},
      {"UC001/", {nullptr, -5, ResultOutcome::kNotAnswered, false, false}}},
     false,
     "2 transactions, 3 values read, 0 refused, 3 not answered, 5 not sent",
     "2 Transaktionen, 3 Werte gelesen, 0 abgelehnt, 3 keine Antwort, 5 nicht gesendet",
     {{"UC013/Tag", "not answered"}, {"SC128Tr1/Par1", "not sent"}, {"UC001/", "not sent"}}},
    {"NothingSentAtAll",
     {{"UC013/", {nullptr, -5, ResultOutcome::kNotAnswered, false, false}}},
     false,
     "0 transactions, 0 values read, 0 refused, 0 not answered, 3 not sent",
     "0 Transaktionen, 0 Werte gelesen, 0 abgelehnt, 0 keine Antwort, 3 nicht gesendet"},
    {"AWriteEndedUnsentForWriteProtectionStaysRefused",
     {{"SC128Tr2/Par1", {nullptr, 0, ResultOutcome::kRefused, true}},
      {"SC128Tr2/Par2", {nullptr, -5, ResultOutcome::kRefused, true, false}}},
     true,
     "1 transaction, 0 values written, 0 values read, 2 refused, 0 not answered",
     "1 Transaktion, 0 Werte geschrieben, 0 Werte gelesen, 2 abgelehnt, 0 keine Antwort",
     {{"SC128Tr2/Par2", "refused"}}},
};

// Runs each SummaryCase with the ListingTest set-up, so Element can resolve the table's paths.
class Summary : public ListingTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(Summary, CountsWhatWentOverTheLine) {
  std::vector<runtime::ProcessResult> results;
  // The result is copied before its element is set, so the shared table itself keeps its null
  // elements.
  for (const auto& [path, result] : GetParam().results) {
    results.push_back(result);
    results.back().Element = Element(path);
  }
  // The listing is built in English, yet both summary languages must come out of the same listing,
  // so the counts cannot depend on the language.
  const host::Listing listing = host::ListResults(Context(), results, kEnglish, GetParam().writing);
  EXPECT_EQ(host::SummaryLine(listing, kEnglish), GetParam().english);
  EXPECT_EQ(host::SummaryLine(listing, kGerman), GetParam().german);
  for (const auto& [path, status] : GetParam().statuses) {
    // The first row whose path matches is checked; a path with no row fails the assert.
    const auto row = std::find_if(listing.rows.begin(), listing.rows.end(),
                                  [&](const host::ListingRow& r) { return r.path == path; });
    ASSERT_NE(row, listing.rows.end()) << path;
    EXPECT_EQ(row->status, status) << path;
  }
}

// Each case's name becomes its test name, so names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(Table, Summary, ::testing::ValuesIn(kSummaryCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ListTargets makes one row per requested path. SC128Tr1/Par1 takes the busy outcome of its
// group's result, and UC013/Tag, which has no result, is marked as not transferred.
TEST_F(ListingTest, TargetsWithoutATransactionAreMarked) {
  const std::vector<runtime::ProcessResult> results = {
      {Element("SC128Tr1/"), 0, ResultOutcome::kBusy}};
  const host::Listing listing =
      host::ListTargets(Context(), {"SC128Tr1/Par1", "UC013/Tag"}, results, kEnglish);
  ASSERT_EQ(listing.rows.size(), 2u);
  EXPECT_EQ(listing.rows[0].status, "busy");
  EXPECT_EQ(listing.rows[1].status, "not transferred");
  EXPECT_FALSE(listing.AllAccepted());
}

TEST_F(ListingTest, TsvIsOnlyHeaderAndRowsTheTableEndsWithTheSummary) {
  // The listing is built by hand; with transactions set to 1, the summary counts come only from
  // the rows' outcomes.
  host::Listing listing;
  listing.transactions = 1;
  listing.rows = {{"A/x", "Länge", "1.5", "mm", "ok", ResultOutcome::kAccepted},
                  {"A/yy", "B", "", "", "refused", ResultOutcome::kRefused}};
  std::ostringstream tsv, table;
  host::WriteListing(listing, host::ListFormat::kTsv, kEnglish, tsv);
  host::WriteListing(listing, host::ListFormat::kTable, kEnglish, table);
  // The TSV form has no padding and no summary, and an empty field stays empty between its tabs.
  EXPECT_EQ(tsv.str(),
            "path\tlabel\tvalue\tunit\tstatus\n"
            "A/x\tLänge\t1.5\tmm\tok\n"
            "A/yy\tB\t\t\trefused\n");
  // Columns are padded to their widest entry plus two spaces, and "Länge" is padded as five
  // characters, not by its bytes. The last column is not padded. The summary reads 1 value from
  // the accepted row and 1 refused from the other row.
  EXPECT_EQ(table.str(),
            "path  label  value  unit  status\n"
            "A/x   Länge  1.5    mm    ok\n"
            "A/yy  B                   refused\n"
            "1 transaction, 1 value read, 1 refused, 0 not answered\n");
}

}  // namespace
}  // namespace dtm::testing
