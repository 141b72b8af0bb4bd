// Saving and loading the instance data set through the frame's property
// bag, with its protocol.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "component/datamodel/data_element.h"
#include "component/ui/framework/ctl_monitor.h"
#include "platform/com/error.h"
#include "platform/com/property_bag.h"
#include "tests/component/dtm/dtm_fixture.h"

namespace dtm::testing {
namespace {

class DtmDataSet : public DtmFixture {
 protected:
  std::shared_ptr<clsDataElement> Element(DTMMain& dtm, const std::string& path) {
    return std::dynamic_pointer_cast<clsDataElement>(dtm.Context().Parameters().Item(path));
  }
  std::shared_ptr<DTMMain> NewDtm() {
    std::shared_ptr<com::ClassFactory> factory;
    library_.DllGetClassObject(Library::Classes()[0].clsid, factory);
    return std::dynamic_pointer_cast<DTMMain>(factory->CreateInstance());
  }
  std::shared_ptr<ctlMonitor> OpenMonitor(DTMMain& dtm) {
    auto monitor = std::make_shared<ctlMonitor>();
    dtm.Context().GUIMan().RegisterGUI("mon", monitor, true);
    dtm.SetMonitorInvokeID("mon");
    if (!dtm.Context().Dictionary().Document()) {
      dtm.Context().Dictionary().Load(dtm.Context(), "DTMDictionary");
    }
    dtm.Context().Dictionary().SelectLanguage(9);
    monitor->FillPhraseTable(dtm.Context());
    return monitor;
  }
  static std::vector<std::string> Lines(const ctlMonitor& monitor) {
    return {monitor.Lines().begin(), monitor.Lines().end()};
  }
  com::MemoryPropertyBag bag_;
};

TEST_F(DtmDataSet, SaveHoldsTheDataSetElementsAndNothingElseInCollectionOrder) {
  SetUpInstance();
  // Left from an earlier save: must not outlive this one.
  bag_.WriteProperty("SC132Inx1", com::Variant(std::int16_t{254}));
  dtm_->Class_WriteProperties(bag_);
  const auto& entries = bag_.Entries();
  ASSERT_EQ(entries.size(), 348u);  // 116 elements, three entries each
  const char* const first[] = {"~/Tag", "~/Tag.Unit", "~/Tag.Flags", "~/Address",
                               "~/Address.Unit", "~/Address.Flags", "UC000/ManuId"};
  for (std::size_t i = 0; i < std::size(first); ++i) EXPECT_EQ(entries[i].first, first[i]);
  EXPECT_EQ(entries[345].first, "SC133Inx2");
  EXPECT_EQ(entries[347].first, "SC133Inx2.Flags");
  // Device commands and values of the moment are no part of it.
  for (const char* name : {"SC132Inx1", "SC132Inx1.Unit", "DataStatus"}) {
    EXPECT_FALSE(bag_.Contains(name)) << name;
  }
}

TEST_F(DtmDataSet, SaveAndLoadRoundTripTheDataSet) {
  SetUpInstance();
  // Edits as a page makes them, so related elements follow.
  auto edit = [&](const std::string& path, const com::Variant& value) {
    Element(*dtm_, path)->TransientValue = value;
    dtm_->Context().Parameters().NotifyChanged(Element(*dtm_, path), "");
  };
  edit("UC013/Descr", com::Variant("SAVED TEXT"));
  edit("SC128Tr2/Par2", com::Variant(33.5f));
  edit("~/Address", com::Variant(std::uint8_t{7}));
  dtm_->Class_WriteProperties(bag_);

  auto loaded = NewDtm();
  loaded->Class_ReadProperties(bag_);
  for (const DataElementPtr& item : dtm_->Context().Parameters().Elements()) {
    if ((item->IPrivateDataElement_ElementMode() & mode::kStored) == 0) continue;
    const std::string name = item->IPrivateDataElement_Name();
    SCOPED_TRACE(name);
    const auto saved = std::dynamic_pointer_cast<clsDataElement>(item);
    const auto back = Element(*loaded, name);
    EXPECT_EQ(back->TransientValue, saved->TransientValue);
    EXPECT_EQ(back->nUnit, saved->nUnit);
    EXPECT_EQ(back->Validity(), saved->Validity());
  }
  EXPECT_EQ(Element(*loaded, "UC013/Descr")->TransientValue, com::Variant("SAVED TEXT"));
  EXPECT_EQ(Element(*loaded, "SC128Tr2/Par2")->TransientValue, com::Variant(33.5f));
  EXPECT_EQ(Element(*loaded, "DataStatus")->TransientValue, com::Variant(std::int16_t{0}));
}

// The instance holds ten characters of the tag, the device eight: the
// device's tag keeps all ten with its input error rather than cut them,
// and a saved set must load back as it was, mark and all.
TEST_F(DtmDataSet, TenCharacterInstanceTagLoadsBackWithItsMark) {
  SetUpInstance();
  Element(*dtm_, "~/Tag")->TransientValue = com::Variant("ABCDEFGHIJ");
  dtm_->Context().Parameters().NotifyChanged(Element(*dtm_, "~/Tag"), "");
  ASSERT_EQ(Element(*dtm_, "UC013/Tag")->StatusFlags() & 0xF000, 0x5000);
  ASSERT_EQ(dtm_->Context().Parameters().DataSetState(), 2);
  dtm_->Class_WriteProperties(bag_);
  EXPECT_EQ(bag_.ReadProperty("UC013/Tag", com::Variant()), com::Variant("ABCDEFGHIJ"));
  EXPECT_EQ(bag_.ReadProperty("UC013/Tag.Flags", com::Variant()),
            com::Variant(std::int32_t{0x1005000}));

  auto loaded = NewDtm();
  loaded->Class_ReadProperties(bag_);
  EXPECT_EQ(Element(*loaded, "UC013/Tag")->TransientValue, com::Variant("ABCDEFGHIJ"));
  EXPECT_EQ(Element(*loaded, "~/Tag")->TransientValue, com::Variant("ABCDEFGHIJ"));
  EXPECT_EQ(Element(*loaded, "UC013/Tag")->StatusFlags() & 0xF000, 0x5000);
  EXPECT_EQ(Element(*loaded, "~/Tag")->StatusFlags() & 0xF000, 0);
  EXPECT_EQ(loaded->Context().Parameters().DataSetState(), 2);

  // Saved again, the set is the same.
  com::MemoryPropertyBag again;
  loaded->Class_WriteProperties(again);
  EXPECT_EQ(again.Entries(), bag_.Entries());
}

// The marks a page leaves beside a value it refused a typed text for, saved
// while the field showed it, go at the load: each value passes its own
// check, so the set loads consistent (the polling address's mirror among
// the rules that run on a load), and saves again as a set without marks.
TEST_F(DtmDataSet, MarksSavedBesideSoundValuesGoAtTheLoad) {
  const struct {
    const char* path;
    std::int32_t mark;
  } cases[] = {{"~/Address", 0x2000},    {"UC013/Tag", 0x6000}, {"UC013/Date", 0x2000},
               {"SC128Tr3/Par4", 0x4000}, {"SC138T1", 0x6000},  {"SC130Tr2/Par1", 0x2000}};
  SetUpInstance();
  com::MemoryPropertyBag unmarked;
  dtm_->Class_WriteProperties(unmarked);
  for (const auto& c : cases) {
    const auto element = Element(*dtm_, c.path);
    element->SetStatusFlags(element->StatusFlags() | c.mark);
  }
  dtm_->Class_WriteProperties(bag_);
  ASSERT_NE(bag_.Entries(), unmarked.Entries());
  auto loaded = NewDtm();
  loaded->Class_ReadProperties(bag_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Element(*loaded, c.path)->StatusFlags() & 0xF000, 0);
  }
  EXPECT_EQ(loaded->Context().Parameters().DataSetState(), 1);
  com::MemoryPropertyBag again;
  loaded->Class_WriteProperties(again);
  EXPECT_EQ(again.Entries(), unmarked.Entries());
}

// A device tag the packed coding cannot carry beside a fitting instance
// tag: the device's tag takes the instance's at the load, and the mark its
// own value earned goes with that value.
TEST_F(DtmDataSet, DeviceTagMarkGoesWithTheValueTheInstanceTagReplaces) {
  SetUpInstance();
  dtm_->Class_WriteProperties(bag_);
  bag_.WriteProperty("~/Tag", com::Variant("4625_1"));
  bag_.WriteProperty("UC013/Tag", com::Variant("valve_a1"));
  auto loaded = NewDtm();
  loaded->Class_ReadProperties(bag_);
  EXPECT_EQ(Element(*loaded, "UC013/Tag")->TransientValue, com::Variant("4625_1"));
  EXPECT_EQ(Element(*loaded, "UC013/Tag")->StatusFlags() & 0xF000, 0);
  EXPECT_EQ(Element(*loaded, "~/Tag")->StatusFlags() & 0xF000, 0);
  EXPECT_EQ(loaded->Context().Parameters().DataSetState(), 1);
}

// An eight-character tag saved with the too-long mark is what the DTM
// saves while the tag's field shows a refused longer entry: the tag fits,
// so the mark goes at the load.
TEST_F(DtmDataSet, TooLongMarkBesideAFittingTagGoesAtTheLoad) {
  SetUpInstance();
  dtm_->Class_WriteProperties(bag_);
  bag_.WriteProperty("~/Tag", com::Variant("ABCDEFGH"));
  bag_.WriteProperty("UC013/Tag", com::Variant("ABCDEFGH"));
  bag_.WriteProperty("UC013/Tag.Flags", com::Variant(std::int32_t{0x1005000}));
  auto loaded = NewDtm();
  loaded->Class_ReadProperties(bag_);
  EXPECT_EQ(Element(*loaded, "UC013/Tag")->TransientValue, com::Variant("ABCDEFGH"));
  EXPECT_EQ(Element(*loaded, "UC013/Tag")->StatusFlags() & 0xF000, 0);
  EXPECT_EQ(loaded->Context().Parameters().DataSetState(), 1);
}

// A text edited into a saved set without a mark is judged as a typed one
// is: characters its element refuses mark it (and the device's tag, which
// takes the instance's tag), and the set reads as inconsistent.
struct UnmarkedTextCase {
  const char* name;
  const char* path;
  const char* text;
  std::vector<std::pair<const char*, std::int32_t>> marks;  // element, input error
  std::int32_t data_set_state;
};

const UnmarkedTextCase kUnmarkedTexts[] = {
    {"LowerCaseInstanceTag", "~/Tag", "valve_a1", {{"~/Tag", 0x6000}, {"UC013/Tag", 0x6000}}, 2},
    {"InstanceTagBeyondThePackedCharacters", "~/Tag", "VALVE~\xC3\x89" "1",
     {{"~/Tag", 0x6000}, {"UC013/Tag", 0x6000}}, 2},
    {"LowerCaseDeviceTag", "UC013/Tag", "valve_a1", {{"UC013/Tag", 0x6000}}, 2},
    {"LowerCaseMessage", "UC012", "hello world", {{"UC012", 0x6000}}, 2},
    {"LowerCaseCurveText", "SC138T5", "my curve", {{"SC138T5", 0x6000}}, 2},
    {"GoodMessage", "UC012", "HELLO WORLD", {{"UC012", 0}}, 1},
    {"EmptyMessage", "UC012", "", {{"UC012", 0}}, 1},
};

class DtmUnmarkedText : public DtmDataSet,
                        public ::testing::WithParamInterface<UnmarkedTextCase> {};

TEST_P(DtmUnmarkedText, LoadsMarkedAsATypedTextWouldBe) {
  const UnmarkedTextCase& c = GetParam();
  SetUpInstance();
  dtm_->Class_WriteProperties(bag_);
  bag_.WriteProperty(c.path, com::Variant(c.text));
  if (std::string(c.path) == "UC013/Tag") bag_.WriteProperty("~/Tag", com::Variant(c.text));
  auto loaded = NewDtm();
  loaded->Class_ReadProperties(bag_);
  for (const auto& [path, mark] : c.marks) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Element(*loaded, path)->StatusFlags() & 0xF000, mark);
    EXPECT_EQ(Element(*loaded, path)->TransientValue, com::Variant(c.text));
  }
  EXPECT_EQ(loaded->Context().Parameters().DataSetState(), c.data_set_state);
}

