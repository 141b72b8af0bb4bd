// The element in the instance data set (property bag), in the DTM variable
// nodes of the FDT parameter document and in the documentation document.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "component/datamodel/data_element.h"
#include "component/datamodel/data_element_persistence.h"
#include "platform/com/error.h"
#include "platform/com/locale.h"
#include "platform/com/property_bag.h"
#include "platform/xml/dom.h"
#include "tests/component/datamodel/element_fixture.h"

namespace dtm::testing::element {
namespace {

using com::Variant;


// The element name is also the bag key, and the unit and flags entries are this name with ".Unit"
// and ".Flags" added.
constexpr const char* kPath = "XX130Tr1/Par2";

// A bag whose every call fails, as a frame's broken storage does.
class FailingBag final : public com::PropertyBag {
 public:
  // Each read throws, so a read through this bag has to catch the error and fall back to the
  // initial value (see BrokenBagGivesInitialValueAndFails).
  Variant ReadProperty(const std::string& name, const std::optional<Variant>&) override {
    throw com::ComError(321, "Invalid file format", name);
  }
  void WriteProperty(const std::string& name, const Variant&,
                     const std::optional<Variant>&) override {
    // Writes throw too, so WriteToPropBag must report false and leave PersistentValue unchanged.
    throw com::ComError(75, "Path/File access error", name);
  }
};

// ---- Property bag round trip -----------------------------------------------------

struct RoundTripCase {
  const char* name;
  std::int32_t value_type;
  Variant value;
  Variant stored;  // the bag entry as written
};

// Found through argument-dependent lookup, so gtest prints the row name instead of the struct's
// bytes when a case fails.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

// Of these types, only a byte array changes form when stored: it is written as upper-case hex
// text. An Empty value is written as an Empty entry and is not left out. EnumDouble holds the top
// of the unsigned 32-bit range as a Double.
const RoundTripCase kRoundTrips[] = {
    {"Byte", kVtUInt8, Byte(200), Byte(200)},
    {"Integer", kVtInt16, Int16(-300), Int16(-300)},
    {"Long", kVtInt32, Long(-70000), Long(-70000)},
    {"Single", kVtSingle, Variant(12.5f), Variant(12.5f)},
    {"Double", kVtDouble, Variant(0.1), Variant(0.1)},
    {"EnumDouble", kVtEnum, Variant(4294967295.0), Variant(4294967295.0)},
    {"Boolean", kVtBoolean, Variant(true), Variant(true)},
    {"Date", kVtDate, Variant::Date(43895.5), Variant::Date(43895.5)},
    {"Text", kVtText, Variant("TV-101"), Variant("TV-101")},
    {"EmptyText", kVtText, Variant(""), Variant("")},
    {"Decimal", kVtDecimal, Variant(com::Decimal::Parse("1.25")),
     Variant(com::Decimal::Parse("1.25"))},
    {"BytesAsUpperHex", kVtBytes, Variant(com::ByteArray{0x01, 0xAB}), Variant("01AB")},
    {"EmptyValue", kVtDouble, Variant(), Variant()},
};

class PropertyBagRoundTrip : public ElementFixture,
                             public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(PropertyBagRoundTrip, KeepsValueSubtypeUnitAndFlags) {
  const RoundTripCase& c = GetParam();
  element_.Name = kPath;
  element_.ElementMode = mode::kStored;
  element_.ValueType = c.value_type;
  element_.TransientValue = c.value;
  element_.nUnit = 57;
  // Of 0x0F0FF02F, only the bits in 0x0F00F008 reach the .Flags entry below; the other bits are
  // not persisted.
  element_.SetRawStatusFlags(0x0F0FF02F);
  com::MemoryPropertyBag bag;
  // A successful write also sets PersistentValue to the value it wrote.
  ASSERT_TRUE(element_.IPrivateDataElement_WriteToPropBag(bag, Variant()));
  EXPECT_EQ(element_.PersistentValue, c.value);

  using Entries = std::vector<std::pair<std::string, Variant>>;
  // Entries are compared as an ordered list, so the write order is value, then unit, then flags.
  const Entries expected = {{"XX130Tr1/Par2", c.stored},
                            {"XX130Tr1/Par2.Unit", Byte(57)},
                            {"XX130Tr1/Par2.Flags", Long(0x0F00F008)}};
  EXPECT_EQ(bag.Entries(), expected);

  // A fresh element with a different InitialValue, so a read that fell back to the initial value
  // would fail the comparisons below.
  clsDataElement read;
  read.Name = kPath;
  read.ElementMode = mode::kStored;
  read.ValueType = c.value_type;
  read.InitialValue = Variant("initial");
  // The stored 0x0F00F008 comes back as 0x0F000008, with the 0xF000 mark dropped.
  ASSERT_TRUE(read.IPrivateDataElement_ReadFromPropBag(bag, Context()));
  EXPECT_EQ(read.TransientValue, c.value) << Show(read.TransientValue);
  EXPECT_EQ(read.PersistentValue, c.value) << Show(read.PersistentValue);
  EXPECT_EQ(read.nUnit, 57);
  // The saved mark is no input error the element finds in its value.
  EXPECT_EQ(read.RawStatusFlags(), 0x0F000008);
}

INSTANTIATE_TEST_SUITE_P(Table, PropertyBagRoundTrip, ::testing::ValuesIn(kRoundTrips), RowName());

class PropertyBagRead : public ElementFixture {
 protected:
  // Each source gets its own value: initial 5.0, transient 1.0, persistent "previous", and units
  // 12 and 7. That way each assertion shows where a field came from.
  PropertyBagRead() {
    element_.Name = kPath;
    element_.ElementMode = mode::kStored;
    element_.ValueType = kVtDouble;
    element_.InitialValue = Variant(5.0);
    element_.TransientValue = Variant(1.0);
    element_.PersistentValue = Variant("previous");
    element_.nInitUnit = 12;
    element_.nUnit = 7;
  }
  bool Read() { return element_.IPrivateDataElement_ReadFromPropBag(bag_, Context()); }
  com::MemoryPropertyBag bag_;
};

// With an empty bag, the value falls back to InitialValue 5.0 and the unit to nInitUnit 12, while
// PersistentValue is not touched.
TEST_F(PropertyBagRead, MissingEntriesTakeTheDefaults) {
  // This gives 0x00F0F004 before the read and 0x01000004 after it.
  element_.SetRawStatusFlags(0x00F0F004);
  EXPECT_TRUE(Read());
  EXPECT_EQ(element_.TransientValue, Variant(5.0));
  EXPECT_EQ(element_.PersistentValue, Variant("previous"));
  EXPECT_EQ(element_.nUnit, 12);
  // Valid; Changed kept; errors and response class cleared.
  EXPECT_EQ(element_.RawStatusFlags(), 0x01000004);
}

TEST_F(PropertyBagRead, StoredFlagsRestoreOnlyThePersistedBits) {
  // Trace: the kept bits 0x24 plus the stored 0x08 give 0x2C. The 0x01000000 bit takes the stored
  // value, which is 0, and the 0xF000 mark is cleared. The stored 0x00F00000 bits do not come
  // back.
  element_.SetRawStatusFlags(0x0100F024);
  bag_.WriteProperty(std::string(kPath) + ".Flags", Long(0x00F00008));
  EXPECT_TRUE(Read());
  // Needed from the data set, online edit and Changed kept, validity from
  // the data set (cleared), the input error cleared.
  EXPECT_EQ(element_.RawStatusFlags(), 0x0000002C);
  EXPECT_FALSE(element_.Validity());
}

TEST_F(PropertyBagRead, StoredReservedBitsComeBackHidden) {
  // Stored 0x0F00F00F comes back as 0x0F000008. The 0x0F000000 bits stay in the raw word but are
  // masked out of StatusFlags, and of the low nibble only 0x08 is taken.
  bag_.WriteProperty(std::string(kPath) + ".Flags", Long(0x0F00F00F));
  EXPECT_TRUE(Read());
  EXPECT_EQ(element_.RawStatusFlags(), 0x0F000008);
  EXPECT_EQ(element_.StatusFlags(), 0x00000008);
}

// For a numeric type, an empty string entry is read as Empty and not as a failed conversion; both
// the transient and the persistent value take it.
TEST_F(PropertyBagRead, EmptyTextOfANumberIsEmpty) {
  bag_.WriteProperty(kPath, Variant(""));
  EXPECT_TRUE(Read());
  EXPECT_TRUE(element_.TransientValue.IsEmpty());
  EXPECT_TRUE(element_.PersistentValue.IsEmpty());
}

// For a text type, the same entry stays an empty string.
TEST_F(PropertyBagRead, EmptyTextOfATextStaysText) {
  element_.ValueType = kVtText;
  bag_.WriteProperty(kPath, Variant(""));
  EXPECT_TRUE(Read());
  EXPECT_EQ(element_.TransientValue, Variant(""));
}

// An Empty that was stored counts as present, so it replaces both values instead of falling back
// to InitialValue 5.0.
TEST_F(PropertyBagRead, StoredEmptyIsNoMissingEntry) {
  bag_.WriteProperty(kPath, Variant());
  EXPECT_TRUE(Read());
  EXPECT_TRUE(element_.TransientValue.IsEmpty());
  EXPECT_TRUE(element_.PersistentValue.IsEmpty());
}

// Hex text with a non-hex digit is not taken. The value falls back to InitialValue and
// PersistentValue is left alone, yet the read still reports success.
TEST_F(PropertyBagRead, DamagedHexTakesTheInitialValue) {
  element_.ValueType = kVtBytes;
  element_.InitialValue = Variant(com::ByteArray{0xFF});
  bag_.WriteProperty(kPath, Variant("0G"));
  EXPECT_TRUE(Read());
  EXPECT_EQ(element_.TransientValue, Variant(com::ByteArray{0xFF}));
  EXPECT_EQ(element_.PersistentValue, Variant("previous"));
}

struct UnitEntryCase {
  const char* name;
  Variant stored;
  // The expected return value of the read.
  bool result;
  // The expected nUnit after the read; the fixture starts it at 7.
  std::uint8_t unit;
};

void PrintTo(const UnitEntryCase& c, std::ostream* os) { *os << c.name; }

// Byte and Integer entries are taken as unit codes. A text the unit table knows is accepted and
// leaves the unit at 7. An empty text, a Long or a Double falls back to nInitUnit 12. An unknown
// text, or an Integer over 255, fails and leaves the unit at 7.
const UnitEntryCase kUnitEntries[] = {
    {"Byte", Byte(49), true, 49},
    {"Integer", Int16(57), true, 57},
    {"TextOfAnOlderDataSet", Variant("bar"), true, 7},
    {"EmptyTextTakesInitUnit", Variant(""), true, 12},
    {"LongTakesInitUnit", Long(57), true, 12},
    {"DoubleTakesInitUnit", Variant(57.0), true, 12},
    {"UnknownTextFails", Variant("furlong"), false, 7},
    {"IntegerBeyondAByteFails", Int16(300), false, 7},
};

class PropertyBagUnit : public PropertyBagRead,
                        public ::testing::WithParamInterface<UnitEntryCase> {};

TEST_P(PropertyBagUnit, TakesTheCodeOrTheInitUnit) {
  const UnitEntryCase& c = GetParam();
  // The flags start at 0x00002000. If the read succeeds they become 0x01000000, as with a missing
  // flags entry; if it fails they are left as they were.
  element_.SetRawStatusFlags(0x00002000);
  // A value entry is present so that the row shows the value is taken even when the unit then
  // fails.
  bag_.WriteProperty(kPath, Variant(2.5));
  bag_.WriteProperty(std::string(kPath) + ".Unit", c.stored);
  EXPECT_EQ(Read(), c.result);
  EXPECT_EQ(element_.nUnit, c.unit);
  // The value is taken before the unit; the flags only after it.
  EXPECT_EQ(element_.TransientValue, Variant(2.5));
  EXPECT_EQ(element_.RawStatusFlags(), c.result ? 0x01000000 : 0x00002000);
}

INSTANTIATE_TEST_SUITE_P(Table, PropertyBagUnit, ::testing::ValuesIn(kUnitEntries), RowName());

// With BareContext, a unit text cannot be looked up, so the read fails and the unit stays at 7.
TEST_F(PropertyBagRead, UnitTextWithoutTableFails) {
  bag_.WriteProperty(std::string(kPath) + ".Unit", Variant("bar"));
  EXPECT_FALSE(element_.IPrivateDataElement_ReadFromPropBag(bag_, BareContext()));
  EXPECT_EQ(element_.nUnit, 7);
}

// Order of the read: the value and unit are already taken when the flags entry turns out
// unreadable. So they stay changed, the flags keep 0x00002000, and the read returns false.
TEST_F(PropertyBagRead, DamagedFlagsFailAfterValueAndUnit) {
  element_.SetRawStatusFlags(0x00002000);
  bag_.WriteProperty(kPath, Variant(2.5));
  bag_.WriteProperty(std::string(kPath) + ".Unit", Byte(49));
  bag_.WriteProperty(std::string(kPath) + ".Flags", Variant("damaged"));
  EXPECT_FALSE(Read());
  EXPECT_EQ(element_.TransientValue, Variant(2.5));
  EXPECT_EQ(element_.nUnit, 49);
  EXPECT_EQ(element_.RawStatusFlags(), 0x00002000);
}

// Each bag call throws. The value falls back to InitialValue 5.0, PersistentValue is kept, and the
// read returns false.
TEST_F(PropertyBagRead, BrokenBagGivesInitialValueAndFails) {
  FailingBag bag;
  EXPECT_FALSE(element_.IPrivateDataElement_ReadFromPropBag(bag, Context()));
  EXPECT_EQ(element_.TransientValue, Variant(5.0));
  EXPECT_EQ(element_.PersistentValue, Variant("previous"));
}

// A failed write must not set PersistentValue.
TEST_F(PropertyBagRead, BrokenBagFailsTheWriteAndKeepsThePersistentValue) {
  FailingBag bag;
  EXPECT_FALSE(element_.IPrivateDataElement_WriteToPropBag(bag, Variant()));
  EXPECT_EQ(element_.PersistentValue, Variant("previous"));
}

TEST_F(PropertyBagRead, ElementOutsideTheDataSetIgnoresItsEntriesAndWritesNone) {
  // A device command: whatever a bag says of it, it reads as a missing entry.
  element_.ElementMode = mode::kDeviceCommand;
  // After the read the flags end at 0x01000000, the same as with an empty bag, whatever the bag
  // held.
  element_.SetRawStatusFlags(0x00002000);
  bag_.WriteProperty(kPath, Variant(254.0));
  bag_.WriteProperty(std::string(kPath) + ".Unit", Byte(49));
  bag_.WriteProperty(std::string(kPath) + ".Flags", Long(0));
  EXPECT_TRUE(Read());
  EXPECT_EQ(element_.TransientValue, Variant(5.0));
  EXPECT_EQ(element_.PersistentValue, Variant("previous"));
  EXPECT_EQ(element_.nUnit, 12);
  EXPECT_EQ(element_.RawStatusFlags(), 0x01000000);

  // The write adds no entries for a device command and leaves PersistentValue unchanged.
  com::MemoryPropertyBag written;
  EXPECT_TRUE(element_.IPrivateDataElement_WriteToPropBag(written, Variant()));
  EXPECT_TRUE(written.Entries().empty());
  EXPECT_EQ(element_.PersistentValue, Variant("previous"));
}

// ---- Judging stored entries before a load ---------------------------------------

struct EntryCheckCase {
  const char* name;
  std::int32_t value_type;
  // ValueTypeLength: 8 or 2 where a row tests a length limit, -1 otherwise.
  std::int32_t length;
  const char* key_suffix;  // "" for the value, ".Unit", ".Flags"
  Variant stored;
  const char* fault;  // "" when the entry can be taken
};

void PrintTo(const EntryCheckCase& c, std::ostream* os) { *os << c.name; }

// CheckDataSetEntries must accept each row's entry (fault "") or name it in a fault of the form
// "entry <key>: <type> <value> <reason>". A whole-number type takes only values within its range:
// Long 300 is refused for UInt8, while Byte 255 is taken. A whole Double such as 3.0 converts, but
// a fraction does not. A date takes a date serial from 2 to 93503 or dotted day text. A text
// counts characters, not bytes, against the element's length.
const EntryCheckCase kEntryChecks[] = {
    {"DateFromALongBeyondTheCalendar", kVtDate, -1, "", Long(16777216),
     "entry XX130Tr1/Par2: Long 16777216 is no date"},
    {"Date", kVtDate, -1, "", Variant::Date(45000.0), ""},
    {"DottedDateText", kVtDate, -1, "", Variant("12.05.2025"), ""},
    {"DateFromText", kVtDate, -1, "", Variant("soon"), "entry XX130Tr1/Par2: String \"soon\" is no date"},
    {"ByteBeyondItsRange", kVtUInt8, -1, "", Long(300),
     "entry XX130Tr1/Par2: Long 300 is no whole number from 0 to 255"},
    {"ByteFromText", kVtUInt8, -1, "", Variant("hello"),
     "entry XX130Tr1/Par2: String \"hello\" is no whole number from 0 to 255"},
    {"ByteAtItsTop", kVtUInt8, -1, "", Byte(255), ""},
    {"UInt16FromALongBeyondIt", kVtUInt16, -1, "", Long(70000),
     "entry XX130Tr1/Par2: Long 70000 is no whole number from 0 to 65535"},
    {"NegativeInt24", kVtInt24, -1, "", Long(-8388608), ""},
    {"NegativeUInt24", kVtUInt24, -1, "", Long(-1),
     "entry XX130Tr1/Par2: Long -1 is no whole number from 0 to 16777215"},
    {"EnumAtItsTop", kVtEnum, -1, "", Variant(4294967295.0), ""},
    {"SingleFromText", kVtSingle, -1, "", Variant("x1"),
     "entry XX130Tr1/Par2: String \"x1\" is no Single number"},
    {"SingleNotANumberAsSent", kVtSingle, -1, "", Variant(std::numeric_limits<float>::quiet_NaN()),
     ""},
    {"DoubleFromBytes", kVtDouble, -1, "", Variant(com::ByteArray{1}),
     "entry XX130Tr1/Par2: Byte array 01 is no Double number"},
    {"EmptyTextOfANumber", kVtDouble, -1, "", Variant(""), ""},
    {"EmptyValue", kVtDouble, -1, "", Variant(), ""},
    {"TextTooLong", kVtText, 8, "", Variant("ABCDEFGHIJ"),
     "entry XX130Tr1/Par2: String \"ABCDEFGHIJ\" has 10 characters, more than the 8 of the "
     "element"},
    {"TextCountsCharactersNotBytes", kVtText, 8, "", Variant("\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9"), ""},
    // A byte that is no character counts as one, as the element counts it
    // when it flags a text too long.
    {"TextCountsEachBrokenByteAsOneCharacter", kVtText, 8, "", Variant("ABCDEFG\x80\x80"),
     "entry XX130Tr1/Par2: String \"ABCDEFG\x80\x80\" has 9 characters, more than the 8 of the "
     "element"},
    {"BytesNotHex", kVtBytes, -1, "", Variant("0G"),
     "entry XX130Tr1/Par2: String \"0G\" is no bytes as hex text"},
    {"BytesMoreThanTheElementHolds", kVtBytes, 2, "", Variant("010203"),
     "entry XX130Tr1/Par2: String \"010203\" has 3 bytes, more than the 2 of the element"},
    {"BooleanFromText", kVtBoolean, -1, "", Variant("maybe"),
     "entry XX130Tr1/Par2: String \"maybe\" is no Boolean"},
    {"DecimalFromText", kVtDecimal, -1, "", Variant("1/2"),
     "entry XX130Tr1/Par2: String \"1/2\" is no decimal number"},
    // What the DTM never writes for a type is refused; a number of another
    // subtype is taken where it converts without loss.
    {"BooleanInASingle", kVtSingle, -1, "", Variant(true),
     "entry XX130Tr1/Par2: Boolean True is no Single number"},
    {"BooleanInAByte", kVtUInt8, -1, "", Variant(false),
     "entry XX130Tr1/Par2: Boolean False is no whole number from 0 to 255"},
    {"BooleanInADecimal", kVtDecimal, -1, "", Variant(true),
     "entry XX130Tr1/Par2: Boolean True is no decimal number"},
    {"NumberTextInADouble", kVtDouble, -1, "", Variant("1.5"),
     "entry XX130Tr1/Par2: String \"1.5\" is no Double number"},
    {"NumberTextInALong", kVtInt32, -1, "", Variant("7"),
     "entry XX130Tr1/Par2: String \"7\" is no whole number from -2147483648 to 2147483647"},
    {"LongAsText", kVtText, -1, "", Long(42), "entry XX130Tr1/Par2: Long 42 is no text"},
    {"DecimalAsText", kVtText, -1, "", Variant(com::Decimal::Parse("1.5")),
     "entry XX130Tr1/Par2: Decimal 1.5 is no text"},
    {"NumberAsDate", kVtDate, -1, "", Variant(45000.0),
     "entry XX130Tr1/Par2: Double 45000 is no date"},
    // A date takes a day the device can hold, 1900-01-01 (serial 2) to
    // 2155-12-31 (93503); its time of day does not count.
    {"FirstDayTheDeviceHolds", kVtDate, -1, "", Variant::Date(2), ""},
    {"DayWithATime", kVtDate, -1, "", Variant::Date(45789.5), ""},
    {"LastDayTheDeviceHolds", kVtDate, -1, "", Variant::Date(93503), ""},
    {"DayBeforeTheFirst", kVtDate, -1, "", Variant::Date(1),
     "entry XX130Tr1/Par2: Date 1 is no day of the years 1900 to 2155"},
    {"DayAfterTheLast", kVtDate, -1, "", Variant::Date(93504),
     "entry XX130Tr1/Par2: Date 93504 is no day of the years 1900 to 2155"},
    {"DayZero", kVtDate, -1, "", Variant::Date(0),
     "entry XX130Tr1/Par2: Date 0 is no day of the years 1900 to 2155"},
    {"NegativeDay", kVtDate, -1, "", Variant::Date(-1),
     "entry XX130Tr1/Par2: Date -1 is no day of the years 1900 to 2155"},
    {"FarBeforeTheCalendar", kVtDate, -1, "", Variant::Date(-700000),
     "entry XX130Tr1/Par2: Date -700000 is no day of the years 1900 to 2155"},
    {"BeyondTheLastOleDay", kVtDate, -1, "", Variant::Date(2958466),
     "entry XX130Tr1/Par2: Date 2958466 is no day of the years 1900 to 2155"},
    {"FarBeyondTheCalendar", kVtDate, -1, "", Variant::Date(1e9),
     "entry XX130Tr1/Par2: Date 1000000000 is no day of the years 1900 to 2155"},
    {"NotANumberAsDate", kVtDate, -1, "", Variant::Date(std::numeric_limits<double>::quiet_NaN()),
     "entry XX130Tr1/Par2: Date NaN is no day of the years 1900 to 2155"},
    {"DottedDateBeforeTheFirst", kVtDate, -1, "", Variant("31.12.1899"),
     "entry XX130Tr1/Par2: String \"31.12.1899\" is no day of the years 1900 to 2155"},
    {"WordInABoolean", kVtBoolean, -1, "", Variant("True"),
     "entry XX130Tr1/Par2: String \"True\" is no Boolean"},
    {"DevicesByteInABoolean", kVtBoolean, -1, "", Byte(1), ""},
    {"WholeDoubleInAByte", kVtUInt8, -1, "", Variant(3.0), ""},
    {"FractionInAByte", kVtUInt8, -1, "", Variant(2.5),
     "entry XX130Tr1/Par2: Double 2.5 is no whole number from 0 to 255"},
    {"SingleFractionInALong", kVtInt32, -1, "", Variant(0.5f),
     "entry XX130Tr1/Par2: Single 0.5 is no whole number from -2147483648 to 2147483647"},
    {"FractionInAnEnumeration", kVtEnum, -1, "", Variant(1.25),
     "entry XX130Tr1/Par2: Double 1.25 is no whole number from 0 to 4294967295"},
    {"LongInASingle", kVtSingle, -1, "", Long(48210), ""},
    {"DoubleInASingle", kVtSingle, -1, "", Variant(12.35), ""},
    {"DoubleBeyondASingle", kVtSingle, -1, "", Variant(1e300),
     "entry XX130Tr1/Par2: Double 1E+300 is no Single number"},
    {"UnitTextTheTableKnows", kVtDouble, -1, ".Unit", Variant("bar"), ""},
    {"UnitTextTheTableDoesNotKnow", kVtDouble, -1, ".Unit", Variant("furlong"),
     "entry XX130Tr1/Par2.Unit: String \"furlong\" is no known unit"},
    {"UnitBeyondAByte", kVtDouble, -1, ".Unit", Int16(300),
     "entry XX130Tr1/Par2.Unit: Integer 300 is no unit code"},
    {"UnitAsLongMeansTheInitUnit", kVtDouble, -1, ".Unit", Long(57), ""},
    {"FlagsFromText", kVtDouble, -1, ".Flags", Variant("damaged"),
     "entry XX130Tr1/Par2.Flags: String \"damaged\" is no flag word"},
};

class DataSetEntryCheck : public PropertyBagRead,
                          public ::testing::WithParamInterface<EntryCheckCase> {};

// The check only judges. present says whether any entry of the element exists, and fault names the
// first entry it cannot take. The element's value and unit stay as they were.
TEST_P(DataSetEntryCheck, NamesTheFirstEntryItsElementCannotTake) {
  const EntryCheckCase& c = GetParam();
  element_.ValueType = c.value_type;
  element_.ValueTypeLength = c.length;
  // key_suffix chooses which entry the row stores. The other two entries are missing, and the
  // check does not count that as a fault.
  bag_.WriteProperty(std::string(kPath) + c.key_suffix, c.stored);
  const DataSetEntriesCheck check = CheckDataSetEntries(element_, bag_, Context());
  EXPECT_TRUE(check.present);
  EXPECT_EQ(check.fault.value_or(""), c.fault);
  // Judging takes nothing.
  EXPECT_EQ(element_.TransientValue, Variant(1.0));
  EXPECT_EQ(element_.nUnit, 7);
}

INSTANTIATE_TEST_SUITE_P(Table, DataSetEntryCheck, ::testing::ValuesIn(kEntryChecks), RowName());

// A text longer than its element is what the DTM saves only with the
// input error it keeps it under: with that mark it is taken, and loads
// back marked; without one it is no set the DTM wrote.
TEST_F(PropertyBagRead, OverlongTextIsTakenWithItsMarkOnly) {
  element_.Name = kPath;
  element_.ElementMode = mode::kStored;
  element_.ValueType = kVtText;
  element_.ValueTypeLength = 8;
  bag_.WriteProperty(kPath, Variant("ABCDEFGHIJ"));
  // 0x1005000 is 0x01000000 plus the 0x5000 mark, the flags the TextTooLong row of kSavedMarks
  // saves for a 10-character text on an 8-character element.
  bag_.WriteProperty(std::string(kPath) + ".Flags", Long(0x1005000));
  EXPECT_EQ(CheckDataSetEntries(element_, bag_, Context()).fault, std::nullopt);
  ASSERT_TRUE(element_.IPrivateDataElement_ReadFromPropBag(bag_, Context()));
  EXPECT_EQ(element_.TransientValue, Variant("ABCDEFGHIJ"));
  EXPECT_EQ(element_.StatusFlags() & 0xF000, 0x5000);

  // The same value beside flags without the mark is refused.
  bag_.WriteProperty(std::string(kPath) + ".Flags", Long(0x1000000));
  EXPECT_EQ(CheckDataSetEntries(element_, bag_, Context()).fault.value_or(""),
            "entry XX130Tr1/Par2: String \"ABCDEFGHIJ\" has 10 characters, more than the 8 of "
            "the element");
}

// A saved input-error mark comes back only where the value saved beside it
// fails the element's own check: a value that passes was kept by a field
// that refused what the user typed, and loads as the sound value it is. A
// second save writes the entries the load left.
struct SavedMarkCase {
  const char* name;
  std::int32_t value_type;
  std::int32_t length;
  Variant value;
  std::int32_t flags;         // the word in memory
  std::int32_t saved_flags;   // as saved: validity and the mark
  std::int32_t loaded_mark;   // the input error after the load
};

void PrintTo(const SavedMarkCase& c, std::ostream* os) { *os << c.name; }

// The load keeps a 0xF000 mark only where the value fails the element's own check, and it works
// out which mark that is. With Shape's number range of 0 to 100, 250 earns 0x4000 but 20 earns
// nothing. A NaN single held unmarked (0x1000000) is saved as 0x1002000, so the mark it was saved
// with is the one it loads with.
const SavedMarkCase kSavedMarks[] = {
    {"NotNumericBesideAFittingValue", kVtDouble, -1, Variant(1.5), 0x1002000, 0x1002000, 0},
    {"NotNumericBesideNoValue", kVtDouble, -1, Variant(), 0x1002000, 0x1002000, 0},
    {"OutOfRangeBesideAFittingValue", kVtSingle, -1, Variant(20.0f), 0x1004000, 0x1004000, 0},
    {"OutOfRange", kVtSingle, -1, Variant(250.0f), 0x1004000, 0x1004000, 0x4000},
    // The mark the value earns, not the one it was saved with.
    {"OutOfRangeSavedAsNotNumeric", kVtSingle, -1, Variant(250.0f), 0x1002000, 0x1002000, 0x4000},
    {"TextTooLong", kVtText, 8, Variant("ABCDEFGHIJ"), 0x1005000, 0x1005000, 0x5000},
    {"TooLongBesideAFittingText", kVtText, 8, Variant("ABCDEFGH"), 0x1005000, 0x1005000, 0},
    {"InvalidCharacters", kVtText, 8, Variant("\xC3\x84\xC3\x96\xC3\x9C\xE2\x82\xAC"),  // "ÄÖÜ€"
     0x1006000, 0x1006000, 0x6000},
    {"InvalidCharacterBesideAFittingText", kVtText, 8, Variant("4625_1"), 0x1006000, 0x1006000, 0},
    // A float that is no finite number, as a device sent it unmarked, is
    // saved with the mark it loads with.
    {"NotANumberFromTheDevice", kVtSingle, -1, Variant(std::numeric_limits<float>::quiet_NaN()),
     0x1000000, 0x1002000, 0x2000},
};

class SavedMark : public ElementFixture, public ::testing::WithParamInterface<SavedMarkCase> {
 protected:
  // Ranges as the dictionary gives them: the packed characters for a text,
  // 0 to 100 for a number.
  static void Shape(clsDataElement& element, const SavedMarkCase& c) {
    element.Name = kPath;
    element.ElementMode = mode::kStored;
    element.ValueType = c.value_type;
    element.ValueTypeLength = c.length;
    element.InitialValue = Variant("initial");
    if (c.value_type == kVtText) {
      // For a text, the range bounds the character codes allowed; for a number, it bounds the
      // value.
      element.SetRange(0, Variant(std::int16_t{32}), Variant(std::int16_t{95}));
    } else {
      element.SetRange(0, Variant(0.0), Variant(100.0));
    }
  }
};

TEST_P(SavedMark, LoadsBackOnlyWhereItsValueFails) {
  const SavedMarkCase& c = GetParam();
  Shape(element_, c);
  element_.TransientValue = c.value;
  element_.SetRawStatusFlags(c.flags);
  com::MemoryPropertyBag saved;
  // Saving writes validity plus the mark. For example, 0x1006000 is saved unchanged, while a NaN
  // held as 0x1000000 is saved as 0x1002000.
  ASSERT_TRUE(element_.IPrivateDataElement_WriteToPropBag(saved, Variant()));
  EXPECT_EQ(saved.ReadProperty(std::string(kPath) + ".Flags", Variant()), Long(c.saved_flags));
  // Each saved set must pass the pre-load check, including an overlong text saved with its mark.
  EXPECT_EQ(CheckDataSetEntries(element_, saved, Context()).fault, std::nullopt);

  clsDataElement read;
  Shape(read, c);
  ASSERT_TRUE(read.IPrivateDataElement_ReadFromPropBag(saved, Context()));
  EXPECT_EQ(Show(read.TransientValue), Show(c.value));
  EXPECT_EQ(read.StatusFlags() & 0xF000, c.loaded_mark);

  // A second save from the loaded element gives the same value entry, with flags 0x1000000 plus
  // only the mark the load kept.
  com::MemoryPropertyBag again;
  ASSERT_TRUE(read.IPrivateDataElement_WriteToPropBag(again, Variant()));
  EXPECT_EQ(Show(again.ReadProperty(kPath, Variant())), Show(saved.ReadProperty(kPath, Variant())));
  EXPECT_EQ(again.ReadProperty(std::string(kPath) + ".Flags", Variant()),
            Long(0x1000000 | c.loaded_mark));
}

INSTANTIATE_TEST_SUITE_P(Table, SavedMark, ::testing::ValuesIn(kSavedMarks), RowName());

// Neither a device command with a stored entry, nor a stored element facing an empty bag, counts
// as present, and neither gets a fault.
TEST_F(PropertyBagRead, CheckSeesNoEntriesOfAnElementOutsideTheDataSet) {
  bag_.WriteProperty(kPath, Variant("hello"));
  element_.ElementMode = mode::kDeviceCommand;
  DataSetEntriesCheck check = CheckDataSetEntries(element_, bag_, Context());
  EXPECT_FALSE(check.present);
  EXPECT_FALSE(check.fault);

  com::MemoryPropertyBag empty;
  element_.ElementMode = mode::kStored;
  check = CheckDataSetEntries(element_, empty, Context());
  EXPECT_FALSE(check.present);
  EXPECT_FALSE(check.fault);
}

// ---- DTM variable fragment -------------------------------------------------------------

constexpr const char* kParameterDocument =
    "<fdt:DtmVariables xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    "<fdt:DtmVariable name=\"Par2\"/></fdt:DtmVariables>";

class DtmVariable : public ElementFixture {
 protected:
  DtmVariable() {
    element_.Name = kPath;
    element_.ValueType = kVtDouble;
    element_.Description = "Travel";
    // Read command 130 and write command -1 go with the readAccess "True" and writeAccess "False"
    // that WritesValueAccessAndStatus expects.
    element_.HARTParamReadCommand = 130;
    element_.HARTParamWriteCommand = -1;
  }
  xml::Node Node() { return document_.DocumentElement().FirstChild("fdt:DtmVariable"); }
  // The display text sits under DtmVariable, then Value, then Display.
  xml::Node Display() { return Node().FirstChild("fdt:Value").FirstChild("fdt:Display"); }
  std::string Attr(const xml::Node& node, const std::string& name) {
    return node.Attribute(name).value_or("(absent)");
  }
  // A variable node as the frame hands it over for reading.
  xml::Node Given(const std::string& markup) {
    // Replaces document_ with a list that holds only the given markup, so Node then finds the
    // first variable in it.
    document_ =
        xml::Document::Parse("<fdt:DtmVariables xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">" +
                             markup + "</fdt:DtmVariables>");
    return Node();
  }
  bool Read(const xml::Node& node) {
    return element_.IPrivateDataElement_ReadFromDtmVariable(node, Context());
  }
  xml::Document document_ = xml::Document::Parse(kParameterDocument);
};

TEST_F(DtmVariable, WritesValueAccessAndStatus) {
  element_.TransientValue = Variant(12.5);
  element_.nUnit = 57;
  element_.SetValidity(true);
  services_.locale->Set(com::Locale::German());
  EXPECT_TRUE(element_.IPrivateDataElement_WriteToDtmVariable(Node(), Context()));
  EXPECT_EQ(Attr(Node(), "descriptor"), "Travel");
  // The node says "ok" because validity was set above; rows that never set it get "invalid".
  EXPECT_EQ(Attr(Node(), "statusFlag"), "ok");
  const xml::Node value = Node().FirstChild("fdt:Value");
  EXPECT_EQ(Attr(value, "readAccess"), "True");
  EXPECT_EQ(Attr(value, "writeAccess"), "False");
  // A point whatever the locale, the unit right behind it.
  EXPECT_EQ(Attr(Display(), "string"), "12.5[%]");
}

struct DisplayCase {
  const char* name;
  std::int32_t value_type;
  Variant value;
  std::uint8_t unit;
  const char* display;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

// Single and Double show their unit in brackets right after the value, with empty brackets for
// unit 0. Other types show the bare value, and Null shows nothing. 1e20 is written as "1E+20".
const DisplayCase kDtmDisplays[] = {
    {"DoubleWithoutUnit", kVtDouble, Variant(-0.25), 0, "-0.25[]"},
    {"SingleSevenDigits", kVtSingle, Variant(0.1f), 49, "0.1[mm]"},
    {"DoubleLarge", kVtDouble, Variant(1e20), 0, "1E+20[]"},
    {"Text", kVtText, Variant("ABC"), 0, "ABC"},
    {"Integer", kVtInt16, Int16(-3), 0, "-3"},
    {"BytesAsHex", kVtBytes, Variant(com::ByteArray{0x01, 0xAB}), 0, "01AB"},
    {"NullAsNothing", kVtUInt16, Variant::Null(), 0, ""},
};

class DtmVariableDisplay : public DtmVariable, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DtmVariableDisplay, DisplayText) {
  const DisplayCase& c = GetParam();
  services_.locale->Set(com::Locale::German());
  element_.ValueType = c.value_type;
  element_.TransientValue = c.value;
  element_.nUnit = c.unit;
  element_.IPrivateDataElement_WriteToDtmVariable(Node(), Context());
  EXPECT_EQ(Attr(Display(), "string"), c.display);
  // Validity is never set in these rows, so each node says "invalid".
  EXPECT_EQ(Attr(Node(), "statusFlag"), "invalid");
}

INSTANTIATE_TEST_SUITE_P(Table, DtmVariableDisplay, ::testing::ValuesIn(kDtmDisplays), RowName());

// "12.5[%]" reads back as 12.5 with unit 57, the code that WritesValueAccessAndStatus writes as
// "[%]", so the bracket text is looked up as a unit. The descriptor and "ok" status are taken too.
TEST_F(DtmVariable, ReadsValueUnitDescriptorAndStatus) {
  services_.locale->Set(com::Locale::German());
  const xml::Node node = Given(
      "<fdt:DtmVariable name=\"Par2\" descriptor=\"Stroke\" statusFlag=\"ok\">"
      "<fdt:Value><fdt:Display string=\"12.5[%]\"/></fdt:Value></fdt:DtmVariable>");
  EXPECT_TRUE(Read(node));
  EXPECT_EQ(element_.TransientValue, Variant(12.5));
  EXPECT_EQ(element_.nUnit, 57);
  EXPECT_EQ(element_.Description, "Stroke");
  EXPECT_TRUE(element_.Validity());
}

// 12.25 rounded to the format "0.0" gives 12.3, and "[mm]" gives unit 49, the code the display
// rows show as "[mm]".
TEST_F(DtmVariable, ReadRoundsToTheFormat) {
  element_.ValueFormat = "0.0";
  const xml::Node node = Given(
      "<fdt:DtmVariable name=\"Par2\"><fdt:Value><fdt:Display string=\"12.25[mm]\"/>"
      "</fdt:Value></fdt:DtmVariable>");
  EXPECT_TRUE(Read(node));
  EXPECT_EQ(element_.TransientValue, Variant(12.3));
  EXPECT_EQ(element_.nUnit, 49);
}

// The node is named Par2, which does not match this element, so the read returns false and takes
// neither the descriptor nor the status.
TEST_F(DtmVariable, NodeOfAnotherElementChangesNothing) {
  element_.Name = "XX130Tr1/XPar2";
  element_.TransientValue = Variant(1.0);
  const xml::Node node = Given(
      "<fdt:DtmVariable name=\"Par2\" descriptor=\"Stroke\" statusFlag=\"ok\">"
      "<fdt:Value><fdt:Display string=\"12.5[%]\"/></fdt:Value></fdt:DtmVariable>");
  EXPECT_FALSE(Read(node));
  EXPECT_EQ(element_.TransientValue, Variant(1.0));
  EXPECT_EQ(element_.Description, "Travel");
  EXPECT_FALSE(element_.Validity());
}

// Without a Display the read fails, yet the descriptor and status are still taken: Description
// becomes "" and validity false, while the value stays.
TEST_F(DtmVariable, WithoutDisplayOnlyDescriptorAndStatusAreTaken) {
  element_.TransientValue = Variant(1.0);
  element_.SetValidity(true);
  const xml::Node node = Given(
      "<fdt:DtmVariable name=\"Par2\" descriptor=\"\" statusFlag=\"invalid\"><fdt:Value/>"
      "</fdt:DtmVariable>");
  EXPECT_FALSE(Read(node));
  EXPECT_EQ(element_.TransientValue, Variant(1.0));
  EXPECT_EQ(element_.Description, "");
  EXPECT_FALSE(element_.Validity());
}

// "abc" does not convert to UInt16 and "maybe" is not a known status, so both the value and the
// validity stay.
TEST_F(DtmVariable, UnconvertibleTextAndUnknownStatusChangeNothing) {
  element_.ValueType = kVtUInt16;
  element_.TransientValue = Long(3);
  element_.SetValidity(true);
  const xml::Node node = Given(
      "<fdt:DtmVariable name=\"Par2\" statusFlag=\"maybe\"><fdt:Value>"
      "<fdt:Display string=\"abc\"/></fdt:Value></fdt:DtmVariable>");
  EXPECT_FALSE(Read(node));
  EXPECT_EQ(element_.TransientValue, Long(3));
  EXPECT_TRUE(element_.Validity());
}

// A Display without a string attribute counts as a failed read and leaves the value.
TEST_F(DtmVariable, MissingStringAttributeChangesNothing) {
  element_.TransientValue = Variant(1.0);
  const xml::Node node = Given(
      "<fdt:DtmVariable name=\"Par2\"><fdt:Value><fdt:Display/></fdt:Value></fdt:DtmVariable>");
  EXPECT_FALSE(Read(node));
  EXPECT_EQ(element_.TransientValue, Variant(1.0));
}

struct DtmRoundTripCase {
  const char* name;
  std::int32_t value_type;
  Variant value;
  std::uint8_t unit;
};

void PrintTo(const DtmRoundTripCase& c, std::ostream* os) { *os << c.name; }

const DtmRoundTripCase kDtmRoundTrips[] = {
    {"FloatWithUnit", kVtSingle, Variant(0.1f), 49},
    // Written as "12.5[]": reads back without a unit instead of failing.
    {"FloatWithoutUnit", kVtDouble, Variant(12.5), 0},
    {"Bytes", kVtBytes, Variant(com::ByteArray{0x01, 0xAB}), 0},
    {"Text", kVtText, Variant("TV-101"), 0},
    {"Long", kVtInt32, Long(-70000), 0},
    {"Date", kVtDate, Variant::Date(43895), 0},
};

class DtmVariableRoundTrip : public DtmVariable,
                             public ::testing::WithParamInterface<DtmRoundTripCase> {};

TEST_P(DtmVariableRoundTrip, WrittenNodeReadsBack) {
  const DtmRoundTripCase& c = GetParam();
  // Each row is written and read back under both locales, so the display text must parse the same
  // whatever the decimal sign.
  for (const com::Locale* locale : {&com::Locale::English(), &com::Locale::German()}) {
    services_.locale->Set(*locale);
    document_ = xml::Document::Parse(kParameterDocument);
    element_.ValueType = c.value_type;
    element_.TransientValue = c.value;
    element_.nUnit = c.unit;
    element_.IPrivateDataElement_WriteToDtmVariable(Node(), Context());
    // The value and unit are cleared to Empty and 200 after the write, so a read that took nothing
    // cannot pass.
    element_.TransientValue = Variant();
    element_.nUnit = 200;
    EXPECT_TRUE(Read(Node()));
    EXPECT_EQ(element_.TransientValue, c.value) << Show(element_.TransientValue);
    // Only float types carry a unit in their display text, so only their unit is checked.
    if (c.value_type == kVtSingle || c.value_type == kVtDouble) {
      EXPECT_EQ(element_.nUnit, c.unit);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DtmVariableRoundTrip, ::testing::ValuesIn(kDtmRoundTrips),
                         RowName());

// ---- Documentation fragment ---------------------------------------------------------------

class DocVariable : public ElementFixture {
 protected:
  DocVariable() {
    element_.Name = kPath;
    element_.ValueType = kVtDouble;
    element_.Prompt = "Stroke";
    element_.Description = "Valve stroke";
    element_.TransientValue = Variant(12.5);
  }
  // A documentation document whose variables carry these ids.
  void Load(const std::vector<std::string>& ids) {
    std::string markup =
        "<Documentation xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><DocumentVariables>";
    for (const std::string& id : ids) markup += "<DocumentVariable fdt:nodeId=\"" + id + "\"/>";
    markup += "</DocumentVariables></Documentation>";
    document_ = xml::Document::Parse(markup);
  }
  xml::Node Variables() { return document_.DocumentElement().FirstChild("DocumentVariables"); }
  // The node the runtime hands over: new, at the end of the list.
  xml::Node NewNode() { return Variables().AddElement("DocumentVariable"); }
  bool Write(clsDataElement& element) {
    return element.IPrivateDataElement_WriteToDocVariable(NewNode(), Context());
  }
  // Ids in document order, with "-" for a node without fdt:nodeId, such as one that was never
  // placed.
  std::vector<std::string> Ids() {
    std::vector<std::string> ids;
    for (const xml::Node& node : Variables().Children()) {
      ids.push_back(node.Attribute("fdt:nodeId").value_or("-"));
    }
    return ids;
  }
  xml::Node ById(const std::string& id) {
    for (const xml::Node& node : Variables().Children()) {
      if (node.Attribute("fdt:nodeId") == id) return node;
    }
    return {};
  }
  xml::Document document_;
};

// With N5 already present, copies go after it as N5.1 and then N5.2, each numbered on from the
// last copy.
TEST_F(DocVariable, CopiesOfOneNumberAreCountedOn) {
  Load({"N3", "N5", "N7"});
  element_.SortOrder = 5;
  ASSERT_TRUE(Write(element_));
  clsDataElement second;
  second.SortOrder = 5;
  second.ValueType = kVtText;
  second.TransientValue = Variant("second");
  ASSERT_TRUE(Write(second));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"N3", "N5", "N5.1", "N5.2", "N7"}));
  EXPECT_EQ(ById("N5.2").Attribute("fdt:display"), "second");
}

// No N6 exists, so the new node goes just before N7, the next higher number, and gets the
// element's prompt, description, display and status.
TEST_F(DocVariable, NewNumberGoesBeforeTheNextHigher) {
  Load({"N3", "N7"});
  element_.SortOrder = 6;
  ASSERT_TRUE(Write(element_));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"N3", "N6", "N7"}));
  const xml::Node node = ById("N6");
  EXPECT_EQ(node.Attribute("fdt:name"), "Stroke");
  EXPECT_EQ(node.Attribute("fdt:descriptor"), "Valve stroke");
  EXPECT_EQ(node.Attribute("fdt:display"), "12.5");
  EXPECT_EQ(node.Attribute("fdt:statusFlag"), "invalid");
}

