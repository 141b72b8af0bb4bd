/*
 * Shared helpers for the data model's HART request coding and response decoding: the group-name
 * test, the DTM's whole-set transfer flag, packed text length, command matching, the monitor's
 * byte dump and the cast to the data model's element class.
 */
#include "component/datamodel/hart_coding.h"

#include "component/datamodel/data_element.h"
#include "platform/com/error.h"
#include "platform/com/format.h"
#include "platform/runtime/context.h"

namespace dtm::hart_coding {

bool IsGroup(const std::string& name) { return !name.empty() && name.back() == '/'; }

bool UpDownloadAll(runtime::DTMContext& context) {
  const com::ObjectPtr dtm = context.DTM();
  // A context with no DTM object reads as no whole-set transfer.
  return dtm && dtm->GetProperty("UpDownloadAll").ToBoolean();
}

std::int32_t PackedByteCount(std::int32_t characters) {
  // 10 characters give 7.5, which rounds to 8; 6 characters give 4.5, which rounds to 4.
  return static_cast<std::int32_t>(com::RoundHalfEven(characters * 3.0 / 4.0, 0));
}

bool Matches(const clsDataElement& element, const com::Variant& command, bool write) {
  // Checked first, so an empty command never matches an element whose command number is 0.
  if (command.IsEmpty()) return false;
  const std::int32_t number = command.ToLong();
  return write ? number == element.HARTParamWriteCommand
               : number == element.HARTParamReadCommand;
}

com::ByteArray DumpBytes(const com::Variant& data) {
  if (data.IsByteArray() && !data.Bytes().empty()) return data.Bytes();
  return com::ByteArray{0};
}

std::shared_ptr<clsDataElement> AsElement(const DataElementPtr& element) {
  auto typed = std::dynamic_pointer_cast<clsDataElement>(element);
  if (!typed) throw com::ComError(com::vb::kTypeMismatch, "Not a data element", "clsDataModel");
  return typed;
}

}  // namespace dtm::hart_coding
