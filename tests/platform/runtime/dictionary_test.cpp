// The language dictionary: lookups, language selection, loading from the
// data folder, and the shipped dictionary files.

#include "platform/runtime/dictionary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/com/utf8.h"
#include "tests/platform/runtime/test_context.h"

namespace dtm::runtime {
namespace {

using testing::ContextFixture;

// Dictionary text shared by the lookup and load tests. Its keys carry a slash, a tilde, quotes
// written as XML entities, brackets, and leading and trailing blanks. A second "device_busy" entry
// exists so the lookups can show that only the first entry of a key answers. The "units" section
// uses an element named item rather than entry. Language and default are both 9.
constexpr const char* kEnglish = R"(<dictionary name="DTMDictionary" language="9" default="9">
  <section name="keys">
    <entry key="device_busy" text="The device is busy." tooltip="Try later"/>
    <entry key="~/Tag" text="Tag"/>
    <entry key="UC000/ManuId" text="Manufacturer"/>
    <entry key="it's &quot;quoted&quot;" text="quotes"/>
    <entry key="a]/b[1]" text="brackets"/>
    <entry key="   padded " text="  blanks  "/>
    <entry key="device_busy" text="second of the name: ignored"/>
  </section>
  <section name="units"><item key="bar" text="bar"/></section>
</dictionary>)";

// One row of the lookup table: the section, key and attribute asked for, and the string expected
// back.
struct Lookup {
  const char* name;
  const char* section;
  const char* key;
  const char* attribute;
  const char* expected;  // nullptr: Empty
};

// Each row's name becomes the test name through the naming lambda of INSTANTIATE_TEST_SUITE_P, so
// names must be unique and usable as identifiers. The absent rows show that lookups compare
// exactly: "padded" does not find "   padded ", and "Keys" does not find "keys".
const Lookup kLookups[] = {
    {"Text", "keys", "device_busy", "text", "The device is busy."},
    {"OtherAttribute", "keys", "device_busy", "tooltip", "Try later"},
    {"KeyWithSlashAndTilde", "keys", "~/Tag", "text", "Tag"},
    {"KeyWithSlash", "keys", "UC000/ManuId", "text", "Manufacturer"},
    {"KeyWithQuotes", "keys", "it's \"quoted\"", "text", "quotes"},
    {"KeyWithBrackets", "keys", "a]/b[1]", "text", "brackets"},
    {"BlanksKept", "keys", "   padded ", "text", "  blanks  "},
    {"AnyElementNameCounts", "units", "bar", "text", "bar"},
    {"AbsentAttribute", "keys", "~/Tag", "tooltip", nullptr},
    {"AbsentKey", "keys", "nothing", "text", nullptr},
    {"KeyIsNotTrimmed", "keys", "padded", "text", nullptr},
    {"AbsentSection", "parameters", "device_busy", "text", nullptr},
    {"SectionNameIsExact", "Keys", "device_busy", "text", nullptr},
};

// Every test gets a fresh dictionary loaded from kEnglish; the ASSERT in SetUp stops the test
// before any lookup if that load fails.
class DictionaryLookup : public ::testing::TestWithParam<Lookup> {
 protected:
  void SetUp() override { ASSERT_TRUE(dictionary_.LoadXml(kEnglish)); }
  DTMDictionary dictionary_;
};

// The expected side is a Variant holding a std::string, so the answer must be a string Variant,
// not only equal text. Rows without an expected value must come back empty rather than as an empty
// string.
TEST_P(DictionaryLookup, GetValueAnswersAStringOrEmpty) {
  const Lookup& c = GetParam();
  const com::Variant value = dictionary_.GetValue(c.section, c.key, c.attribute);
  if (c.expected) {
    EXPECT_EQ(value, com::Variant(std::string(c.expected)));
  } else {
    EXPECT_TRUE(value.IsEmpty());
  }
}

// GetNode followed by the node overload of GetValue must agree with the name overload on every
// row. For the absent sections GetNode yields an empty node, which must also answer empty.
TEST_P(DictionaryLookup, TheSectionNodeAnswersTheSame) {
  const Lookup& c = GetParam();
  const com::Variant value = dictionary_.GetValue(dictionary_.GetNode(c.section), c.key, c.attribute);
  EXPECT_EQ(value, dictionary_.GetValue(c.section, c.key, c.attribute));
}

// Runs both DictionaryLookup tests once per kLookups row, each suffixed with that row's name.
INSTANTIATE_TEST_SUITE_P(Table, DictionaryLookup, ::testing::ValuesIn(kLookups),
                         [](const auto& i) { return std::string(i.param.name); });

// Before any load, every accessor answers an empty node and GetValue answers empty, without
// failing. After LoadXml, Root is the "dictionary" element and Document is the "#document" node
// above it. GetChildNode finds an entry by its key attribute, and an empty parent node finds
// nothing.
TEST(DictionaryNodes, SectionAndEntryNodes) {
  DTMDictionary dictionary;
  EXPECT_FALSE(dictionary.Document());
  EXPECT_FALSE(dictionary.Root());
  EXPECT_FALSE(dictionary.GetNode("keys"));
  EXPECT_TRUE(dictionary.GetValue("keys", "device_busy", "text").IsEmpty());

  ASSERT_TRUE(dictionary.LoadXml(kEnglish));
  EXPECT_EQ(dictionary.Root().Name(), "dictionary");
  EXPECT_EQ(dictionary.Document().Name(), "#document");
  xml::Node keys = dictionary.GetNode("keys");
  ASSERT_TRUE(keys);
  EXPECT_EQ(dictionary.GetChildNode(keys, "~/Tag").Attribute("text"), "Tag");
  EXPECT_FALSE(dictionary.GetChildNode(keys, "nothing"));
  EXPECT_FALSE(dictionary.GetChildNode(xml::Node(), "~/Tag"));
}

// The node overload searches the section node it is handed, even one from another document. It
// does not look that section's name up in the loaded dictionary, so "from elsewhere" comes back
// instead of "Tag".
TEST(DictionaryNodes, ASectionNodeFromElsewhereIsSearchedDirectly) {
  DTMDictionary dictionary;
  ASSERT_TRUE(dictionary.LoadXml(kEnglish));
  xml::Document other = xml::Document::Parse(
      R"(<section name="keys"><entry key="~/Tag" text="from elsewhere"/></section>)");
  EXPECT_EQ(dictionary.GetValue(other.DocumentElement(), "~/Tag", "text"),
            com::Variant(std::string("from elsewhere")));
}

// A dictionary text that LoadXml must reject, and its name for the test suffix.
struct BadDictionary {
  const char* name;
  const char* text;
};

// Each text fails a different check: XML that does not parse, a root element other than
// dictionary, no language attribute, and a language that is not a number.
const BadDictionary kBadDictionaries[] = {
    {"NotXml", "<dictionary language=\"9\">"},
    {"OtherRoot", R"(<lexicon language="9"/>)"},
    {"NoLanguage", R"(<dictionary name="DTMDictionary"/>)"},
    {"LanguageNoNumber", R"(<dictionary language="en"/>)"},
};

// Each test loads the good kEnglish text first, then tries one bad text from the table.
class DamagedDictionaryText : public ::testing::TestWithParam<BadDictionary> {};

// A rejected LoadXml must leave both the language (9) and the entries of the earlier load in
// place.
TEST_P(DamagedDictionaryText, IsRejectedAndThePreviousContentStays) {
  DTMDictionary dictionary;
  ASSERT_TRUE(dictionary.LoadXml(kEnglish));
  EXPECT_FALSE(dictionary.LoadXml(GetParam().text));
  EXPECT_EQ(dictionary.Language(), 9);
  EXPECT_EQ(dictionary.GetValue("keys", "~/Tag", "text"), com::Variant(std::string("Tag")));
}

// Runs the damaged-text test once per kBadDictionaries row, named after the row.
INSTANTIATE_TEST_SUITE_P(Table, DamagedDictionaryText, ::testing::ValuesIn(kBadDictionaries),
                         [](const auto& i) { return std::string(i.param.name); });

// A data folder of its own, with dictionary files written by each test.
class DictionaryFolder : public ContextFixture {
 protected:
  // Removes any folder left by an earlier run under the same name, creates an empty one, and
  // points the context's data folder at it. Load then sees only the files the test writes. folder_
  // is initialised before this body runs, so it can be used here.
  DictionaryFolder() {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    context_->XMLMan().SetDataFolder(folder_.string());
  }
  // Removes the folder and every file the test wrote.
  ~DictionaryFolder() override { std::filesystem::remove_all(folder_); }