// A number above every id puts the node at the end of the list.
TEST_F(DocVariable, HighestNumberGoesToTheEnd) {
  Load({"N3", "N5"});
  element_.SortOrder = 9;
  element_.SetValidity(true);
  ASSERT_TRUE(Write(element_));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"N3", "N5", "N9"}));
  EXPECT_EQ(ById("N9").Attribute("fdt:statusFlag"), "ok");
}

// SortOrder 0 gives no place: the node is filled in, but it gets no id and stays where it was
// added.
TEST_F(DocVariable, WithoutPlaceTheNodeIsWrittenWhereItIs) {
  Load({"N3"});
  element_.SortOrder = 0;
  const xml::Node node = NewNode();
  ASSERT_TRUE(element_.IPrivateDataElement_WriteToDocVariable(node, Context()));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"N3", "-"}));
  EXPECT_EQ(node.Attribute("fdt:name"), "Stroke");
  EXPECT_EQ(node.Attribute("fdt:display"), "12.5");
}

// A node outside DocumentVariables cannot be placed, so the write fails without setting its
// attributes or adding any id.
TEST_F(DocVariable, NodeOutsideTheListFindsNoPlace) {
  Load({"N3", "N5"});
  element_.SortOrder = 9;
  const xml::Node node = document_.DocumentElement().AddElement("DocumentVariable");
  EXPECT_FALSE(element_.IPrivateDataElement_WriteToDocVariable(node, Context()));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"N3", "N5"}));
  EXPECT_EQ(node.Attribute("fdt:name"), std::nullopt);
}

