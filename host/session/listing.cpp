#include "host/session/listing.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "component/datamodel/data_element.h"
#include "host/session/text_table.h"
#include "platform/com/error.h"
#include "platform/com/format.h"
#include "platform/com/hex.h"
#include "platform/com/locale.h"
#include "platform/runtime/context.h"
#include "platform/runtime/parameters.h"

namespace dtm::host {
namespace {

bool German(std::int32_t language) { return (language & 0x3FF) == 7; }

// The host's own words, in both languages.
struct Words {
  const char* path;
  const char* label;
  const char* value;
  const char* unit;
  const char* status;
  const char* ok;
  const char* refused;
  const char* busy;
  const char* not_answered;
  const char* not_transferred;
  const char* transactions;
  const char* values_read;
  const char* values_written;
  const char* transaction;  // the singular forms
  const char* value_read;
  const char* value_written;
  const char* not_sent;
};

// A transaction that never went out and was not refused for a reason of
// the device's: nobody answered, because nobody was asked.
bool IsUnsent(bool sent, std::optional<runtime::ResultOutcome> outcome) {
  return !sent && outcome == runtime::ResultOutcome::kNotAnswered;
}

std::size_t SentCount(const std::vector<runtime::ProcessResult>& results) {
  return static_cast<std::size_t>(std::count_if(
      results.begin(), results.end(), [](const runtime::ProcessResult& r) { return r.Sent; }));
}

const Words& WordsOf(std::int32_t language) {
  static const Words kEnglish = {"path",     "label",        "value",
                                 "unit",     "status",       "ok",
                                 "refused",  "busy",         "not answered",
                                 "not transferred", "transactions", "values read",
                                 "values written", "transaction", "value read",
                                 "value written", "not sent"};
  static const Words kGerman = {"Pfad",      "Bezeichnung",     "Wert",
                                "Einheit",   "Status",          "ok",
                                "abgelehnt", "besetzt",         "keine Antwort",
                                "nicht übertragen", "Transaktionen", "Werte gelesen",
                                "Werte geschrieben", "Transaktion", "Wert gelesen",
                                "Wert geschrieben", "nicht gesendet"};
  return German(language) ? kGerman : kEnglish;
}

// `write_protection`: the device's word for a write-protection refusal,
// taken from the row that has it and carried to the writes that were ended
// unsent after it (they hold no word of their own).
// `reasons`: what the result's elements said of it when it ended, if known.
// `written`: the transaction wrote the values; `sent`: it went out.
void AddRows(runtime::DTMContext& context, const std::shared_ptr<clsDataElement>& element,
             std::optional<runtime::ResultOutcome> outcome, bool written, bool sent,
             std::int32_t language, Listing& listing, std::string& write_protection,
             const std::map<std::string, std::string>* reasons = nullptr) {
  // A value that was to be read and did not arrive is not shown: what the
  // element holds is not the device's.
  const bool unsent = IsUnsent(sent, outcome);
  auto add = [&](const clsDataElement& value) {
    std::optional<std::string> reason;
    if (reasons) {
      if (const auto it = reasons->find(value.Name); it != reasons->end()) reason = it->second;
    }
    std::string status =
        unsent ? WordsOf(language).not_sent : StatusText(value, outcome, language, reason);
    if (flags::IsWriteProtected(value.StatusFlags())) {
      if (!value.CmdErr.empty()) {
        write_protection = value.CmdErr;
      } else if (!write_protection.empty() && outcome == runtime::ResultOutcome::kRefused) {
        status += ": " + write_protection;
      }
    }
    // A write's member with no place in the request (command 48's status
    // after a download) is only read from the reply.
    const bool value_written = written && value.WriteRequestPosition >= 0;
    const bool value_shown = value_written || !outcome || *outcome == runtime::ResultOutcome::kAccepted;
    listing.rows.push_back({value.Name, CleanCell(value.Prompt),
                            value_shown ? CleanCell(DisplayValue(context, value, language)) : "",
                            CleanCell(value.UnitString(context)), CleanCell(status), outcome,
                            value_written, sent});
  };
  if (element->Name.ends_with("/")) {
    const std::size_t before = listing.rows.size();
    for (const DataElementPtr& member : context.Parameters().GetGroupMembers(element->Name)) {
      if (auto typed = std::dynamic_pointer_cast<clsDataElement>(member)) add(*typed);
    }
    // A group without values (command 1's) still had its transaction: one
    // that went wrong is named by the group, or the listing would read as
    // if everything was taken.
    if (listing.rows.size() == before && outcome && *outcome != runtime::ResultOutcome::kAccepted) {
      add(*element);
    }
  } else {
    add(*element);
  }
}

bool Unsent(const ListingRow& row) { return IsUnsent(row.sent, row.outcome); }

}  // namespace

std::size_t Listing::Count(std::optional<runtime::ResultOutcome> outcome) const {
  return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [&](const ListingRow& row) {
    return row.outcome == outcome && !Unsent(row);
  }));
}

