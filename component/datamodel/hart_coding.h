#pragma once
// What the data model's request coding and response decoding share.

#include <cstdint>
#include <memory>
#include <string>

#include "component/interfaces/private.h"
#include "platform/com/variant.h"

namespace dtm::runtime {
class DTMContext;
}

namespace dtm {

class clsDataElement;

namespace hart_coding {

// A path that ends in "/" names a command's group element.
bool IsGroup(const std::string& name);

// The DTM's flag of a whole-data-set transfer, read by name.
bool UpDownloadAll(runtime::DTMContext& context);

// Packed text: three bytes carry four characters; the count rounds halves to even.
std::int32_t PackedByteCount(std::int32_t characters);

// Whether the transaction's command is the element's: its write command
// for a write, else its read command.
bool Matches(const clsDataElement& element, const com::Variant& command, bool write);

// The bytes as the monitor dumps them: one 0 for none.
com::ByteArray DumpBytes(const com::Variant& data);

// The element as the data model's own class; error 13 for any other.
std::shared_ptr<clsDataElement> AsElement(const DataElementPtr& element);

}  // namespace hart_coding
}  // namespace dtm
