// HART responses read into the elements: the command families of the
// device's dictionary, every value type, masked bits and unit bytes, short
// responses, the response-code classes, command error texts, write
// protection, the busy series, the device status, float rounding and the
// response's monitor lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "component/common/language_helpers.h"
#include "component/common/registry_settings.h"
#include "platform/win/registry.h"
#include "tests/component/datamodel/hart_fixture.h"

namespace dtm::testing::hart {
namespace {

using namespace std::chrono_literals;

// gtest prints a test parameter through a PrintTo found next to its type; the constraint makes
// this one apply to each case struct here that has a name member, so failures and listings show
// the case's name instead of a dump of its bytes.
template <class Case>
  requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

using Values = std::vector<std::pair<std::string, com::Variant>>;

// kYes and kNo are the answers queued in messages_.answers, taken in turn by the questions the
// busy series asks; kBusyStyle is the box style that Questions() counts as that question.
constexpr std::int32_t kYes = 6;
constexpr std::int32_t kNo = 7;
constexpr std::int32_t kBusyStyle = 52;

// The bits a response sets or clears: result class, "needed", communication error.
constexpr std::int32_t kAnswerBits = 0xFF0008;

// ---- The dictionary's command families ---------------------------------------

struct RowCase {
  const char* name;
  // An element path, or a group when it ends in a slash; every element of the group is then read
  // from the same response.
  const char* path;
  // True makes the response the echo of a write command instead of a read; the value positions and
  // the unit position used then are the write ones.
  bool write;
  // The response's data bytes as they follow the response code and device status; a Bytes value,
  // so the cases below list them in transmission order.
  Bytes data;
  Values expected;                  // DeviceValue and TransientValue afterwards
  std::vector<const char*> kept{};  // elements whose values the response leaves
};

// Each row answers with response code 0. Worked cases: UC016Read turns the three bytes 0x12 0x34
// 0x56 into 0x123456 held as an Int32, and UC019Echo turns 0x00 0x00 0x2A into 42. In CC048 each
// expected flag equals one bit of a status byte: 0x52 has bits 1, 4 and 6 set, and F21, F24 and
// F26 are exactly its flags that come out 1. The SC136 counter's 2.5 becomes 2, rounded half to
// even.
const RowCase kRowCases[] = {
    {"UC000Group",
     "UC000/",
     false,
     {0xFE, 0xA5, 0x46, 0x05, 0x05, 0x01, 0x01, 0x00, 0x00, 0x12, 0x34, 0x56},
     {{"UC000/ManuId", std::uint8_t{0xA5}},
      {"UC000/DevId", std::uint8_t{0x46}},
      {"UC000/SerNum", std::int32_t{0x123456}}}},
    {"UC013GroupRead",
     "UC013/",
     false,
     {0x50, 0x11, 0xF1, 0x82, 0x08, 0x20,                                            // tag
      0x58, 0x13, 0x16, 0x16, 0x0D, 0xE0, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20,        // descriptor
      0x01, 0x02, 0x7B},                                                             // date
     {{"UC013/Tag", "TAG1"}, {"UC013/Descr", "VALVE 7"}, {"UC013/Date", com::Variant::Date(44958)}}},
    {"UC013GroupWriteEcho",
     "UC013/",
     true,
     {0xD3, 0x6C, 0xB5, 0x7F, 0x18, 0x20,
      0xB6, 0xFB, 0x60, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20,
      0x17, 0x06, 0x67},
     {{"UC013/Tag", "4625_1"}, {"UC013/Descr", "-/-"}, {"UC013/Date", com::Variant::Date(37795)}}},
    {"UC012Read",
     "UC012",
     false,
     {0x20, 0x53, 0x0C, 0x3E, 0x08, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20,
      0x82, 0x08, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20},
     {{"UC012", "HELLO"}}},
    {"UC016Read", "UC016", false, {0x12, 0x34, 0x56}, {{"UC016", std::int32_t{0x123456}}}},
    {"UC019Echo", "UC016", true, {0x00, 0x00, 0x2A}, {{"UC016", std::int32_t{42}}}},
    {"SC135Read",
     "SC135",
     false,
     {0x40, 0xEB, 0x71, 0xCA, 0x08, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20},
     {{"SC135", "PN-12"}}},
    {"SC138ReadTakesTheTextBehindTheIndex",
     "SC138T2",
     false,
     {0x01, 0x04, 0x28, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08,
      0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20, 0x82, 0x08, 0x20},
     {{"SC138T2", "AB"}}},
    {"SC128GroupRecordsOfFiveBytes",
     "SC128Tr2/",
     false,
     {0x2E, 0x42, 0x28, 0x00, 0x00, 0x0A, 0x41, 0x48, 0x00, 0x00,
      0x0B, 0x3F, 0xC0, 0x00, 0x00, 0x0C, 0x40, 0x20, 0x00, 0x00},
     // The lever length is rounded to its format's decimals, as a Double.
     {{"SC128Tr2/Par1", 42.0}, {"SC128Tr2/Par2", 12.5f}, {"SC128Tr2/Par3", 1.5f},
      {"SC128Tr2/Par4", 2.5f}}},
    {"SC129Echo", "SC128Tr2/Par1", true, {0x2E, 0x41, 0x48, 0x00, 0x00},
     {{"SC128Tr2/Par1", 12.5}}},
    {"SC130GroupRecordsOfTwoBytes",
     "SC130Tr1/",
     false,
     {0x43, 0x00, 0x48, 0x01, 0x45, 0x02, 0x54, 0x01},
     {{"SC130Tr1/Par1", std::uint8_t{0}}, {"SC130Tr1/Par2", std::uint8_t{1}},
      {"SC130Tr1/Par3", std::uint8_t{2}}, {"SC130Tr1/Par4", std::uint8_t{1}}}},
    {"SC131Echo", "SC130Tr1/Par2", true, {0x48, 0x01}, {{"SC130Tr1/Par2", std::uint8_t{1}}}},
    {"SC130GroupReadLeavesTheOperatingMode",
     "SC130Tr8/",
     false,
     {0x53, 0x01, 0x41, 0x02, 0x41, 0x00, 0x41, 0x00},
     {{"SC130Tr8/Par1", std::uint8_t{1}}, {"SC130Tr8/Par3", std::uint8_t{0}},
      {"SC130Tr8/Par4", std::uint8_t{0}}},
     {"SC130Tr8/Par2"}},
    {"SC131EchoOfTheOperatingModeIsTaken", "SC130Tr8/Par2", true, {0x41, 0x02},
     {{"SC130Tr8/Par2", std::uint8_t{2}}}},
    // An echo of the number written keeps the subtype the element held it
    // in (the action's Integer); another number is the device's byte.
    {"SC132EchoKeepsTheWrittenInteger", "SC132Inx2", true, {0x02}, {{"SC132Inx2", std::int16_t{2}}}},
    {"SC132EchoOfAnotherNumberIsAByte", "SC132Inx2", true, {0x03}, {{"SC132Inx2", std::uint8_t{3}}}},
    {"SC133EchoKeepsTheWrittenInteger", "SC133Inx1", true, {0x01}, {{"SC133Inx1", std::int16_t{1}}}},
    {"SC134ReportsTheActionState", "SC134", true, {0xFE}, {{"SC134", std::uint8_t{254}}}},
    {"CC048GroupTakesBytesAndMaskedBits",
     "CC048/",
     false,
     {0x21, 0x52, 0x8D, 0x09},
     {{"CC048/St0", std::uint8_t{0x21}}, {"CC048/St1", std::uint8_t{0x52}},
      {"CC048/St2", std::uint8_t{0x8D}}, {"CC048/St3", std::uint8_t{0x09}},
      {"CC048/F10", std::uint8_t{1}},    {"CC048/F11", std::uint8_t{0}},
      {"CC048/F12", std::uint8_t{0}},    {"CC048/F13", std::uint8_t{0}},
      {"CC048/F14", std::uint8_t{0}},    {"CC048/F15", std::uint8_t{1}},
      {"CC048/F20", std::uint8_t{0}},    {"CC048/F21", std::uint8_t{1}},
      {"CC048/F22", std::uint8_t{0}},    {"CC048/F23", std::uint8_t{0}},
      {"CC048/F24", std::uint8_t{1}},    {"CC048/F26", std::uint8_t{1}},
      {"CC048/F30", std::uint8_t{1}},    {"CC048/F32", std::uint8_t{1}},
      {"CC048/F33", std::uint8_t{1}},    {"CC048/F34", std::uint8_t{0}},
      {"CC048/F35", std::uint8_t{0}},    {"CC048/F37", std::uint8_t{1}},
      {"CC048/F40", std::uint8_t{1}},    {"CC048/F43", std::uint8_t{1}}}},
    {"CC048GroupWriteTakesOnlyTheEchoedBytes",
     "CC048/",
     true,
     {0x01, 0x02, 0x03, 0x04},
     {{"CC048/St0", std::uint8_t{1}}, {"CC048/St1", std::uint8_t{2}},
      {"CC048/St2", std::uint8_t{3}}, {"CC048/St3", std::uint8_t{4}}},
     {"CC048/F10", "CC048/F21", "CC048/F43"}},
    {"SC136Group",
     "SC136/",
     false,
     {0x41, 0x40, 0x00, 0x00, 0x01, 0x42, 0x48, 0x00, 0x00, 0x40, 0x80, 0x00, 0x00, 0xC0, 0x00,
      0x00, 0x00, 0x42, 0x40, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x40, 0x20, 0x00, 0x00},
     {{"SC136/wAnalog", 12.0f},
      {"SC136/OpMode", std::uint8_t{1}},
      {"SC136/wDigit", 50.0f},
      {"SC136/wHand", 4.0f},
      {"SC136/e", -2.0f},
      {"SC136/x", 48.0f},
      {"SC136/FaultAl", std::uint8_t{0}},
      {"SC136/GW1", std::uint8_t{1}},
      {"SC136/GW2", std::uint8_t{0}},
      {"SC136/OpStat", std::uint8_t{2}},
      {"SC136/TotTravel", std::int32_t{2}}},  // a counter: 2.5 to even
     {"SC136FaultAl", "SC136GW1"}},            // not members
};

// One instance per row of kRowCases, built on the fixture that holds the data model and its
// elements.
class RowResponse : public HartFixture, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowResponse, DecodesTheRowsPositions) {
  const RowCase& c = GetParam();
  // A persistent value of 9 on each expected element lets the test see that taking a decoded value
  // empties it.
  for (const auto& [path, value] : c.expected) Element(path).PersistentValue = std::int16_t{9};
  // Kept elements get markers in all three values, so any write to them by the response shows up
  // as a changed 99 or 9.
  for (const char* path : c.kept) {
    Element(path).TransientValue = std::int16_t{99};
    Element(path).DeviceValue = std::int16_t{99};
    Element(path).PersistentValue = std::int16_t{9};
  }
  // Code 0 is success; the row's direction picks between the read and the write positions of each
  // element.
  ASSERT_TRUE(Respond(c.path, c.write, 0, c.data));
  for (const auto& [path, value] : c.expected) {
    SCOPED_TRACE(path);
    const clsDataElement& element = Element(path);
    EXPECT_EQ(element.TransientValue, value) << Show(element.TransientValue);
    EXPECT_EQ(element.DeviceValue, value) << Show(element.DeviceValue);
    EXPECT_TRUE(element.PersistentValue.IsEmpty());
    // A cleanly decoded element carries none of the answer bits: no result class, no communication
    // error and no 0x8.
    EXPECT_EQ(element.StatusFlags() & kAnswerBits, 0);
  }
  for (const char* path : c.kept) {
    SCOPED_TRACE(path);
    const clsDataElement& element = Element(path);
    EXPECT_EQ(element.TransientValue, com::Variant(std::int16_t{99}))
        << Show(element.TransientValue);
    EXPECT_EQ(element.DeviceValue, com::Variant(std::int16_t{99}));
    EXPECT_EQ(element.PersistentValue, com::Variant(std::int16_t{9}));
  }
}

// The fourth argument names each generated test after its case, which keeps the names stable when
// rows are added or reordered.
INSTANTIATE_TEST_SUITE_P(Table, RowResponse, ::testing::ValuesIn(kRowCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- Every value type ---------------------------------------------------------

struct TypeCase {
  const char* name;
  // One of the kVt constants; it picks the decoding and, as the table shows, the subtype the
  // variant gets.
  std::int32_t value_type;
  // The element's declared length; for Date and Date13 it differs from the number of bytes
  // supplied, so the table does not treat it as a byte count.
  std::int32_t length;
  // Copied into bPackedCoding: true reads text as packed characters, false as one byte per
  // character.
  bool packed;
  Bytes value_bytes;      // behind the index byte of the response
  com::Variant expected;  // Empty: nothing decodes (the value stays)
};

// Worked cases: 0xFF 0xFF 0xFE as Int24 is sign-extended to -2, while 0x7F 0xFF 0xFF stays
// positive at 0x7FFFFF. 0xBEEF as UInt16 comes back as an Int32, since it does not fit a signed
// 16-bit value. The enumeration 0xB2D05E00 is 3000000000, past the Int32 range, and is held as a
// Double. Text loses its trailing blanks, and a Boolean stays a Byte. The last five types decode
// nothing at all.
const TypeCase kTypeCases[] = {
    {"ByteArray", kVtBytes, 3, true, {0xDE, 0xAD, 0x01}, Bytes{0xDE, 0xAD, 0x01}},
    {"Byte", kVtUInt8, 1, true, {0xB7}, std::uint8_t{0xB7}},
    {"UInt16", kVtUInt16, 2, true, {0xBE, 0xEF}, std::int32_t{0xBEEF}},
    {"UInt24", kVtUInt24, 3, true, {0x12, 0x34, 0x56}, std::int32_t{0x123456}},
    {"Int16", kVtInt16, 2, true, {0xFF, 0xFE}, std::int16_t{-2}},
    {"Int24SignExtended", kVtInt24, 3, true, {0xFF, 0xFF, 0xFE}, std::int32_t{-2}},
    {"Int24Positive", kVtInt24, 3, true, {0x7F, 0xFF, 0xFF}, std::int32_t{0x7FFFFF}},
    {"Int32", kVtInt32, 4, true, {0xFF, 0xFE, 0x79, 0x60}, std::int32_t{-100000}},
    {"Single", kVtSingle, 4, true, {0x3F, 0xC0, 0x00, 0x00}, 1.5f},
    {"BooleanStaysAByte", kVtBoolean, 1, true, {0x01}, std::uint8_t{1}},
    {"Date", kVtDate, 8, true, {0x17, 0x06, 0x67}, com::Variant::Date(37795)},
    {"PackedTextWithoutTrailingBlanks", kVtText, 8, true, {0x04, 0x28, 0x20, 0x82, 0x08, 0x20},
     "AB"},
    {"PlainTextWithoutTrailingBlanks", kVtText, 4, false, {0x48, 0x69, 0x20, 0x20}, "Hi"},
    {"Enumeration", kVtEnum, 4, true, {0xB2, 0xD0, 0x5E, 0x00}, 3000000000.0},
    {"NoType", kVtNone, 0, true, {0x01, 0x02, 0x03, 0x04}, com::Variant()},
    {"Double", kVtDouble, 8, true, {0x01, 0x02, 0x03, 0x04}, com::Variant()},
    {"Date12", kVtDate12, 8, true, {0x01, 0x02, 0x03, 0x04}, com::Variant()},
    {"Date13", kVtDate13, 17, true, {0x01, 0x02, 0x03, 0x04}, com::Variant()},
    {"Decimal", kVtDecimal, 8, true, {0x01, 0x02, 0x03, 0x04}, com::Variant()},
};

// The fixture for tests on the single probe element "T/Probe", which Probe() adds with a value
// type and a length.
class ProbeResponse : public HartFixture {
 protected:
  // Puts one leading byte ahead of the value bytes, so the value starts at offset 1 of the
  // response data.
  static Bytes Behind(std::uint8_t first, const Bytes& rest) {
    Bytes data{first};
    data.insert(data.end(), rest.begin(), rest.end());
    return data;
  }
};

class TypeResponse : public ProbeResponse, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(TypeResponse, ReadDecodesTheValue) {
  const TypeCase& c = GetParam();
  clsDataElement& element = Probe(c.value_type, c.length);
  element.bPackedCoding = c.packed;
  // The leading 0x07 fills offset 0 and the value follows at offset 1.
  ASSERT_TRUE(Respond("T/Probe", false, 0, Behind(0x07, c.value_bytes)));
  // A type that decodes nothing leaves the three values the probe started with and marks the
  // element with class 0x500000, the class a response with too few data bytes also gets.
  if (c.expected.IsEmpty()) {
    EXPECT_EQ(element.TransientValue, com::Variant("before"));
    EXPECT_EQ(element.DeviceValue, com::Variant("device"));
    EXPECT_EQ(element.PersistentValue, com::Variant("stored"));
    EXPECT_EQ(element.StatusFlags() & kAnswerBits, 0x500000);
  } else {
    EXPECT_EQ(element.TransientValue, c.expected) << Show(element.TransientValue);
    EXPECT_EQ(element.DeviceValue, c.expected) << Show(element.DeviceValue);
    EXPECT_TRUE(element.PersistentValue.IsEmpty());
    EXPECT_EQ(element.StatusFlags() & kAnswerBits, 0);
  }
}

TEST_P(TypeResponse, WriteTakesTheEcho) {
  const TypeCase& c = GetParam();
  clsDataElement& element = Probe(c.value_type, c.length);
  element.bPackedCoding = c.packed;
  // With the read position switched off, the value can only come from the write position, so the
  // echo is what is checked.
  element.ReadResponsePosition = -1;
  ASSERT_TRUE(Respond("T/Probe", true, 0, Behind(0x07, c.value_bytes)));
  EXPECT_EQ(element.DeviceValue, c.expected.IsEmpty() ? com::Variant("device") : c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TypeResponse, ::testing::ValuesIn(kTypeCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The masked bits are shifted down to bit 0. Worked: 0xB7 & 0x30 = 0x30, shifted by 4 gives 3;
// 0x5A & 0xF0 = 0x50 gives 5; a zero mask gives 0 from any byte.
TEST_F(ProbeResponse, MaskedByteTakesItsBitsDownToBitZero) {
  struct Case {
    const char* name;
    std::uint8_t mask, byte, value;
  };
  const Case cases[] = {
      {"TwoBitsInTheMiddle", 0x30, 0xB7, 3}, {"LowestBitClear", 0x01, 0xFE, 0},
      {"TopBit", 0x80, 0x80, 1},             {"TwoLowBitsOfAFullByte", 0x0C, 0xFF, 3},
      {"HighNibble", 0xF0, 0x5A, 5},         {"WholeByte", 0xFF, 0xB7, 0xB7},
      {"MaskZero", 0x00, 0xFF, 0},
  };
  // One element serves every case; each case sets its own AccessMask before the response.
  clsDataElement& element = Probe(kVtUInt8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    element.AccessMask = c.mask;
    // The masked byte sits at offset 1, behind the leading 0x07.
    ASSERT_TRUE(Respond("T/Probe", false, 0, Bytes{0x07, c.byte}));
    EXPECT_EQ(element.TransientValue, com::Variant(c.value)) << Show(element.TransientValue);
  }
}

// A position of -1 means the element has no unit position for that direction.
TEST_F(ProbeResponse, UnitByte) {
  struct Case {
    const char* name;
    bool write;
    std::int16_t read_unit, write_unit;
    Bytes data;
    std::uint8_t unit;
  };
  // Value 5 always sits at offset 1. Read with unit position 0 takes 0x31 from offset 0; a zero
  // unit byte leaves the old 0x0C; a write with write unit position 2 takes 0x27 from offset 2; a
  // read with no read unit position ignores the write position and keeps 0x0C.
  const Case cases[] = {
      {"ReadTakesTheUnit", false, 0, -1, {0x31, 0x05}, 0x31},
      {"ZeroLeavesTheUnit", false, 0, -1, {0x00, 0x05}, 0x0C},
      {"WriteTakesItsOwnPosition", true, 0, 2, {0x31, 0x05, 0x27}, 0x27},
      {"ReadIgnoresTheWritePosition", false, -1, 0, {0x31, 0x05}, 0x0C},
  };
  clsDataElement& element = Probe(kVtUInt8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset each round, so every case starts from the same unit 0x0C.
    element.nUnit = 0x0C;
    element.ReadUnitResponsePosition = c.read_unit;
    element.WriteUnitResponsePosition = c.write_unit;
    ASSERT_TRUE(Respond("T/Probe", c.write, 0, c.data));
    EXPECT_EQ(element.nUnit, c.unit);
    EXPECT_EQ(element.DeviceValue, com::Variant(std::uint8_t{5}));
  }
}

// The unit is taken even where the value is not.
TEST_F(ProbeResponse, UnitWithoutValue) {
  struct Case {
    const char* name;
    bool ignore_update;
    std::int16_t value_position;
  };
  const Case cases[] = {{"IgnoreUpdate", true, 1}, {"NoValuePosition", false, -1}};
  // The unit always sits at offset 0 for both cases below.
  clsDataElement& element = Probe(kVtUInt8);
  element.ReadUnitResponsePosition = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    element.nUnit = 0x0C;
    // Either IgnoreUpdate or a value position of -1 makes the value not arrive, and neither may
    // stop the unit being taken.
    element.IgnoreUpdate = c.ignore_update;
    element.ReadResponsePosition = c.value_position;
    ASSERT_TRUE(Respond("T/Probe", false, 0, Bytes{0x31, 0x05}));
    EXPECT_EQ(element.nUnit, 0x31);
    EXPECT_EQ(element.TransientValue, com::Variant("before"));
    EXPECT_EQ(element.DeviceValue, com::Variant("device"));
    EXPECT_EQ(element.PersistentValue, com::Variant("stored"));
    // A value that did not arrive gives no class, unlike a short response.
    EXPECT_EQ(element.StatusFlags() & kAnswerBits, 0);
  }
}

// The element that the SC130Tr8 group read leaves untouched still takes its unit from byte 0 when
// read alone, and its value still stays.
TEST_F(ProbeResponse, ReadOfTheOperatingModeTakesOnlyItsUnit) {
  clsDataElement& mode = Element("SC130Tr8/Par2");
  mode.ReadUnitResponsePosition = 0;
  // A marker value the response must not replace.
  mode.TransientValue = std::int16_t{1};
  ASSERT_TRUE(Respond("SC130Tr8/Par2", false, 0, Bytes{0x31, 0x00, 0x41, 0x02}));
  EXPECT_EQ(mode.nUnit, 0x31);
  EXPECT_EQ(mode.TransientValue, com::Variant(std::int16_t{1}));
}

// ---- Short responses --------------------------------------------------------

TEST_F(ProbeResponse, TooFewBytesGiveClass5) {
  struct Case {
    const char* name;
    const char* path;
    std::optional<Bytes> data;
    Values kept;     // values that stay and get the class
    Values decoded;  // values taken in the same response
  };
  // The probe has to exist before the cases below refer to "T/Probe".
  Probe();
  // SingleValueCut gives two of the three bytes UC016 needs. PackedTextCut gives 23 bytes where
  // UC012Read reads 24. The group case carries two of the four five-byte records, so the first two
  // members decode and the last two keep 77 and get class 0x500000.
  const Case cases[] = {
      {"SingleValueCut", "UC016", Bytes{0x12, 0x34}, {{"UC016", std::int32_t{77}}}, {}},
      {"NoDataAtAll", "T/Probe", std::nullopt, {{"T/Probe", "kept"}}, {}},
      {"GroupWithTwoOfFourRecords",
       "SC128Tr2/",
       Bytes{0x2E, 0x42, 0x28, 0x00, 0x00, 0x0A, 0x41, 0x48, 0x00, 0x00},
       {{"SC128Tr2/Par3", 77.0f}, {"SC128Tr2/Par4", 77.0f}},
       {{"SC128Tr2/Par1", 42.0}, {"SC128Tr2/Par2", 12.5f}}},
      {"PackedTextCut", "UC012", Bytes(23, 0x82), {{"UC012", "kept"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeds the kept values, so a decoding that wrongly went ahead would overwrite them.
    for (const auto& [path, value] : c.kept) Element(path).TransientValue = value;
    ASSERT_TRUE(Respond(c.path, false, 0, c.data));
    for (const auto& [path, value] : c.kept) {
      EXPECT_EQ(Element(path).TransientValue, value) << path;
      EXPECT_EQ(Element(path).StatusFlags() & kAnswerBits, 0x500000) << path;
    }
    for (const auto& [path, value] : c.decoded) {
      EXPECT_EQ(Element(path).TransientValue, value) << path;
      EXPECT_EQ(Element(path).StatusFlags() & kAnswerBits, 0) << path;
    }
  }
}

// A unit position of 4 lies past the two bytes sent. The whole decoding fails: neither the unit
// nor the value is taken, and the element gets class 0x500000 like any short response.
TEST_F(ProbeResponse, UnreadableUnitFailsTheDecoding) {
  clsDataElement& element = Probe(kVtUInt8);
  element.ReadUnitResponsePosition = 4;
  element.nUnit = 0x0C;
  ASSERT_TRUE(Respond("T/Probe", false, 0, Bytes{0x07, 0x05}));
  EXPECT_EQ(element.nUnit, 0x0C);
  EXPECT_EQ(element.TransientValue, com::Variant("before"));
  EXPECT_EQ(element.StatusFlags() & kAnswerBits, 0x500000);
}

// ---- No answer --------------------------------------------------------------

TEST_F(ProbeResponse, WithoutCommandOrResponseCodeNothingChanges) {
  struct Case {
    const char* name;
    bool write;
    bool command, response_code;
    const char* line;
  };
  const Case cases[] = {
      {"ReadWithoutCode", false, true, false, "=== Upload error ==="},
      {"WriteWithoutCode", true, true, false, "=== Download error ==="},
      {"ReadWithoutCommand", false, false, true, "=== Upload error ==="},
  };
  clsDataElement& element = Probe(kVtUInt8);
  // 0x10008 is the line-failure bit and bit 0x8, both of which any real answer clears (see
  // kClearCases), so finding them unchanged proves nothing was processed.
  element.SetStatusFlags(0x10008);
  element.CmdErr = "old";
  // The monitor has to be open for MonitorLines() to see anything.
  OpenMonitor();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    monitor_->Clear();
    notices_->notices.clear();
    // Answered builds a complete transaction for command 200 with code 0 and device status 0x40;
    // the case then empties one of its parts.
    auto transaction = Answered(200, 0, 0x40, Bytes{0x07, 0x05});
    if (!c.command) transaction->Command = com::Variant();
    if (!c.response_code) transaction->ResponseCode = com::Variant();
    EXPECT_FALSE(Respond("T/Probe", c.write, *transaction));
    EXPECT_EQ(MonitorLines(), (Lines{"", c.line}));
    EXPECT_EQ(element.TransientValue, com::Variant("before"));
    EXPECT_EQ(element.StatusFlags(), 0x10008);
    EXPECT_EQ(element.CmdErr, "old");
    EXPECT_EQ(notices_->notices, std::vector<std::string>{});
  }
}

// ---- Marks an answer clears -------------------------------------------------------

// The status flags of an element before and after the device answered it.
// Any answer clears the communication-error field 0xF0000 (a line failure
// 0x10000 as much as the whole field a page set), the result class of the
// last transaction and the bit 0x8; the answer's own class takes their place.
struct ClearCase {
  const char* name;
  std::int32_t before;
  std::uint8_t code;
  std::int32_t after;
};

// Worked: 0x0F0092 keeps only 0x92, the bits outside the answer's marks. Code 7 replaces a full
// communication-error field with class 0x300000, and undefined code 1 still clears the field but
// adds class 0xF00000.
const ClearCase kClearCases[] = {
    {"Clean", 0x000000, 0x00, 0x000000},
    {"LineFailure", 0x010000, 0x00, 0x000000},
    {"PageMarkedCommError", 0x0F0000, 0x00, 0x000000},
    {"HigherCommErrorBits", 0x0E0000, 0x00, 0x000000},
    {"EarlierResultClass", 0x700000, 0x00, 0x000000},
    {"Bit8", 0x000008, 0x00, 0x000000},
    {"EveryMarkAtOnce", 0xFF0008, 0x00, 0x000000},
    {"OtherBitsStay", 0x0F0092, 0x00, 0x000092},
    {"RefusalReplacesTheCommError", 0x0F0008, 0x07, 0x300000},
    {"UndefinedCodeStillClears", 0x0F0000, 0x01, 0xF00000},
};

// One instance per row of kClearCases; each reads the probe with value byte 0x01 under the row's
// code.
class AnswerClearsMarks : public HartFixture, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(AnswerClearsMarks, LeavesTheAnswersClassOnly) {
  const ClearCase& c = GetParam();
  Probe().SetStatusFlags(c.before);
  ASSERT_TRUE(Respond("T/Probe", false, c.code, Bytes{0x07, 0x01}));
  // The full flag word is compared, not only kAnswerBits, so a bit cleared by mistake outside the
  // marks also fails.
  EXPECT_EQ(Element("T/Probe").StatusFlags(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Table, AnswerClearsMarks, ::testing::ValuesIn(kClearCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- Response codes --------------------------------------------------------------

struct CodeCase {
  const char* name;
  // The raw code; with the top bit 0x80 set it classifies like the code without it (0x82 like
  // 0x02, 0xA0 like 0x20), as the last four rows show.
  std::uint8_t code;
  std::int32_t result_class;
  bool decoded;    // the value was read (neither flagged nor a pending retry)
  bool dev_state;  // "DevState" took the status byte (not flagged)
  bool busy_mark;  // "  (Busy)" on the status line
};

// In every row the "(Busy)" mark follows bit 0x20 of the code (0x21, 0x3F, 0x60, 0x7F, 0xA0 carry
// it, 0x41 and 0x82 do not), while only 0x20 and 0xA0 are treated as busy. Busy leaves class 0 and
// no value, yet DevState still takes the status byte.
const CodeCase kCodeCases[] = {
    {"Success", 0x00, 0x000000, true, true, false},
    {"Undefined1", 0x01, 0xF00000, true, true, false},
    {"InvalidSelection", 0x02, 0x400000, false, false, false},
    {"TooLarge", 0x03, 0x400000, false, false, false},
    {"TooSmall", 0x04, 0x400000, false, false, false},
    {"TooFewDataBytes", 0x05, 0x500000, false, false, false},
    {"DeviceSpecific", 0x06, 0x600000, false, false, false},
    {"WriteProtected", 0x07, 0x300000, false, false, false},
    {"Code8", 0x08, 0x700000, false, false, false},
    {"Code15", 0x0F, 0x700000, false, false, false},
    {"AccessRestricted", 0x10, 0x300000, false, false, false},
    {"Undefined17", 0x11, 0xF00000, true, true, false},
    {"Undefined31", 0x1F, 0xF00000, true, true, false},
    {"BusyIsRetriedSilently", 0x20, 0x000000, false, true, true},
    {"Undefined33", 0x21, 0xF00000, true, true, true},
    {"Undefined63", 0x3F, 0xF00000, true, true, true},
    {"NotImplemented", 0x40, 0x100000, false, false, false},
    {"Undefined65", 0x41, 0xF00000, true, true, false},
    {"Code96ShownBusyButUndefined", 0x60, 0xF00000, true, true, true},
    {"Undefined127", 0x7F, 0xF00000, true, true, true},
    {"TopBitSuccess", 0x80, 0x000000, true, true, false},
    {"TopBitInvalidSelection", 0x82, 0x400000, false, false, false},
    {"TopBitBusy", 0xA0, 0x000000, false, true, true},
    {"TopBitNotImplemented", 0xC0, 0x100000, false, false, false},
};

class CodeResponse : public HartFixture, public ::testing::WithParamInterface<CodeCase> {
 protected:
  void SetUp() override {
    HartFixture::SetUp();
    clsDataElement& element = Probe();
    // Left by an earlier transaction: its class, "needed", a line failure.
    element.SetStatusFlags(0x92 | 0x700000 | 0x10000 | 0x8);
    // DevState starts at 0, so the status byte 0x40 sent below shows whether it reached the
    // element.
    clsDataElement& state = Element("DevState");
    state.TransientValue = std::uint8_t{0};
    state.DeviceValue = std::uint8_t{0};
  }
};

TEST_P(CodeResponse, ClassifiesIntoTheStatusFlags) {
  const CodeCase& c = GetParam();
  // The last argument is the device status byte, 0x40.
  ASSERT_TRUE(Respond("T/Probe", false, c.code, Bytes{0x07, 0x01}, 0x40));
  const clsDataElement& element = Element("T/Probe");
  // 0x92 survives every code; the earlier class, the line failure and 0x8 from SetUp are replaced
  // by the code's own class only.
  EXPECT_EQ(element.StatusFlags(), 0x92 | c.result_class);
  EXPECT_EQ(element.TransientValue,
            c.decoded ? com::Variant(std::uint8_t{1}) : com::Variant("before"));
  // The answered element records the status byte whatever the code.
  EXPECT_EQ(element.DeviceStatus, 0x40);
  EXPECT_EQ(Element("DevState").TransientValue,
            com::Variant(static_cast<std::uint8_t>(c.dev_state ? 0x40 : 0x00)));
}

TEST_P(CodeResponse, StatusLineShowsCodeAndDeviceStatus) {
  const CodeCase& c = GetParam();
  OpenMonitor();
  ASSERT_TRUE(Respond("T/Probe", false, c.code, Bytes{0x07, 0x01}, 0x40));
  // Formatted from the same two bytes: the code in two hex digits, then the fixed status 40 and,
  // for a busy mark, the suffix.
  char expected[40];
  std::snprintf(expected, sizeof expected, "     Status:  %02X 40%s", c.code,
                c.busy_mark ? "  (Busy)" : "");
  // Guards front(), which would be undefined on an empty list.
  ASSERT_FALSE(monitor_->Lines().empty());
  EXPECT_EQ(monitor_->Lines().front(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, CodeResponse, ::testing::ValuesIn(kCodeCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- Every response code, with the element's bytes and without them ----------------

// Runs of codes that share their outcome: the class the element gets from a
// reply that carries its value and from one that carries no data, and
// whether the carried value is taken. Busy (32) is retried instead (see the
// busy series).
struct CodeRun {
  std::uint8_t first, last;
  std::int32_t with_data;
  std::int32_t without_data;
  bool decoded;
};

// Codes 1 to 127 except busy (32), in runs of equal outcome. Codes with decoded true are
// classified 0xF00000 when a value arrives, but get 0x500000 when it does not, because then
// nothing could be read. The other codes keep their own class either way.
const CodeRun kCodeRuns[] = {
    {1, 1, 0xF00000, 0x500000, true},       {2, 4, 0x400000, 0x400000, false},
    {5, 5, 0x500000, 0x500000, false},      {6, 6, 0x600000, 0x600000, false},
    {7, 7, 0x300000, 0x300000, false},      {8, 15, 0x700000, 0x700000, false},
    {16, 16, 0x300000, 0x300000, false},    {17, 31, 0xF00000, 0x500000, true},
    {33, 63, 0xF00000, 0x500000, true},     {64, 64, 0x100000, 0x100000, false},
    {65, 127, 0xF00000, 0x500000, true},
};

TEST_F(ProbeResponse, NoCodeWithoutDataReadsTheElement) {
  // Language 1033 gives the English command error text checked below.
  ASSERT_TRUE(dtm_->IDtm_SetLanguage(1033));
  clsDataElement& element = Probe();
  int codes = 0;
  for (const CodeRun& run : kCodeRuns) {
    for (int code = run.first; code <= run.last; ++code, ++codes) {
      SCOPED_TRACE(code);
      element.TransientValue = "before";
      element.DeviceValue = "device";
      element.PersistentValue = "stored";
      // std::nullopt sends no data bytes at all, so there is no value position to read.
      ASSERT_TRUE(Respond("T/Probe", false, code, std::nullopt));
      EXPECT_EQ(element.StatusFlags() & kAnswerBits, run.without_data);
      EXPECT_EQ(element.TransientValue, com::Variant("before"));
      EXPECT_EQ(element.DeviceValue, com::Variant("device"));
      EXPECT_EQ(element.PersistentValue, com::Variant("stored"));
      if (run.decoded) {
        // Codes that carry no class of their own get the short-response text, since they end as
        // class 0x500000.
        EXPECT_EQ(element.CmdErr, "Too few data bytes received");
      }

      ASSERT_TRUE(Respond("T/Probe", false, code, Bytes{0x07, 0x01}));
      EXPECT_EQ(element.StatusFlags() & kAnswerBits, run.with_data);
      EXPECT_EQ(element.TransientValue,
                run.decoded ? com::Variant(std::uint8_t{1}) : com::Variant("before"));
    }
  }
  // 127 codes, less code 32, leave 126.
  EXPECT_EQ(codes, 126);  // 1 to 127 but busy
}

// What the runtime makes of each reply: a value that did not come is
// refused, one that came under a code no class flags is accepted.
TEST_F(ProbeResponse, TheRuntimeAcceptsOnlyAReadValue) {
  // Unlike the tests above, this one goes through the runtime with a connected device instead of
  // feeding transactions directly.
  Probe();
  std::uint8_t code = 0;
  bool with_data = false;
  // The lambda captures code and with_data by reference, so each pass of the loops below changes
  // the reply that the next transfer gets.
  ConnectDevice([&](const runtime::HartRequest& request) {
    return Reply(request.command, code, with_data ? Bytes{0x07, 0x01} : Bytes{});
  });
  for (const CodeRun& run : kCodeRuns) {
    for (int c = run.first; c <= run.last; ++c) {
      SCOPED_TRACE(c);
      code = static_cast<std::uint8_t>(c);
      for (const bool data : {false, true}) {
        with_data = data;
        Transfer("T/Probe", false);
        // Every transfer adds exactly one result, so index 0 is always this round's.
        const auto results = Context().CommMan().GetResults("transfer");
        ASSERT_EQ(results.size(), 1u);
        // Only a reply that carried the value under a code no class flags is accepted; a flagged
        // code, or a reply without data, is refused.
        EXPECT_EQ(results[0].Outcome, data && run.decoded ? runtime::ResultOutcome::kAccepted
                                                          : runtime::ResultOutcome::kRefused)
            << (data ? "with data" : "without data");
      }
    }
  }
}

// A group's members: each keeps its value and is refused.
TEST_F(ProbeResponse, AGroupReplyWithoutDataReadsNoMember) {
  for (const char* path : {"UC013/Tag", "UC013/Descr"}) Element(path).TransientValue = "kept";
  // Code 40 lies in the run 33 to 63, whose codes become 0x500000 without data; that includes
  // UC013/Date, which was not seeded.
  ASSERT_TRUE(Respond("UC013/", false, 40, std::nullopt));
  for (const char* path : {"UC013/Tag", "UC013/Descr", "UC013/Date"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Element(path).StatusFlags() & kAnswerBits, 0x500000);
  }
  EXPECT_EQ(Element("UC013/Tag").TransientValue, com::Variant("kept"));
  EXPECT_EQ(Element("UC013/Descr").TransientValue, com::Variant("kept"));
}

// ---- Command error texts ------------------------------------------------------

class CommandErrors : public HartFixture {
 protected:
  void SetUp() override {
    HartFixture::SetUp();
    // The common list sits on "~/Tag" as code:text pairs split by "|"; the probe below carries its
    // own list in the same form.
    Element("~/Tag").CmdErrList = "1:Common undefined|2:Common selection|3:Common too large";
    Probe().CmdErrList = "6:Own failure|130:Own with top bit";
  }
};

TEST_F(CommandErrors, FromTheElementOrTheCommonList) {
  struct Case {
    const char* name;
    std::uint8_t code;
    const char* text;
  };
  // The text is looked up by the full code: 0x82 finds 130, "Own with top bit", although its class
  // is that of 0x02. The element's own list comes first, then the common one; code 0x40 is in
  // neither and gives an empty text, and success clears the old text.
  const Case cases[] = {
      {"ElementsOwnText", 0x06, "Own failure"},
      {"CommonText", 0x02, "Common selection"},
      {"UnflaggedClassHasAText", 0x01, "Common undefined"},
      {"CodeIsNotMasked", 0x82, "Own with top bit"},
      {"NoTextAnywhere", 0x40, ""},
      {"SuccessClearsIt", 0x00, ""},
  };
  clsDataElement& element = Element("T/Probe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset each round, so an empty expected text proves the old one was cleared.
    element.CmdErr = "old";
    ASSERT_TRUE(Respond("T/Probe", false, c.code, Bytes{0x07, 0x01}));
    EXPECT_EQ(element.CmdErr, c.text);
  }
}

TEST_F(CommandErrors, GroupMembersTakeTheGroupsText) {
  Element("SC130Tr1/").CmdErrList = "3:Group too large";
  // Captured before the response, to show that the group element's own flags stay as they were.
  const std::int32_t group_flags = Element("SC130Tr1/").StatusFlags();
  // Code 3 with all four two-byte records: every member gets the group's text and class 0x400000.
  ASSERT_TRUE(Respond("SC130Tr1/", false, 0x03, Bytes{0x43, 0x00, 0x48, 0x01, 0x45, 0x02, 0x54, 0x01}));
  for (const char* path : {"SC130Tr1/Par1", "SC130Tr1/Par2", "SC130Tr1/Par3", "SC130Tr1/Par4"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Element(path).CmdErr, "Group too large");
    EXPECT_EQ(Element(path).StatusFlags() & kAnswerBits, 0x400000);
  }
  EXPECT_EQ(Element("SC130Tr1/").CmdErr, "Group too large");
  EXPECT_EQ(Element("SC130Tr1/").StatusFlags(), group_flags);
}

TEST_F(CommandErrors, GroupWithoutOwnTextUsesTheCommonList) {
  // Without a text in the group's list, code 3 falls back to the common entry 3.
  ASSERT_TRUE(Respond("SC130Tr1/", false, 0x03, Bytes{}));
  EXPECT_EQ(Element("SC130Tr1/Par3").CmdErr, "Common too large");
}

// ---- The answered element's flags -------------------------------------------------

TEST_F(ProbeResponse, AnAnswerClearsTheLineFailureNeededAndOldClass) {
  struct Case {
    const char* name;
    std::uint8_t code;
    std::int32_t flags;
  };
  const Case cases[] = {
      {"Success", 0x00, 0x92},
      {"FlaggedClass", 0x02, 0x92 | 0x400000},
  };
  // "T/" with read command 200 forms a group holding the probe, so the same answer can come
  // through the element or through its group.
  Add("T/", kVtNone).HARTParamReadCommand = 200;
  clsDataElement& element = Probe(kVtUInt8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* path : {"T/Probe", "T/"}) {
      SCOPED_TRACE(path);
      // 0x30000 lies in the communication-error field, 0x500000 is an old class and 0x8 the bit
      // every answer clears; only 0x92 may remain beside the new class.
      element.SetStatusFlags(0x92 | 0x30000 | 0x500000 | 0x8);
      ASSERT_TRUE(Respond(path, false, c.code, Bytes{0x07, 0x05}));
      EXPECT_EQ(element.StatusFlags(), c.flags);
    }
  }
}

TEST_F(ProbeResponse, OnlyMembersOfTheCommandAreRead) {
  // The group's write command is 201; "T/Other" sits in the group but names write command 202 of
  // its own.
  Add("T/", kVtNone).HARTParamWriteCommand = 201;
  clsDataElement& probe = Probe(kVtUInt8);
  clsDataElement& other = Add("T/Other", kVtUInt8);
  other.HARTParamWriteCommand = 202;
  other.WriteResponsePosition = 0;
  other.TransientValue = "other";
  other.SetStatusFlags(0x10008);
  // The write echo carries value 5 at offset 1, which is also the offset other's write position 0
  // would take the 0x07 from if it were read.
  ASSERT_TRUE(Respond("T/", true, 0, Bytes{0x07, 0x05}));
  EXPECT_EQ(probe.TransientValue, com::Variant(std::uint8_t{5}));
  EXPECT_EQ(other.TransientValue, com::Variant("other"));
  EXPECT_EQ(other.StatusFlags(), 0x10008);
  const auto& notices = notices_->notices;
  // The probe is announced exactly once; the element outside the command is neither read, changed
  // nor announced.
  EXPECT_EQ(std::count(notices.begin(), notices.end(), "T/Probe"), 1);
  EXPECT_EQ(std::count(notices.begin(), notices.end(), "T/Other"), 0);
}

// ---- Write protection ---------------------------------------------------------

TEST_F(CommandErrors, WriteProtectionIsShownForEveryResponse) {
  struct Case {
    const char* name;
    std::int32_t language;
    const char* text;
  };
  // The box text follows the language set through IDtm_SetLanguage, 1031 and 1033 here.
  const Case cases[] = {
      {"German", 1031, "Das Gerät ist schreibgeschützt: Der Parameter wurde nicht geschrieben."},
      {"English", 1033, "The device is write-protected: the parameter was not written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(dtm_->IDtm_SetLanguage(c.language));
    // Cleared per language, so Boxes() sees only this round's two boxes.
    messages_.entries.clear();
    ASSERT_TRUE(Respond("T/Probe", true, 0x07, Bytes{0x07, 0x01}));
    // Code 7 also on a group member's echo: a box appears for each of the two responses, not once
    // per session.
    ASSERT_TRUE(Respond("SC128Tr2/Par1", true, 0x07, Bytes{0x2E, 0x41, 0x48, 0x00, 0x00}));
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
      EXPECT_EQ(box.text, c.text);
      EXPECT_EQ(box.style, 16);
    }
    EXPECT_TRUE(Context().CommMan().WriteProtected());
    EXPECT_EQ(Element("T/Probe").StatusFlags() & kAnswerBits, 0x300000);
  }
}

// Code 0x10 gets the same class 0x300000 as code 7, yet it shows no box and sets no write
// protection.
TEST_F(CommandErrors, AccessRestrictedIsNoWriteProtection) {
  ASSERT_TRUE(Respond("T/Probe", true, 0x10, Bytes{0x07, 0x01}));
  EXPECT_EQ(Boxes().size(), 0u);
  EXPECT_FALSE(Context().CommMan().WriteProtected());
}

// ---- The busy series ---------------------------------------------------------

// Busy replies on the virtual clock.
class BusySeries : public HartFixture {
 protected:
  void SetUp() override {
    HartFixture::SetUp();
    Probe();
  }
  // The element's result class after a reply at `at` (from the start).
  std::int32_t ReplyAt(loop::Clock::Duration at, std::uint8_t code = 0x20,
                       clsDataModel* model = nullptr) {
    // The clock is virtual: waiting moves it to the given offset from its zero point.
    clock_.WaitUntil(loop::Clock::TimePoint{} + at);
    // A read of command 200 with device status 0 and value byte 0x01 at offset 1.
    const auto transaction = Answered(200, code, 0, Bytes{0x07, 0x01});
    // With no model given, the fixture's own model reads the transaction; BusyWindow passes a
    // model made after its registry setting was written.
    EXPECT_TRUE((model ? *model : Model())
                    .IPrivateDataModel_ReadTransactionResponse(Context(), *transaction, false,
                                                               Ptr("T/Probe")));
    // Only the result class field, so other bits do not affect comparisons.
    return Element("T/Probe").StatusFlags() & 0xF00000;
  }
  std::size_t Questions() const {
    std::size_t count = 0;
    // Only boxes with the busy style and the English text count; other boxes do not.
    for (const auto& box : Boxes()) {
      if (box.style == kBusyStyle && box.text == "The device is busy.") ++count;
    }
    return count;
  }
  // The busy text is matched in English, so each busy test sets the language first.
  void English() { ASSERT_TRUE(dtm_->IDtm_SetLanguage(1033)); }
};

// The default window is 10 s (BusyWindow's "Missing" case). Replies at 0, 5 and 9 s stay silent,
// and the one at 10 s asks; No gives class 0x200000 and leaves the value.
TEST_F(BusySeries, SilentInsideTheWindowThenTheQuestion) {
  English();
  messages_.answers = {kNo};
  EXPECT_EQ(ReplyAt(0s), 0);
  EXPECT_EQ(ReplyAt(5s), 0);
  EXPECT_EQ(ReplyAt(9s), 0);
  EXPECT_EQ(Questions(), 0u);
  EXPECT_EQ(ReplyAt(10s), 0x200000);
  EXPECT_EQ(Questions(), 1u);
  EXPECT_EQ(Element("T/Probe").TransientValue, com::Variant("before"));
  // No ended the series: the next busy reply opens a new window.
  EXPECT_EQ(ReplyAt(11s), 0);
  EXPECT_EQ(ReplyAt(20s), 0);
  EXPECT_EQ(Questions(), 1u);
  // The window opened at 11 s ends at 21 s, 10 s later, so the reply at 20 s is still silent.
  EXPECT_EQ(ReplyAt(21s), 0x200000);
  EXPECT_EQ(Questions(), 2u);
}

// Yes at 10 s opens a new window from that reply, so 19 s is silent and 20 s asks again, where No
// ends the series.
TEST_F(BusySeries, YesOpensANewWindow) {
  English();
  messages_.answers = {kYes, kNo};
  EXPECT_EQ(ReplyAt(0s), 0);
  EXPECT_EQ(ReplyAt(10s), 0x200000);
  EXPECT_EQ(ReplyAt(19s), 0);
  EXPECT_EQ(Questions(), 1u);
  EXPECT_EQ(ReplyAt(20s), 0x200000);
  EXPECT_EQ(Questions(), 2u);
}

// Success at 5 s ends the series and takes the value. 12 s opens a new one, so 21 s is only 9 s
// into it. Code 0x02 at 22 s ends it with its own class, and 30 s starts afresh; no question comes
// at all.
TEST_F(BusySeries, AnyOtherReplyEndsTheSeries) {
  English();
  EXPECT_EQ(ReplyAt(0s), 0);
  EXPECT_EQ(ReplyAt(5s, 0x00), 0);
  EXPECT_EQ(Element("T/Probe").TransientValue, com::Variant(std::uint8_t{1}));
  EXPECT_EQ(ReplyAt(12s), 0);
  EXPECT_EQ(ReplyAt(21s), 0);
  EXPECT_EQ(ReplyAt(22s, 0x02), 0x400000);
  EXPECT_EQ(ReplyAt(30s), 0);
  EXPECT_EQ(Questions(), 0u);
}

// A channel without line time answers thousands of times a second: more
// busy replies than a 16-bit count holds must not restart the window.
TEST_F(BusySeries, MoreRepliesThanTheCountHoldsKeepTheFirstReplysWindow) {
  English();
  messages_.answers = {kNo};
  // More than the 65535 a 16-bit count holds.
  constexpr std::int64_t kReplies = 70000;
  for (std::int64_t i = 0; i < kReplies; ++i) {
    // The offsets run from 0 up to about 8.99987 s (9000000 µs times 69999 / 70000), all inside
    // the window opened by the first reply.
    ASSERT_EQ(ReplyAt(std::chrono::microseconds(9'000'000 * i / kReplies)), 0) << "reply " << i;
  }
  EXPECT_EQ(Questions(), 0u);
  EXPECT_EQ(ReplyAt(10s), 0x200000);
  EXPECT_EQ(Questions(), 1u);
}

// 0xA0 opens the series just as 0x20 does, so a plain busy at 10 s reaches the end of the same
// window.
TEST_F(BusySeries, TopBitBusyBelongsToTheSeries) {
  English();
  messages_.answers = {kNo};
  EXPECT_EQ(ReplyAt(0s, 0xA0), 0);
  EXPECT_EQ(ReplyAt(10s, 0x20), 0x200000);
  EXPECT_EQ(Questions(), 1u);
}

TEST_F(BusySeries, TheWindowIsMeasuredNotReadFromTheTimeOfDay) {
  English();
  using namespace std::chrono;
  // The wall time is set just before a day boundary, so the 9 s would cross it; the window must
  // still hold.
  clock_.SetWallOrigin(sys_days{year{2026} / 3 / 4} + 23h + 59min + 55s);
  EXPECT_EQ(ReplyAt(0s), 0);
  EXPECT_EQ(ReplyAt(9s), 0);
  EXPECT_EQ(Questions(), 0u);
}

// During a whole transfer, reaching the window's end counts in ParamBusyCounter and sets class
// 0x200000 instead of asking.
TEST_F(BusySeries, CountedWithoutAQuestionDuringAWholeTransfer) {
  English();
  dtm_->SetUpDownloadAll(true);
  EXPECT_EQ(ReplyAt(0s), 0);
  EXPECT_EQ(ReplyAt(9s), 0);
  EXPECT_EQ(dtm_->ParamBusyCounter(), 0);
  EXPECT_EQ(ReplyAt(10s), 0x200000);
  EXPECT_EQ(dtm_->ParamBusyCounter(), 1);
  // The series goes on: every further busy reply counts at once.
  EXPECT_EQ(ReplyAt(10500ms), 0x200000);
  EXPECT_EQ(dtm_->ParamBusyCounter(), 2);
  EXPECT_EQ(Questions(), 0u);
  EXPECT_EQ(Boxes().size(), 0u);
  // Another reply ends the series; the count stays for the process end.
  EXPECT_EQ(ReplyAt(11s, 0x00), 0);
  EXPECT_EQ(ReplyAt(12s), 0);
  EXPECT_EQ(dtm_->ParamBusyCounter(), 2);
}

struct WindowCase {
  const char* name;
  // Written as a string value named BusyWait; nullopt writes nothing.
  std::optional<std::string> setting;  // nullopt: no value in the registry
  std::int64_t seconds;
};

// In this table 1, 30 and 59 are taken as seconds, while 0, 60, 1000, -5, an empty string and a
// non-number all fall back to 10.
const WindowCase kWindowCases[] = {
    {"Missing", std::nullopt, 10}, {"Thirty", "30", 30}, {"SixtyIsTooLong", "60", 10},
    {"Zero", "0", 10},             {"NoNumber", "abc", 10}, {"Empty", "", 10},
    {"FiftyNine", "59", 59},       {"One", "1", 1},      {"NegativeFallsBack", "-5", 10},
    {"ThousandFallsBack", "1000", 10},
};

class BusyWindow : public BusySeries, public ::testing::WithParamInterface<WindowCase> {
 protected:
  // A data model made after the setting was written.
  std::shared_ptr<clsDataModel> ModelWithSetting() {
    // The value is written before the model is made, since the model reads the setting when it is
    // made.
    if (GetParam().setting) {
      EXPECT_EQ(registry_.SetValue(win::kHkeyLocalMachine, Registry::kRegistryPath,
                                   win::StringValue("BusyWait", *GetParam().setting)),
                win::kErrorSuccess);
    }
    return std::make_shared<clsDataModel>(services_);
  }
};

TEST_P(BusyWindow, FromTheRegistry) {
  // BusyWait() reports the window the new model settled on.
  EXPECT_EQ(ModelWithSetting()->BusyWait(), std::chrono::seconds(GetParam().seconds));
}

TEST_P(BusyWindow, SilentUntilItEnds) {
  English();
  messages_.answers = {kNo};
  const auto model = ModelWithSetting();
  const auto window = std::chrono::seconds(GetParam().seconds);
  // Every window in the table is at least 1 s, so the silent replies at 0 and window - 1 ms always
  // run.
  if (window > 0s) {
    EXPECT_EQ(ReplyAt(0s, 0x20, model.get()), 0);
    EXPECT_EQ(ReplyAt(window - 1ms, 0x20, model.get()), 0);
    EXPECT_EQ(Questions(), 0u);
  }
  // The reply exactly at the window's end asks, and No gives class 0x200000.
  EXPECT_EQ(ReplyAt(window, 0x20, model.get()), 0x200000);
  EXPECT_EQ(Questions(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, BusyWindow, ::testing::ValuesIn(kWindowCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Whole transactions through the channel: a retry is the same request again.
class BusyTransfer : public BusySeries {
 protected:
  // The device is busy for its first `busy` answers, then answers the read.
  void Device(std::size_t busy, loop::Clock::Duration latency) {
    // Every answer records the request's data, so tests can compare the retries with the first
    // request.
    ConnectDevice(
        [this, busy](const runtime::HartRequest& request) {
          ++answered_;
          requests_.push_back(request.data);
          // The first `busy` answers are busy replies without data; each later one answers with
          // value byte 0x01 at offset 1.
          if (answered_ <= busy) return Reply(request.command, 0x20);
          return Reply(request.command, 0x00, {0x07, 0x01});
        },
        latency);
  }
  std::size_t answered_ = 0;
  std::vector<Bytes> requests_;
};

TEST_F(BusyTransfer, SilentRetriesRepeatTheRequest) {
  English();
  Device(2, 0s);
  // Transfer returns one result per element, 0 here.
  EXPECT_EQ(Transfer("T/Probe", false), std::vector<std::int32_t>{0});
  // Two silent retries plus the final read make three requests, each with the same data.
  EXPECT_EQ(TransactionRequests(), 3u);
  EXPECT_EQ(requests_, (std::vector<Bytes>{{0x07}, {0x07}, {0x07}}));
  EXPECT_EQ(Element("T/Probe").TransientValue, com::Variant(std::uint8_t{1}));
  EXPECT_EQ(Questions(), 0u);
}

TEST_F(BusyTransfer, AfterTheWindowTheUserDecides) {
  English();
  messages_.answers = {kYes, kNo};
  // Answers at 4, 8, 12 s are retried silently, 16 s asks (Yes), 20 and 24 s
  // are silent again, 28 s asks (No).
  Device(100, 4s);
  EXPECT_EQ(Transfer("T/Probe", false), std::vector<std::int32_t>{0});
  // Seven requests at 4 s steps, from 4 to 28 s; the series ends at the second question's No.
  EXPECT_EQ(TransactionRequests(), 7u);
  EXPECT_EQ(Questions(), 2u);
  // The value never came, so the element ends with the busy class.
  EXPECT_EQ(Element("T/Probe").StatusFlags() & 0xF00000, 0x200000);
}

TEST_F(BusyTransfer, AWholeTransferCountsInsteadOfRetrying) {
  English();
  dtm_->SetUpDownloadAll(true);
  Device(100, 4s);
  EXPECT_EQ(Transfer("T/Probe", false), std::vector<std::int32_t>{0});
  // Three silent retries at 4, 8 and 12 s; at 16 s the window is over and the reply is counted,
  // with no further request.
  EXPECT_EQ(TransactionRequests(), 4u);
  EXPECT_EQ(Questions(), 0u);
  EXPECT_EQ(dtm_->ParamBusyCounter(), 1);
}

TEST_F(BusyTransfer, NegativeWindowRetriesSilentlyForTheDefault) {
  English();
  // -5 is out of range, so the model falls back to the 10 s default.
  ASSERT_EQ(registry_.SetValue(win::kHkeyLocalMachine, Registry::kRegistryPath,
                               win::StringValue("BusyWait", "-5")),
            win::kErrorSuccess);
  // The instance's data model reads the setting when it is made.
  std::shared_ptr<com::ClassFactory> factory;
  // A fresh instance is made through the library's class factory, so its model is created after
  // the setting was written.
  ASSERT_EQ(library_.DllGetClassObject(Library::Classes()[0].clsid, factory), com::kSOk);
  dtm_ = std::dynamic_pointer_cast<DTMMain>(factory->CreateInstance());
  // The new instance needs the same setup the fixture gave the first one, including a new probe.
  SetUpInstance();
  Probe();
  ASSERT_TRUE(dtm_->IDtm_SetLanguage(1033));
  messages_.answers = {kNo};
  // Busy for 3 s of requests 100 ms apart: within the 10 s it falls back to.
  Device(30, 0s);
  EXPECT_EQ(Transfer("T/Probe", false), std::vector<std::int32_t>{0});
  // 30 busy answers plus the final read.
  EXPECT_EQ(TransactionRequests(), 31u);
  EXPECT_EQ(Questions(), 0u);
  EXPECT_EQ(Element("T/Probe").TransientValue, com::Variant(std::uint8_t{1}));
}

// ---- Device status --------------------------------------------------------------

class DeviceState : public HartFixture {
 protected:
  void SetUp() override {
    HartFixture::SetUp();
    // DevState starts at 0 with flag 0x1, so each test sees which of them a response changes.
    clsDataElement& state = Element("DevState");
    state.TransientValue = std::uint8_t{0};
    state.DeviceValue = std::uint8_t{0};
    state.PersistentValue = com::Variant();
    state.SetStatusFlags(0x1);
    Probe();
  }
  // Answers a read of the probe; whether "DevState" was announced.
  bool Answer(std::uint8_t code, std::uint8_t device_status) {
    notices_->notices.clear();
    EXPECT_TRUE(Respond("T/Probe", false, code, Bytes{0x07, 0x01}, device_status));
    // The notice list is cleared first, so a count of exactly one means this response announced
    // DevState.
    return std::count(notices_->notices.begin(), notices_->notices.end(), "DevState") == 1;
  }
  clsDataElement& State() { return Element("DevState"); }
};

// The same status byte again changes nothing and sends no notice; a different one, 0x41, is taken
// and announced.
TEST_F(DeviceState, TakesTheStatusByteOnce) {
  EXPECT_TRUE(Answer(0x00, 0x40));
  EXPECT_EQ(State().TransientValue, com::Variant(std::uint8_t{0x40}));
  EXPECT_EQ(State().DeviceValue, com::Variant(std::uint8_t{0x40}));
  EXPECT_EQ(State().StatusFlags(), 0x1);
  EXPECT_FALSE(Answer(0x00, 0x40));
  EXPECT_TRUE(Answer(0x00, 0x41));
  EXPECT_EQ(State().TransientValue, com::Variant(std::uint8_t{0x41}));
}

TEST_F(DeviceState, UpdatesWhenAnyPartDiffers) {
  struct Case {
    const char* name;
    com::Variant transient, device, persistent;
  };
  // Each case differs from the incoming 0x40 in one part: an empty or other transient value, an
  // empty or other device value, or a stored persistent value. Every case updates, announces
  // DevState and empties the persistent value.
  const Case cases[] = {
      {"TransientEmpty", com::Variant(), std::uint8_t{0x40}, com::Variant()},
      {"TransientOther", std::int16_t{3}, std::uint8_t{0x40}, com::Variant()},
      {"DeviceEmpty", std::uint8_t{0x40}, com::Variant(), com::Variant()},
      {"DeviceOther", std::uint8_t{0x40}, std::int16_t{3}, com::Variant()},
      {"StoredValue", std::uint8_t{0x40}, std::uint8_t{0x40}, std::int16_t{0x40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State().TransientValue = c.transient;
    State().DeviceValue = c.device;
    State().PersistentValue = c.persistent;
    EXPECT_TRUE(Answer(0x00, 0x40));
    EXPECT_EQ(State().TransientValue, com::Variant(std::uint8_t{0x40}));
    EXPECT_EQ(State().DeviceValue, com::Variant(std::uint8_t{0x40}));
    EXPECT_TRUE(State().PersistentValue.IsEmpty());
  }
}

TEST_F(DeviceState, TakesTheClassAndLineBitsOfTheElement) {
  // Unlike the answered element, DevState keeps 0x8 and 0x20 through the answer.
  State().SetStatusFlags(0x1 | 0x8 | 0x20);
  ASSERT_TRUE(Answer(0x00, 0x40));
  EXPECT_EQ(State().StatusFlags(), 0x1 | 0x8 | 0x20);
  // An unflagged class reaches "DevState", with the same byte.
  EXPECT_TRUE(Answer(0x01, 0x40));
  EXPECT_EQ(State().StatusFlags(), 0x1 | 0x8 | 0x20 | 0xF00000);
  // Same byte and same class as before: nothing to announce.
  EXPECT_FALSE(Answer(0x01, 0x40));
  // Success clears the 0xF00000 class again, and that change is announced.
  EXPECT_TRUE(Answer(0x00, 0x40));
  EXPECT_EQ(State().StatusFlags(), 0x1 | 0x8 | 0x20);
}

TEST_F(DeviceState, LeftAloneByAFlaggedClassOrWithoutStatus) {
  State().PersistentValue = std::int16_t{5};
  // A flagged class, 0x02 here, sends no notice even though the status byte 0x80 differs.
  EXPECT_FALSE(Answer(0x02, 0x80));
  EXPECT_EQ(State().TransientValue, com::Variant(std::uint8_t{0}));
  EXPECT_EQ(State().PersistentValue, com::Variant(std::int16_t{5}));

  const auto transaction = Answered(200, 0x00, 0x80, Bytes{0x07, 0x01});
  // A transaction with an empty device status leaves DevState alone and gives the probe a device
  // status of 0.
  transaction->DeviceStatus = com::Variant();
  notices_->notices.clear();
  ASSERT_TRUE(Respond("T/Probe", false, *transaction));
  EXPECT_EQ(std::count(notices_->notices.begin(), notices_->notices.end(), "DevState"), 0);
  EXPECT_EQ(State().TransientValue, com::Variant(std::uint8_t{0}));
  EXPECT_EQ(Element("T/Probe").DeviceStatus, 0);
}

TEST_F(DeviceState, GroupMembersTakeTheStatusByteToo) {
  // The group is answered with status byte 0x10, and DevState takes it once for the whole
  // response.
  ASSERT_TRUE(Respond("SC130Tr1/", false, 0x00, Bytes{0x43, 0x00, 0x48, 0x01, 0x45, 0x02, 0x54, 0x01},
                      0x10));
  for (const char* path : {"SC130Tr1/Par1", "SC130Tr1/Par2", "SC130Tr1/Par3", "SC130Tr1/Par4"}) {
    EXPECT_EQ(Element(path).DeviceStatus, 0x10) << path;
  }
  EXPECT_EQ(State().TransientValue, com::Variant(std::uint8_t{0x10}));
}

TEST_F(DeviceState, TheCommonListIsOnlyRead) {
  clsDataElement& tag = Element("~/Tag");
  tag.TransientValue = "TAG";
  // The common list element is read for texts only; its value and flags must survive an answer
  // with a flagged class.
  tag.SetStatusFlags(0x90);
  ASSERT_TRUE(Respond("T/Probe", false, 0x02, Bytes{}, 0x40));
  EXPECT_EQ(tag.TransientValue, com::Variant("TAG"));
  EXPECT_EQ(tag.StatusFlags(), 0x90);
}

// ---- Rounding of received floats --------------------------------------------------

class FloatResponse : public HartFixture {
 protected:
  void SetUp() override {
    HartFixture::SetUp();
    // The monitor is opened before the prompts are set and then cleared, so each test sees only
    // the lines of its own response.
    OpenMonitor();
    // The prompt is the name shown in the "Value" line.
    Element("SC128Tr3/Par1").Prompt = "Gain";  // format "0.00"
    Element("SC136/TotTravel").Prompt = "Total";
    monitor_->Clear();
  }
  // Prepends the index byte 0x14, so the four bytes of the Single start at offset 1.
  static Bytes Gain(std::initializer_list<std::uint8_t> value) {
    Bytes data{0x14};
    data.insert(data.end(), value.begin(), value.end());
    return data;
  }
};

// 0x41458794 is received as 12.3456 and rounded to two decimals as 12.35; the line shows both. The
// status line gives code and device status, and the receive dump follows every byte with a blank.
TEST_F(FloatResponse, ValueLineShowsTheReceivedValueAndTheCorrection) {
  ASSERT_TRUE(Respond("SC128Tr3/Par1", false, 0, Gain({0x41, 0x45, 0x87, 0x94})));
  EXPECT_EQ(Element("SC128Tr3/Par1").TransientValue, com::Variant(12.35f));
  EXPECT_EQ(Element("SC128Tr3/Par1").DeviceValue, com::Variant(12.35f));
  EXPECT_EQ(MonitorLines(), (Lines{"     Status:  00 00", "     Receive: 14 41 45 87 94 ",
                                   "Value Gain = 12.3456 Corrected 12.35"}));
}

TEST_F(FloatResponse, NoCorrectionForAValueThatNeedsNone) {
  // 12.5 is already exact at two decimals, so the line shows no correction.
  ASSERT_TRUE(Respond("SC128Tr3/Par1", false, 0, Gain({0x41, 0x48, 0x00, 0x00})));
  EXPECT_EQ(Element("SC128Tr3/Par1").TransientValue, com::Variant(12.5f));
  EXPECT_EQ(MonitorLines().back(), "Value Gain = 12.5");
}

TEST_F(FloatResponse, CounterIsCorrectedToAWholeNumber) {
  // The SC136 record is 29 bytes; bytes 25 and 26 begin the counter's Single 0x40200000, and the
  // rest stay zero.
  Bytes data(29, 0x00);
  data[25] = 0x40;  // 2.5
  data[26] = 0x20;
  ASSERT_TRUE(Respond("SC136/", false, 0, data));
  // 2.5 halfway between 2 and 3 goes to the even 2, held as an Int32.
  EXPECT_EQ(Element("SC136/TotTravel").TransientValue, com::Variant(std::int32_t{2}));
  EXPECT_EQ(Element("SC136/TotTravel").DeviceValue, com::Variant(std::int32_t{2}));
  const Lines lines = MonitorLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Value Total = 2.5 Corrected 2"), lines.end());
}

TEST_F(FloatResponse, WriteEchoIsRoundedWithoutAValueLine) {
  clsDataElement& gain = Element("SC128Tr3/Par1");
  // Even with online editing set, a write echo replaces both values with the rounded 12.35.
  gain.SetStatusFlag(flags::kOnlineEdit);
  ASSERT_TRUE(Respond("SC128Tr3/Par1", true, 0, Gain({0x41, 0x45, 0x87, 0x94})));
  EXPECT_EQ(gain.TransientValue, com::Variant(12.35f));
  EXPECT_EQ(gain.DeviceValue, com::Variant(12.35f));
  // A write response shows only the status and receive lines.
  EXPECT_EQ(MonitorLines(), (Lines{"     Status:  00 00", "     Receive: 14 41 45 87 94 "}));
}

// A value the user edits online keeps what the user typed; only the device
// value shows (rounded) what came.
TEST_F(FloatResponse, OnlineEditKeepsTheUsersValueUnrounded) {
  clsDataElement& gain = Element("SC128Tr3/Par1");
  gain.SetStatusFlag(flags::kOnlineEdit);
  // The typed value and a stored value; the read must keep the first and still empty the second.
  gain.TransientValue = 7.777f;
  gain.PersistentValue = 7.0f;
  ASSERT_TRUE(Respond("SC128Tr3/Par1", false, 0, Gain({0x41, 0x45, 0x87, 0x94})));
  EXPECT_EQ(gain.TransientValue, com::Variant(7.777f)) << Show(gain.TransientValue);
  EXPECT_EQ(gain.DeviceValue, com::Variant(12.35f)) << Show(gain.DeviceValue);
  EXPECT_TRUE(gain.PersistentValue.IsEmpty());
  // The protocol shows what came from the device.
  EXPECT_EQ(MonitorLines().back(), "Value Gain = 12.3456 Corrected 12.35");
}

TEST_F(FloatResponse, ValueThatDidNotArriveIsNotRounded) {
  struct Case {
    const char* name;
    bool ignore_update;
    std::int16_t position;
  };
  // Either way the value does not arrive: IgnoreUpdate with position 1, or no position at all.
  const Case cases[] = {{"IgnoreUpdate", true, 1}, {"NoResponsePosition", false, -1}};
  clsDataElement& gain = Element("SC128Tr3/Par1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gain.IgnoreUpdate = c.ignore_update;
    gain.ReadResponsePosition = c.position;
    gain.TransientValue = 7.777f;
    gain.DeviceValue = 3.333f;
    ASSERT_TRUE(Respond("SC128Tr3/Par1", false, 0, Gain({0x41, 0x45, 0x87, 0x94})));
    EXPECT_EQ(gain.TransientValue, com::Variant(7.777f)) << Show(gain.TransientValue);
    EXPECT_EQ(gain.DeviceValue, com::Variant(3.333f)) << Show(gain.DeviceValue);
    EXPECT_EQ(gain.StatusFlags() & kAnswerBits, 0);
    // The line shows the value the element holds, 7.777, without a correction, since nothing was
    // received.
    EXPECT_EQ(MonitorLines().back(), "Value Gain = 7.777");
  }
}

TEST_F(FloatResponse, GroupReadShowsEachMembersValue) {
  for (const char* p : {"SC128Tr3/Par1", "SC128Tr3/Par2", "SC128Tr3/Par3", "SC128Tr3/Par4"}) {
    // Each member's prompt is "P" plus the last character of its path, P1 to P4.
    Element(p).Prompt = std::string("P") + p[std::string(p).size() - 1];
  }
  ASSERT_TRUE(Respond("SC128Tr3/", false, 0,
                      Bytes{0x14, 0x41, 0x45, 0x87, 0x94, 0x17, 0x3F, 0xC0, 0x00, 0x00,
                            0x15, 0x40, 0x20, 0x00, 0x00, 0x16, 0x40, 0x80, 0x00, 0x00},
                      0x40));
  // The dump carries 16 bytes per line and continues its last four on an indented line; every
  // member gets its own value line, and only P1 needed a correction.
  EXPECT_EQ(MonitorLines(),
            (Lines{"     Status:  00 40",
                   "     Receive: 14 41 45 87 94 17 3F C0 00 00 15 40 20 00 00 16 ",
                   "              40 80 00 00 ", "Value P1 = 12.3456 Corrected 12.35",
                   "Value P2 = 1.5", "Value P3 = 2.5", "Value P4 = 4"}));
}

TEST_F(FloatResponse, FailureOrFlaggedClassWritesNoValueLine) {
  // Two of the Single's four bytes: the decoding fails, so no value line is written.
  ASSERT_TRUE(Respond("SC128Tr3/Par1", false, 0, Gain({0x41, 0x45})));
  EXPECT_EQ(MonitorLines(), (Lines{"     Status:  00 00", "     Receive: 14 41 45 "}));
  monitor_->Clear();
  ASSERT_TRUE(Respond("SC128Tr3/Par1", false, 0x02, std::nullopt));
  // With no data the receive line still shows a single 00.
  EXPECT_EQ(MonitorLines(), (Lines{"     Status:  02 00", "     Receive: 00 "}));
}

TEST_F(FloatResponse, SecondStatusCodeTakesThePlaceOfTheResponseCode) {
  const auto transaction = Answered(128, 0x00, 0x40, std::nullopt);
  // A second status code, when the transaction carries one, takes the response code's place in the
  // status line: 90 instead of 00.
  transaction->CommStatus = com::Variant(std::uint8_t{0x90});
  ASSERT_TRUE(Respond("SC128Tr3/Par1", false, *transaction));
  EXPECT_EQ(MonitorLines().front(), "     Status:  90 40");
}

TEST_F(FloatResponse, ClosedMonitorGetsNoLine) {
  // An empty monitor invoke ID closes the monitor, yet the value is still decoded and rounded.
  dtm_->SetMonitorInvokeID("");
  ASSERT_TRUE(Respond("SC128Tr3/Par1", false, 0, Gain({0x41, 0x45, 0x87, 0x94})));
  EXPECT_EQ(MonitorLines(), Lines{});
  EXPECT_EQ(Element("SC128Tr3/Par1").TransientValue, com::Variant(12.35f));
}

// A full protocol: each line the response writes lets the first go, the
// dump's two lines let none go.
TEST_F(FloatResponse, DumpsLetNoLineOfAFullProtocolGo) {
  // The protocol is filled to its line limit before the response.
  for (std::size_t i = 0; i < ctlMonitor::kMaxLines; ++i) monitor_->MonitorLine("x");
  // 20 bytes under a flagged class: a status line and a dump over two lines, but no value line.
  ASSERT_TRUE(Respond("SC128Tr3/", false, 0x02, Bytes(20, 0x00)));
  // 2002 lines after the response; the last is the dump's continuation of its last four bytes.
  EXPECT_EQ(monitor_->Lines().size(), 2002u);
  EXPECT_EQ(monitor_->Lines().back(), "              00 00 00 00 ");
}

// During an upload a value the user edits online is read like any other.
TEST_F(FloatResponse, UploadTakesTheOnlineValue) {
  clsDataElement& gain = Element("SC128Tr3/Par1");
  gain.SetStatusFlag(flags::kOnlineEdit);
  gain.TransientValue = 7.777f;
  ConnectDevice([](const runtime::HartRequest& request) {
    // Only the group read of the four SC128Tr3 indices gets data; every other command answers code
    // 0x40 with no data.
    if (request.command == 128 && request.data == Bytes{0x14, 0x17, 0x15, 0x16}) {
      return Reply(128, 0x00,
                   {0x14, 0x41, 0x45, 0x87, 0x94, 0x17, 0x3F, 0xC0, 0x00, 0x00,
                    0x15, 0x40, 0x20, 0x00, 0x00, 0x16, 0x40, 0x80, 0x00, 0x00});
    }
    return Reply(request.command, 0x40);  // not implemented: nothing is read
  });
  // Starts the upload process and runs the loop until the process manager reports state 0.
  ASSERT_TRUE(Context().ProcessMan().StartProcess("upload", "", false, 0, false, true, nullptr));
  loop_.RunUntil([&] { return Context().ProcessMan().State() == 0; });
  // Unlike a single read, the upload replaces the online-edited 7.777 with the rounded device
  // value.
  EXPECT_EQ(gain.TransientValue, com::Variant(12.35f)) << Show(gain.TransientValue);
  EXPECT_EQ(gain.DeviceValue, com::Variant(12.35f));
}


// ---- Corrected only when rounding changed the value -----------------------------------

// The received Single is compared with its rounded value at its own
// precision; the stored value keeps the subtype its rounding rule gives.
struct PrecisionCase {
  const char* name;
  const char* path;
  const char* format;
  Bytes value;  // the Single as sent
  const char* line;
  com::Variant stored;
};

// 0x42293333 is shown as 42.3 and equals its tenth, so no correction. 42.34 is corrected to 42.3.
// WholeChanged writes its correction with the format's two decimals, yet stores 42.0. NaN and the
// infinities are shown as NaN, Inf and -Inf, never corrected, and keep the type the element's
// rounding rule gives: Single for the general ones and Double for tenths.
const PrecisionCase kPrecisionCases[] = {
    {"TenthsOnTheTenth", "SC128Tr2/Par1", "0.0", {0x42, 0x29, 0x33, 0x33}, "Value X = 42.3", 42.3},
    {"TenthsChanged", "SC128Tr2/Par1", "0.0", {0x42, 0x29, 0x5C, 0x29},
     "Value X = 42.34 Corrected 42.3", 42.3},
    {"WholeChanged", "SC128Tr1/Par1", "0.00", {0x42, 0x29, 0x33, 0x33},
     "Value X = 42.3 Corrected 42.00", 42.0},
    {"HundredthsOnTheHundredth", "SC128Tr14/Par1", "0.00", {0x3F, 0x86, 0x66, 0x66},
     "Value X = 1.05", 1.05},
    {"GeneralOnTheHundredth", "SC128Tr3/Par1", "0.00", {0x41, 0x45, 0x70, 0xA4}, "Value X = 12.34",
     12.34f},
    {"CountWhole", "SC136/TotTravel", "0", {0x47, 0x3C, 0x52, 0x00}, "Value X = 48210",
     std::int32_t{48210}},
    {"GeneralNotANumber", "SC128Tr3/Par1", "0.00", {0x7F, 0xA0, 0x00, 0x00}, "Value X = NaN",
     std::numeric_limits<float>::quiet_NaN()},
    {"TenthsInfinity", "SC128Tr1/Par1", "0.0", {0x7F, 0x80, 0x00, 0x00}, "Value X = Inf",
     std::numeric_limits<double>::infinity()},
    {"GeneralMinusInfinity", "SC128Tr3/Par1", "0.0", {0xFF, 0x80, 0x00, 0x00}, "Value X = -Inf",
     -std::numeric_limits<float>::infinity()},
};

class ReceivedPrecision : public FloatResponse, public ::testing::WithParamInterface<PrecisionCase> {
};

TEST_P(ReceivedPrecision, CorrectedOnlyWhenTheValueChanged) {
  const PrecisionCase& c = GetParam();
  clsDataElement& element = Element(c.path);
  element.Prompt = "X";
  element.ValueFormat = c.format;
  // Zero bytes pad the data up to the element's read position, so the Single starts exactly there.
  Bytes data(static_cast<std::size_t>(element.ReadResponsePosition), 0x00);
  data.insert(data.end(), c.value.begin(), c.value.end());
  ASSERT_TRUE(Respond(c.path, false, 0, data));
  EXPECT_EQ(MonitorLines().back(), c.line);
  for (const com::Variant* value : {&element.TransientValue, &element.DeviceValue}) {
    // The subtype is checked on its own, since a Single and a Double of equal value must not count
    // as the same result.
    EXPECT_EQ(value->Type(), c.stored.Type()) << Show(*value);
    // NaN never equals itself, so a NaN case is checked through isnan.
    if (std::isnan(c.stored.ToDouble())) {
      EXPECT_TRUE(std::isnan(value->ToDouble())) << Show(*value);
    } else {
      EXPECT_EQ(*value, c.stored) << Show(*value);
    }
  }
  EXPECT_EQ(element.StatusFlags() & kAnswerBits, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ReceivedPrecision, ::testing::ValuesIn(kPrecisionCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- Values an element cannot take ------------------------------------------------------

// A count is a whole number of 32 bits: what else a device sends for it
// ends the element's part of the transaction with the class of a response
// it cannot read, and the element keeps what it held.
struct CountCase {
  const char* name;
  const char* path;
  Bytes value;
  const char* shown;
};

// 2^32 and 2^31 both lie above the largest Int32, 2^31 - 1, and -2^32 lies below the smallest; NaN
// and infinity are no whole numbers. The shown text gives seven significant digits in exponent
// form.
const CountCase kCountCases[] = {
    {"NotANumber", "SC136/TotTravel", {0x7F, 0xA0, 0x00, 0x00}, "NaN"},
    {"TwoToThe32", "SC136/TotTravel", {0x4F, 0x80, 0x00, 0x00}, "4.294967E+09"},
    {"TwoToThe31", "SC128Tr10/Par4", {0x4F, 0x00, 0x00, 0x00}, "2.147484E+09"},
    {"Infinity", "SC128Tr13/Par2", {0x7F, 0x80, 0x00, 0x00}, "Inf"},
    {"BelowALong", "SC128Tr13/Par2", {0xCF, 0x80, 0x00, 0x00}, "-4.294967E+09"},
};

class CountNotTaken : public FloatResponse, public ::testing::WithParamInterface<CountCase> {};

TEST_P(CountNotTaken, EndsWithTooFewDataBytesAndKeepsTheValues) {
  const CountCase& c = GetParam();
  clsDataElement& element = Element(c.path);
  element.Prompt = "X";
  element.TransientValue = std::int32_t{77};
  element.DeviceValue = std::int32_t{66};
  element.PersistentValue = std::int32_t{55};
  // 0x8 is set only to show that it is replaced; the whole flag word must come out as 0x500000.
  element.SetStatusFlags(0x8);
  Bytes data(static_cast<std::size_t>(element.ReadResponsePosition), 0x00);
  data.insert(data.end(), c.value.begin(), c.value.end());
  EXPECT_TRUE(Respond(c.path, false, 0, data));
  EXPECT_EQ(element.TransientValue, com::Variant(std::int32_t{77}));
  EXPECT_EQ(element.DeviceValue, com::Variant(std::int32_t{66}));
  EXPECT_EQ(element.PersistentValue, com::Variant(std::int32_t{55}));
  EXPECT_EQ(element.StatusFlags(), 0x500000);
  // The text is the element's path followed by ": Overflow".
  EXPECT_EQ(element.CmdErr, std::string(c.path) + ": Overflow");
  EXPECT_EQ(MonitorLines().back(), std::string("Value X = ") + c.shown);
  // The element is still announced, although its values stay.
  EXPECT_NE(std::find(notices_->notices.begin(), notices_->notices.end(), c.path),
            notices_->notices.end());
}

INSTANTIATE_TEST_SUITE_P(Table, CountNotTaken, ::testing::ValuesIn(kCountCases),
                         [](const auto& i) { return std::string(i.param.name); });

// In a group the other members take their values as usual.
TEST_F(FloatResponse, CountNotTakenLeavesTheOtherMembers) {
  clsDataElement& total = Element("SC136/TotTravel");
  total.TransientValue = std::int32_t{77};
  Bytes data(29, 0x00);
  // Bytes 17 and 18 start the Single 0x42480000 for x; bytes 25 and 26 start a NaN for the
  // counter.
  data[17] = 0x42;  // x = 50.0
  data[18] = 0x48;
  data[25] = 0x7F;  // TotTravel: not-a-number
  data[26] = 0xA0;
  ASSERT_TRUE(Respond("SC136/", false, 0, data));
  EXPECT_EQ(total.TransientValue, com::Variant(std::int32_t{77}));
  EXPECT_EQ(total.StatusFlags() & 0xF00000, 0x500000);
  EXPECT_EQ(total.CmdErr, "SC136/TotTravel: Overflow");
  clsDataElement& x = Element("SC136/x");
  EXPECT_EQ(x.TransientValue, com::Variant(50.0f));
  // x decodes normally, with no class and no text, beside the failed counter.
  EXPECT_EQ(x.StatusFlags() & 0xF00000, 0);
  EXPECT_EQ(x.CmdErr, "");
}

}  // namespace
}  // namespace dtm::testing::hart
