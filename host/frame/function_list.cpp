/*
 * Asks the DTM for its engineering-phase functions as XML and turns each Function element with a
 * whole-number functionId into an entry, skipping the others. A missing or unreadable state
 * becomes 0. FunctionName rebuilds the whole list on each call and returns the text of the first
 * entry with a matching id.
 */
#include "host/frame/function_list.h"

#include <charconv>
#include <optional>

#include "component/dtm/dtm_main.h"
#include "platform/xml/dom.h"

namespace dtm::frame {
namespace {

// The whole text must be a decimal int32; "", "12a" or an out-of-range number gives nullopt.
std::optional<std::int32_t> Whole(const std::string& text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<FunctionEntry> FunctionList(DTMMain& dtm) {
  std::vector<FunctionEntry> functions;
  xml::Document document;
  if (!document.LoadXml(dtm.IDtm_GetFunctions("<FDT operationPhase=\"engineering\"/>"))) {
    return functions;
  }
  for (const xml::Node& node : document.SelectNodes("//Function")) {
    const auto id = Whole(node.Attribute("functionId").value_or(""));
    if (!id) continue;
    const auto state = Whole(node.Attribute("state").value_or(""));
    functions.push_back({*id, node.Attribute("text").value_or(""), state.value_or(0)});
  }
  return functions;
}

std::string FunctionName(DTMMain& dtm, std::int32_t id) {
  for (const FunctionEntry& function : FunctionList(dtm)) {
    if (function.id == id) return function.text;
  }
  return {};
}

}  // namespace dtm::frame