  // The std::ofstream is a temporary, so it is flushed and closed at the end of this statement.
  // The file is therefore complete before the test calls Load.
  void Write(const std::string& file, const std::string& text) {
    std::ofstream(folder_ / file) << text;
  }
  // Writes a one-entry dictionary with the given language and a default of 9. For example,
  // ("D_007.xml", 7, text) gives language="7" and a keys/device_busy entry whose text attribute is
  // the given string.
  void WriteLanguage(const std::string& file, int language, const std::string& busy) {
    Write(file, "<dictionary name=\"D\" language=\"" + std::to_string(language) +
                    "\" default=\"9\"><section name=\"keys\"><entry key=\"device_busy\" text=\"" +
                    busy + "\"/></section></dictionary>");
  }
  // Writes two dictionaries: language 7 holds a German text with non-ASCII letters, and language 9
  // holds "Device busy".
  void WriteGermanAndEnglish() {
    WriteLanguage("D_007.xml", 7, "Gerät beschäftigt");
    WriteLanguage("D_009.xml", 9, "Device busy");
  }
  // Answers "<empty>" for a missing entry, so a failed comparison shows an absent entry
  // differently from an empty text.
  std::string Busy() const {
    const com::Variant text = context_->Dictionary().GetValue("keys", "device_busy", "text");
    return text.IsEmpty() ? "<empty>" : text.ToString();
  }