INSTANTIATE_TEST_SUITE_P(Table, DtmUnmarkedText, ::testing::ValuesIn(kUnmarkedTexts),
                         [](const auto& i) { return std::string(i.param.name); });

// The instance's tag has no field: its mark goes once the device's tag,
// typed anew, brings it a fitting value.
TEST_F(DtmDataSet, ALoadedTagMarkGoesWhenTheTagIsTypedAnew) {
  SetUpInstance();
  dtm_->Class_WriteProperties(bag_);
  bag_.WriteProperty("~/Tag", com::Variant("valve_a1"));
  auto loaded = NewDtm();
  loaded->Class_ReadProperties(bag_);
  ASSERT_EQ(loaded->Context().Parameters().DataSetState(), 2);

  // As the tag's field takes a typed text: its own check, then the notice.
  const auto device_tag = Element(*loaded, "UC013/Tag");
  device_tag->SetStatusFlags(device_tag->StatusFlags() & ~0xF000);
  device_tag->TransientValue = com::Variant("VALVE_A1");
  loaded->Context().Parameters().NotifyChanged(device_tag, "");
  EXPECT_EQ(Element(*loaded, "~/Tag")->TransientValue, com::Variant("VALVE_A1"));
  EXPECT_EQ(Element(*loaded, "~/Tag")->StatusFlags() & 0xF000, 0);
  EXPECT_EQ(loaded->Context().Parameters().DataSetState(), 1);
}

