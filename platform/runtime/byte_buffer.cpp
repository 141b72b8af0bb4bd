/*
 * Implements ByteBuffer's reads and writes. Every read first calls Need, which checks the whole
 * span before the position moves, and then takes bytes through ReadBigEndian or a direct copy.
 * Every write goes byte by byte through Write, which overwrites, or fills with zeros up to the
 * position and appends. Dates are three bytes (day, month, year less 1900), turned into OLE
 * serials through civil-day arithmetic. Text is either one Latin-1 byte a character or HART packed
 * 6-bit codes, read and written from the most significant bit.
 */
#include "platform/runtime/byte_buffer.h"

#include <bit>
#include <cmath>

#include "platform/com/calendar.h"
#include <string_view>

#include "platform/com/error.h"
#include "platform/com/utf8.h"

namespace dtm::runtime {

namespace {

// The source named in every error this buffer raises.
constexpr const char* kSource = "ByteBuffer";
constexpr std::int32_t kPackedCoding = 0;
constexpr std::int32_t kPlainCoding = 1;

[[noreturn]] void ThrowOutOfRange() {
  throw com::ComError(com::vb::kSubscriptOutOfRange, "Subscript out of range", kSource);
}

// Only date format 0 is known; any other raises Invalid procedure call.
void CheckFormat(std::int32_t format) {
  if (format != 0) com::ThrowInvalidProcedureCall(kSource);
}

void CheckTextArguments(std::int32_t byte_count, std::int32_t coding) {
  if (byte_count < 0 || (coding != kPackedCoding && coding != kPlainCoding)) {
    com::ThrowInvalidProcedureCall(kSource);
  }
}

// Dotted text is parsed directly, so "03.04.2020" is 3 April whatever the locale; anything else
// goes through the Variant's date conversion.
com::CivilDate CivilOf(const com::Variant& value, const com::Locale& locale) {
  com::CivilDate date{};
  if (value.IsString() && com::ParseDottedDate(value.ToString(), date)) return date;
  // The day counts; a time of day does not move it (-1.25 is still 1899-12-29).
  const double serial = value.ToDate(locale).serial;
  return com::CivilFromDays(static_cast<std::int64_t>(std::trunc(serial)) + com::kOleEpochDays);
}

// The 6-bit code of one character in packed ASCII.
std::uint32_t PackedCode(std::uint32_t c) {
  // Lower case is folded first, so 'a' becomes 0x41, and keeping the low six bits gives code 0x01.
  // A blank (0x20) keeps 0x20.
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (c < 0x20 || c > 0x5F) c = '?';
  return c & 0x3F;
}

// The inverse of PackedCode for 0x20..0x5F: code 0x01 | 0x40 gives 'A'.
char UnpackedChar(std::uint32_t code) {
  // Codes 0x00..0x1F stand for '@'..'_', 0x20..0x3F for ' '..'?'.
  return static_cast<char>((code & 0x20) != 0 ? code : code | 0x40);
}

}  // namespace

ByteBuffer::ByteBuffer(const com::Variant& data) { SetData(data); }

// A position past the end is allowed: the next write fills the gap with zeros, and the next read
// raises.
void ByteBuffer::SetPosition(std::int32_t position) {
  if (position < 0) ThrowOutOfRange();
  position_ = position;
}

com::Variant ByteBuffer::Data() const {
  if (bytes_.empty()) return {};
  return com::Variant(bytes_);
}

// If Bytes() raises, neither the bytes nor the position change, because both assignments come
// after it.
void ByteBuffer::SetData(const com::Variant& data) {
  bytes_ = data.IsEmpty() ? com::ByteArray{} : data.Bytes();
  position_ = 0;
}

// The sum is taken in 64 bits so a large position cannot overflow. With position 4 and length 5,
// Need(2) raises (9); a negative count raises (5) instead.
void ByteBuffer::Need(std::int32_t count) const {
  if (count < 0) com::ThrowInvalidProcedureCall(kSource);
  if (static_cast<std::int64_t>(position_) + count > Length()) ThrowOutOfRange();
}

// With length 2 and position 5, the resize adds zeros at 2..4 and the value lands at 5, making the
// length 6.
void ByteBuffer::Write(std::uint8_t value) {
  const auto at = static_cast<std::size_t>(position_);
  if (at < bytes_.size()) {
    bytes_[at] = value;
  } else {
    bytes_.resize(at, 0);
    bytes_.push_back(value);
  }
  ++position_;
}

// Need runs first, so a short buffer raises before the position moves. The first byte is the most
// significant: {0x01, 0x02} reads as 258.
std::uint32_t ByteBuffer::ReadBigEndian(int width) {
  Need(width);
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    value = (value << 8) | bytes_[static_cast<std::size_t>(position_++)];
  }
  return value;
}

