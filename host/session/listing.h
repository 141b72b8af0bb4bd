#pragma once
// What a read, upload or download did, one row per value: path, label,
// value (in the element's display format and the language's number and
// date format), unit and how the device took the value's transaction.
// Every command that lists elements writes it the same way.

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/runtime/comm.h"

namespace dtm {
class clsDataElement;
}
namespace dtm::runtime {
class DTMContext;
}

namespace dtm::host {

enum class ListFormat { kTable, kTsv };

struct ListingRow {
  std::string path, label, value, unit, status;
  // How the value's transaction ended; nullopt when it was not transferred.
  std::optional<runtime::ResultOutcome> outcome;
  // The value was written (else read); a written value shows also when the
  // device did not take it.
  bool written = false;
  // Its transaction went out; one that never did is "not sent".
  bool sent = true;
};

struct Listing {
  std::vector<ListingRow> rows;
  // The transactions that went out to the device.
  std::size_t transactions = 0;
  // A download: its summary counts the values written and those read apart.
  bool writing = false;

  // Rows whose transaction went out and ended so; `outcome` nullopt counts
  // the rows that were not transferred.
  std::size_t Count(std::optional<runtime::ResultOutcome> outcome) const;
  // Values the device took: written ones or read ones.
  std::size_t Taken(bool written) const;
  // Rows whose transaction never went out and that were not ended as
  // refused for it (a write after the device said it is write-protected).
  std::size_t NotSent() const;
  // True when every transaction was answered and accepted.
  bool AllAccepted() const;
};

// The value of `element` as the listing shows it, in `language` (7
// German, else English): Single and Double by the element's ValueFormat,
// a listed value with its text ("165 (VELDAR)"), dates and decimals in the
// language's format.
std::string DisplayValue(runtime::DTMContext& context, const clsDataElement& element,
                         std::int32_t language);

// The values that keep a download from starting (marked in error, or as
// needed), one line each in `language` (7 German, else English):
// `UC012 (Message) = "hello world": a character the element does not take`
// names the value held and the check it fails; where the value held passes
// and the mark was left by refused typing, the line says so instead:
// `SC128Tr9/Par4 (w scaling end): the input typed for this field was
// refused: out of range`.
std::vector<std::string> InconsistentValues(runtime::DTMContext& context, std::int32_t language);

// The status column's text; `reason` is the device's word for a refusal
// when it is known apart from the element's present one (CmdErr).
std::string StatusText(const clsDataElement& element,
                       std::optional<runtime::ResultOutcome> outcome, std::int32_t language,
                       const std::optional<std::string>& reason = std::nullopt);

// The reasons (CmdErr) the elements held when each result ended, by result
// index and element path: a later transaction of the same element rewrites
// the element's own.
using ResultReasons = std::vector<std::map<std::string, std::string>>;

// One row per value of the transfer's results (a group's members each get
// the group's outcome), in the order of the results; `writing` for a download.
// A group that holds no value and was not accepted gets a row of its own,
// so its transaction is named and counted.
Listing ListResults(runtime::DTMContext& context, const std::vector<runtime::ProcessResult>& results,
                    std::int32_t language, bool writing);
// One row per value of `targets` (elements or groups); each takes the
// outcome of its own result or its group's, if there is one, and the reason
// `reasons` keeps for that result when it has one.
Listing ListTargets(runtime::DTMContext& context, const std::vector<std::string>& targets,
                    const std::vector<runtime::ProcessResult>& results, std::int32_t language,
                    const ResultReasons& reasons = {});

// "37 transactions, 142 values read, 0 refused, 0 not answered" in the
// language; a download's "64 transactions, 65 values written, 24 values read,
// ..."; ", 3 busy" and ", 17 not sent" follow when there are any.
std::string SummaryLine(const Listing& listing, std::int32_t language);

// The header row and the rows; a table ends with the summary line, a TSV
// carries nothing but its header and rows.
void WriteListing(const Listing& listing, ListFormat format, std::int32_t language,
                  std::ostream& out);

}  // namespace dtm::host