  // The process id in the name keeps separate test processes running at the same time from sharing
  // or deleting each other's folder.
  const std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() /
      ("vd_dictionary_test_" + std::to_string(::getpid()));
};

// Load collects every file of dictionary "D" in the data folder. It lists the languages in
// ascending order, {7, 9}, and selects the file's default, 9.
TEST_F(DictionaryFolder, LoadSelectsTheDefaultLanguage) {
  WriteGermanAndEnglish();
  ASSERT_TRUE(context_->Dictionary().Load(*context_, "D"));
  EXPECT_EQ(context_->Dictionary().Language(), 9);
  EXPECT_EQ(Busy(), "Device busy");
  EXPECT_EQ(context_->Dictionary().Languages(), (std::vector<std::int32_t>{7, 9}));
}

// SelectLanguage is given a Windows language id, and only its primary language (the low ten bits)
// counts. 0x0407 and 0x0C07 both give 7, and 0x040C gives 12, which has no file.
TEST_F(DictionaryFolder, SelectLanguageTakesThePrimaryLanguage) {
  WriteGermanAndEnglish();
  ASSERT_TRUE(context_->Dictionary().Load(*context_, "D"));
  DTMDictionary& dictionary = context_->Dictionary();

  EXPECT_TRUE(dictionary.SelectLanguage(0x0407));  // de-DE
  EXPECT_EQ(dictionary.Language(), 7);
  EXPECT_EQ(Busy(), "Gerät beschäftigt");

  // French is not there: the selection stays...
  EXPECT_FALSE(dictionary.SelectLanguage(0x040C));
  // A failed selection without the fallback flag keeps 7 selected.
  EXPECT_EQ(dictionary.Language(), 7);
  // ...unless the default is asked for, which still answers false.
  EXPECT_FALSE(dictionary.SelectLanguage(0x040C, true));
  // With the fallback flag, the default 9 is selected, yet the call still answers false because 12
  // was not found.
  EXPECT_EQ(dictionary.Language(), 9);

  // A different German sublanguage selects the same file, because its primary language is also 7.
  EXPECT_TRUE(dictionary.SelectLanguage(0x0C07));  // de-AT
  EXPECT_EQ(dictionary.Language(), 7);
}

// Before any Load there is nothing to select, so even asking for the default fails and Language
// stays 0.
TEST_F(DictionaryFolder, NothingSelectedBeforeALoad) {
  EXPECT_EQ(context_->Dictionary().Language(), 0);
  EXPECT_FALSE(context_->Dictionary().SelectLanguage(9, true));
  EXPECT_EQ(context_->Dictionary().Language(), 0);
}

// The files name 9 as their default, but no file for 9 exists. Of 7 and 12, the lowest, 7, is
// selected.
TEST_F(DictionaryFolder, TheDefaultNeedsItsFileElseTheLowestLanguageIsSelected) {
  WriteLanguage("D_007.xml", 7, "Gerät beschäftigt");
  WriteLanguage("D_012.xml", 12, "Appareil occupé");
  ASSERT_TRUE(context_->Dictionary().Load(*context_, "D"));
  EXPECT_EQ(context_->Dictionary().Language(), 7);
}

// One way of writing the data folder path, turned into a string by spell.
struct FolderSpelling {
  const char* name;
  std::string (*spell)(const std::filesystem::path&);
};

// Returns a copy of text in which every occurrence of from is replaced by to.
std::string Replaced(std::string text, char from, char to) {
  for (char& c : text) {
    if (c == from) c = to;
  }
  return text;
}

// The same folder written plainly, with a trailing slash, with backslashes, and with both. Load
// must find the files under each spelling.
const FolderSpelling kSpellings[] = {
    {"Plain", [](const std::filesystem::path& p) { return p.string(); }},
    {"TrailingSlash", [](const std::filesystem::path& p) { return p.string() + "/"; }},
    {"Backslashes", [](const std::filesystem::path& p) { return Replaced(p.string(), '/', '\\'); }},
    {"TrailingBackslash",
     [](const std::filesystem::path& p) { return Replaced(p.string(), '/', '\\') + "\\"; }},
};

// Combines the folder fixture with a FolderSpelling parameter.
class DictionaryFolderSpelling : public DictionaryFolder,
                                 public ::testing::WithParamInterface<FolderSpelling> {};

// Sets the data folder again, over the plain path set by the fixture. On failure, the spelling
// that was used is printed.
TEST_P(DictionaryFolderSpelling, FindsTheFiles) {
  WriteGermanAndEnglish();
  context_->XMLMan().SetDataFolder(GetParam().spell(folder_));
  ASSERT_TRUE(context_->Dictionary().Load(*context_, "D")) << context_->XMLMan().DataFolder();
  EXPECT_EQ(Busy(), "Device busy");
}

// Runs the folder test once per spelling, named after it.
INSTANTIATE_TEST_SUITE_P(Table, DictionaryFolderSpelling, ::testing::ValuesIn(kSpellings),
                         [](const auto& i) { return std::string(i.param.name); });

// Only names of the form "D_<decimal>.xml" count. "Other_012.xml" has another dictionary name,
// "D_0x9.xml" has no decimal number, and "D_013.txt" has the wrong extension. All three are
// skipped without failing the load.
TEST_F(DictionaryFolder, OnlyFilesOfThatNameCount) {
  WriteGermanAndEnglish();
  WriteLanguage("Other_012.xml", 12, "other dictionary");
  WriteLanguage("D_0x9.xml", 12, "not a language number");
  Write("D_013.txt", "not xml at all");
  ASSERT_TRUE(context_->Dictionary().Load(*context_, "D"));
  EXPECT_EQ(context_->Dictionary().Languages(), (std::vector<std::int32_t>{7, 9}));
}

// A lower-case dictionary name and an upper-case extension still match "D".
TEST_F(DictionaryFolder, FileNamesMatchWithoutRegardToCase) {
  WriteLanguage("d_009.XML", 9, "Device busy");
  ASSERT_TRUE(context_->Dictionary().Load(*context_, "D"));
  EXPECT_EQ(Busy(), "Device busy");
}

// After a good load with 7 selected, D_009 is rewritten and a D_012 that does not parse is added.
// The second Load fails as a whole. None of its files is taken: 7 stays selected and 9 still
// answers "Device busy", not "Changed".
TEST_F(DictionaryFolder, ADamagedFileFailsTheLoadAndKeepsThePreviousContent) {
  WriteGermanAndEnglish();
  ASSERT_TRUE(context_->Dictionary().Load(*context_, "D"));
  ASSERT_TRUE(context_->Dictionary().SelectLanguage(7));

  WriteLanguage("D_009.xml", 9, "Changed");
  Write("D_012.xml", "<dictionary language=\"12\"><section name=\"keys\">");
  EXPECT_FALSE(context_->Dictionary().Load(*context_, "D"));
  EXPECT_EQ(context_->Dictionary().Language(), 7);
  EXPECT_EQ(Busy(), "Gerät beschäftigt");
  ASSERT_TRUE(context_->Dictionary().SelectLanguage(9));
  EXPECT_EQ(Busy(), "Device busy");
}

// A dictionary name with no files, and a data folder that does not exist, both fail Load and leave
// the earlier tables in use.
TEST_F(DictionaryFolder, MissingFilesFailTheLoadAndKeepThePreviousContent) {
  WriteGermanAndEnglish();
  ASSERT_TRUE(context_->Dictionary().Load(*context_, "D"));
  EXPECT_FALSE(context_->Dictionary().Load(*context_, "Absent"));
  context_->XMLMan().SetDataFolder((folder_ / "no_such_folder").string());
  EXPECT_FALSE(context_->Dictionary().Load(*context_, "D"));
  EXPECT_EQ(Busy(), "Device busy");
}

// "D_7.xml" and "D_007.xml" both name language 7, and that duplicate fails the load.
TEST_F(DictionaryFolder, TwoFilesForOneLanguageAreDamage) {
  WriteGermanAndEnglish();
  WriteLanguage("D_7.xml", 7, "again");
  EXPECT_FALSE(context_->Dictionary().Load(*context_, "D"));
}

// Contexts whose services share a cache share the tables of unchanged
// files; each keeps its own selection.
TEST_F(DictionaryFolder, UnchangedFilesAreReadOnceAndShared) {
  // The copied services get a fresh DictionaryCache, so its read count starts at zero and no other
  // test's tables are shared.
  WriteGermanAndEnglish();
  Services services = services_;
  services.dictionaries = std::make_shared<DictionaryCache>();
  auto first = std::make_shared<DTMContext>(services);
  auto second = std::make_shared<DTMContext>(services);
  first->XMLMan().SetDataFolder(folder_.string());
  // The two folders differ only by a trailing slash. The single read and the equal Tables expected
  // below mean that both spellings must reach the same cache entry.
  second->XMLMan().SetDataFolder(folder_.string() + "/");
  ASSERT_TRUE(first->Dictionary().Load(*first, "D"));
  ASSERT_TRUE(second->Dictionary().Load(*second, "D"));
  EXPECT_EQ(services.dictionaries->Reads(), 1u);
  EXPECT_EQ(first->Dictionary().Tables(), second->Dictionary().Tables());

  // Selecting 7 in the first context leaves the second context on its default, 9, although they
  // share tables.
  ASSERT_TRUE(first->Dictionary().SelectLanguage(7));
  EXPECT_EQ(first->Dictionary().GetValue("keys", "device_busy", "text"),
            com::Variant(std::string("Gerät beschäftigt")));
  EXPECT_EQ(second->Dictionary().GetValue("keys", "device_busy", "text"),
            com::Variant(std::string("Device busy")));

  // A changed file is read again; a context keeps its tables until it loads.
  WriteLanguage("D_009.xml", 9, "Device is busy now");
  // Only the first context reloads after D_009 changes. The cache count rises to 2, and the first
  // context's tables no longer equal those the second still holds.
  ASSERT_TRUE(first->Dictionary().Load(*first, "D"));
  EXPECT_EQ(services.dictionaries->Reads(), 2u);
  EXPECT_NE(first->Dictionary().Tables(), second->Dictionary().Tables());
  EXPECT_EQ(first->Dictionary().GetValue("keys", "device_busy", "text"),
            com::Variant(std::string("Device is busy now")));
  EXPECT_EQ(second->Dictionary().GetValue("keys", "device_busy", "text"),
            com::Variant(std::string("Device busy")));
}

// LoadFile reads one file by its path, without the data folder or the dictionary name, and selects
// that file's language. A missing file fails and keeps what was loaded.
TEST_F(DictionaryFolder, LoadFileReadsOneLanguage) {
  WriteGermanAndEnglish();
  DTMDictionary dictionary;
  ASSERT_TRUE(dictionary.LoadFile(folder_ / "D_007.xml"));
  EXPECT_EQ(dictionary.Languages(), (std::vector<std::int32_t>{7}));
  EXPECT_EQ(dictionary.Language(), 7);
  EXPECT_FALSE(dictionary.LoadFile(folder_ / "absent.xml"));
  EXPECT_EQ(dictionary.Language(), 7);
}

// --- The shipped dictionary ---

class ShippedDictionary : public ContextFixture {
 protected:
  // Each test starts with the shipped dictionary loaded into the fixture's context.
  void SetUp() override { LoadShippedDictionary(); }