std::size_t Listing::Taken(bool written) const {
  return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [&](const ListingRow& row) {
    return row.outcome == runtime::ResultOutcome::kAccepted && row.written == written;
  }));
}

std::size_t Listing::NotSent() const {
  return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), Unsent));
}

bool Listing::AllAccepted() const {
  return std::all_of(rows.begin(), rows.end(), [](const ListingRow& row) {
    return !row.outcome || *row.outcome == runtime::ResultOutcome::kAccepted;
  });
}

std::string DisplayValue(runtime::DTMContext& context, const clsDataElement& element,
                         std::int32_t language) {
  (void)context;
  // The listing's numbers follow its language, whatever the instance's locale.
  const com::Locale& locale = German(language) ? com::Locale::German() : com::Locale::English();
  const com::Variant& value = element.TransientValue;
  if (value.IsEmpty() || value.IsNull()) return "";
  if (value.IsByteArray()) return com::HexBytes(value.Bytes(), " ");
  if (const std::optional<std::string> word = com::NonFiniteWord(value)) return *word;
  try {
    if ((element.ValueType == kVtSingle || element.ValueType == kVtDouble) &&
        !element.ValueFormat.empty() && value.IsNumeric(locale) && !IsInvalidFloat(value)) {
      return com::Format(value, element.ValueFormat, locale);
    }
    std::string text = value.ToString(locale);
    if (!element.ValueList.empty() && !element.bBitEncoding && value.IsNumeric(locale)) {
      double number = value.ToDouble(locale);
      // An enumeration's unsigned 32-bit value is listed as the signed Long of its bits.
      if (element.ValueType == kVtEnum && number > 2147483647.0) number -= 4294967296.0;
      const std::string name = element.GetStrValueFromIdxList(com::Variant(number).ToLong());
      if (!name.empty()) text += " (" + name + ")";
    }
    return text;
  } catch (const com::ComError&) {
    return "?";
  }
}

namespace {

// Why a value keeps the data set inconsistent, by its input-error mark.
std::string InputErrorWords(std::int32_t status_flags, bool german) {
  switch (status_flags & flags::kInputErrorMask) {
    case 0: return german ? "als erforderlich markiert" : "marked as needed";
    case flags::kNotNumeric: return german ? "keine Zahl" : "no number";
    case flags::kOutOfRange: return german ? "außerhalb des Bereichs" : "out of range";
    case flags::kTextTooLong: return german ? "länger, als das Element fasst" : "longer than the element holds";
    case flags::kInvalidCharacter:
      return german ? "ein Zeichen, das das Element nicht annimmt" : "a character the element does not take";
    default: break;
  }
  char code[16];
  std::snprintf(code, sizeof code, "0x%X", static_cast<unsigned>(status_flags & flags::kInputErrorMask));
  return std::string(german ? "Eingabefehler " : "input error ") + code;
}

}  // namespace

std::vector<std::string> InconsistentValues(runtime::DTMContext& context, std::int32_t language) {
  const bool german = German(language);
  std::vector<std::string> lines;
  for (const DataElementPtr& item : context.Parameters().Elements()) {
    const auto element = std::dynamic_pointer_cast<clsDataElement>(item);
    if (!element || !clsDataElement::MakesDataSetInconsistent(element->StatusFlags())) continue;
    const std::int32_t mark = element->StatusFlags() & flags::kInputErrorMask;
    const std::int32_t own = element->HeldValueInputError(context, element->TransientValue);
    const std::string named = element->Name + " (" + CleanCell(element->Prompt) + ")";
    if (mark != 0 && own == 0) {
      // The field refused what was typed and kept its value, which is sound:
      // the fault is the input, not the value held.
      lines.push_back(named + ": " +
                      (german ? "die in dieses Feld getippte Eingabe wurde abgelehnt: "
                              : "the input typed for this field was refused: ") +
                      InputErrorWords(mark, german));
      continue;
    }
    // The value held, with the check it fails itself (or the mark "needed").
    lines.push_back(named + " = \"" + CleanCell(DisplayValue(context, *element, language)) +
                    "\": " + InputErrorWords(own != 0 ? own : element->StatusFlags(), german));
  }
  return lines;
}

