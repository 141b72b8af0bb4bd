// The data model's HART requests: the command of an element's read or
// write, its value coded at its byte positions by its value type (each
// member's for a group), and the request written to the monitor.

#include <cmath>
#include <string>

#include "component/datamodel/data_element.h"
#include "component/datamodel/data_model.h"
#include "component/datamodel/hart_coding.h"
#include "component/datamodel/monitor_sink.h"
#include "platform/com/error.h"
#include "platform/com/utf8.h"
#include "platform/runtime/byte_buffer.h"
#include "platform/runtime/context.h"
#include "platform/runtime/hart_transaction.h"

namespace dtm {
namespace {

using namespace hart_coding;

// The input error a value that could not be coded stands for: the
// element's own check of it, else what the coding raised.
std::int32_t InputErrorOf(runtime::DTMContext& context, const clsDataElement& element,
                          const com::ComError& error) {
  // The element's own check comes first: its flags for the transient value, cut to the input-error
  // bits. A check that itself throws counts as no result, so the coding error decides.
  std::int32_t code = 0;
  try {
    code = element.CalcParamErrorFlags(context, element.TransientValue) & flags::kInputErrorMask;
  } catch (const com::ComError&) {
    code = 0;
  }
  if (code != 0) return code;
  // Example: an Overflow raised by the coding, with no flag from the check, gives kOutOfRange. A
  // type mismatch or any other error number gives kNotNumeric.
  return error.Number() == com::vb::kOverflow ? flags::kOutOfRange : flags::kNotNumeric;
}

// Codes one element; a value it cannot code (one loaded or set that does
// not fit it) marks the element with its input error and a command error
// that names it, and the error goes on to the runtime, which does not send
// the transaction.
template <class Encode>
void EncodedOrMarked(runtime::DTMContext& context, clsDataElement& element, Encode encode) {
  try {
    // The encode call writes into the caller's buffer; when it succeeds, nothing about the element
    // is changed here.
    encode();
  } catch (const com::ComError& error) {
    // Only the input-error bits are replaced; the element's other status bits keep what they held.
    element.SetStatusFlags((element.StatusFlags() & ~flags::kInputErrorMask) |
                           InputErrorOf(context, element, error));
    element.CmdErr = element.Name + ": " + error.Description();
    context.Parameters().NotifyChanged(
        std::dynamic_pointer_cast<IPrivateDataElement>(element.shared_from_this()), "");
    // Rethrown so BuildRequestData stops at this element: no later group member is coded, and
    // neither the monitor dump nor the transaction's request data is set.
    throw;
  }
}

// The packed coding upper-cases, turns what it cannot carry into "?" and
// cuts what does not fit: a text it would alter is not sent at all, so the
// device never holds a text nobody typed.
void RefuseAlteredPackedText(const std::string& text, std::int32_t byte_count) {
  // Characters are counted after UTF-8 decoding, so a multi-byte character counts as one.
  const std::u32string characters = com::DecodeUtf8(text);
  // Each packed character takes six bits: a 6-byte field holds 48 bits, that is 8 characters.
  const std::size_t slots = static_cast<std::size_t>(byte_count) * 8 / 6;
  // An over-long text raises Overflow, which marks the element out of range. A character outside
  // the range raises another error number and marks it not numeric, unless the element's own check
  // gives a flag.
  if (characters.size() > slots) {
    throw com::ComError(com::vb::kOverflow,
                        "the text has " + std::to_string(characters.size()) +
                            " characters, more than the device holds",
                        "clsDataModel");
  }
  // The accepted range 0x20 to 0x5F leaves out control characters and every lower-case letter.
  for (const char32_t c : characters) {
    if (c < 0x20 || c > 0x5F) {
      throw com::ComError(com::vb::kInvalidProcedureCall,
                          "the text holds a character the device cannot take (lower case, or "
                          "none of \" \" to \"_\")",
                          "clsDataModel");
    }
  }
}

}  // namespace

bool clsDataModel::IPrivateDataModel_BuildTransactionRequest(runtime::DTMContext& context,
                                                             runtime::HartTransaction& transaction,
                                                             bool write,
                                                             const DataElementPtr& element_ptr) {
  const auto element = AsElement(element_ptr);
  // A write uses the element's write command, a read its read command.
  const std::int32_t command =
      write ? element->HARTParamWriteCommand : element->HARTParamReadCommand;
  // A command outside one byte cannot be sent: false is returned, the transaction is left
  // untouched and no request is built.
  if (command < 0 || command > 255) return false;
  transaction.Command = com::Variant(static_cast<std::int16_t>(command));

  // These headings are written only outside a whole upload or download, whose start writes its own
  // heading.
  if (const auto monitor = MonitorSink::Find(context); monitor && !UpDownloadAll(context)) {
    std::string phrase;
    // Only the named elements of commands 48 and 132 get a heading; command 136 gets one for any
    // element.
    if (command == 48 && element->Name == "CC048/") phrase = "Upload device state";
    if (command == 132 && (element->Name == "SC132Inx1" || element->Name == "SC132Inx2")) {
      phrase = "Polling status";
    }
    if (command == 136) phrase = "Upload dynamic parameters";
    if (!phrase.empty()) {
      monitor->MonitorHeading("DTM: " + monitor->GetText(phrase) + " (" + context.SystemTag() +
                              ")");
    }
  }
  // Coding errors propagate from here, so true is returned only once the request data is set.
  BuildRequestData(context, transaction, *element, write);
  return true;
}

void clsDataModel::BuildRequestData(runtime::DTMContext& context,
                                    runtime::HartTransaction& transaction,
                                    clsDataElement& element, bool write) {
  // One buffer collects the whole request; each element puts its bytes at its own positions, so
  // group members fill different parts of the same request.
  runtime::ByteBuffer buffer;
  const auto monitor = MonitorSink::Find(context);
  const com::Variant previous(std::int16_t{1});
  std::string prompts;

  // A single element writes its monitor line here, and prompts becomes "NOT" so EncodeRequestValue
  // does not write a second one.
  if (!IsGroup(element.Name)) {
    if (monitor) {
      if (write) {
        const std::string value = element.TransientValue.IsEmpty()
                                      ? std::string("Empty")
                                      : MonitorSink::ValueText(element.TransientValue);
        monitor->MonitorLine(monitor->GetText("Download ") + element.Prompt + " = " + value,
                             previous);
      } else {
        monitor->MonitorLine(monitor->GetText("Upload ") + element.Prompt, previous);
      }
      prompts = "NOT";
    }
    EncodedOrMarked(context, element, [&] {
      EncodeRequestValue(buffer, transaction, element, write, prompts, context);
    });
  } else {
    if (monitor) {
      monitor->MonitorLine(
          monitor->GetText(write ? "Download parametergroup " : "Upload parametergroup "),
          previous);
    }
    // Members are coded in the order GetGroupMembers gives; members bound to another command are
    // passed over inside EncodeRequestValue.
    for (const DataElementPtr& member : context.Parameters().GetGroupMembers(element.Name)) {
      clsDataElement& typed = *AsElement(member);
      EncodedOrMarked(context, typed, [&] {
        EncodeRequestValue(buffer, transaction, typed, write, prompts, context);
      });
    }
  }

  // The command and the sent bytes are shown only after every element coded without error.
  if (monitor) {
    const std::int32_t command =
        write ? element.HARTParamWriteCommand : element.HARTParamReadCommand;
    monitor->MonitorLine(monitor->GetText("HART Command:") + " " + std::to_string(command));
    monitor->MonitorHexDump(monitor->GetText("     Send:   "), DumpBytes(buffer.Data()));
  }
  transaction.RequestData = buffer.Data();
}

bool clsDataModel::EncodeRequestValue(runtime::ByteBuffer& buffer,
                                      const runtime::HartTransaction& transaction,
                                      clsDataElement& element, bool write, std::string& prompts,
                                      runtime::DTMContext& context) {
  // An element bound to another command writes nothing, yet counts as coded (true).
  if (!Matches(element, transaction.Command, write)) return true;

  // A write with its own index position puts the index there; otherwise the index goes at the
  // request position, so at most one index byte is written per element.
  const bool index_for_write = write && element.IndexWritePosition >= 0;
  if (!index_for_write && element.IndexRequestPosition >= 0) {
    buffer.SetPosition(element.IndexRequestPosition);
    buffer.PutByte(element.nParamIndex);
  }
  if (index_for_write) {
    buffer.SetPosition(element.IndexWritePosition);
    buffer.PutByte(element.nParamIndex);
  }

  bool coded = true;
  // A read puts only the index; unit and value bytes are written only on a write.
  if (write) {
    if (element.WriteUnitRequestPosition >= 0) {
      buffer.SetPosition(element.WriteUnitRequestPosition);
      buffer.PutByte(element.nUnit);
    }
    if (element.WriteRequestPosition >= 0) {
      buffer.SetPosition(element.WriteRequestPosition);
      const com::Variant& value = element.TransientValue;
      // Not-a-number and the infinities are no value to give a device: the
      // element gets the mark of its kind (not numeric, out of range).
      if ((element.ValueType == kVtSingle || element.ValueType == kVtDouble) &&
          IsInvalidFloat(value)) {
        if (std::isnan(value.ToDouble())) {
          throw com::ComError(com::vb::kTypeMismatch, "Type mismatch", "clsDataModel");
        }
        throw com::ComError(com::vb::kOverflow, "Overflow", "clsDataModel");
      }
      switch (element.ValueType) {
        case kVtBytes: {
          com::ByteArray bytes;
          // A value that is not a byte array is sent as an empty array, given the field length
          // ValueTypeLength.
          if (value.IsByteArray()) bytes = value.Bytes();
          buffer.PutBytes(bytes, element.ValueTypeLength);
          break;
        }
        case kVtUInt8: {
          // Shifted in a wide integer and masked afterwards, so a value wider
          // than its field cannot spill into the neighbouring bits.
          std::uint32_t shifted = value.ToByte();
          // A mask below 255 places the value in the mask's bits only; a mask of 255 writes the
          // whole byte.
          const std::uint8_t mask = element.AccessMask;
          if (mask < 255) {
            if (mask != 0) {
              std::uint32_t m = mask;
              // The value moves left once for each zero bit below the mask's lowest set bit.
              // Example: mask 0x30 and value 2 give 2 shifted by four, 0x20. A mask of 0 skips the
              // shift and writes no value bits.
              while ((m & 1u) == 0) {
                shifted <<= 1;
                m >>= 1;
              }
            }
            std::uint32_t merged = shifted & mask;
            // A byte already written at this position (bits of another field sharing the byte)
            // keeps its bits outside the mask. After reading it the position is set back by one,
            // so the merged byte replaces it. Example: held 0x05, mask 0x30, shifted 0x20 give
            // 0x25.
            if (buffer.Position() < buffer.Length()) {
              const std::uint8_t held = buffer.Byte();
              merged = (held & static_cast<std::uint8_t>(~mask)) | (shifted & mask);
              buffer.SetPosition(buffer.Position() - 1);
            }
            buffer.PutByte(static_cast<std::uint8_t>(merged));
          } else {
            buffer.PutByte(static_cast<std::uint8_t>(shifted));
          }
          break;
        }
        case kVtUInt16:
          buffer.PutUInt16(value.ToLong());
          break;
        case kVtUInt24:
          buffer.PutUInt24(value.ToLong());
          break;
        case kVtInt16:
          buffer.PutInt16(value.ToInteger());
          break;
        case kVtInt24:
          buffer.PutInt24(value.ToLong());
          break;
        case kVtInt32:
          buffer.PutInt32(value.ToLong());
          break;
        case kVtSingle:
          buffer.PutSingle(value.ToSingle());
          break;
        case kVtBoolean:
          buffer.PutByte(value.ToByte());
          break;
        case kVtDate:
          buffer.PutDate(value, 0);
          break;
        case kVtText:
          if (element.bPackedCoding) {
            // The packed field's byte count comes from its character length, and a text that
            // packing would change is refused before anything is written.
            const std::int32_t bytes = PackedByteCount(element.ValueTypeLength);
            RefuseAlteredPackedText(value.ToString(), bytes);
            buffer.PutText(value.ToString(), bytes, 0);
          } else {
            buffer.PutText(value.ToString(), element.ValueTypeLength, 1);
          }
          break;
        case kVtEnum:
          buffer.PutUInt32(value.ToDouble());
          break;
        default:
          // An unknown value type writes no value and returns false, so it also gets no monitor
          // line.
          coded = false;
          break;
      }
    }
  }

  const auto monitor = MonitorSink::Find(context);
  // Lines here are written only for group members: a single element was already shown by
  // BuildRequestData, and the group element itself is skipped.
  if (monitor && coded && !IsGroup(element.Name) && prompts != "NOT") {
    if (write) {
      const std::string value = MonitorSink::ValueText(element.TransientValue);
      monitor->MonitorLine(monitor->GetText("Download ") + element.Prompt + " = " + value);
    } else {
      // Read prompts run on one line, comma-separated: the first member adds no comma, each later
      // one adds one before its prompt.
      if (!prompts.empty()) monitor->MonitorAdd(",");
      monitor->MonitorLine(element.Prompt);
      prompts += element.Prompt;
    }
  }
  return coded;
}

}  // namespace dtm