// Not-a-number and the infinities in a data set are no values to send:
// they load marked, and the data set reads as inconsistent.
struct NonFiniteCase {
  const char* name;
  float value;
  std::int32_t mark;
};

const NonFiniteCase kNonFiniteCases[] = {
    {"NotANumber", std::numeric_limits<float>::quiet_NaN(), 0x2000},
    {"Infinity", std::numeric_limits<float>::infinity(), 0x4000},
    {"MinusInfinity", -std::numeric_limits<float>::infinity(), 0x4000},
};

class DtmNonFiniteInDataSet : public DtmDataSet,
                              public ::testing::WithParamInterface<NonFiniteCase> {};

TEST_P(DtmNonFiniteInDataSet, LoadsMarkedAndSavesBackAlike) {
  SetUpInstance();
  dtm_->Class_WriteProperties(bag_);
  bag_.WriteProperty("SC128Tr2/Par2", com::Variant(GetParam().value));
  auto loaded = NewDtm();
  loaded->Class_ReadProperties(bag_);
  EXPECT_EQ(Element(*loaded, "SC128Tr2/Par2")->StatusFlags() & 0xF000, GetParam().mark);
  EXPECT_EQ(loaded->Context().Parameters().DataSetState(), 2);

  com::MemoryPropertyBag saved;
  loaded->Class_WriteProperties(saved);
  EXPECT_EQ(saved.ReadProperty("SC128Tr2/Par2.Flags", com::Variant()),
            com::Variant(std::int32_t{0x1000000 | GetParam().mark}));
  auto again = NewDtm();
  again->Class_ReadProperties(saved);
  EXPECT_EQ(Element(*again, "SC128Tr2/Par2")->StatusFlags() & 0xF000, GetParam().mark);
}

