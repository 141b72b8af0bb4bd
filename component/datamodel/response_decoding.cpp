// The data model's HART responses: the response code classified into the
// element's status flags, a busy device retried, the data decoded into the
// values of the element (each member's for a group), the device state
// kept, and the response written to the monitor.

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "component/common/bas_cvmk.h"
#include "component/common/language_helpers.h"
#include "component/datamodel/data_element.h"
#include "component/datamodel/data_model.h"
#include "component/datamodel/hart_coding.h"
#include "component/datamodel/monitor_sink.h"
#include "component/datamodel/response_codes.h"
#include "platform/com/error.h"
#include "platform/runtime/byte_buffer.h"
#include "platform/runtime/context.h"
#include "platform/runtime/hart_transaction.h"
#include "platform/runtime/services.h"

namespace dtm {
namespace {

using namespace hart_coding;

// The response code whose command-error text says that a reply lacked the
// element's data.
constexpr std::int32_t kTooFewDataBytesCode = 5;

bool IsWholeSubtype(const com::Variant& value) {
  const com::VarType type = value.Type();
  return type == com::VarType::Byte || type == com::VarType::Integer || type == com::VarType::Long;
}

// The device's echo of a whole number it was written, in the subtype the
// element held it in: a value that did not change keeps the subtype it was
// loaded with, so the data set saves the same bytes (an action's Integer
// would come back a Byte).
com::Variant EchoOfWritten(const com::Variant& echo, const com::Variant& written) {
  if (IsWholeSubtype(echo) && IsWholeSubtype(written) && echo.Type() != written.Type() &&
      echo.ToLong() == written.ToLong()) {
    return written;
  }
  return echo;
}

// Whether rounding changed a received value, judged at the precision it
// arrived in: a Single of 42.3 rounded to the Double 42.3 is unchanged.
bool SameAtReceivedPrecision(const com::Variant& received, const com::Variant& rounded) {
  const double a = received.ToDouble();
  const double b = rounded.ToDouble();
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (received.Type() == com::VarType::Single && std::fabs(b) <= std::numeric_limits<float>::max()) {
    return static_cast<float>(b) == static_cast<float>(a);
  }
  return a == b;
}

// The element's text for a response code, else the common one "~/Tag" keeps.
std::string CommandErrorText(runtime::DTMContext& context, const clsDataElement& element,
                             std::int32_t response_code) {
  std::string text = element.GetStrCommandErrorFromIndex(response_code);
  if (text.empty()) {
    if (const auto tag =
            std::dynamic_pointer_cast<clsDataElement>(context.Parameters().Find("~/Tag"))) {
      text = tag->GetStrCommandErrorFromIndex(response_code);
    }
  }
  return text;
}

}  // namespace

bool clsDataModel::IPrivateDataModel_ReadTransactionResponse(runtime::DTMContext& context,
                                                             runtime::HartTransaction& transaction,
                                                             bool write,
                                                             const DataElementPtr& element_ptr) {
  const auto element = AsElement(element_ptr);
  if (transaction.Command.IsEmpty() || transaction.ResponseCode.IsEmpty()) {
    if (const auto monitor = MonitorSink::Find(context)) {
      monitor->MonitorLine(
          monitor->GetText(write ? "=== Download error ===" : "=== Upload error ==="),
          com::Variant(std::int16_t{1}));
    }
    return false;
  }
  bool retry = false;
  EvaluateResponse(context, transaction, *element, write, retry);
  if (retry) context.CommMan().RepeatTransaction();
  return true;
}

void clsDataModel::EvaluateResponse(runtime::DTMContext& context,
                                    runtime::HartTransaction& transaction,
                                    clsDataElement& element, bool write, bool& retry) {
  retry = false;
  bool flagged = false;
  bool retry_pending = false;
  std::int32_t result_class = response_class::kAccepted;
  const std::int32_t response_code = transaction.ResponseCode.ToLong();
  const auto monitor = MonitorSink::Find(context);

  if (monitor) {
    const std::int32_t comm_status =
        transaction.CommStatus.IsEmpty() ? 0 : transaction.CommStatus.ToLong();
    const std::int32_t first = comm_status != 0 ? comm_status : response_code;
    const std::int32_t device_status =
        transaction.DeviceStatus.IsEmpty() ? 0 : transaction.DeviceStatus.ToLong();
    std::string line = monitor->GetText("     Status: ") +
                       basCVMK::ByteToHexStr(static_cast<std::uint8_t>(first)) +
                       basCVMK::ByteToHexStr(static_cast<std::uint8_t>(device_status));
    if ((response_code & 32) != 0) line += "  (Busy)";
    monitor->MonitorLine(line);
  }

  const ResponseCodeClass& taken = ClassOfResponseCode(response_code);
  if (taken.action != ResponseAction::kBusy) {
    result_class = taken.result_class;
    flagged = taken.flagged;
    if (taken.message) {
      context.MessageBox(LanguageHelpers::GetLangText(context, taken.message), taken.style);
    }
    if (taken.action == ResponseAction::kWriteProtected) context.CommMan().OnWriteProtected();
  } else {
    // The count stops at its top: a wrap back to 1 would restart the window
    // and keep a device that stays busy from ever getting the question.
    if (m_BusyCount < std::numeric_limits<std::int16_t>::max()) ++m_BusyCount;
    const loop::Clock::TimePoint now = clock_.Now();
    if (m_BusyCount == 1) m_FirstBusyTime = now;
    retry_pending = true;
    if (now - m_FirstBusyTime < m_BusyWait) {
      retry = true;
    } else {
      result_class = taken.result_class;
      flagged = taken.flagged;
      if (UpDownloadAll(context)) {
        const com::ObjectPtr dtm = context.DTM();
        const std::int16_t counted = dtm->GetProperty("ParamBusyCounter").ToInteger();
        constexpr std::int16_t kTop = std::numeric_limits<std::int16_t>::max();
        const std::int16_t next = counted < kTop ? static_cast<std::int16_t>(counted + 1) : kTop;
        dtm->SetProperty("ParamBusyCounter", com::Variant(next));
      } else if (context.MessageBox(LanguageHelpers::GetLangText(context, taken.message),
                                    taken.style) == runtime::kIdYes) {
        retry = true;
        m_BusyCount = 1;
        m_FirstBusyTime = clock_.Now();
      } else {
        m_BusyCount = 0;
        m_FirstBusyTime = {};
      }
    }
  }
  if (!retry_pending) {
    m_BusyCount = 0;
    m_FirstBusyTime = {};
  }

  element.CmdErr = result_class != 0 ? CommandErrorText(context, element, response_code) : "";

  runtime::ByteBuffer buffer(transaction.ResponseData);
  if (monitor) {
    monitor->MonitorHexDump(monitor->GetText("     Receive:"), DumpBytes(buffer.Data()));
  }

  const std::int16_t device_status =
      transaction.DeviceStatus.IsEmpty() ? std::int16_t{0} : transaction.DeviceStatus.ToInteger();
  // An answered transaction also clears the communication-error bits: the
  // link to the device works again.
  constexpr std::int32_t kClearedOnAnswer = 0xF00008 | flags::kCommErrorMask;

  // The class of `target` after its decoding. A value the element cannot
  // take ends this element's part of the transaction only: it keeps what
  // it held, and its command error names it and the fault.
  auto decode_one = [&](clsDataElement& target) -> std::int32_t {
    std::int32_t target_class = result_class;
    if (!flagged && !retry_pending) {
      const com::Variant transient = target.TransientValue;
      const com::Variant device = target.DeviceValue;
      const com::Variant persistent = target.PersistentValue;
      const std::uint8_t unit = target.nUnit;
      try {
        const Received received =
            DecodeResponseValue(context, buffer, transaction, target, write);
        if (received == Received::kFailed) {
          // A reply that lacks the element's bytes brought no value, whatever
          // its code: a code no class flags still needs its data to count as
          // read.
          target_class = response_class::kTooFewDataBytes;
          target.CmdErr = CommandErrorText(context, target, kTooFewDataBytesCode);
        } else {
          ApplyReceived(context, target, received, write, monitor.get());
        }
      } catch (const com::ComError& error) {
        target.TransientValue = transient;
        target.DeviceValue = device;
        target.PersistentValue = persistent;
        target.nUnit = unit;
        target.CmdErr = target.Name + ": " + error.Description();
        target_class = response_class::kTooFewDataBytes;
      }
    }
    target.DeviceStatus = device_status;
    return target_class;
  };

  if (!IsGroup(element.Name)) {
    const std::int32_t element_class = decode_one(element);
    element.SetStatusFlags((element.StatusFlags() & ~kClearedOnAnswer) | element_class);
    context.CommMan().OnResultClass(element_class);
    context.Parameters().NotifyChanged(
        std::dynamic_pointer_cast<IPrivateDataElement>(element.shared_from_this()), "");
  } else {
    bool answered_member = false;
    for (const DataElementPtr& member_ptr : context.Parameters().GetGroupMembers(element.Name)) {
      const auto member = AsElement(member_ptr);
      if (!Matches(*member, transaction.Command, write)) continue;
      answered_member = true;
      member->CmdErr = element.CmdErr;
      const std::int32_t member_class = decode_one(*member);
      member->SetStatusFlags((member->StatusFlags() & ~kClearedOnAnswer) | member_class);
      context.CommMan().OnResultClass(member_class);
      context.Parameters().NotifyChanged(member_ptr, "");
    }
    // A group that holds no value the reply answers (command 1's) still
    // tells how the device took its transaction: a refusal is no success,
    // and neither is a reply without data, whatever its code.
    if (!answered_member) {
      std::int32_t group_class = result_class;
      if (!flagged && !retry_pending && !write && buffer.Length() == 0) {
        group_class = response_class::kTooFewDataBytes;
        element.CmdErr = CommandErrorText(context, element, kTooFewDataBytesCode);
      }
      context.CommMan().OnResultClass(group_class);
    }
  }

  if (!transaction.DeviceStatus.IsEmpty() && !flagged) {
    const auto state =
        std::dynamic_pointer_cast<clsDataElement>(context.Parameters().Item("DevState"));
    const std::int32_t new_flags =
        (state->StatusFlags() & ~0xFF0000) | (element.StatusFlags() & 0xFF0000);
    const com::Variant status_byte(static_cast<std::uint8_t>(device_status));
    auto differs = [&](const com::Variant& v) {
      return v.IsEmpty() || v.ToDouble() != static_cast<double>(device_status);
    };
    if (differs(state->TransientValue) || differs(state->DeviceValue) ||
        !state->PersistentValue.IsEmpty() || new_flags != state->StatusFlags()) {
      state->TransientValue = status_byte;
      state->DeviceValue = status_byte;
      state->PersistentValue = com::Variant();
      state->SetStatusFlags(new_flags);
      context.Parameters().NotifyChanged(state, "");
    }
  }
}

void clsDataModel::ApplyReceived(runtime::DTMContext&, clsDataElement& element,
                                 Received received, bool write, MonitorSink* monitor) {
  // What the protocol shows as received: the device value where only it
  // took the reply, else the transient value.
  const com::Variant raw =
      received == Received::kDeviceOnly ? element.DeviceValue : element.TransientValue;
  // Only a value that arrived is rounded, and only where it went: a value
  // the user edits online stays as the user typed it.
  const bool rounds = element.ValueType == kVtSingle && received != Received::kNothing;
  const com::Variant rounded =
      rounds ? basCVMK::RoundParamValue(element.Name, raw, element.ValueFormat) : raw;
  if (monitor && !write && !IsGroup(element.Name)) {
    monitor->MonitorLine(monitor->GetText("Value ") + element.Prompt + " = " +
                         MonitorSink::ValueText(raw));
    if (rounds && !SameAtReceivedPrecision(raw, rounded)) {
      monitor->MonitorAdd("Corrected " + MonitorSink::ValueText(rounded, element.ValueFormat));
    }
  }
  // A count is a whole number of 32 bits; anything else the device sends
  // for it (not-a-number, a count beyond the range) it cannot mean.
  if (rounds && basCVMK::IsCountPath(element.Name) && rounded.Type() != com::VarType::Long) {
    com::ThrowOverflow("clsDataModel");
  }
  if (received == Received::kTransient) {
    element.TransientValue = rounded;
    element.DeviceValue = rounded;
  } else if (received == Received::kDeviceOnly) {
    element.DeviceValue = rounded;
  }
}

clsDataModel::Received clsDataModel::DecodeResponseValue(runtime::DTMContext& context,
                                                         runtime::ByteBuffer& buffer,
                                                         const runtime::HartTransaction& transaction,
                                                         clsDataElement& element, bool write) {
  if (!Matches(element, transaction.Command, write)) return Received::kNothing;
  try {
    const std::int16_t value_position =
        write ? element.WriteResponsePosition : element.ReadResponsePosition;
    const std::int16_t unit_position =
        write ? element.WriteUnitResponsePosition : element.ReadUnitResponsePosition;
    if (unit_position >= 0) {
      buffer.SetPosition(unit_position);
      const std::uint8_t unit = buffer.Byte();
      if (unit != 0) element.nUnit = unit;
    }
    if ((element.Name == "SC130Tr8/Par2" && !write) || value_position < 0 || element.IgnoreUpdate) {
      return Received::kNothing;
    }
    buffer.SetPosition(value_position);
    com::Variant value;
    switch (element.ValueType) {
      case kVtBytes:
        value = com::Variant(buffer.ReadBytes(element.ValueTypeLength));
        break;
      case kVtUInt8: {
        std::uint32_t byte = buffer.Byte();
        std::uint32_t mask = element.AccessMask;
        if (mask < 255) {
          byte &= mask;
          if (mask != 0) {
            while ((mask & 1u) == 0) {
              byte >>= 1;
              mask >>= 1;
            }
          }
        }
        value = com::Variant(static_cast<std::uint8_t>(byte));
        break;
      }
      case kVtUInt16:
        value = com::Variant(buffer.UInt16());
        break;
      case kVtUInt24:
        value = com::Variant(buffer.UInt24());
        break;
      case kVtInt16:
        value = com::Variant(buffer.Int16());
        break;
      case kVtInt24:
        value = com::Variant(buffer.Int24());
        break;
      case kVtInt32:
        value = com::Variant(buffer.Int32());
        break;
      case kVtSingle:
        value = com::Variant(buffer.Single());
        break;
      case kVtBoolean:
        value = com::Variant(buffer.Byte());
        break;
      case kVtDate:
        value = com::Variant(buffer.Date(0));
        break;
      case kVtText: {
        std::string text =
            element.bPackedCoding
                ? buffer.Text(PackedByteCount(element.ValueTypeLength), 0)
                : buffer.Text(element.ValueTypeLength, 1);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        value = com::Variant(text);
        break;
      }
      case kVtEnum:
        value = com::Variant(buffer.UInt32());
        break;
      default:
        return Received::kFailed;
    }
    if (write) value = EchoOfWritten(value, element.TransientValue);
    element.DeviceValue = value;
    element.PersistentValue = com::Variant();
    const bool take = write || (element.StatusFlags() & flags::kOnlineEdit) == 0 ||
                      context.ProcessMan().State() == 1;
    if (take) {
      element.TransientValue = element.DeviceValue;
      return Received::kTransient;
    }
    return Received::kDeviceOnly;
  } catch (const com::ComError&) {
    return Received::kFailed;
  }
}

}  // namespace dtm