std::string StatusText(const clsDataElement& element,
                       std::optional<runtime::ResultOutcome> outcome, std::int32_t language,
                       const std::optional<std::string>& reason) {
  const Words& words = WordsOf(language);
  if (!outcome) return words.not_transferred;
  std::string text;
  switch (*outcome) {
    case runtime::ResultOutcome::kAccepted: return words.ok;
    case runtime::ResultOutcome::kRefused: text = words.refused; break;
    case runtime::ResultOutcome::kBusy: text = words.busy; break;
    case runtime::ResultOutcome::kNotAnswered: return words.not_answered;
  }
  // The device's own word for the refusal, when the element has one.
  const std::string& word = reason ? *reason : element.CmdErr;
  if (!word.empty()) text += ": " + word;
  return text;
}

Listing ListResults(runtime::DTMContext& context, const std::vector<runtime::ProcessResult>& results,
                    std::int32_t language, bool writing) {
  Listing listing;
  listing.writing = writing;
  listing.transactions = SentCount(results);
  std::string write_protection;
  for (const runtime::ProcessResult& result : results) {
    auto element = std::dynamic_pointer_cast<clsDataElement>(result.Element);
    if (element) {
      AddRows(context, element, result.Outcome, result.Write, result.Sent, language, listing,
              write_protection);
    }
  }
  return listing;
}

Listing ListTargets(runtime::DTMContext& context, const std::vector<std::string>& targets,
                    const std::vector<runtime::ProcessResult>& results, std::int32_t language,
                    const ResultReasons& reasons) {
  // Each element's last result, by its index.
  std::map<std::string, std::size_t> last;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const runtime::ProcessResult& result = results[i];
    if (result.Element) last[result.Element->IPrivateDataElement_Name()] = i;
  }
  Listing listing;
  listing.transactions = SentCount(results);
  for (const std::string& path : targets) {
    auto element = std::dynamic_pointer_cast<clsDataElement>(context.Parameters().Find(path));
    if (!element) continue;
    std::optional<std::size_t> index;
    if (auto it = last.find(element->Name); it != last.end()) {
      index = it->second;
    } else if (auto parent = element->GetParentParameter(context.Parameters())) {
      if (auto group = last.find(parent->Name); group != last.end()) index = group->second;
    }
    std::optional<runtime::ResultOutcome> outcome;
    bool sent = true;
    if (index) {
      outcome = results[*index].Outcome;
      sent = results[*index].Sent;
    }
    const std::map<std::string, std::string>* reasons_of_result =
        index && *index < reasons.size() ? &reasons[*index] : nullptr;
    std::string write_protection;
    AddRows(context, element, outcome, false, sent, language, listing, write_protection,
            reasons_of_result);
  }
  return listing;
}

std::string SummaryLine(const Listing& listing, std::int32_t language) {
  const Words& words = WordsOf(language);
  using Outcome = runtime::ResultOutcome;
  auto counted = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string line = counted(listing.transactions, words.transaction, words.transactions) + ", ";
  // A download reads too (the device's status after the writes): what it
  // wrote and what it read are told apart.
  if (listing.writing) {
    line += counted(listing.Taken(true), words.value_written, words.values_written) + ", ";
  }
  line += counted(listing.Taken(false), words.value_read, words.values_read) + ", " +
          std::to_string(listing.Count(Outcome::kRefused)) + " " + words.refused + ", " +
          std::to_string(listing.Count(Outcome::kNotAnswered)) + " " + words.not_answered;
  if (const std::size_t busy = listing.Count(Outcome::kBusy); busy != 0) {
    line += ", " + std::to_string(busy) + " " + words.busy;
  }
  if (const std::size_t not_sent = listing.NotSent(); not_sent != 0) {
    line += ", " + std::to_string(not_sent) + " " + words.not_sent;
  }
  return line;
}

void WriteListing(const Listing& listing, ListFormat format, std::int32_t language,
                  std::ostream& out) {
  const Words& words = WordsOf(language);
  std::vector<std::vector<std::string>> lines;
  lines.push_back({words.path, words.label, words.value, words.unit, words.status});
  for (const ListingRow& row : listing.rows) {
    lines.push_back({row.path, row.label, row.value, row.unit, row.status});
  }
  WriteCells(lines, format == ListFormat::kTsv, out);
  if (format == ListFormat::kTsv) return;
  out << SummaryLine(listing, language) << '\n';
}

}  // namespace dtm::host