INSTANTIATE_TEST_SUITE_P(Table, DtmNonFiniteInDataSet, ::testing::ValuesIn(kNonFiniteCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DtmDataSet, PlantedDeviceCommandEntryHasNoEffect) {
  SetUpInstance();
  dtm_->Class_WriteProperties(bag_);
  // 254 would make the zero-point button send a cold start.
  bag_.WriteProperty("SC132Inx1", com::Variant(std::int16_t{254}));
  bag_.WriteProperty("SC132Inx1.Flags", com::Variant(std::int32_t{0}));
  auto loaded = NewDtm();
  loaded->Class_ReadProperties(bag_);
  EXPECT_EQ(Element(*loaded, "SC132Inx1")->TransientValue, com::Variant(std::int16_t{1}));
  EXPECT_TRUE(Element(*loaded, "SC132Inx1")->Validity());
}

// Bags a load refuses, each named with its origin, before anything is taken.
struct RefusedBagCase {
  const char* name;
  std::function<void(com::MemoryPropertyBag&)> spoil;  // on a bag this component saved
  const char* description;
};

const RefusedBagCase kRefusedBags[] = {
    {"Empty", [](com::MemoryPropertyBag& bag) { bag.Clear(); },
     "set.xml: an empty data set, without any entry"},
    {"Foreign",
     [](com::MemoryPropertyBag& bag) {
       bag.Clear();
       bag.WriteProperty("Valve/Stroke", com::Variant(12.0));
     },
     "set.xml: a data set of another component (its entry Valve/Stroke is none of this "
     "component's)"},
    {"ForeignEntryAmongOurs",
     [](com::MemoryPropertyBag& bag) { bag.WriteProperty("Valve/Stroke", com::Variant(12.0)); },
     "set.xml: a data set of another component (its entry Valve/Stroke is none of this "
     "component's)"},
    {"OnlyEntriesOutsideTheDataSet",
     [](com::MemoryPropertyBag& bag) {
       bag.Clear();
       bag.WriteProperty("SC132Inx1", com::Variant(std::int16_t{254}));
     },
     "set.xml: a data set of another component (none of its entries belongs to this component's "
     "data set)"},
    {"DateAsALong",
     [](com::MemoryPropertyBag& bag) {
       bag.WriteProperty("UC013/Date", com::Variant(std::int32_t{16777216}));
     },
     "set.xml: entry UC013/Date: Long 16777216 is no date"},
    {"ByteBeyondItsRange",
     [](com::MemoryPropertyBag& bag) {
       bag.WriteProperty("SC130Tr1/Par2", com::Variant(std::int32_t{300}));
     },
     "set.xml: entry SC130Tr1/Par2: Long 300 is no whole number from 0 to 255"},
    {"ByteAsText",
     [](com::MemoryPropertyBag& bag) { bag.WriteProperty("SC130Tr1/Par2", com::Variant("hello")); },
     "set.xml: entry SC130Tr1/Par2: String \"hello\" is no whole number from 0 to 255"},
    // A value of a type the DTM never writes for its element: a Boolean would
    // go to the device as -1, a text would be read as a number.
    {"BooleanInASingle",
     [](com::MemoryPropertyBag& bag) { bag.WriteProperty("SC128Tr2/Par2", com::Variant(true)); },
     "set.xml: entry SC128Tr2/Par2: Boolean True is no Single number"},
    {"TextInASingle",
     [](com::MemoryPropertyBag& bag) { bag.WriteProperty("SC128Tr2/Par2", com::Variant("15.0")); },
     "set.xml: entry SC128Tr2/Par2: String \"15.0\" is no Single number"},
    {"NumberAsAText",
     [](com::MemoryPropertyBag& bag) {
       bag.WriteProperty("UC013/Descr", com::Variant(std::int32_t{42}));
     },
     "set.xml: entry UC013/Descr: Long 42 is no text"},
    {"FractionInAByte",
     [](com::MemoryPropertyBag& bag) { bag.WriteProperty("SC130Tr1/Par2", com::Variant(1.5)); },
     "set.xml: entry SC130Tr1/Par2: Double 1.5 is no whole number from 0 to 255"},
    {"TagTooLongForTheDevice",
     [](com::MemoryPropertyBag& bag) { bag.WriteProperty("UC013/Tag", com::Variant("TOOLONGTAG")); },
     "set.xml: entry UC013/Tag: String \"TOOLONGTAG\" has 10 characters, more than the 8 of the "
     "element"},
};

class DtmRefusedDataSet : public DtmDataSet,
                          public ::testing::WithParamInterface<RefusedBagCase> {};

TEST_P(DtmRefusedDataSet, NamesFileAndEntryAndChangesNothing) {
  SetUpInstance();
  dtm_->Class_WriteProperties(bag_);
  GetParam().spoil(bag_);
  bag_.SetOrigin("set.xml");

  // An instance with edits of its own keeps them all.
  Element(*dtm_, "UC013/Descr")->TransientValue = com::Variant("MINE");
  Element(*dtm_, "SC130Tr1/Par2")->TransientValue = com::Variant(std::int16_t{1});
  Element(*dtm_, "DataStatus")->TransientValue = com::Variant(std::int16_t{1});
  try {
    dtm_->Class_ReadProperties(bag_);
    ADD_FAILURE() << "the load was taken";
  } catch (const com::ComError& error) {
    EXPECT_EQ(error.Number(), 321);
    EXPECT_EQ(error.Description(), GetParam().description);
  }
  EXPECT_EQ(Element(*dtm_, "UC013/Descr")->TransientValue, com::Variant("MINE"));
  EXPECT_EQ(Element(*dtm_, "SC130Tr1/Par2")->TransientValue, com::Variant(std::int16_t{1}));
  EXPECT_EQ(Element(*dtm_, "DataStatus")->TransientValue, com::Variant(std::int16_t{1}));

  // A new instance refuses it alike.
  auto fresh = NewDtm();
  EXPECT_THROW(fresh->Class_ReadProperties(bag_), com::ComError);
}

INSTANTIATE_TEST_SUITE_P(Table, DtmRefusedDataSet, ::testing::ValuesIn(kRefusedBags),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(DtmDataSet, ABagOfNoOriginIsNamedAsTheDataSet) {
  SetUpInstance();
  com::MemoryPropertyBag empty;
  try {
    NewDtm()->Class_ReadProperties(empty);
    ADD_FAILURE() << "the load was taken";
  } catch (const com::ComError& error) {
    EXPECT_EQ(error.Description(), "data set: an empty data set, without any entry");
  }
}

TEST_F(DtmDataSet, SaveProtocolListsStoredElementsBetweenLockAndUnlock) {
  SetUpInstance();
  auto monitor = OpenMonitor(*dtm_);
  monitor->Clear();
  dtm_->Class_WriteProperties(bag_);
  const std::vector<std::string> lines = Lines(*monitor);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1].substr(0, 41), "---- IFDT: Write instance database (TAG1)");
  EXPECT_EQ(lines[2], "*** Lock instance *** (TAG1)");
  EXPECT_EQ(lines.back(), "*** Unlock instance *** (TAG1)");
  std::size_t stored = 0;
  for (const DataElementPtr& item : dtm_->Context().Parameters().Elements()) {
    stored += (item->IPrivateDataElement_ElementMode() & mode::kStored) != 0;
  }
  EXPECT_EQ(lines.size(), 4 + stored);
  for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, 9), "DB-write ") << lines[i];
  }
}

