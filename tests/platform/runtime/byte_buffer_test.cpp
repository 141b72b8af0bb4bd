/*
 * Table tests for ByteBuffer, a growable byte array with one position for reading and writing. It
 * encodes numbers high byte first, text packed or plain, and dates as day, month and year. Writes
 * start from a new buffer and compare the exact wire bytes; reads wrap given bytes through Holding
 * and decode them. Every read and write moves the position past the bytes it touched, and writes
 * overwrite, then extend. Errors carry the language's numbers: a refused call or a read past the
 * end changes neither the bytes nor the position.
 */
#include "platform/runtime/byte_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/com/error.h"
#include "platform/com/locale.h"
#include "tests/testing/raised.h"

namespace dtm::runtime {
namespace {

using Bytes = std::vector<std::uint8_t>;

using dtm::testing::ErrorOf;

// Wraps the bytes in a Variant as the buffer's data; the position starts at 0, so reads begin at
// the first byte.
ByteBuffer Holding(const Bytes& bytes) { return ByteBuffer(com::Variant(bytes)); }

template <class Case>
std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// ---------------------------------------------------------------------------
// Writes into a new buffer: the bytes on the wire, written out by hand.

struct WriteCase {
  const char* name;
  std::function<void(ByteBuffer&)> write;
  Bytes wire;
};
// gtest prints a failing parameter through PrintTo; the std::function member has no printer, so
// only the name is shown.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// UInt16 and UInt24 keep only the low bits: 0x12345 drops its top 1 and gives 23 45, 0x7F123456
// drops 7F, and -1 gives FF FF. Singles are IEEE 754 single precision, high byte first. PutUInt32
// takes a double and rounds halves to even, 2.5 to 2 and 3.5 to 4. PutText counts bytes, not
// characters. Packed (coding 0), three bytes are 24 bits, room for four six-bit characters, and
// eight bytes hold ten. Plain (coding 1) is Latin-1, one byte each.
const WriteCase kWrites[] = {
    {"Byte", [](ByteBuffer& b) { b.PutByte(0xA5); }, {0xA5}},
    {"UInt16HighByteFirst", [](ByteBuffer& b) { b.PutUInt16(0x1234); }, {0x12, 0x34}},
    {"UInt16KeepsLow16Bits", [](ByteBuffer& b) { b.PutUInt16(0x12345); }, {0x23, 0x45}},
    {"UInt16OfMinusOne", [](ByteBuffer& b) { b.PutUInt16(-1); }, {0xFF, 0xFF}},
    {"UInt24HighByteFirst", [](ByteBuffer& b) { b.PutUInt24(0x123456); }, {0x12, 0x34, 0x56}},
    {"UInt24KeepsLow24Bits", [](ByteBuffer& b) { b.PutUInt24(0x7F123456); }, {0x12, 0x34, 0x56}},
    {"Int16Negative", [](ByteBuffer& b) { b.PutInt16(-2); }, {0xFF, 0xFE}},
    {"Int16Lowest", [](ByteBuffer& b) { b.PutInt16(-32768); }, {0x80, 0x00}},
    {"Int16Highest", [](ByteBuffer& b) { b.PutInt16(32767); }, {0x7F, 0xFF}},
    {"Int24Negative", [](ByteBuffer& b) { b.PutInt24(-2); }, {0xFF, 0xFF, 0xFE}},
    {"Int24Lowest", [](ByteBuffer& b) { b.PutInt24(-8388608); }, {0x80, 0x00, 0x00}},
    {"Int24Highest", [](ByteBuffer& b) { b.PutInt24(8388607); }, {0x7F, 0xFF, 0xFF}},
    {"Int32HighByteFirst", [](ByteBuffer& b) { b.PutInt32(0x01020304); }, {0x01, 0x02, 0x03, 0x04}},
    {"Int32Negative", [](ByteBuffer& b) { b.PutInt32(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
    {"SingleOne", [](ByteBuffer& b) { b.PutSingle(1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
    {"SingleTwelveAndAHalf", [](ByteBuffer& b) { b.PutSingle(12.5f); }, {0x41, 0x48, 0x00, 0x00}},
    {"SingleMinusTwo", [](ByteBuffer& b) { b.PutSingle(-2.0f); }, {0xC0, 0x00, 0x00, 0x00}},
    {"UInt32Highest", [](ByteBuffer& b) { b.PutUInt32(4294967295.0); }, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"UInt32HighByteFirst",
     [](ByteBuffer& b) { b.PutUInt32(305419896.0); },
     {0x12, 0x34, 0x56, 0x78}},
    {"UInt32RoundsHalfDownToEven",
     [](ByteBuffer& b) { b.PutUInt32(2.5); },
     {0x00, 0x00, 0x00, 0x02}},
    {"UInt32RoundsHalfUpToEven", [](ByteBuffer& b) { b.PutUInt32(3.5); }, {0x00, 0x00, 0x00, 0x04}},
    // Packed ASCII: six bits a character, the first in the top bits.
    {"PackedFourLetters", [](ByteBuffer& b) { b.PutText("ABCD", 3, 0); }, {0x04, 0x20, 0xC4}},
    {"PackedUpperCases", [](ByteBuffer& b) { b.PutText("abcd", 3, 0); }, {0x04, 0x20, 0xC4}},
    {"PackedPadsWithBlanks", [](ByteBuffer& b) { b.PutText("AB", 3, 0); }, {0x04, 0x28, 0x20}},
    {"PackedEmptyIsAllBlanks", [](ByteBuffer& b) { b.PutText("", 3, 0); }, {0x82, 0x08, 0x20}},
    {"PackedCutsLongerText", [](ByteBuffer& b) { b.PutText("ABCDE", 3, 0); }, {0x04, 0x20, 0xC4}},
    {"PackedDigits", [](ByteBuffer& b) { b.PutText("0123", 3, 0); }, {0xC3, 0x1C, 0xB3}},
    {"PackedRangeEnds", [](ByteBuffer& b) { b.PutText("@_", 3, 0); }, {0x01, 0xF8, 0x20}},
    {"PackedOutsideBecomesQuestionMark",
     [](ByteBuffer& b) { b.PutText("a~", 3, 0); },
     {0x07, 0xF8, 0x20}},
    {"PackedUmlautIsOneCharacter",
     [](ByteBuffer& b) { b.PutText("\xC3\xA4", 3, 0); },
     {0xFE, 0x08, 0x20}},
    {"PackedEightLetters",
     [](ByteBuffer& b) { b.PutText("ABCDEFGH", 6, 0); },
     {0x04, 0x20, 0xC4, 0x14, 0x61, 0xC8}},
    {"PackedTenLettersInEightBytes",
     [](ByteBuffer& b) { b.PutText("ABCDEFGHIJ", 8, 0); },
     {0x04, 0x20, 0xC4, 0x14, 0x61, 0xC8, 0x24, 0xA0}},
    {"PlainPadsWithBlanks", [](ByteBuffer& b) { b.PutText("Hi", 4, 1); }, {0x48, 0x69, 0x20, 0x20}},
    {"PlainCutsLongerText", [](ByteBuffer& b) { b.PutText("Hello", 3, 1); }, {0x48, 0x65, 0x6C}},
    {"PlainUmlautIsLatin1", [](ByteBuffer& b) { b.PutText("\xC3\xA4", 1, 1); }, {0xE4}},
    {"PlainBeyondLatin1IsQuestionMark",
     [](ByteBuffer& b) { b.PutText("\xE2\x82\xAC", 1, 1); },
     {0x3F}},
    {"PlainOfNoBytes", [](ByteBuffer& b) { b.PutText("Ab", 0, 1); }, {}},
    // Bytes that are no UTF-8 character, each one '?', the good ones after
    // them kept: an overlong "A" and a surrogate are none.
    {"PackedOverlongIsNoCharacter",
     [](ByteBuffer& b) { b.PutText("\xC1\x81" "A", 3, 0); },
     {0xFF, 0xF0, 0x60}},
    {"PlainOverlongIsNoCharacter", [](ByteBuffer& b) { b.PutText("\xC1\x81", 2, 1); }, {0x3F, 0x3F}},
    {"PlainSurrogateIsNoCharacter",
     [](ByteBuffer& b) { b.PutText("\xED\xA0\x80" "A", 4, 1); },
     {0x3F, 0x3F, 0x3F, 0x41}},
    {"PlainCutShortSequenceIsOneCharacterAByte",
     [](ByteBuffer& b) { b.PutText("\xE2\x82" "A", 3, 1); },
     {0x3F, 0x3F, 0x41}},
    {"BytesPadWithZeros",
     [](ByteBuffer& b) {
       // Byte fields pad with zero bytes where text pads with blanks, and longer input is cut to
       // the count in both.
       b.PutBytes({0x01, 0x02}, 4);
     },
     {0x01, 0x02, 0x00, 0x00}},
    {"BytesCutLongerArray",
     [](ByteBuffer& b) {
       b.PutBytes({0x01, 0x02, 0x03}, 2);
     },
     {0x01, 0x02}},
    // Date format 0: day, month, year - 1900.
    {"DateOfADate",
     [](ByteBuffer& b) { b.PutDate(com::Variant::Date(37795), 0); },
     {0x17, 0x06, 0x67}},
    {"DateOfASerialWithTime",
     [](ByteBuffer& b) { b.PutDate(com::Variant(37795.75), 0); },
     {0x17, 0x06, 0x67}},
    {"DateFirstYear",
     [](ByteBuffer& b) { b.PutDate(com::Variant("1.1.1900"), 0); },
     {0x01, 0x01, 0x00}},
    {"DateLastYear",
     [](ByteBuffer& b) { b.PutDate(com::Variant("31.12.2155"), 0); },
     {0x1F, 0x0C, 0xFF}},
    {"DateIsoText",
     [](ByteBuffer& b) { b.PutDate(com::Variant("2003-06-23"), 0); },
     {0x17, 0x06, 0x67}},
};

class ByteBufferWrites : public ::testing::TestWithParam<WriteCase> {};

// A new buffer starts at position 0, so after one write the position equals the number of wire
// bytes.
TEST_P(ByteBufferWrites, StoreTheWireBytesAndMoveBehindThem) {
  ByteBuffer buffer;
  GetParam().write(buffer);
  EXPECT_EQ(buffer.Bytes(), GetParam().wire);
  EXPECT_EQ(buffer.Position(), static_cast<std::int32_t>(GetParam().wire.size()));
}

INSTANTIATE_TEST_SUITE_P(Table, ByteBufferWrites, ::testing::ValuesIn(kWrites), NameOf<WriteCase>);

// ---------------------------------------------------------------------------
// Reads of wire bytes, each of the whole buffer.

struct ReadCase {
  const char* name;
  Bytes wire;
  // Every read is returned as a double, which holds each 32-bit signed and unsigned value exactly,
  // so one field serves all readers.
  std::function<double(ByteBuffer&)> read;
  double value;
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Date reads give the serial day: 17 06 67 is day 23, month 6, year 1900 + 103 = 2003, serial
// 37795, and 01 01 00 gives 2. Day and month roll over rather than fail: day 0 of January 2000 is
// the last day of 1999, and month 13 of 2000 is January 2001. Int24 spreads the sign of its top
// bit, while UInt32 reads the top bit as value.
const ReadCase kReads[] = {
    {"Byte", {0xA5}, [](ByteBuffer& b) { return b.Byte(); }, 165},
    {"UInt16", {0xFF, 0xFE}, [](ByteBuffer& b) { return b.UInt16(); }, 65534},
    {"UInt24", {0xFF, 0xFF, 0xFE}, [](ByteBuffer& b) { return b.UInt24(); }, 16777214},
    {"Int16Negative", {0xFF, 0xFE}, [](ByteBuffer& b) { return b.Int16(); }, -2},
    {"Int16Highest", {0x7F, 0xFF}, [](ByteBuffer& b) { return b.Int16(); }, 32767},
    {"Int24SignExtends", {0xFF, 0xFF, 0xFE}, [](ByteBuffer& b) { return b.Int24(); }, -2},
    {"Int24Lowest", {0x80, 0x00, 0x00}, [](ByteBuffer& b) { return b.Int24(); }, -8388608},
    {"Int24Highest", {0x7F, 0xFF, 0xFF}, [](ByteBuffer& b) { return b.Int24(); }, 8388607},
    {"Int32Negative", {0xFF, 0xFF, 0xFF, 0xFE}, [](ByteBuffer& b) { return b.Int32(); }, -2},
    {"Int32Lowest",
     {0x80, 0x00, 0x00, 0x00},
     [](ByteBuffer& b) { return b.Int32(); },
     -2147483648.0},
    {"UInt32Highest",
     {0xFF, 0xFF, 0xFF, 0xFF},
     [](ByteBuffer& b) { return b.UInt32(); },
     4294967295.0},
    {"UInt32TopBitIsNoSign",
     {0x80, 0x00, 0x00, 0x00},
     [](ByteBuffer& b) { return b.UInt32(); },
     2147483648.0},
    {"SingleOne", {0x3F, 0x80, 0x00, 0x00}, [](ByteBuffer& b) { return b.Single(); }, 1.0},
    {"SingleTwelveAndAHalf",
     {0x41, 0x48, 0x00, 0x00},
     [](ByteBuffer& b) { return b.Single(); },
     12.5},
    {"Date", {0x17, 0x06, 0x67}, [](ByteBuffer& b) { return b.Date(0).serial; }, 37795},
    {"DateFirstDay", {0x01, 0x01, 0x00}, [](ByteBuffer& b) { return b.Date(0).serial; }, 2},
    {"DateDayZeroIsTheDayBefore",
     {0x00, 0x01, 0x64},
     [](ByteBuffer& b) { return b.Date(0).serial; },
     36525},
    {"DateMonthThirteenIsNextJanuary",
     {0x01, 0x0D, 0x64},
     [](ByteBuffer& b) { return b.Date(0).serial; },
     36892},
};

class ByteBufferReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ByteBufferReads, DecodeTheWireBytesAndAdvance) {
  ByteBuffer buffer = Holding(GetParam().wire);
  EXPECT_EQ(GetParam().read(buffer), GetParam().value);
  EXPECT_EQ(buffer.Position(), static_cast<std::int32_t>(GetParam().wire.size()));
}

INSTANTIATE_TEST_SUITE_P(Table, ByteBufferReads, ::testing::ValuesIn(kReads), NameOf<ReadCase>);

struct TextCase {
  const char* name;
  Bytes wire;
  // 0 reads packed six-bit text, 1 plain Latin-1 turned into UTF-8.
  std::int32_t coding;
  std::string text;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// Text reads keep trailing blanks, and a packed zero code reads as @. The count is in bytes, so
// the four-letter packed fields take three.
const TextCase kTexts[] = {
    {"PackedFourLetters", {0x04, 0x20, 0xC4}, 0, "ABCD"},
    {"PackedKeepsTrailingBlanks", {0x04, 0x28, 0x20}, 0, "AB  "},
    {"PackedBlanks", {0x82, 0x08, 0x20}, 0, "    "},
    {"PackedDigits", {0xC3, 0x1C, 0xB3}, 0, "0123"},
    {"PackedZeroCodesAreAt", {0x00, 0x00, 0x00}, 0, "@@@@"},
    {"PackedQuestionMark", {0x07, 0xF8, 0x20}, 0, "A?  "},
    {"PackedTenLettersInEightBytes",
     {0x04, 0x20, 0xC4, 0x14, 0x61, 0xC8, 0x24, 0xA0},
     0,
     "ABCDEFGHIJ"},
    {"PlainKeepsTrailingBlanks", {0x48, 0x69, 0x20, 0x20}, 1, "Hi  "},
    {"PlainLatin1BecomesUtf8", {0xE4}, 1, "\xC3\xA4"},
};

class ByteBufferTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ByteBufferTexts, DecodeEveryByteOfTheField) {
  ByteBuffer buffer = Holding(GetParam().wire);
  const auto count = static_cast<std::int32_t>(GetParam().wire.size());
  EXPECT_EQ(buffer.Text(count, GetParam().coding), GetParam().text);
  EXPECT_EQ(buffer.Position(), count);
}

INSTANTIATE_TEST_SUITE_P(Table, ByteBufferTexts, ::testing::ValuesIn(kTexts), NameOf<TextCase>);

// ---------------------------------------------------------------------------
// Dates given as text keep "dd.mm.yyyy" day first, whatever the locale.

struct DateTextCase {
  const char* name;
  const com::Locale* locale;
  const char* text;
};
void PrintTo(const DateTextCase& c, std::ostream* os) { *os << c.name; }

// English short dates put the month first, yet a dotted date is read day first under either
// locale, with single-digit parts and surrounding blanks accepted.
const DateTextCase kDateTexts[] = {
    {"DottedUnderEnglish", &com::Locale::English(), "23.06.2003"},
    {"DottedUnderGerman", &com::Locale::German(), "23.06.2003"},
    {"DottedSingleDigitMonth", &com::Locale::English(), "23.6.2003"},
    {"DottedWithBlanks", &com::Locale::English(), " 23.06.2003 "},
    {"EnglishShortDate", &com::Locale::English(), "6/23/2003"},
};

class ByteBufferDateTexts : public ::testing::TestWithParam<DateTextCase> {};

TEST_P(ByteBufferDateTexts, WriteTheSameDay) {
  ByteBuffer buffer;
  // This PutDate overload takes the locale to read the text under; every case must give the same
  // three bytes.
  buffer.PutDate(com::Variant(GetParam().text), 0, *GetParam().locale);
  EXPECT_EQ(buffer.Bytes(), (Bytes{0x17, 0x06, 0x67}));
}

INSTANTIATE_TEST_SUITE_P(Table, ByteBufferDateTexts, ::testing::ValuesIn(kDateTexts),
                         NameOf<DateTextCase>);

// ---------------------------------------------------------------------------
// Position, overwrite and growth.

TEST(ByteBufferPositions, WritesOverwriteAndExtend) {
  ByteBuffer buffer;
  buffer.PutInt32(0x01020304);
  // Moving back to 1 lets the next write overwrite bytes 1 and 2 in place; the length stays 4 and
  // the position lands at 3.
  buffer.SetPosition(1);
  buffer.PutUInt16(0xAABB);
  EXPECT_EQ(buffer.Bytes(), (Bytes{0x01, 0xAA, 0xBB, 0x04}));
  EXPECT_EQ(buffer.Position(), 3);
  buffer.PutUInt24(0x112233);  // overwrites one byte, appends two
  EXPECT_EQ(buffer.Bytes(), (Bytes{0x01, 0xAA, 0xBB, 0x11, 0x22, 0x33}));
  EXPECT_EQ(buffer.Length(), 6);
}

TEST(ByteBufferPositions, WriteBeyondTheEndFillsTheGapWithZeros) {
  ByteBuffer buffer;
  buffer.PutByte(0x11);
  // Position 3 lies two bytes past the end of a one-byte buffer; the write fills bytes 1 and 2
  // with zeros first.
  buffer.SetPosition(3);
  buffer.PutByte(0x55);
  EXPECT_EQ(buffer.Bytes(), (Bytes{0x11, 0x00, 0x00, 0x55}));
  EXPECT_EQ(buffer.Position(), 4);
}

TEST(ByteBufferPositions, ReadsFollowEachOther) {
  // Reads in a row: UInt24 takes bytes 0 to 2, the packed text the next three as four characters,
  // and Byte the last.
  ByteBuffer buffer = Holding({0x12, 0x34, 0x56, 0x04, 0x20, 0xC4, 0xFF});
  EXPECT_EQ(buffer.UInt24(), 0x123456);
  EXPECT_EQ(buffer.Text(3, 0), "ABCD");
  EXPECT_EQ(buffer.Byte(), 0xFF);
  buffer.SetPosition(1);
  // ReadBytes starts at the position just set and moves it by the count, here from 1 to 3.
  EXPECT_EQ(buffer.ReadBytes(2), (Bytes{0x34, 0x56}));
  EXPECT_EQ(buffer.Position(), 3);
}

TEST(ByteBufferPositions, NegativePositionRaises) {
  ByteBuffer buffer;
  // A negative position is refused and the old position kept; positions past the end are allowed,
  // as the gap and past-end tests use.
  EXPECT_EQ(ErrorOf([&] { buffer.SetPosition(-1); }), com::vb::kSubscriptOutOfRange);
  EXPECT_EQ(buffer.Position(), 0);
}

// ---------------------------------------------------------------------------
// Data as a Variant.

TEST(ByteBufferData, IsEmptyUntilAByteIsWritten) {
  ByteBuffer buffer;
  // An unwritten buffer hands back an empty Variant, not an empty array.
  EXPECT_TRUE(buffer.Data().IsEmpty());
  buffer.PutByte(0x07);
  EXPECT_EQ(buffer.Data(), com::Variant(Bytes{0x07}));
}

TEST(ByteBufferData, TakesAByteArrayOrEmpty) {
  ByteBuffer buffer(com::Variant(Bytes{0x01, 0x02}));
  EXPECT_EQ(buffer.Length(), 2);
  EXPECT_EQ(buffer.Position(), 0);
  buffer.SetPosition(2);
  buffer.SetData(com::Variant(Bytes{0x09}));
  EXPECT_EQ(buffer.Position(), 0);  // rewound
  EXPECT_EQ(buffer.Byte(), 0x09);
  // An empty Variant clears the buffer; a text Variant is refused even when its text is digits.
  buffer.SetData(com::Variant());
  EXPECT_EQ(buffer.Length(), 0);
  EXPECT_EQ(ErrorOf([] { ByteBuffer text(com::Variant("01")); }), com::vb::kTypeMismatch);
}

// ---------------------------------------------------------------------------
// Reads past the end raise and leave the position.

struct PastEndCase {
  const char* name;
  std::int32_t position;  // where the read starts in the two bytes 01 02
  std::function<void(ByteBuffer&)> read;
};
void PrintTo(const PastEndCase& c, std::ostream* os) { *os << c.name; }

// Each read needs more bytes than remain from its position. UInt24 at 1 wants bytes 1 to 3 of two,
// and Int24 and Single at 0 want three and four. Position 5 lies beyond the end, which SetPosition
// accepts.
const PastEndCase kPastEnd[] = {
    {"Byte", 2, [](ByteBuffer& b) { b.Byte(); }},
    {"UInt16", 1, [](ByteBuffer& b) { b.UInt16(); }},
    {"UInt24", 1, [](ByteBuffer& b) { b.UInt24(); }},
    {"Int16", 1, [](ByteBuffer& b) { b.Int16(); }},
    {"Int24", 0, [](ByteBuffer& b) { b.Int24(); }},
    {"Int32", 1, [](ByteBuffer& b) { b.Int32(); }},
    {"Single", 0, [](ByteBuffer& b) { b.Single(); }},
    {"UInt32", 1, [](ByteBuffer& b) { b.UInt32(); }},
    {"Date", 0, [](ByteBuffer& b) { b.Date(0); }},
    {"PlainText", 1, [](ByteBuffer& b) { b.Text(2, 1); }},
    {"PackedText", 0, [](ByteBuffer& b) { b.Text(3, 0); }},
    {"Bytes", 1, [](ByteBuffer& b) { b.ReadBytes(2); }},
    {"PositionBeyondTheEnd", 5, [](ByteBuffer& b) { b.Byte(); }},
};

class ByteBufferPastTheEnd : public ::testing::TestWithParam<PastEndCase> {};

TEST_P(ByteBufferPastTheEnd, RaisesSubscriptOutOfRangeAndKeepsThePosition) {
  ByteBuffer buffer = Holding({0x01, 0x02});
  buffer.SetPosition(GetParam().position);
  try {
    GetParam().read(buffer);
    ADD_FAILURE() << "no error raised";
  } catch (const com::ComError& error) {
    EXPECT_EQ(error.Number(), 9);
    EXPECT_EQ(error.Description(), "Subscript out of range");
  }
  // A failed read neither moves the position nor grows the buffer.
  EXPECT_EQ(buffer.Position(), GetParam().position);
  EXPECT_EQ(buffer.Length(), 2);
}

INSTANTIATE_TEST_SUITE_P(Table, ByteBufferPastTheEnd, ::testing::ValuesIn(kPastEnd),
                         NameOf<PastEndCase>);

TEST(ByteBufferPastTheEnd, FailedReadKeepsThePosition) {
  ByteBuffer buffer = Holding({0x01, 0x02, 0x03});
  buffer.SetPosition(1);
  // Int24 at 1 needs bytes 1 to 3 of a three-byte buffer, so it fails.
  EXPECT_EQ(ErrorOf([&] { buffer.Int24(); }), 9);
  EXPECT_EQ(buffer.Position(), 1);
  EXPECT_EQ(buffer.UInt16(), 0x0203);  // what is there still reads
}

// ---------------------------------------------------------------------------
// Values the wire cannot carry, and arguments out of range.

struct RefusedCase {
  const char* name;
  std::function<void(ByteBuffer&)> call;
  std::int32_t error;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// PutUInt32 accepts 0 to 4294967295; below, above or NaN is kOverflow. A date's year is stored as
// year - 1900 in one byte, 0 to 255, so 1900 to 2155 fit. A day that does not exist, or text that
// is no date, is kTypeMismatch, unlike reads, which roll day 0 and month 13 over. Date format 1,
// text coding 2 and negative counts give kInvalidProcedureCall.
const RefusedCase kRefused[] = {
    {"UInt32Negative", [](ByteBuffer& b) { b.PutUInt32(-1.0); }, com::vb::kOverflow},
    {"UInt32TooLarge", [](ByteBuffer& b) { b.PutUInt32(4294967296.0); }, com::vb::kOverflow},
    {"UInt32NotANumber",
     [](ByteBuffer& b) { b.PutUInt32(std::numeric_limits<double>::quiet_NaN()); },
     com::vb::kOverflow},
    {"DateBefore1900", [](ByteBuffer& b) { b.PutDate(com::Variant("31.12.1899"), 0); },
     com::vb::kOverflow},
    {"DateAfter2155", [](ByteBuffer& b) { b.PutDate(com::Variant("1.1.2156"), 0); },
     com::vb::kOverflow},
    {"DateNoSuchDay", [](ByteBuffer& b) { b.PutDate(com::Variant("31.02.2003"), 0); },
     com::vb::kTypeMismatch},
    {"DateNoDateText", [](ByteBuffer& b) { b.PutDate(com::Variant("soon"), 0); },
     com::vb::kTypeMismatch},
    {"DateWriteOtherFormat", [](ByteBuffer& b) { b.PutDate(com::Variant::Date(37795), 1); },
     com::vb::kInvalidProcedureCall},
    {"DateReadOtherFormat",
     [](ByteBuffer& b) {
       // Three bytes are written and the position rewound first, so the read fails on its format,
       // not on running past the end.
       b.PutBytes({1, 1, 1}, 3);
       b.SetPosition(0);
       b.Date(1);
     },
     com::vb::kInvalidProcedureCall},
    {"TextOtherCoding", [](ByteBuffer& b) { b.PutText("A", 1, 2); },
     com::vb::kInvalidProcedureCall},
    {"TextNegativeCount", [](ByteBuffer& b) { b.PutText("A", -1, 1); },
     com::vb::kInvalidProcedureCall},
    {"BytesNegativeCount", [](ByteBuffer& b) { b.PutBytes({1}, -1); },
     com::vb::kInvalidProcedureCall},
};

class ByteBufferRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ByteBufferRefuses, WithTheLanguagesError) {
  ByteBuffer buffer;
  EXPECT_EQ(ErrorOf([&] { GetParam().call(buffer); }), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(Table, ByteBufferRefuses, ::testing::ValuesIn(kRefused),
                         NameOf<RefusedCase>);

TEST(ByteBufferRefuses, RefusedWriteLeavesTheBytes) {
  ByteBuffer buffer;
  buffer.PutByte(0x01);
  // The refused date leaves the byte written before it and the position behind it: nothing of a
  // refused write is stored.
  EXPECT_EQ(ErrorOf([&] { buffer.PutDate(com::Variant("1.1.2156"), 0); }), com::vb::kOverflow);
  EXPECT_EQ(buffer.Bytes(), (Bytes{0x01}));
  EXPECT_EQ(buffer.Position(), 1);
}

}  // namespace
}  // namespace dtm::runtime