  // section name -> keys, for the selected language.
  std::map<std::string, std::set<std::string>> Keys() const {
    // Maps each section's name to the set of its keys. A missing name or key becomes "?", so it
    // still shows. insert answers false for a key already in its section, and that fails the test
    // with the entry's XML.
    std::map<std::string, std::set<std::string>> keys;
    for (const xml::Node& section : context_->Dictionary().Root().Children()) {
      auto& entries = keys[section.Attribute("name").value_or("?")];
      for (const xml::Node& entry : section.Children()) {
        EXPECT_TRUE(entries.insert(entry.Attribute("key").value_or("?")).second)
            << "a key twice: " << entry.Xml();
      }
    }
    return keys;
  }
  std::string Text(const std::string& section, const std::string& key) const {
    // Answers "<absent>" for a missing entry, so tests can require presence without knowing the
    // text.
    const com::Variant text = context_->Dictionary().GetValue(section, key, "text");
    return text.IsEmpty() ? "<absent>" : text.ToString();
  }
};

// The shipped dictionary has German (7) and English (9), and selects English when loaded.
TEST_F(ShippedDictionary, HasGermanAndEnglishWithEnglishAsDefault) {
  EXPECT_EQ(context_->Dictionary().Languages(), (std::vector<std::int32_t>{7, 9}));
  EXPECT_EQ(context_->Dictionary().Language(), 9);
}

// The key maps of both languages must be equal section by section, and the six named sections must
// exist. Checking english alone is enough, since the two maps are equal.
TEST_F(ShippedDictionary, BothLanguagesHaveTheSameSectionsAndKeys) {
  ASSERT_TRUE(context_->Dictionary().SelectLanguage(9));
  const auto english = Keys();
  ASSERT_TRUE(context_->Dictionary().SelectLanguage(7));
  const auto german = Keys();
  EXPECT_EQ(german, english);
  for (const char* section : {"keys", "DTMDeviceTypes", "DTMFunctions", "parameters", "units",
                              "DTMruntime"}) {
    EXPECT_TRUE(english.count(section)) << section;
  }
}

// value_or("") treats a missing text attribute like an empty one, so both fail.
TEST_F(ShippedDictionary, EveryEntryHasATextInBothLanguages) {
  for (std::int32_t language : {7, 9}) {
    ASSERT_TRUE(context_->Dictionary().SelectLanguage(language));
    for (const char* section : {"keys", "DTMFunctions", "DTMruntime"}) {
      for (const xml::Node& entry : context_->Dictionary().GetNode(section).Children()) {
        EXPECT_FALSE(entry.Attribute("text").value_or("").empty())
            << language << " " << entry.Xml();
      }
    }
  }
}

// A key of the keys section and its exact English text.
struct Phrase {
  const char* key;
  const char* english;
};

// The English texts must match exactly, including their trailing blanks, the five leading blanks
// of the column labels, and the padded labels between asterisks and equals signs.
const Phrase kMonitorPhrases[] = {
    {"M_UPLOAD_ALL", "Upload all parameters"},
    {"M_UPLOAD_PARA", "Upload parameter"},
    {"M_UPLOAD_DYN", "Upload dynamic parameters"},
    {"M_UPLOAD_STATE", "Upload device state"},
    {"M_DOWNLOAD_ALL", "Download all parameters"},
    {"M_DOWNLOAD_PARA", "Download parameter"},
    {"M_READ_IDB", "Read instance database"},
    {"M_WRITE_IDB", "Write instance database"},
    {"M_START_FNCTN", "Start function"},
    {"M_LANGUAGE", "Language"},
    {"M_EXIT_FNCTN", "Exit function"},
    {"M_ERROR", "Error"},
    {"M_POLL_STATE", "Polling status"},
    {"M_UPLOAD", "Upload "},
    {"M_DOWNLOAD", "Download "},
    {"M_UPLOAD_GROUP", "Upload parametergroup "},
    {"M_UPLOAD_STATUS", "Upload device status"},
    {"M_DOWNLOAD_GROUP", "Download parametergroup "},
    {"M_DB_READ", "DB-read "},
    {"M_DB_WRITE", "DB-write "},
    {"M_FUNCTION_ID", "Function-ID = "},
    {"M_INVOKE_ID", "Invoke-ID = "},
    {"M_LANGUAGE_ID", "Language-ID = "},
    {"M_PRI_LANGUAGE_ID", "Primary language ID = "},
    {"M_SEC_LANGUAGE_ID", "Secondary language ID = "},
    {"M_PARA_VALUE", "Value "},
    {"M_COMMAND", "HART Command:"},
    {"M_SEND", "     Send:   "},
    {"M_STATUS", "     Status: "},
    {"M_RECEIVE", "     Receive:"},
    {"M_CONNECT", "*** Connect ***"},
    {"M_REP_CONNECT", "*** Connect failed - repeat connect ***"},
    {"M_DISCONNECT", "*** Disconnect ***"},
    {"M_LOCK", "*** Lock instance ***"},
    {"M_UNLOCK", "*** Unlock instance ***"},
    {"M_UPLOAD_ERR", "=== Upload error ==="},
    {"M_DOWNLOAD_ERR", "=== Download error ==="},
    {"M_DB_READ_ERR", "=== IDB read error ==="},
    {"M_DB_WRITE_ERR", "=== IDB write error ==="},
};

// Runs with the shipped dictionary loaded, once per monitor phrase.
class MonitorPhrase : public ShippedDictionary, public ::testing::WithParamInterface<Phrase> {};

// Compares against the exact English text, so any change in blanks fails.
TEST_P(MonitorPhrase, HasTheExactEnglishText) {
  ASSERT_TRUE(context_->Dictionary().SelectLanguage(9));
  EXPECT_EQ(Text("keys", GetParam().key), GetParam().english);
}

// Only presence is checked in German, not the wording.
TEST_P(MonitorPhrase, HasAGermanText) {
  ASSERT_TRUE(context_->Dictionary().SelectLanguage(7));
  EXPECT_NE(Text("keys", GetParam().key), "<absent>");
}

// Runs both phrase tests once per phrase, named after its key.
INSTANTIATE_TEST_SUITE_P(Table, MonitorPhrase, ::testing::ValuesIn(kMonitorPhrases),
                         [](const auto& i) { return std::string(i.param.key); });

// The three column labels must be 13 characters long in both languages. rfind with position 0
// tests whether the text starts with five blanks.
TEST_F(ShippedDictionary, TheMonitorColumnsAreThirteenWideInBothLanguages) {
  for (std::int32_t language : {7, 9}) {
    ASSERT_TRUE(context_->Dictionary().SelectLanguage(language));
    for (const char* key : {"M_SEND", "M_STATUS", "M_RECEIVE"}) {
      const std::string text = Text("keys", key);
      // Characters, not bytes: a German text may hold umlauts.
      EXPECT_EQ(com::Utf8Length(text), 13u) << language << " " << key << " '" << text << "'";
      EXPECT_EQ(text.rfind("     ", 0), 0u) << language << " " << key;
    }
  }
}

// A key of the keys section with its German and English texts.
struct KeyText {
  const char* key;
  const char* german;
  const char* english;
};

// The %1, %2 and %3 placeholders must appear verbatim in both languages.
const KeyText kMessages[] = {
    {"devtype_not_supported",
     "Der Gerätetyp %1/%2 (Revision %3) wird von diesem DTM nicht unterstützt.",
     "Device type %1/%2 (revision %3) is not supported by this DTM."},
    {"companyURL", "http://www.veldar.example", "http://www.veldar.example"},
};

// Each message is checked in German, then in English, so the presence checks that follow run with
// English selected.
TEST_F(ShippedDictionary, MessagesInBothLanguages) {
  for (const KeyText& message : kMessages) {
    ASSERT_TRUE(context_->Dictionary().SelectLanguage(7));
    EXPECT_EQ(Text("keys", message.key), message.german);
    ASSERT_TRUE(context_->Dictionary().SelectLanguage(9));
    EXPECT_EQ(Text("keys", message.key), message.english);
  }
  for (const char* key :
       {"devicetype_not_supported", "cannot_start_param_upload", "cannot_start_param_download",
        "cannot_start_incon_param_download", "device_busy_upload", "device_busy_download",
        "device_busy"}) {
    EXPECT_NE(Text("keys", key), "<absent>") << key;
  }
  // The busy-upload text must keep its %1 placeholder.
  EXPECT_NE(Text("keys", "device_busy_upload").find("%1"), std::string::npos);
  // The DTMruntime section has an entry of its own that must be present.
  EXPECT_NE(Text("DTMruntime", "comm_con_aborted"), "<absent>");
}

// Each function's key and the functionId text it must carry, compared as a string.
TEST_F(ShippedDictionary, FunctionsHaveTheirNumbers) {
  const std::pair<const char*, const char*> kFunctions[] = {
      {"ctlIdent", "1"},     {"ctlOfflineParams", "2"},    {"ctlStartUp", "3"},
      {"ctlMeasureDialog", "4"}, {"ctlTrend", "5"},        {"ctlStatus", "6"},
      {"OnlineParameterize", "7"}, {"ctlCalib", "8"},      {"ctlReset", "9"},
      {"ctlSimulation", "10"}, {"ctlMonitor", "11"},       {"ctlOffline", "12"},
      {"ctlPrint", "13"},    {"ctlSearch", "14"},
  };
  // Beside the functions the section keeps texts of its own, without a number.
  std::size_t numbered = 0;
  // Counts only the entries that carry a functionId attribute.
  for (const xml::Node& entry : context_->Dictionary().GetNode("DTMFunctions").Children()) {
    if (entry.Attribute("functionId")) ++numbered;
  }
  // Exactly 14 entries are numbered, which matches the 14 pairs listed above.
  EXPECT_EQ(numbered, 14u);
  // Each listed function's functionId, read through GetValue, must equal its number.
  for (const auto& [name, id] : kFunctions) {
    EXPECT_EQ(context_->Dictionary().GetValue("DTMFunctions", name, "functionId"),
              com::Variant(std::string(id)))
        << name;
  }
  // One function's display text is checked in the default language.
  EXPECT_EQ(Text("DTMFunctions", "ctlMonitor"), "Communication monitor");
}

}  // namespace
}  // namespace dtm::runtime