TEST_F(DtmDataSet, LoadProtocolShowsEmptyAndEmptyTextValues) {
  SetUpInstance();
  dtm_->Class_WriteProperties(bag_);
  auto loaded = NewDtm();
  loaded->Context().SetSystemTag("TAG2");
  auto monitor = OpenMonitor(*loaded);
  // The two tags mirror each other on load: both stored empty.
  bag_.WriteProperty("~/Tag", com::Variant(""));
  bag_.WriteProperty("UC013/Tag", com::Variant(""));
  bag_.WriteProperty("SC136/GW1", com::Variant());
  loaded->Class_ReadProperties(bag_);
  const std::vector<std::string> lines = Lines(*monitor);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "*** Lock instance *** (TAG2)"), 0);
  bool empty_text = false;
  bool empty_value = false;
  for (const std::string& line : lines) {
    if (line.starts_with("DB-read ") && line.ends_with(" = ")) empty_text = true;
    if (line.starts_with("DB-read ") && line.ends_with(" = Empty")) empty_value = true;
  }
  EXPECT_TRUE(empty_text);
  EXPECT_TRUE(empty_value);
}

TEST_F(DtmDataSet, DataStatusGoesToZeroAfterASaveEvenFromOne) {
  SetUpInstance();
  Element(*dtm_, "DataStatus")->TransientValue = com::Variant(std::int16_t{1});
  dtm_->Class_WriteProperties(bag_);
  EXPECT_EQ(Element(*dtm_, "DataStatus")->TransientValue, com::Variant(std::int16_t{0}));
}

