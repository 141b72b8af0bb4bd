/*
 * Lists each data element of the context's parameter set as one row, giving its path, value type
 * and length, HART read and write commands, mode and status flags in hex, label, unit, ranges,
 * current transient value and description. The rows are written as a padded table or as TSV. Items
 * that are not a clsDataElement are left out.
 */
#include "host/cli/params_command.h"

#include <cstdio>
#include <vector>

#include "component/datamodel/data_element.h"
#include "host/session/text_table.h"
#include "platform/com/error.h"
#include "platform/com/hex.h"
#include "platform/runtime/context.h"

namespace dtm::host {
namespace {

std::string Hex(std::int32_t value) {
  char text[16];
  // The cast makes a negative value print as its 32-bit pattern, e.g. -1 gives 0xFFFFFFFF and not
  // a minus sign; the longest result, "0x" plus 8 digits and the terminator, fits in 16 chars.
  std::snprintf(text, sizeof text, "0x%X", static_cast<std::uint32_t>(value));
  return text;
}

// A value as text; values that have no text form show their kind.
std::string Text(const com::Variant& value) {
  // An empty value gives an empty cell, and a byte array is shown as hex before ToString is tried;
  // a ComError from the conversion becomes "?".
  if (value.IsEmpty()) return "";
  if (value.IsByteArray()) {
    return com::HexBytes(value.Bytes());
  }
  try {
    return value.ToString();
  } catch (const com::ComError&) {
    return "?";
  }
}

std::string Range(const clsDataElement& element) {
  std::string out;
  // Ranges are asked for by index from 0 until GetRange returns false, so an element without a
  // range gets an empty cell and two ranges give "0..10 20..30".
  for (std::int32_t i = 0;; ++i) {
    com::Variant min_value, max_value;
    if (!element.GetRange(i, min_value, max_value)) break;
    if (!out.empty()) out += " ";
    out += Text(min_value) + ".." + Text(max_value);
  }
  return out;
}

}  // namespace

void WriteParams(runtime::DTMContext& context, ParamsFormat format, std::ostream& out) {
  const std::vector<std::string> header = {"path",   "type",  "length", "read",  "write",
                                           "mode",   "flags", "label",  "unit",  "range",
                                           "value",  "description"};
  // The header is row 0, so it is written by the same WriteCells call as the elements.
  std::vector<std::vector<std::string>> rows = {header};
  for (const DataElementPtr& item : context.Parameters().Elements()) {
    const auto element = std::dynamic_pointer_cast<clsDataElement>(item);
    if (!element) continue;
    rows.push_back({element->Name, std::to_string(element->ValueType),
                    std::to_string(element->ValueTypeLength),
                    std::to_string(element->HARTParamReadCommand),
                    std::to_string(element->HARTParamWriteCommand), Hex(element->ElementMode),
                    Hex(element->StatusFlags()), CleanCell(element->Prompt),
                    CleanCell(element->UnitString(context)), Range(*element),
                    CleanCell(Text(element->TransientValue)), CleanCell(element->Description)});
  }

  // The description, the longest column, stays unpadded at the end.
  WriteCells(rows, format == ParamsFormat::kTsv, out);
}

}  // namespace dtm::host
