// The element texts of the current language: the shipped German and English
// dictionaries, the rotary-actuator keys, and the failures that stop the walk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "component/datamodel/data_element.h"
#include "component/datamodel/data_model.h"
#include "component/datamodel/data_model_helpers.h"
#include "component/ui/framework/ctl_monitor.h"
#include "platform/com/error.h"
#include "platform/com/variant.h"
#include "platform/runtime/dictionary.h"
#include "platform/runtime/parameters.h"
#include "platform/xml/dom.h"
#include "tests/component/dtm/dtm_fixture.h"

namespace dtm::testing {
namespace {

// kGerman and kEnglish are the dictionary language ids passed to SelectLanguage, IDtm_SetLanguage
// and the language attribute of LoadTestDictionary; SectionEntries maps kGerman to the "_007" file
// and every other id to the "_009" file.
constexpr std::int32_t kGerman = 7;
constexpr std::int32_t kEnglish = 9;

enum class Field { kLabel, kDescription, kHelp, kValueList, kCmdErrList };

// Returns a reference to the element's own member, so a comparison reads the text the element
// holds at that moment. kCmdErrList leaves the switch and reaches the final return, which also
// covers any value outside the enumerators, so every path returns a reference.
const std::string& FieldOf(const clsDataElement& element, Field field) {
  switch (field) {
    case Field::kLabel:
      return element.Prompt;
    case Field::kDescription:
      return element.Description;
    case Field::kHelp:
      return element.HelpText;
    case Field::kValueList:
      return element.ValueList;
    case Field::kCmdErrList:
      break;
  }
  return element.CmdErrList;
}

// A DTM instance with its 195 elements built, on the shipped data folder.
class LanguageTextsFixture : public DtmFixture {
 protected:
  // Each test starts from a fresh instance set up by SetUpInstance, so languages and texts never
  // carry over from one test to the next.
  void SetUp() override { SetUpInstance(); }

  // Looks the path up in the instance's parameter collection and downcasts the item to
  // clsDataElement. Paths are written as the dictionary keys write them, for example
  // "SC128Tr3/Par4", or "UC000/" for a group.
  clsDataElement& Element(const std::string& path) {
    auto element = std::dynamic_pointer_cast<clsDataElement>(Context().Parameters().Item(path));
    EXPECT_NE(element, nullptr) << path;
    return *element;
  }

  // Yields null when the context's data model is not a clsDataModel; BuildTextsFixture asserts
  // that it is not null before it calls CreateModel on it.
  std::shared_ptr<clsDataModel> Model() {
    return std::dynamic_pointer_cast<clsDataModel>(Context().DataModel());
  }

  // Writes the actuator type directly, without NotifyChanged, so no dependency rule runs. The
  // ActuatorKey tests then apply the texts themselves, and that call reads the value set here.
  void SetActuatorType(const com::Variant& value) {
    Element("SC130Tr1/Par2").TransientValue = value;
  }

  // The texts of the dictionary's language `language`, applied directly.
  void ApplyShipped(std::int32_t language) {
    // A fatal assertion in a helper returns only from the helper, so a test that calls this goes
    // on even when SelectLanguage fails.
    ASSERT_TRUE(Context().Dictionary().SelectLanguage(language));
    DataModelHelpers::ApplyLanguageTexts(Context());
  }