// High byte first. The uint8 cast drops bits above the width, so 0x12345 at width 2 writes 0x23,
// 0x45.
void ByteBuffer::WriteBigEndian(std::uint32_t value, int width) {
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
    Write(static_cast<std::uint8_t>(value >> shift));
  }
}

std::uint8_t ByteBuffer::Byte() { return static_cast<std::uint8_t>(ReadBigEndian(1)); }

std::int32_t ByteBuffer::UInt16() { return static_cast<std::int32_t>(ReadBigEndian(2)); }

std::int32_t ByteBuffer::UInt24() { return static_cast<std::int32_t>(ReadBigEndian(3)); }

// The narrowing cast turns 0xFFFF into -1.
std::int16_t ByteBuffer::Int16() { return static_cast<std::int16_t>(ReadBigEndian(2)); }

// 0xFFFFFE becomes 0xFFFFFFFE, which reads as -2.
std::int32_t ByteBuffer::Int24() {
  const std::uint32_t raw = ReadBigEndian(3);
  // Sign bit 23 extends into the top byte.
  return static_cast<std::int32_t>((raw & 0x800000u) != 0 ? raw | 0xFF000000u : raw);
}

std::int32_t ByteBuffer::Int32() { return static_cast<std::int32_t>(ReadBigEndian(4)); }

float ByteBuffer::Single() { return std::bit_cast<float>(ReadBigEndian(4)); }

// Returned as a double, since values above 0x7FFFFFFF do not fit an Int32.
double ByteBuffer::UInt32() { return static_cast<double>(ReadBigEndian(4)); }

com::DateValue ByteBuffer::Date(std::int32_t format) {
  CheckFormat(format);
  // Checks all three bytes up front, so a short buffer raises before any Byte() advances the
  // position.
  Need(3);
  const std::int64_t day = Byte();
  const std::int64_t month = Byte();
  const std::int64_t year = 1900 + Byte();
  // Months and days beyond their range carry over, as DateSerial lets them.
  const std::int64_t month_index = year * 12 + month - 1;
  const std::int64_t first =
      com::DaysFromCivil(month_index / 12, static_cast<unsigned>(month_index % 12) + 1, 1);
  return com::DateValue{static_cast<double>(first + day - 1 - com::kOleEpochDays)};
}

std::string ByteBuffer::Text(std::int32_t byte_count, std::int32_t coding) {
  CheckTextArguments(byte_count, coding);
  Need(byte_count);
  const auto begin = bytes_.begin() + position_;
  const std::vector<std::uint8_t> raw(begin, begin + byte_count);
  position_ += byte_count;

  std::string text;
  if (coding == kPlainCoding) {
    for (const std::uint8_t b : raw) com::AppendUtf8(text, b);
    return text;
  }
  // 3 bytes give 4 characters; 4 bytes give 5, and the last 2 bits are unread.
  const std::size_t chars = raw.size() * 8 / 6;
  for (std::size_t c = 0; c < chars; ++c) {
    // Character c takes bits 6c..6c+5 of the stream, first bit the top one.
    std::uint32_t code = 0;
    // Character 1 takes bits 6..11: the low two bits of byte 0 and the high four of byte 1.
    for (std::size_t bit = c * 6; bit < c * 6 + 6; ++bit) {
      code = (code << 1) | ((raw[bit / 8] >> (7 - bit % 8)) & 1u);
    }
    text.push_back(UnpackedChar(code));
  }
  return text;
}