// Every value has a text on the protocol: bytes as hex digits, and the
// floats a device may have sent readably, not as the language's "-1.#IND".
TEST_F(DtmDataSet, ProtocolLinesShowEveryValueReadably) {
  SetUpInstance();
  Element(*dtm_, "UC013/Tag")->TransientValue = com::Variant(com::ByteArray{1, 2});
  Element(*dtm_, "SC128Tr2/Par1")->TransientValue =
      com::Variant(std::numeric_limits<float>::quiet_NaN());
  Element(*dtm_, "SC128Tr1/Par1")->TransientValue =
      com::Variant(-std::numeric_limits<float>::infinity());
  Element(*dtm_, "SC128Tr1/Par3")->TransientValue =
      com::Variant(std::numeric_limits<float>::infinity());
  auto monitor = OpenMonitor(*dtm_);
  monitor->Clear();
  dtm_->Class_WriteProperties(bag_);
  std::vector<std::string> lines = Lines(*monitor);
  std::size_t stored = 0;
  for (const DataElementPtr& item : dtm_->Context().Parameters().Elements()) {
    stored += (item->IPrivateDataElement_ElementMode() & mode::kStored) != 0;
  }
  EXPECT_EQ(lines.size(), 4 + stored);
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  const std::string lever = Element(*dtm_, "SC128Tr2/Par1")->Prompt;
  EXPECT_TRUE(has("DB-write " + Element(*dtm_, "UC013/Tag")->Prompt + " = 0102"));
  EXPECT_TRUE(has("DB-write " + lever + " = NaN"));
  EXPECT_TRUE(has("DB-write " + Element(*dtm_, "SC128Tr1/Par1")->Prompt + " = -Inf"));
  EXPECT_TRUE(has("DB-write " + Element(*dtm_, "SC128Tr1/Par3")->Prompt + " = Inf"));
  EXPECT_EQ(lines.back(), "*** Unlock instance *** (TAG1)");
  EXPECT_EQ(Element(*dtm_, "DataStatus")->TransientValue, com::Variant(std::int16_t{0}));

  // The bytes are no tag a data set can bring back.
  bag_.WriteProperty("UC013/Tag", com::Variant("TAG1"));
  auto loaded = NewDtm();
  auto read_monitor = OpenMonitor(*loaded);
  loaded->Class_ReadProperties(bag_);
  lines = Lines(*read_monitor);
  EXPECT_TRUE(has("DB-read " + lever + " = NaN"));
}

}  // namespace
}  // namespace dtm::testing

namespace dtm::testing {
namespace {

using DtmParameterDocument = DtmDataSet;

TEST_F(DtmParameterDocument, GetThenSetRoundTripsAndABadDocumentIsFalse) {
  SetUpInstance();
  ASSERT_TRUE(dtm_->IDtm_SetLanguage(9));
  const std::string document = dtm_->IDtmParameter_GetParameters("");
  ASSERT_NE(document.find("UC013/Tag"), std::string::npos);
  EXPECT_TRUE(dtm_->IDtmParameter_SetParameters("", document));
  EXPECT_FALSE(dtm_->IDtmParameter_SetParameters("", "<not xml"));
  // The change bracket closed in both cases: a later change reaches the pages at once.
  EXPECT_FALSE(dtm_->Context().Parameters().InChange());
}

}  // namespace
}  // namespace dtm::testing