// With no numbered nodes to place against, the write fails and the node stays unfilled.
TEST_F(DocVariable, EmptyListFindsNoPlace) {
  Load({});
  element_.SortOrder = 1;
  const xml::Node node = document_.DocumentElement().AddElement("DocumentVariable");
  EXPECT_FALSE(element_.IPrivateDataElement_WriteToDocVariable(node, Context()));
  EXPECT_EQ(node.Attribute("fdt:name"), std::nullopt);
}

// "Nx" has no number after N, so placing fails, and the node Write added stays in the list without
// an id.
TEST_F(DocVariable, MalformedIdFindsNoPlace) {
  Load({"N3", "Nx"});
  element_.SortOrder = 5;
  EXPECT_FALSE(Write(element_));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"N3", "Nx", "-"}));
}

struct DocDisplayCase {
  const char* name;
  std::int32_t value_type;
  const char* format;
  const char* list;
  bool bits;
  std::uint8_t unit;
  Variant value;
  const char* english;
  const char* german;
};

void PrintTo(const DocDisplayCase& c, std::ostream* os) { *os << c.name; }

// Without a format, a float shows at most three decimals but at least one (1.235, 2.0). A format
// fixes the digits, rounding half away from zero (12.25 gives 12.3), and the decimal sign follows
// the locale. A unit follows after a blank. Value lists map the value to its text, and bit lists
// mark each bit. An enum above the Long range is read as the signed Long with the same bits, so
// 2147483648 sets bit 31 and 4294967295 matches -1.
const DocDisplayCase kDocDisplays[] = {
    {"FloatDefaultFormat", kVtDouble, "", "", false, 0, Variant(12.5), "12.5", "12,5"},
    {"FloatDefaultFormatRounds", kVtDouble, "", "", false, 0, Variant(1.23456), "1.235", "1,235"},
    {"FloatDefaultFormatOneDecimal", kVtSingle, "", "", false, 0, Variant(2.0f), "2.0", "2,0"},
    {"FloatOwnFormatAndUnit", kVtDouble, "0.00", "", false, 57, Variant(12.5), "12.50 [%]",
     "12,50 [%]"},
    {"FloatHalfAwayFromZero", kVtSingle, "0.0", "", false, 49, Variant(12.25f), "12.3 [mm]",
     "12,3 [mm]"},
    {"ValueListText", kVtUInt8, "", "0:Off|1:On", false, 0, Byte(1), "On", "On"},
    {"BitList", kVtUInt16, "", "0:A|1:B", true, 0, Long(2), "[ ] A, [x] B", "[ ] A, [x] B"},
    {"EnumAboveLongAsSignedBits", kVtEnum, "", "0:A|31:Top", true, 0, Variant(2147483648.0),
     "[ ] A, [x] Top", "[ ] A, [x] Top"},
    {"EnumAllBitsIsMinusOne", kVtEnum, "", "-1:All|0:None", false, 0, Variant(4294967295.0), "All",
     "All"},
    {"EnumWithinLong", kVtEnum, "", "0:None|5:Five", false, 0, Variant(5.0), "Five", "Five"},
    {"IntegerWithoutList", kVtInt16, "", "", false, 0, Int16(-3), "-3", "-3"},
    {"TextWithListShowsText", kVtText, "", "0:Off", false, 0, Variant("ABC"), "ABC", "ABC"},
    {"BytesAsHex", kVtBytes, "", "", false, 0, Variant(com::ByteArray{0x01, 0xAB}), "01AB", "01AB"},
    {"NullShowsNothing", kVtDouble, "", "", false, 57, Variant::Null(), "", ""},
    // No format applies to what is no finite number: the pages' words.
    {"NotANumberWithUnit", kVtSingle, "0.0", "", false, 49,
     Variant(std::numeric_limits<float>::quiet_NaN()), "NaN [mm]", "NaN [mm]"},
    {"InfinityOwnFormat", kVtSingle, "0", "", false, 0,
     Variant(std::numeric_limits<float>::infinity()), "Inf", "Inf"},
    {"MinusInfinityDefaultFormat", kVtDouble, "", "", false, 57,
     Variant(-std::numeric_limits<double>::infinity()), "-Inf [%]", "-Inf [%]"},
};

class DocVariableDisplay : public DocVariable,
                           public ::testing::WithParamInterface<DocDisplayCase> {};

TEST_P(DocVariableDisplay, DisplayText) {
  const DocDisplayCase& c = GetParam();
  element_.ValueType = c.value_type;
  element_.ValueFormat = c.format;
  element_.ValueList = c.list;
  element_.bBitEncoding = c.bits;
  element_.nUnit = c.unit;
  element_.TransientValue = c.value;
  // SortOrder 0 keeps the node unplaced, so the write succeeds even in the empty list loaded
  // below.
  element_.SortOrder = 0;
  for (const auto& [locale, expected] : {std::pair{&com::Locale::English(), c.english},
                                         std::pair{&com::Locale::German(), c.german}}) {
    services_.locale->Set(*locale);
    // A fresh empty document for each locale, so each write gets its own new node.
    Load({});
    const xml::Node node = NewNode();
    ASSERT_TRUE(element_.IPrivateDataElement_WriteToDocVariable(node, Context()));
    EXPECT_EQ(node.Attribute("fdt:display"), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DocVariableDisplay, ::testing::ValuesIn(kDocDisplays), RowName());

}  // namespace
}  // namespace dtm::testing::element