com::ByteArray ByteBuffer::ReadBytes(std::int32_t count) {
  Need(count);
  const auto begin = bytes_.begin() + position_;
  com::ByteArray out(begin, begin + count);
  position_ += count;
  return out;
}

void ByteBuffer::PutByte(std::uint8_t value) { Write(value); }

void ByteBuffer::PutUInt16(std::int32_t value) {
  WriteBigEndian(static_cast<std::uint32_t>(value), 2);
}

void ByteBuffer::PutUInt24(std::int32_t value) {
  WriteBigEndian(static_cast<std::uint32_t>(value), 3);
}

void ByteBuffer::PutInt16(std::int16_t value) {
  WriteBigEndian(static_cast<std::uint16_t>(value), 2);
}

void ByteBuffer::PutInt24(std::int32_t value) {
  WriteBigEndian(static_cast<std::uint32_t>(value), 3);
}

void ByteBuffer::PutInt32(std::int32_t value) {
  WriteBigEndian(static_cast<std::uint32_t>(value), 4);
}

void ByteBuffer::PutSingle(float value) { WriteBigEndian(std::bit_cast<std::uint32_t>(value), 4); }

// Half to even, so 2.5 writes 2. NaN fails the negated test and also raises Overflow.
void ByteBuffer::PutUInt32(double value) {
  const double rounded = com::RoundHalfEven(value);
  if (!(rounded >= 0 && rounded <= 4294967295.0)) com::ThrowOverflow(kSource);
  WriteBigEndian(static_cast<std::uint32_t>(rounded), 4);
}

void ByteBuffer::PutDate(const com::Variant& date, std::int32_t format) {
  PutDate(date, format, com::Locale::English());
}

void ByteBuffer::PutDate(const com::Variant& date, std::int32_t format,
                         const com::Locale& locale) {
  CheckFormat(format);
  const com::CivilDate civil = CivilOf(date, locale);
  // The year is checked before any byte is written, so an overflow leaves the buffer as it was.
  if (civil.year < 1900 || civil.year > 1900 + 255) com::ThrowOverflow(kSource);
  Write(static_cast<std::uint8_t>(civil.day));
  Write(static_cast<std::uint8_t>(civil.month));
  Write(static_cast<std::uint8_t>(civil.year - 1900));
}

void ByteBuffer::PutText(const std::string& text, std::int32_t byte_count, std::int32_t coding) {
  // Checked before decoding or writing, so bad arguments leave the buffer unchanged.
  CheckTextArguments(byte_count, coding);
  // A byte that is no character of UTF-8 is one character of its own,
  // U+FFFD, which neither coding carries.
  const std::u32string chars = com::DecodeUtf8(text);

  const auto count = static_cast<std::size_t>(byte_count);
  if (coding == kPlainCoding) {
    for (std::size_t i = 0; i < count; ++i) {
      const char32_t c = i < chars.size() ? chars[i] : U' ';
      // Characters beyond U+00FF, U+FFFD among them, are written as '?'.
      Write(static_cast<std::uint8_t>(c <= 0xFF ? c : '?'));
    }
    return;
  }
  // Built zeroed and filled in full before any Write, so the bits left over stay 0: 4 bytes hold 5
  // codes, 30 of 32 bits.
  std::vector<std::uint8_t> packed(count, 0);
  const std::size_t slots = count * 8 / 6;
  for (std::size_t c = 0; c < slots; ++c) {
    const std::uint32_t code = PackedCode(c < chars.size() ? chars[c] : U' ');
    for (std::size_t k = 0; k < 6; ++k) {
      const std::size_t bit = c * 6 + k;
      if ((code >> (5 - k)) & 1u) packed[bit / 8] |= static_cast<std::uint8_t>(0x80u >> (bit % 8));
    }
  }
  for (const std::uint8_t b : packed) Write(b);
}

// Exactly count bytes are written: zeros past the end of `bytes`, and any bytes beyond count are
// not written.
void ByteBuffer::PutBytes(const com::ByteArray& bytes, std::int32_t count) {
  if (count < 0) com::ThrowInvalidProcedureCall(kSource);
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    Write(i < bytes.size() ? bytes[i] : 0);
  }
}

}  // namespace dtm::runtime