  // A one-language dictionary holding only `entries` in "parameters".
  void LoadTestDictionary(const std::string& entries, std::int32_t language = kEnglish) {
    // For entries E and language 9 this builds <dictionary name="DTMDictionary"
    // language="9"><section name="parameters">E</section></dictionary>. The entries are pasted in
    // as raw XML, so callers pass complete entry elements with their quotes already in place.
    const std::string text = "<dictionary name=\"DTMDictionary\" language=\"" +
                             std::to_string(language) + "\"><section name=\"parameters\">" +
                             entries + "</section></dictionary>";
    // As in ApplyShipped, a failed load ends only this helper and not the calling test.
    ASSERT_TRUE(Context().Dictionary().LoadXml(text));
  }
};

// The same DTM's elements as its data model's CreateModel builds them, without
// InitNew: no dependency rule has run, so every element still holds the texts
// of the build (German descriptions and lists, empty labels). After InitNew
// the actuator-type rule has already applied the selected language's texts,
// and a test that applies texts itself could not tell those from its own.
class BuildTextsFixture : public LanguageTextsFixture {
 protected:
  // Overrides LanguageTextsFixture::SetUp and does not call it, so SetUpInstance does not run
  // here; the elements come only from CreateModel. If the assertion fails, gtest skips the test
  // body.
  void SetUp() override {
    ASSERT_NE(Model(), nullptr);
    Model()->IPrivateDataModel_CreateModel(Context());
  }
};

// Failure messages name the case instead of dumping its bytes.
template <class Case>
requires requires(const Case& c) { c.name; }
// The requires-clause limits this overload to case structs with a name member. gtest finds it by
// argument-dependent lookup in this namespace and prints, for example, "GermanDeadBandLabel"
// instead of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// "UC000/" is a group, "SC128Tr3/Par4" is a value element, and the empty path is neither, because
// back() is only read once the path is known to be non-empty.
bool IsGroup(const std::string& path) { return !path.empty() && path.back() == '/'; }

// ---- The shipped files, per language ---------------------------------------

class ShippedLanguage : public LanguageTextsFixture,
                        public ::testing::WithParamInterface<std::int32_t> {};

// The slots that fill a transaction up to four parameters describe nothing.
const std::set<std::string> kFillerSlots = {
    "SC130Tr3/Par2", "SC130Tr3/Par3",  "SC130Tr3/Par4",  "SC128Tr1/Par4",
    "SC130Tr8/Par3", "SC130Tr8/Par4", "SC128Tr15/Par3", "SC128Tr15/Par4"};

// Checks every non-group element in the collection. Each one needs a non-empty prompt. The
// description must be empty exactly for the kFillerSlots paths, so a filler that gains a
// description fails, and so does an ordinary element whose description is missing. The count of
// 166 catches elements that are added or dropped.
TEST_P(ShippedLanguage, EveryValueElementGetsALabelAndADescriptionButTheFillers) {
  ASSERT_TRUE(dtm_->IDtm_SetLanguage(GetParam()));
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  int value_elements = 0;
  for (const DataElementPtr& item : Context().Parameters().Elements()) {
    const std::string path = item->IPrivateDataElement_Name();
    if (IsGroup(path)) continue;
    ++value_elements;
    const clsDataElement& element = Element(path);
    EXPECT_NE(element.Prompt, "") << path;
    EXPECT_EQ(element.Description.empty(), kFillerSlots.count(path) == 1) << path;
  }
  EXPECT_EQ(value_elements, 166);
}

// Group paths have no dictionary entry, since EveryParameterKeyNamesAnElement rejects keys that
// end in '/'. Their prompt therefore stays the empty prompt of the build.
TEST_P(ShippedLanguage, GroupElementsHaveNoEntry) {
  ASSERT_TRUE(dtm_->IDtm_SetLanguage(GetParam()));
  for (const char* path : {"UC000/", "SC128Tr2/", "SC130Tr8/", "SC136/", "CC048/"}) {
    EXPECT_EQ(Element(path).Prompt, "") << path;
  }
}

// The name generator maps 7 to "German" and any other id to "English", which gives test names such
// as Languages/ShippedLanguage.GroupElementsHaveNoEntry/German.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedLanguage, ::testing::Values(kGerman, kEnglish),
                         [](const auto& i) {
                           return i.param == kGerman ? std::string("German")
                                                     : std::string("English");
                         });

// ---- Chosen texts of the shipped files -------------------------------------

struct TextCase {
  const char* name;
  std::int32_t language;
  const char* path;
  Field field;
  const char* text;
};

const TextCase kTextCases[] = {
    {"GermanDeadBandLabel", kGerman, "SC128Tr3/Par4", Field::kLabel, "Tote Zone"},
    {"EnglishDeadBandLabel", kEnglish, "SC128Tr3/Par4", Field::kLabel, "Dead band"},
    {"GermanDeadBandDescription", kGerman, "SC128Tr3/Par4", Field::kDescription,
     "Tote Zone der Ansteuerungskennlinie (0,01...10%)"},
    {"EnglishDeadBandDescription", kEnglish, "SC128Tr3/Par4", Field::kDescription,
     "Dead band of the actuation characteristic (0.01...10%)"},
    {"GermanRatedTravelLabel", kGerman, "SC128Tr2/Par2", Field::kLabel, "Nennhub"},
    {"EnglishRatedTravelLabel", kEnglish, "SC128Tr2/Par2", Field::kLabel, "Rated travel"},
    {"EnglishActualPositionLabel", kEnglish, "SC136/x", Field::kLabel, "Actual position x"},
    {"GermanZeroPointErrorLabel", kGerman, "CC048/F24", Field::kLabel, "Nullpunktfehler"},
    {"GermanAddressHelp", kGerman, "~/Address", Field::kHelp,
     "Kurzadresse des Stellungsreglers für Punkt-zu-Punkt-Betrieb (0) oder Multidrop-Betrieb "
     "(1..15)"},
    {"EnglishAddressHelp", kEnglish, "~/Address", Field::kHelp,
     "Polling address of the positioner for point-to-point operation (0) or multidrop "
     "operation (1..15)"},
    {"EnglishNoHelp", kEnglish, "SC128Tr2/Par2", Field::kHelp, ""},
    {"GermanDeviceStatusBits", kGerman, "DevState", Field::kValueList,
     "7:Fehlfunktion des Feldgeräts|6:Konfiguration geändert|5:Kaltstart|"
     "4:Erweiterte Statusinformation|3:Fester analoger Stromausgang|"
     "2:Analoger Ausgang übersteuert|1:Bereichsüberschreitung (SV-FV)|"
     "0:Bereichsüberschreitung (PV)"},
    {"EnglishDeviceStatusBits", kEnglish, "DevState", Field::kValueList,
     "7:Field device malfunction|6:Configuration changed|5:Cold start|4:More status available|"
     "3:Loop current fixed|2:Loop current saturated|1:Non-primary variable out of limits|"
     "0:Primary variable out of limits"},
    {"EnglishManufacturers", kEnglish, "UC000/ManuId", Field::kValueList, "0:Unknown|165:VELDAR"},
    {"GermanDeviceTypes", kGerman, "UC000/DevId", Field::kValueList, "0:Unbekannt|70:4625"},
    {"EnglishActuatorTypes", kEnglish, "SC130Tr1/Par2", Field::kValueList,
     "0:Linear actuator|1:Rotary actuator"},
    {"EnglishEscapedDirections", kEnglish, "SC130Tr5/Par1", Field::kValueList,
     "0:>> increasing/increasing|1:<> increasing/decreasing"},
    {"EnglishResponseCodes", kEnglish, "~/Tag", Field::kCmdErrList,
     "2:Invalid selection|3:Passed parameter too large|4:Passed parameter too small|"
     "5:Too few data bytes received|6:Device-specific command error|"
     "7:Device is write-protected|16:Access restricted|32:Device is busy|"
     "64:Command not implemented in the device"},
    {"GermanFillerLabel", kGerman, "SC130Tr3/Par2", Field::kLabel, "Reserve"},
    {"GermanFillerDescription", kGerman, "SC130Tr3/Par2", Field::kDescription, ""},
    {"EnglishFillerLabel", kEnglish, "SC128Tr15/Par4", Field::kLabel, "Spare"},
    {"EnglishFillerDescription", kEnglish, "SC128Tr15/Par4", Field::kDescription, ""},
};

class ShippedText : public LanguageTextsFixture, public ::testing::WithParamInterface<TextCase> {};

// The ASSERT ends the case when the language switch reports failure, so a bad switch is not
// reported as a wrong text as well.
TEST_P(ShippedText, IsSetBySetLanguage) {
  ASSERT_TRUE(dtm_->IDtm_SetLanguage(GetParam().language));
  EXPECT_EQ(FieldOf(Element(GetParam().path), GetParam().field), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, ShippedText, ::testing::ValuesIn(kTextCases),
                         [](const auto& i) { return std::string(i.param.name); });

using LanguageSwitchTexts = LanguageTextsFixture;

// The references are taken while English is selected and read again after the switch to German.
// They therefore show that switching rewrites the texts of the same element objects, and that
// German gives back the build's German wording, for example "Laufzeit AUF". LanguageId records the
// new language only after a successful switch.
TEST_F(LanguageSwitchTexts, ReplacesTheTextsOfTheLastLanguage) {
  ASSERT_TRUE(dtm_->IDtm_SetLanguage(kEnglish));
  clsDataElement& open_time = Element("SC128Tr10/Par3");
  clsDataElement& mode = Element("SC130Tr8/Par2");
  EXPECT_EQ(open_time.Prompt, "Travel time OPEN");
  EXPECT_EQ(open_time.Description, "Travel time for opening the valve (0...240 s)");
  EXPECT_EQ(mode.ValueList, "0:Automatic|1:Manual|2:Fail-safe position");

  ASSERT_TRUE(dtm_->IDtm_SetLanguage(kGerman));
  EXPECT_EQ(open_time.Prompt, "Laufzeit AUF");
  EXPECT_EQ(open_time.Description, "Laufzeit zum öffnen des Ventils (0...240s)");
  EXPECT_EQ(mode.ValueList, "0:Automatik|1:Hand|2:Sicherheitsstellung");
  EXPECT_EQ(Model()->LanguageId(), kGerman);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

// ---- One dictionary for every instance --------------------------------------

// A second instance from the same class object, as a frame holds many.
class TwoInstances : public LanguageTextsFixture {
 protected:
  // Runs the base SetUp first so that dtm_, library_ and container_ exist. It then makes a second
  // DTMMain from the same library's class object and gives it the same device type and container
  // under its own tag, "TAG2".
  void SetUp() override {
    LanguageTextsFixture::SetUp();
    std::shared_ptr<com::ClassFactory> factory;
    // Classes()[0] is the first class the library lists; dtm_ is expected to come from that class
    // as well, so both instances share one class object.
    ASSERT_EQ(library_.DllGetClassObject(Library::Classes()[0].clsid, factory), com::kSOk);
    other_ = std::dynamic_pointer_cast<DTMMain>(factory->CreateInstance());
    ASSERT_NE(other_, nullptr);
    ASSERT_TRUE(other_->IDtm_InitNew(SupportedDeviceTypeXml()));
    ASSERT_TRUE(other_->IDtm_Environment("TAG2", container_));
  }

  clsDataElement& OtherElement(const std::string& path) {
    auto element =
        std::dynamic_pointer_cast<clsDataElement>(other_->Context().Parameters().Item(path));
    EXPECT_NE(element, nullptr) << path;
    return *element;
  }

  // Kept alive by the fixture for the whole test, so OtherElement's references stay valid.
  std::shared_ptr<DTMMain> other_;
};

// Equal Tables() pointers show that both instances use one parsed set of files. Selected() of the
// English instance points at the kEnglish entry of that shared table, yet each dictionary reports
// its own Language(). The unit texts of HartUnits follow each instance's own selection as well.
TEST_F(TwoInstances, ShareOneDictionaryTableButSelectTheirOwnLanguage) {
  ASSERT_TRUE(dtm_->IDtm_SetLanguage(kGerman));
  ASSERT_TRUE(other_->IDtm_SetLanguage(kEnglish));
  const runtime::DTMDictionary& mine = Context().Dictionary();
  const runtime::DTMDictionary& theirs = other_->Context().Dictionary();
  ASSERT_NE(mine.Tables(), nullptr);
  EXPECT_EQ(mine.Tables(), theirs.Tables());
  // languages.at throws std::out_of_range when the table has no kEnglish entry, and gtest reports
  // that throw as a failure of the test.
  EXPECT_EQ(&mine.Tables()->languages.at(kEnglish), theirs.Selected());
  EXPECT_EQ(mine.Language(), kGerman);
  EXPECT_EQ(theirs.Language(), kEnglish);
  EXPECT_EQ(Element("SC128Tr3/Par4").Prompt, "Tote Zone");
  EXPECT_EQ(OtherElement("SC128Tr3/Par4").Prompt, "Dead band");
  EXPECT_EQ(Model()->HartUnits()->UnitText(252), "Unbekannt");
  EXPECT_EQ(std::dynamic_pointer_cast<clsDataModel>(other_->Context().DataModel())
                ->HartUnits()
                ->UnitText(252),
            "Unknown");
}

TEST_F(TwoInstances, KeepTheirOwnElementState) {
  ASSERT_TRUE(dtm_->IDtm_SetLanguage(kEnglish));
  ASSERT_TRUE(other_->IDtm_SetLanguage(kEnglish));
  // The other tag is first checked to differ from "PV_101", so the unchanged value after the write
  // below proves the two instances do not share it, and does not just happen to be equal.
  const com::Variant other_tag = OtherElement("~/Tag").TransientValue;
  ASSERT_NE(other_tag, com::Variant(std::string("PV_101")));

  Element("~/Tag").TransientValue = com::Variant(std::string("PV_101"));
  EXPECT_EQ(OtherElement("~/Tag").TransientValue, other_tag);

  // The actuator rule of one instance gives only that instance angle texts.
  Element("SC130Tr1/Par2").TransientValue = com::Variant(std::int16_t{1});
  // NotifyChanged on dtm_'s own collection runs the actuator-type rule for that instance only.
  // Only this instance then gets the angle wording, while the other keeps the travel wording and
  // its own actuator type of 0.
  Context().Parameters().NotifyChanged(Context().Parameters().Item("SC130Tr1/Par2"), "");
  EXPECT_EQ(Element("SC128Tr11/Par1").Description, "Upper angle limit (0...120%)");
  EXPECT_EQ(OtherElement("SC128Tr11/Par1").Description, "Upper travel limit (0...120%)");
  EXPECT_EQ(OtherElement("SC130Tr1/Par2").TransientValue, com::Variant(std::int16_t{0}));
}

// Instances whose services name their own cache share that one instead.
TEST_F(TwoInstances, ACacheOfTheirOwnReadsTheFilesForItself) {
  // A copy of the fixture's services with a fresh DictionaryCache. Instances made through this
  // Library share tables with each other but not with the fixture's instance, which uses the cache
  // of services_.
  runtime::Services services = services_;
  services.dictionaries = std::make_shared<runtime::DictionaryCache>();
  Library library{services};
  std::shared_ptr<com::ClassFactory> factory;
  ASSERT_EQ(library.DllGetClassObject(Library::Classes()[0].clsid, factory), com::kSOk);
  std::shared_ptr<DTMMain> first = std::dynamic_pointer_cast<DTMMain>(factory->CreateInstance());
  std::shared_ptr<DTMMain> second = std::dynamic_pointer_cast<DTMMain>(factory->CreateInstance());
  ASSERT_TRUE(first->IDtm_InitNew(SupportedDeviceTypeXml()));
  ASSERT_TRUE(second->IDtm_InitNew(SupportedDeviceTypeXml()));

  // Two InitNew calls yet one read: the second instance takes the tables that the first read
  // placed in the new cache.
  EXPECT_EQ(services.dictionaries->Reads(), 1u);
  EXPECT_EQ(first->Context().Dictionary().Tables(), second->Context().Dictionary().Tables());
  EXPECT_NE(first->Context().Dictionary().Tables(), Context().Dictionary().Tables());
  ASSERT_TRUE(first->IDtm_SetLanguage(kGerman));
  EXPECT_EQ(std::dynamic_pointer_cast<clsDataElement>(
                first->Context().Parameters().Item("SC128Tr10/Par3"))
                ->Prompt,
            "Laufzeit AUF");
}

// ---- Shipped unit texts ----------------------------------------------------

struct UnitCase {
  const char* name;
  std::int32_t language;
  std::int32_t code;
  const char* text;
};

// The codes are the numbers that UnitText takes. Some texts are the same in both languages, as for
// 245, and some differ, as for 252.
const UnitCase kUnitCases[] = {
    {"GermanMilliampere", kGerman, 39, "mA"},     {"EnglishMillimetre", kEnglish, 49, "mm"},
    {"GermanSecond", kGerman, 51, "s"},           {"EnglishPercent", kEnglish, 57, "%"},
    {"GermanDegree", kGerman, 245, "°"},          {"EnglishDegree", kEnglish, 245, "°"},
    {"GermanUnknown", kGerman, 252, "Unbekannt"}, {"EnglishUnknown", kEnglish, 252, "Unknown"},
    {"GermanNone", kGerman, 251, "Keine"},        {"EnglishPressure", kEnglish, 7, "bar"},
};

class ShippedUnitText : public LanguageTextsFixture,
                        public ::testing::WithParamInterface<UnitCase> {};

TEST_P(ShippedUnitText, IsSetBySetLanguage) {
  ASSERT_TRUE(dtm_->IDtm_SetLanguage(GetParam().language));
  // UnitText answers from the language the instance's dictionary has selected at the time of the
  // call.
  EXPECT_EQ(Model()->HartUnits()->UnitText(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, ShippedUnitText, ::testing::ValuesIn(kUnitCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- Rotary-actuator keys --------------------------------------------------

struct ActuatorCase {
  const char* name;
  com::Variant actuator_type;
  const char* path;
  Field field;
  const char* text;
};

const ActuatorCase kActuatorCases[] = {
    {"LinearLowerLimit", com::Variant(std::int16_t{0}), "SC128Tr11/Par2", Field::kDescription,
     "Lower travel limit (-20...99.9%)"},
    {"RotaryLowerLimit", com::Variant(std::int16_t{1}), "SC128Tr11/Par2", Field::kDescription,
     "Lower angle limit (-20...99.9%)"},
    {"LinearUpperLimit", com::Variant(std::int16_t{0}), "SC128Tr11/Par1", Field::kDescription,
     "Upper travel limit (0...120%)"},
    {"RotaryUpperLimit", com::Variant(std::int16_t{1}), "SC128Tr11/Par1", Field::kDescription,
     "Upper angle limit (0...120%)"},
    {"RotaryFailSafePosition", com::Variant(std::int16_t{1}), "SC130Tr6/Par1", Field::kValueList,
     "0:Counter-clockwise|1:Clockwise|2:Unknown|3:None"},
    {"LinearFailSafePosition", com::Variant(std::int16_t{0}), "SC130Tr6/Par1", Field::kValueList,
     "0:Stem retracting|1:Stem extending|2:Unknown|3:None"},
    {"RotaryPickOff", com::Variant(std::int16_t{1}), "SC130Tr2/Par1", Field::kDescription,
     "Design of the angle pick-off (cam disc) with integrated mounting"},
    {"RotaryMaximumLabel", com::Variant(std::int16_t{1}), "SC128Tr14/Par2", Field::kLabel,
     "Max. angle"},
    {"LinearMaximumLabel", com::Variant(std::int16_t{0}), "SC128Tr14/Par2", Field::kLabel,
     "Max. travel/angle"},
    {"EmptyCountsAsLinear", com::Variant(), "SC128Tr11/Par1", Field::kDescription,
     "Upper travel limit (0...120%)"},
    {"TwoIsNotRotary", com::Variant(std::int16_t{2}), "SC128Tr11/Par1", Field::kDescription,
     "Upper travel limit (0...120%)"},
    {"TextOneIsRotary", com::Variant(std::string("1")), "SC128Tr11/Par1", Field::kDescription,
     "Upper angle limit (0...120%)"},
    {"RotaryRatedTravelKeepsItsKey", com::Variant(std::int16_t{1}), "SC128Tr2/Par2",
     Field::kDescription,
     "Rated working range within the travel range of the valve (0...255.9 mm)"},
    {"RotaryDelayTimeKeepsItsKey", com::Variant(std::int16_t{1}), "SC128Tr11/Par3",
     Field::kDescription, "Reset criterion for the running control loop monitoring (0...240 s)"},
};

class ActuatorKey : public LanguageTextsFixture,
                    public ::testing::WithParamInterface<ActuatorCase> {};

// The instance has been through InitNew, so some texts are already set. ApplyShipped overwrites
// them, and the row's text must come from that call.
TEST_P(ActuatorKey, FollowsTheActuatorType) {
  SetActuatorType(GetParam().actuator_type);
  ApplyShipped(kEnglish);
  EXPECT_EQ(FieldOf(Element(GetParam().path), GetParam().field), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, ActuatorKey, ::testing::ValuesIn(kActuatorCases),
                         [](const auto& i) { return std::string(i.param.name); });

using RotaryTexts = LanguageTextsFixture;

// The German rotary variants replace both a description and a label, the same two fields the
// English rows check.
TEST_F(RotaryTexts, GermanOnesSpeakOfAngles) {
  SetActuatorType(com::Variant(std::int16_t{1}));
  ApplyShipped(kGerman);
  EXPECT_EQ(Element("SC128Tr11/Par2").Description, "Untere Drehwinkelbegrenzung (-20...99,9%)");
  EXPECT_EQ(Element("SC128Tr14/Par2").Prompt, "Max. Drehwinkel");
}

// ApplyLanguageTexts reads the actuator type when it is called. Changing it afterwards without
// NotifyChanged leaves the angle text in place until the next call reads the new value.
TEST_F(RotaryTexts, ActuatorTypeIsSampledOncePerCall) {
  SetActuatorType(com::Variant(std::int16_t{1}));
  ApplyShipped(kEnglish);
  SetActuatorType(com::Variant(std::int16_t{0}));
  EXPECT_EQ(Element("SC128Tr11/Par1").Description, "Upper angle limit (0...120%)");
  DataModelHelpers::ApplyLanguageTexts(Context());
  EXPECT_EQ(Element("SC128Tr11/Par1").Description, "Upper travel limit (0...120%)");
}

struct BadTypeCase {
  const char* name;
  com::Variant actuator_type;
};

// None of these is an actuator code: a text that is not a number, 70000 (above 32767, the largest
// int16), a null variant and a NaN.
const BadTypeCase kBadTypeCases[] = {
    {"Text", com::Variant(std::string("rotary"))},
    {"BeyondSixteenBits", com::Variant(std::int32_t{70000})},
    {"Null", com::Variant::Null()},
    {"NotANumber", com::Variant(std::numeric_limits<float>::quiet_NaN())},
};

// A type that names no actuator (a data set or a caller may set any value)
// is no rotary one: the texts speak of stroke, and no error ends the call.
class UnconvertibleActuatorType : public BuildTextsFixture,
                                  public ::testing::WithParamInterface<BadTypeCase> {};

// Built texts have empty labels, so "Instance tag" on "~/Tag" shows the walk ran. The travel text
// on SC128Tr11/Par1 shows that an unconvertible type falls back to the stroke wording without
// throwing.
TEST_P(UnconvertibleActuatorType, GivesTheStrokeTexts) {
  SetActuatorType(GetParam().actuator_type);
  ASSERT_TRUE(Context().Dictionary().SelectLanguage(kEnglish));
  EXPECT_NO_THROW(DataModelHelpers::ApplyLanguageTexts(Context()));
  EXPECT_EQ(Element("~/Tag").Prompt, "Instance tag");
  EXPECT_EQ(Element("SC128Tr11/Par1").Description, "Upper travel limit (0...120%)");
}

INSTANTIATE_TEST_SUITE_P(Table, UnconvertibleActuatorType, ::testing::ValuesIn(kBadTypeCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- Entries of a test dictionary -------------------------------------------

using TextsFromTestDictionary = BuildTextsFixture;

// Only SC128Tr3/Par4 has an entry. SC128Tr11/Par1 keeps its empty build label and German build
// description, so an element with no entry is skipped: it is neither cleared nor treated as an
// error.
TEST_F(TextsFromTestDictionary, ElementWithoutEntryKeepsTheBuildTexts) {
  LoadTestDictionary(
      R"(<entry key="SC128Tr3/Par4" label="Dead band" description="Band" help=""/>)");
  DataModelHelpers::ApplyLanguageTexts(Context());
  EXPECT_EQ(Element("SC128Tr3/Par4").Prompt, "Dead band");
  EXPECT_EQ(Element("SC128Tr11/Par1").Prompt, "");
  EXPECT_EQ(Element("SC128Tr11/Par1").Description, "Obere Hubbegrenzung (0...120%)");
}

// Entries without valueList or cmdErrList leave the German build lists untouched, while label,
// description and help are still replaced; here help becomes "h".
TEST_F(TextsFromTestDictionary, AbsentListsKeepTheBuildLists) {
  LoadTestDictionary(
      R"(<entry key="SC130Tr8/Par1" label="Forced venting" description="Venting" help="h"/>)"
      R"(<entry key="~/Tag" label="Tag" description="Instance" help=""/>)");
  DataModelHelpers::ApplyLanguageTexts(Context());
  const clsDataElement& venting = Element("SC130Tr8/Par1");
  EXPECT_EQ(venting.Prompt, "Forced venting");
  EXPECT_EQ(venting.HelpText, "h");
  EXPECT_EQ(venting.ValueList, "0:Aus|1:Ein");
  EXPECT_EQ(Element("~/Tag").CmdErrList,
            "2:Unzulässige Auswahl|3:Parameter zu groß|4:Parameter zu klein|"
            "5:Zu wenige Datenbytes empfangen|6:Gerätespezifischer Fehler|"
            "7:Gerät ist schreibgeschützt|16:Zugriff verweigert|"
            "32:Gerät ist momentan beschäftigt|64:Kommando ist nicht im Gerät implementiert");
}

// English is applied first so the prompt is non-empty before the test dictionary is loaded. An
// attribute that is present but empty then clears the prompt, unlike an absent list, which leaves
// the old list alone. The list values replace the old ones verbatim.
TEST_F(TextsFromTestDictionary, ListsAndEmptyTextsAreTakenAsTheyStand) {
  ApplyShipped(kEnglish);
  ASSERT_EQ(Element("SC130Tr8/Par1").Prompt, "Forced venting");
  LoadTestDictionary(
      R"(<entry key="SC130Tr8/Par1" label="" description="d" help="" valueList="0:0|1:1"/>)"
      R"(<entry key="~/Tag" label="t" description="d" help="" cmdErrList="7:Locked"/>)");
  DataModelHelpers::ApplyLanguageTexts(Context());
  EXPECT_EQ(Element("SC130Tr8/Par1").Prompt, "");
  EXPECT_EQ(Element("SC130Tr8/Par1").ValueList, "0:0|1:1");
  EXPECT_EQ(Element("~/Tag").CmdErrList, "7:Locked");
}

// An entry without a mandatory attribute: the walk stops there. "~/Tag"
// comes first in the build order, "UC000/ManuId" fourth, "UC000/SerNum" sixth.
struct MissingCase {
  const char* name;
  const char* broken_entry;
  const char* label;        // of "UC000/ManuId" afterwards
  const char* description;  // of "UC000/ManuId" afterwards
};

// The rows show the order in which an entry is applied. With no label, nothing of the entry is
// set. With no description, the label "Maker" is set but the description is not. With no help,
// label and description are set, but help stays "" and the build's value list stays. Label,
// description and help are therefore set in that order, each before the next is read, and the list
// comes after them.
const MissingCase kMissingCases[] = {
    {"Label", R"(description="Maker of the positioner" help="x" valueList="0:None")", "",
     "Hersteller des Stellungsreglers"},
    {"Description", R"(label="Maker" help="x" valueList="0:None")", "Maker",
     "Hersteller des Stellungsreglers"},
    {"Help", R"(label="Maker" description="Maker of the positioner" valueList="0:None")", "Maker",
     "Maker of the positioner"},
};

// On the build's texts: the entries after the broken one would change them.
class MissingAttribute : public BuildTextsFixture,
                         public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingAttribute, StopsTheWalkAtThatElement) {
  // Builds three entries in build order: a complete "~/Tag", then "UC000/ManuId" with the row's
  // attributes, then a complete "UC000/SerNum".
  LoadTestDictionary(std::string(R"(<entry key="~/Tag" label="Instance tag" description="I" )"
                                 R"(help=""/><entry key="UC000/ManuId" )") +
                     GetParam().broken_entry +
                     R"(/><entry key="UC000/SerNum" label="Serial number" description="S" )"
                     R"(help=""/>)");
  // A missing mandatory attribute ends ApplyLanguageTexts with a com::ComError rather than a
  // return value.
  EXPECT_THROW(DataModelHelpers::ApplyLanguageTexts(Context()), com::ComError);

  // "~/Tag" comes before the broken entry in build order, so its label is already set when the
  // walk stops. "UC000/SerNum" comes after it and keeps its empty build label and German build
  // description.
  EXPECT_EQ(Element("~/Tag").Prompt, "Instance tag");
  const clsDataElement& maker = Element("UC000/ManuId");
  EXPECT_EQ(maker.Prompt, GetParam().label);
  EXPECT_EQ(maker.Description, GetParam().description);
  EXPECT_EQ(maker.HelpText, "");
  EXPECT_EQ(maker.ValueList, "0:Unbekannt|165:VELDAR");
  EXPECT_EQ(Element("UC000/SerNum").Prompt, "");
  EXPECT_EQ(Element("UC000/SerNum").Description, "Seriennummer des Stellungsreglers");
}

INSTANTIATE_TEST_SUITE_P(Table, MissingAttribute, ::testing::ValuesIn(kMissingCases),
                         [](const auto& i) { return std::string(i.param.name); });

using LanguageSwitchFailure = LanguageTextsFixture;

// The German test dictionary lacks the label of UC000/ManuId, so the walk throws partway through.
// The result of IDtm_SetLanguage is not asserted; the failure is seen through Errors() and the
// LanguageId that is left unchanged. The "~/Tag" label set before the break stays German, while
// SerNum keeps its English label.
TEST_F(LanguageSwitchFailure, ReportsTheIdAndKeepsTheOldLanguage) {
  ASSERT_TRUE(dtm_->IDtm_SetLanguage(kEnglish));
  ASSERT_EQ(Model()->LanguageId(), kEnglish);
  LoadTestDictionary(R"(<entry key="~/Tag" label="Instanzbezeichnung" description="I" help=""/>)"
                     R"(<entry key="UC000/ManuId" description="H" help=""/>)",
                     kGerman);

  dtm_->IDtm_SetLanguage(kGerman);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Error setting LanguageId 7"});
  EXPECT_EQ(Model()->LanguageId(), kEnglish);
  EXPECT_EQ(Element("~/Tag").Prompt, "Instanzbezeichnung");
  EXPECT_EQ(Element("UC000/SerNum").Prompt, "Serial number");

  // The language was not recorded, so the next call tries again.
  dtm_->IDtm_SetLanguage(kGerman);
  // Errors() collects every message the instance reports, so the retry appears as a second
  // identical entry.
  EXPECT_EQ(Errors(),
            (std::vector<std::string>{"Error setting LanguageId 7", "Error setting LanguageId 7"}));
}

// ---- Consistency of the shipped files ----------------------------------------

struct FileEntry {
  // The key is "" when an entry has no key attribute. The node is kept so that attributes can be
  // read from it later.
  std::string key;
  xml::Node node;
};

// Reads the file from the source tree on every call, so the tests check the files as shipped. A
// load failure is reported with the parser's message, but the function still returns whatever the
// document yields. Entries come in file order from every child of the root whose name attribute
// equals the section; an absent name attribute never matches.
std::vector<FileEntry> SectionEntries(std::int32_t language, const std::string& section) {
  const std::filesystem::path file =
      SourceDir() / "data" / "XMLData" /
      (language == kGerman ? "DTMDictionary_007.xml" : "DTMDictionary_009.xml");
  xml::Document document;
  EXPECT_TRUE(document.Load(file)) << document.ParseError();
  std::vector<FileEntry> entries;
  for (const xml::Node& child : document.DocumentElement().Children()) {
    if (child.Attribute("name") != section) continue;
    for (const xml::Node& entry : child.Children()) {
      entries.push_back({entry.Attribute("key").value_or(""), entry});
    }
  }
  return entries;
}

// Keeps file order and duplicates, so comparing two key vectors also checks that the order
// matches.
std::vector<std::string> KeysOf(const std::vector<FileEntry>& entries) {
  std::vector<std::string> keys;
  for (const FileEntry& entry : entries) keys.push_back(entry.key);
  return keys;
}

// "0:Aus|1:Ein" gives {"0", "1"}.
std::vector<std::string> ListKeys(const std::string& list) {
  // Trace of "0:Aus|1:Ein": the first '|' is at 5, so the item is "0:Aus" and the key "0". Start
  // moves to 6, no '|' is left, so the item is "1:Ein" and the key "1". Start then becomes 12,
  // which is past size 11, and the loop ends. An empty list gives {""}, and an item without ':' is
  // kept whole.
  std::vector<std::string> keys;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find('|', start), list.size());
    const std::string item = list.substr(start, end - start);
    keys.push_back(item.substr(0, item.find(':')));
    start = end + 1;
  }
  return keys;
}

// The files against the build: its elements and its German descriptions.
using ShippedDictionaryFiles = BuildTextsFixture;

// The rotary variant keys name no element and are skipped in the first loop. The second loop
// requires each of them exactly once per language. Every other key must find an element and must
// not be a group path.
TEST_F(ShippedDictionaryFiles, EveryParameterKeyNamesAnElement) {
  const std::set<std::string> rotary_keys = {"SC128Tr11/Par2A", "SC128Tr11/Par1A", "SC130Tr6/Par1A",
                                             "SC130Tr2/Par1A", "SC128Tr14/Par2A"};
  for (std::int32_t language : {kGerman, kEnglish}) {
    for (const FileEntry& entry : SectionEntries(language, "parameters")) {
      if (rotary_keys.count(entry.key)) continue;
      const DataElementPtr element = Context().Parameters().Find(entry.key);
      EXPECT_NE(element, nullptr) << language << " " << entry.key;
      EXPECT_FALSE(IsGroup(entry.key)) << language << " " << entry.key;
    }
    const std::vector<std::string> keys = KeysOf(SectionEntries(language, "parameters"));
    for (const std::string& key : rotary_keys) {
      EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 1) << language << " " << key;
    }
  }
}

// Labels must be non-empty. Description and help only have to be present and may be empty, as for
// the filler descriptions and the empty help of SC128Tr2/Par2. Unit entries need a non-empty text.
TEST_F(ShippedDictionaryFiles, EveryEntryHasTheMandatoryTexts) {
  for (std::int32_t language : {kGerman, kEnglish}) {
    for (const FileEntry& entry : SectionEntries(language, "parameters")) {
      EXPECT_NE(entry.node.Attribute("label").value_or(""), "") << entry.key;
      EXPECT_TRUE(entry.node.Attribute("description").has_value()) << entry.key;
      EXPECT_TRUE(entry.node.Attribute("help").has_value()) << entry.key;
    }
    for (const FileEntry& entry : SectionEntries(language, "units")) {
      EXPECT_NE(entry.node.Attribute("text").value_or(""), "") << entry.key;
    }
  }
}

// Same keys in the same order in each section. The non-empty check makes a file that failed to
// load show up, rather than two empty vectors comparing equal.
TEST_F(ShippedDictionaryFiles, BothLanguagesHaveTheSameKeys) {
  for (const char* section : {"parameters", "units"}) {
    const std::vector<std::string> german = KeysOf(SectionEntries(kGerman, section));
    EXPECT_FALSE(german.empty()) << section;
    EXPECT_EQ(german, KeysOf(SectionEntries(kEnglish, section))) << section;
  }
}

// Compares entries by position, which holds only as long as BothLanguagesHaveTheSameKeys passes. A
// list present in one language must be present in the other, with the same value keys in the same
// order; "0:Aus|1:Ein" matches "0:X|1:Y" because both give {"0","1"}.
TEST_F(ShippedDictionaryFiles, ListsKeepTheirValuesInBothLanguages) {
  const std::vector<FileEntry> german = SectionEntries(kGerman, "parameters");
  const std::vector<FileEntry> english = SectionEntries(kEnglish, "parameters");
  ASSERT_EQ(german.size(), english.size());
  for (std::size_t i = 0; i < german.size(); ++i) {
    for (const char* list : {"valueList", "cmdErrList"}) {
      const auto de = german[i].node.Attribute(list);
      const auto en = english[i].node.Attribute(list);
      ASSERT_EQ(de.has_value(), en.has_value()) << german[i].key << " " << list;
      if (de) {
        EXPECT_EQ(ListKeys(*de), ListKeys(*en)) << german[i].key << " " << list;
      }
    }
  }
}

TEST_F(ShippedDictionaryFiles, GermanDescriptionsAreTheBuildTexts) {
  // The German file repeats the build's description wherever the build has
  // one, so switching to German restores it exactly.
  std::vector<std::pair<std::string, std::string>> built;
  // The descriptions are collected before any language is applied, because BuildTextsFixture skips
  // InitNew; the values collected are therefore the build's own.
  for (const DataElementPtr& item : Context().Parameters().Elements()) {
    const std::string path = item->IPrivateDataElement_Name();
    if (!IsGroup(path)) built.emplace_back(path, Element(path).Description);
  }
  ASSERT_TRUE(dtm_->IDtm_SetLanguage(kEnglish));
  ASSERT_TRUE(dtm_->IDtm_SetLanguage(kGerman));
  for (const auto& [path, description] : built) {
    EXPECT_EQ(Element(path).Description, description) << path;
  }
}


// ---- Every text key the code asks for ----------------------------------------
// The source tree is read for the keys its text lookups name, so that a key
// added to the code without its German and English entry fails here. A key
// held in a variable is followed to the literals assigned to it, and a key
// passed in as a parameter to the literals its callers pass; a lookup whose
// key cannot be told that way must be listed below, or the scan fails.

// The lookups and the argument that names the key. All read the "text" of
// section "keys" but two: the monitor's phrases are English texts that its
// phrase table translates, and GetValue names section and attribute itself.
struct Lookup {
  // key_argument is the zero-based position of the argument holding the key. phrase marks lookups
  // whose argument is an English phrase for the monitor's table; such uses are recorded with an
  // empty section.
  const char* name;
  std::size_t key_argument;
  bool phrase;
};

// GetLangText takes the key second, after the context. GetKeyText and GetText take it first.
// GetValue takes it second, with the section first and the attribute third.
constexpr Lookup kLookups[] = {
    {"GetLangText", 1, false},
    {"GetKeyText", 0, false},
    {"GetText", 0, true},
    {"GetValue", 1, false},
};

// The defaulted == lets EXPECT_EQ compare whole vectors of uses. line is counted from 1 in the
// comment-blanked text.
struct KeyUse {
  std::string file;
  std::size_t line = 0;
  std::string section;    // "" for a monitor phrase
  std::string key;        // the key, or the phrase
  std::string attribute;
  bool operator==(const KeyUse&) const = default;
};

// argument is the trimmed source text of the key argument; ScanTheTree matches it exactly against
// KnownForwarder::argument.
struct Unresolved {
  std::string file;
  std::size_t line = 0;
  std::string argument;
};

struct ScanResult {
  std::vector<KeyUse> uses;
  std::vector<Unresolved> unresolved;
};

struct SourceFile {
  std::string name;  // relative to the source tree
  std::string text;  // comments blanked, literals kept
};

// Blanks comments (lines stay where they were) and keeps literals whole.
std::string WithoutComments(const std::string& text) {
  std::string out = text;
  std::size_t i = 0;
  while (i < out.size()) {
    const char c = out[i];
    if (c == '"' || c == '\'') {
      for (++i; i < out.size() && out[i] != c; ++i) {
        if (out[i] == '\\') ++i;
      }
      // Steps past the closing quote, or past the end when the quote is never closed.
      ++i;
    } else if (out.compare(i, 2, "//") == 0) {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (out.compare(i, 2, "/*") == 0) {
      const std::size_t end = std::min(out.find("*/", i + 2), out.size() - 2) + 2;
      for (; i < end; ++i) {
        if (out[i] != '\n') out[i] = ' ';
      }
    } else {
      ++i;
    }
  }
  return out;
}

bool IdentifierChar(char c) {
  // The cast to unsigned char is needed because passing a negative char to isalnum is undefined,
  // and bytes of UTF-8 text are negative where char is signed.
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

std::string Trim(const std::string& text) {
  // All-whitespace input gives "", which IsDeclared and the identifier check then reject.
  const std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// The literals of an expression; literals side by side are one text.
std::vector<std::string> Literals(const std::string& expression) {
  // joined stays true across whitespace between two literals, so `"when_" "false"` gives
  // "when_false", the way the compiler joins them. Any other non-space character, or a character
  // literal, ends the run. A backslash is dropped and the next character kept as it is, so a
  // literal holding a\nb gives "anb".
  std::vector<std::string> literals;
  bool joined = false;
  for (std::size_t i = 0; i < expression.size(); ++i) {
    const char c = expression[i];
    if (c == '\'') {
      for (++i; i < expression.size() && expression[i] != '\''; ++i) {
        if (expression[i] == '\\') ++i;
      }
      joined = false;
    } else if (c == '"') {
      std::string literal;
      for (++i; i < expression.size() && expression[i] != '"'; ++i) {
        if (expression[i] == '\\') ++i;
        literal += expression[i];
      }
      if (joined) {
        literals.back() += literal;
      } else {
        literals.push_back(literal);
      }
      joined = true;
    } else if (!std::isspace(static_cast<unsigned char>(c))) {
      joined = false;
    }
  }
  return literals;
}

// The arguments of the call whose "(" is at `open`.
std::vector<std::string> Arguments(const std::string& text, std::size_t open) {
  // Starts with one empty argument, so "()" gives {""}. The opening bracket is not copied. Commas
  // split arguments only at depth 1, and brackets nested below that, along with quoted text, are
  // copied whole. `(c, "a,b", f(x, y))` gives {c, "a,b" with its quotes, f(x, y)}.
  std::vector<std::string> arguments(1);
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const std::size_t start = i;
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\\') ++i;
      }
      arguments.back() += text.substr(start, i - start + 1);
      continue;
    }
    if (c == '(' || c == '[' || c == '{') {
      if (depth++ == 0) continue;
    } else if (c == ')' || c == ']' || c == '}') {
      if (--depth == 0) break;
    } else if (c == ',' && depth == 1) {
      arguments.emplace_back();
      continue;
    }
    arguments.back() += c;
  }
  for (std::string& argument : arguments) argument = Trim(argument);
  return arguments;
}

// Positions of the calls of `name` (not its declarations: see IsDeclared).
std::vector<std::size_t> CallsOf(const std::string& text, const std::string& name) {
  // The check on the previous character rejects "MyGetText(" but accepts "m->GetText(" and
  // "ctx.GetKeyText(". The '(' test rejects longer names such as "GetTextLength". Definitions such
  // as "std::string GetLangText(Context& c, ...)" are found too and are filtered out later by
  // IsDeclared.
  std::vector<std::size_t> opens;
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    if (at > 0 && IdentifierChar(text[at - 1])) continue;
    std::size_t open = at + name.size();
    while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) ++open;
    if (open < text.size() && text[open] == '(') opens.push_back(open);
  }
  return opens;
}

// "const std::string& key" declares a parameter; an expression never has a
// type and a name side by side.
bool IsDeclared(const std::string& argument) {
  // Requires one or more type words, then spaces, '&' or '*', then a name, with an optional "=
  // default". "const std::string& key" and "int n" match, while "key", "p.key" and "\"x\"" do not.
  static const std::regex declaration(R"(^[\w:<>]+(\s+[\w:<>]+)*[\s&*]+\w+(\s*=.*)?$)");
  return std::regex_match(argument, declaration) &&
         argument.find_first_of(" &*") != std::string::npos;
}

std::size_t LineOf(const std::string& text, std::size_t at) {
  // Counts the newlines before the position and adds one; this is correct only because
  // WithoutComments keeps every newline where it was.
  const auto end = text.begin() + static_cast<std::ptrdiff_t>(at);
  return static_cast<std::size_t>(std::count(text.begin(), end, '\n')) + 1;
}

class KeyScanner {
 public:
  // Holds every file of the scan, because Resolve looks for the callers of a routine in all of
  // them and not just in the file of the lookup.
  explicit KeyScanner(std::vector<SourceFile> files) : files_(std::move(files)) {}

  ScanResult Scan() const {
    ScanResult result;
    for (const SourceFile& file : files_) {
      for (const Lookup& lookup : kLookups) {
        for (const std::size_t open : CallsOf(file.text, lookup.name)) {
          ScanCall(file, lookup, open, result);
        }
      }
    }
    return result;
  }

 private:
  void ScanCall(const SourceFile& file, const Lookup& lookup, std::size_t open,
                ScanResult& result) const {
    // A call with too few arguments cannot hold the key. If any argument looks like a parameter
    // declaration, the match is a declaration or definition of the lookup and not a call.
    const std::vector<std::string> arguments = Arguments(file.text, open);
    if (arguments.size() <= lookup.key_argument) return;
    if (std::any_of(arguments.begin(), arguments.end(), IsDeclared)) return;
    // By default a use reads the "text" attribute of section "keys"; a phrase lookup gets an empty
    // section instead.
    KeyUse use{file.name, LineOf(file.text, open), lookup.phrase ? "" : "keys", "", "text"};
    if (std::string(lookup.name) == "GetValue") {
      // Only a section named in the call says which dictionary part is read.
      const std::vector<std::string> section = Literals(arguments[0]);
      // The section must be a single literal at the start of the argument. Otherwise, as with
      // `d.GetValue(node, name, "text")`, the part of the dictionary being read is unknown and the
      // call is skipped.
      if (section.size() != 1 || arguments[0].front() != '"') return;
      use.section = section[0];
      // The attribute is taken only when the third argument is exactly one literal; otherwise it
      // stays "text".
      if (arguments.size() > 2 && Literals(arguments[2]).size() == 1) {
        use.attribute = Literals(arguments[2])[0];
      }
    }
    const std::string& argument = arguments[lookup.key_argument];
    std::vector<std::string> keys = Literals(argument);
    // When the argument holds any literal, those literals are the keys, even if the expression
    // also uses variables.
    if (keys.empty()) {
      std::optional<std::vector<std::string>> resolved = Resolve(file, open, argument);
      if (!resolved) return;  // a lookup routine passing its own key on
      keys = *resolved;
    }
    // Resolve found no literal for the argument, so it is reported with its source text for
    // KnownForwarders to match.
    if (keys.empty()) result.unresolved.push_back({file.name, use.line, argument});
    for (const std::string& key : keys) {
      use.key = key;
      result.uses.push_back(use);
    }
  }

  // The literals a variable or parameter can hold; nullopt when the call
  // sits in a lookup routine and passes on that routine's own key.
  std::optional<std::vector<std::string>> Resolve(const SourceFile& file, std::size_t call,
                                                  const std::string& name) const {
    // Only a plain identifier is followed. "p.key" or "design_.title_key" get an empty result and
    // become unresolved. The identifier check also keeps regex metacharacters out of the patterns
    // built from the name below.
    std::vector<std::string> keys;
    static const std::regex identifier(R"(^[A-Za-z_]\w*$)");
    if (!std::regex_match(name, identifier)) return keys;
    // Assignments: "name = ..." up to the statement's end.
    const std::regex assignment("\\b" + name + "\\s*=(?!=)([^;]*);");
    for (auto it = std::sregex_iterator(file.text.begin(), file.text.end(), assignment);
         it != std::sregex_iterator(); ++it) {
      for (const std::string& key : Literals((*it)[1].str())) keys.push_back(key);
    }
    if (!keys.empty()) return keys;
    // A parameter of the routine the call sits in: what its callers pass.
    const std::string before = file.text.substr(0, call);
    // Matches a definition header: a word, a parameter list without nested parentheses whose last
    // parameter so far is the name, and then text up to a '{' with no ';' or braces in between.
    // The last match before the call is the nearest definition above it, so the scan takes that
    // one as the routine the call sits in.
    const std::regex header("(\\w+)\\s*\\(([^()]*\\b" + name + ")\\s*[,)][^;{}]*\\{");
    std::smatch last;
    for (auto it = std::sregex_iterator(before.begin(), before.end(), header);
         it != std::sregex_iterator(); ++it) {
      last = *it;
    }
    if (last.empty()) return keys;
    const std::string routine = last[1].str();
    for (const Lookup& lookup : kLookups) {
      // The key passes through a lookup routine, so every call of that routine is scanned on its
      // own; returning nullopt keeps this call from being reported as unresolved.
      if (routine == lookup.name) return std::nullopt;
    }
    // The number of commas before the name gives its index: for "int n, const std::string& phrase"
    // the index is 1, so every call Lines(...) gives up its second argument, "DB-read " in a.cpp
    // and "DB-write " in b.cpp, each recorded at the line of the lookup.
    const std::size_t index =
        static_cast<std::size_t>(std::count(last[2].first, last[2].second, ','));
    for (const SourceFile& other : files_) {
      for (const std::size_t open : CallsOf(other.text, routine)) {
        const std::vector<std::string> arguments = Arguments(other.text, open);
        // The definition of the routine is also found as a call; its declared parameter at that
        // index is skipped here.
        if (arguments.size() <= index || IsDeclared(arguments[index])) continue;
        for (const std::string& key : Literals(arguments[index])) keys.push_back(key);
      }
    }
    return keys;
  }

  std::vector<SourceFile> files_;
};

std::vector<SourceFile> TreeSources() {
  // Only .cpp and .h files under component and platform are read. The names are relative and use
  // forward slashes, which is how KnownForwarders spells them. Sorting makes the order of uses and
  // of reports independent of directory iteration order.
  std::vector<SourceFile> files;
  for (const char* folder : {"component", "platform"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(SourceDir() / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".h") continue;
      // Binary mode keeps "\r\n" as it is; only '\n' is counted by LineOf, so the line numbers are
      // unaffected.
      std::ifstream stream(entry.path(), std::ios::binary);
      std::stringstream text;
      text << stream.rdbuf();
      files.push_back({std::filesystem::relative(entry.path(), SourceDir()).generic_string(),
                       WithoutComments(text.str())});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.name < b.name; });
  return files;
}

// Lookups whose key the scan cannot follow, and the keys they ask for. The
// monitor fills its phrase table from a table of keys in its own file; the
// page skeleton looks up each page's headline title and its buttons' tool
// tips under keys the pages spell out in their own files; the response
// decoding asks for the box of a response code's class, which the table of
// classes names.
struct KnownForwarder {
  const char* file;
  const char* argument;
  // Matched against each literal with regex_match, so the pattern must match the whole literal.
  std::regex keys;  // the literals that the lookup can be given
  const char* attribute;
  // The file the literals come from: nullptr for the lookup's own, "*" for
  // every file.
  const char* keys_from;
};

// Built once, on first use. std::regex cannot be constexpr, so the table is a static vector and
// not an array like kLookups.
const std::vector<KnownForwarder>& KnownForwarders() {
  static const std::vector<KnownForwarder> forwarders = {
      {"component/ui/framework/ctl_monitor.cpp", "p.key", std::regex("^M_[A-Z_]+$"), "text", nullptr},
      {"component/ui/framework/page_base.cpp", "design_.title_key",
       std::regex("^HeadlineTitle_[A-Za-z]+$"), "text", "*"},
      {"component/ui/framework/page_base.cpp", "tooltip_key",
       std::regex("^ctl[A-Za-z]+_cmd[A-Za-z0-9]+$"), "tooltip", "*"},
      {"component/ui/observation/ctl_status.cpp", "row.caption_key",
       std::regex("^ctlStatus_lblStatus[0-9]+$"), "caption", nullptr},
      {"component/datamodel/response_decoding.cpp", "taken.message", std::regex("^device_[a-z_]+$"),
       "text", "component/datamodel/response_codes.cpp"},
  };
  return forwarders;
}

ScanResult ScanTheTree() {
  // Each unresolved lookup listed in KnownForwarders is replaced by every literal in its source
  // files that fully matches the pattern. These become uses in section "keys" with the forwarder's
  // attribute and the lookup's line, but with the name of the file the literal was found in.
  const std::vector<SourceFile> files = TreeSources();
  ScanResult result = KeyScanner(files).Scan();
  std::vector<Unresolved> unresolved;
  for (const Unresolved& item : result.unresolved) {
    const auto known = std::find_if(KnownForwarders().begin(), KnownForwarders().end(),
                                    [&](const KnownForwarder& k) {
                                      return item.file == k.file && item.argument == k.argument;
                                    });
    if (known == KnownForwarders().end()) {
      unresolved.push_back(item);
      continue;
    }
    for (const SourceFile& file : files) {
      // With keys_from null, the literals come from the lookup's own file. With "*", every scanned
      // file counts, so any literal of that form anywhere in the tree is checked against the
      // dictionaries.
      const std::string from = known->keys_from ? known->keys_from : known->file;
      if (from != "*" && file.name != from) continue;
      // Literals is applied to the whole file text, so neighbouring literals are joined here as
      // they are inside a single argument.
      for (const std::string& literal : Literals(file.text)) {
        if (std::regex_match(literal, known->keys)) {
          result.uses.push_back({file.name, item.line, "keys", literal, known->attribute});
        }
      }
    }
  }
  // Only lookups that are neither followed nor listed remain, and TheScanFollowsEveryLookup fails
  // on each one.
  result.unresolved = unresolved;
  return result;
}

std::ostream& operator<<(std::ostream& os, const KeyUse& use) {
  // Prints, for example, `a.cpp:2 [keys] "plain_key" text`, which is the form failure lists show.
  return os << use.file << ":" << use.line << " [" << use.section << "] \"" << use.key << "\" "
            << use.attribute;
}

// gtest uses this overload to print KeyUse values, including the elements of vectors, when
// EXPECT_EQ on result.uses fails.
void PrintTo(const KeyUse& use, std::ostream* os) { *os << use; }

// The scan on sources of the test's own: each way a key reaches a lookup.
TEST(KeyScan, FollowsLiteralsVariablesAndParameters) {
  const std::vector<SourceFile> files = {
      {"a.cpp",
       "void F(bool b) {\n"
       "  GetLangText(c, \"plain_key\", x);\n"
       "  Box(ctx.GetKeyText(b ? \"when_true\" : \"when_\" \"false\"));\n"
       "  const char* chosen = b ? \"chosen_a\" : \"chosen_b\";\n"
       "  GetLangText(c, chosen);\n"
       "  m->GetText(\"     Status: \");\n"
       "  d.GetValue(\"DTMruntime\", \"runtime_key\", \"caption\");\n"
       "  d.GetValue(node, name, \"text\");\n"
       "  GetLangText(c, unknown);\n"
       "}\n"
       "void Lines(int n, const std::string& phrase) { m->GetText(phrase); }\n"
       "void G() { Lines(1, \"DB-read \"); }\n"},
      {"b.cpp",
       "std::string GetLangText(Context& c, const std::string& key) {\n"
       "  return c.GetValue(\"keys\", key, \"text\");\n"
       "}\n"
       "void H() { Lines(2, \"DB-write \"); }\n"},
  };
  const ScanResult result = KeyScanner(files).Scan();
  const std::vector<KeyUse> expected = {
      {"a.cpp", 2, "keys", "plain_key", "text"},
      {"a.cpp", 5, "keys", "chosen_a", "text"},
      {"a.cpp", 5, "keys", "chosen_b", "text"},
      {"a.cpp", 3, "keys", "when_true", "text"},
      {"a.cpp", 3, "keys", "when_false", "text"},
      {"a.cpp", 6, "", "     Status: ", "text"},
      {"a.cpp", 11, "", "DB-read ", "text"},
      {"a.cpp", 11, "", "DB-write ", "text"},
      {"a.cpp", 7, "DTMruntime", "runtime_key", "caption"},
  };
  EXPECT_EQ(result.uses, expected);
  // "unknown" has no assignment and is not a parameter of any header above the call, so it is the
  // only argument left unresolved.
  ASSERT_EQ(result.unresolved.size(), 1u);
  EXPECT_EQ(result.unresolved[0].argument, "unknown");
  EXPECT_EQ(result.unresolved[0].line, 9u);
}


// The shipped files against the scan of the tree.
class KeysTheCodeAsksFor : public LanguageTextsFixture {
 protected:
  // The whole tree is scanned once per test program, and the result is shared by the tests of this
  // fixture.
  static const ScanResult& Scan() {
    static const ScanResult result = ScanTheTree();
    return result;
  }

  static std::string Describe(std::int32_t language, const KeyUse& use) {
    std::ostringstream text;
    text << (language == kGerman ? "German: " : "English: ") << use;
    return text.str();
  }
};

// The unresolved list must be empty. The named keys are spot checks that the scan's results
// include keys reached through literals, variables, parameters, the monitor's phrase table and the
// forwarders.
TEST_F(KeysTheCodeAsksFor, TheScanFollowsEveryLookup) {
  std::vector<std::string> unresolved;
  for (const Unresolved& item : Scan().unresolved) {
    unresolved.push_back(item.file + ":" + std::to_string(item.line) + " " + item.argument);
  }
  EXPECT_EQ(unresolved, std::vector<std::string>{});
  // A key reached each way the code passes one: literal, variable,
  // parameter, the phrase table, another section.
  std::set<std::string> keys;
  for (const KeyUse& use : Scan().uses) keys.insert(use.key);
  for (const char* key : {"devtype_not_supported", "device_write_protected",
                          "device_busy_download", "device_busy_upload",
                          "cannot_start_incon_param_download", "comm_con_aborted", "M_STATUS",
                          "     Status: ", "Polling status", "DB-read "}) {
    EXPECT_EQ(keys.count(key), 1u) << key;
  }
}

// Phrase uses are skipped here and checked through the monitor instead. For every other use, both
// language files must have an entry with that key in the use's section, and the attribute the use
// reads must be non-empty.
TEST_F(KeysTheCodeAsksFor, EachKeyHasAGermanAndAnEnglishText) {
  std::vector<std::string> missing;
  for (const std::int32_t language : {kGerman, kEnglish}) {
    for (const KeyUse& use : Scan().uses) {
      if (use.section.empty()) continue;
      const std::vector<FileEntry> entries = SectionEntries(language, use.section);
      const auto entry = std::find_if(entries.begin(), entries.end(),
                                      [&](const FileEntry& e) { return e.key == use.key; });
      if (entry == entries.end() || entry->node.Attribute(use.attribute).value_or("").empty()) {
        missing.push_back(Describe(language, use));
      }
    }
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
}

// A phrase the monitor's table lacks, or whose key has no entry, would be
// written as "".
TEST_F(KeysTheCodeAsksFor, EachMonitorPhraseHasAGermanAndAnEnglishText) {
  // One monitor for both languages: its phrase table is filled again after each language is
  // selected, and every phrase use must then translate to a non-empty text.
  ctlMonitor monitor;
  std::vector<std::string> missing;
  for (const std::int32_t language : {kGerman, kEnglish}) {
    ASSERT_TRUE(Context().Dictionary().SelectLanguage(language));
    monitor.FillPhraseTable(Context());
    for (const KeyUse& use : Scan().uses) {
      if (use.section.empty() && monitor.GetText(use.key).empty()) {
        missing.push_back(Describe(language, use));
      }
    }
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
}

}  // namespace
}  // namespace dtm::testing
