// Every data set the tests keep, as a file: one the DTM takes comes back
// from a save and a load as it was, and saved again gives the same file.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "component/datamodel/data_element.h"
#include "host/frame/file_storage.h"
#include "platform/com/error.h"
#include "platform/com/property_bag.h"
#include "tests/fuzz/data_set_round_trip.h"
#include "tests/fuzz/fuzz_instance.h"
#include "tests/testing/saved_set_diff.h"
#include "tests/testing/temp_folder.h"

namespace dtm::testing {
namespace {

const std::filesystem::path kCorpus =
    std::filesystem::path(VD_FUZZ_SOURCE_DIR) / "tests" / "fuzz" / "corpus" / "load_fuzz";

TEST(DataSetRoundTrip, EverySetTheDtmTakesComesBackAsItWas) {
  TempFolder folder;
  std::set<std::string> taken;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    fuzz::FuzzInstance instance;
    instance.OpenMonitor();
    try {
      com::MemoryPropertyBag bag;
      frame::FileStorage(entry.path()).Load(bag);
      instance.Dtm().Class_ReadProperties(bag);
    } catch (const com::ComError&) {
      continue;  // refused whole, as a set the DTM never wrote is
    }
    ASSERT_TRUE(instance.Environment());
    taken.insert(name);
    EXPECT_EQ(fuzz::DataSetRoundTripFault(instance, folder.Path() / "set.xml"), std::nullopt);
  }
  // The sets of this component; the damaged, foreign and unfitting ones
  // are refused.
  EXPECT_EQ(taken, (std::set<std::string>{"floats_beyond.xml", "full_upload.xml",
                                          "saved_after_edits_de.xml", "saved_after_edits_en.xml",
                                          "saved_after_refused_tag.xml",
                                          "saved_marked_tag_value.xml"}));
}

// The sets the frame saved after edits on the pages (refused entries shown
// red, among them the tag "ÄÖÜ€", each saved with its mark beside the value
// the field kept), and one whose tag is "ÄÖÜ€" itself, marked as a page
// marks it. Loaded and saved again, each gives its own file but for the
// marks beside values that pass their element's check, which the load
// dropped; that file saves again byte for byte.
struct SavedAfterEditsCase {
  const char* file;
  const char* dropped;  // the entries that differ, as EntriesDiffering lists them
  std::int32_t data_set_state;
};

const SavedAfterEditsCase kSavedAfterEdits[] = {
    {"saved_after_edits_de.xml",
     "<Entry name=\"~/Address.Flags\" type=\"Long\" value=\"16785408\"/> | "
     "<Entry name=\"~/Address.Flags\" type=\"Long\" value=\"16777216\"/>\n"
     "<Entry name=\"SC128Tr12/Par2.Flags\" type=\"Long\" value=\"16785408\"/> | "
     "<Entry name=\"SC128Tr12/Par2.Flags\" type=\"Long\" value=\"16777216\"/>\n"
     "<Entry name=\"UC013/Tag.Flags\" type=\"Long\" value=\"16797696\"/> | "
     "<Entry name=\"UC013/Tag.Flags\" type=\"Long\" value=\"16777216\"/>\n",
     1},
    {"saved_after_edits_en.xml",
     "<Entry name=\"~/Address.Flags\" type=\"Long\" value=\"16785408\"/> | "
     "<Entry name=\"~/Address.Flags\" type=\"Long\" value=\"16777216\"/>\n"
     "<Entry name=\"SC128Tr2/Par4.Flags\" type=\"Long\" value=\"16793600\"/> | "
     "<Entry name=\"SC128Tr2/Par4.Flags\" type=\"Long\" value=\"16777216\"/>\n"
     "<Entry name=\"SC128Tr12/Par2.Flags\" type=\"Long\" value=\"16785408\"/> | "
     "<Entry name=\"SC128Tr12/Par2.Flags\" type=\"Long\" value=\"16777216\"/>\n"
     "<Entry name=\"UC012.Flags\" type=\"Long\" value=\"16797696\"/> | "
     "<Entry name=\"UC012.Flags\" type=\"Long\" value=\"16777216\"/>\n",
     1},
    {"saved_after_refused_tag.xml",
     "<Entry name=\"UC013/Tag.Flags\" type=\"Long\" value=\"16801792\"/> | "
     "<Entry name=\"UC013/Tag.Flags\" type=\"Long\" value=\"16777216\"/>\n",
     1},
    // "ÄÖÜ€" fails the tag's check: its mark stays, and the set with it.
    {"saved_marked_tag_value.xml", "", 2},
};

class SetSavedAfterEdits : public ::testing::TestWithParam<SavedAfterEditsCase> {};

TEST_P(SetSavedAfterEdits, SavesAgainWithoutTheMarksOfSoundValues) {
  const SavedAfterEditsCase& c = GetParam();
  TempFolder folder;
  auto load_and_save = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
    fuzz::FuzzInstance instance;
    com::MemoryPropertyBag bag;
    frame::FileStorage(from).Load(bag);
    instance.Dtm().Class_ReadProperties(bag);
    EXPECT_TRUE(instance.Environment());
    EXPECT_EQ(instance.Context().Parameters().DataSetState(), c.data_set_state);
    com::MemoryPropertyBag saved;
    instance.Dtm().Class_WriteProperties(saved);
    frame::FileStorage(to).Save(saved);
  };
  load_and_save(kCorpus / c.file, folder.Path() / "once.xml");
  EXPECT_EQ(testing::EntriesDiffering(fuzz::FileText(kCorpus / c.file),
                                      fuzz::FileText(folder.Path() / "once.xml")),
            c.dropped);
  load_and_save(folder.Path() / "once.xml", folder.Path() / "twice.xml");
  EXPECT_EQ(testing::EntriesDiffering(fuzz::FileText(folder.Path() / "once.xml"),
                                      fuzz::FileText(folder.Path() / "twice.xml")),
            "");
}

INSTANTIATE_TEST_SUITE_P(Table, SetSavedAfterEdits, ::testing::ValuesIn(kSavedAfterEdits),
                         [](const auto& i) {
                           std::string name = i.param.file;
                           name = name.substr(0, name.find('.'));
                           std::erase(name, '_');
                           return name;
                         });

TEST(DataSetRoundTrip, NewInstanceComesBackAsItWas) {
  TempFolder folder;
  fuzz::FuzzInstance instance;
  ASSERT_TRUE(instance.InitNew());
  ASSERT_TRUE(instance.Environment());
  EXPECT_EQ(fuzz::DataSetRoundTripFault(instance, folder.Path() / "set.xml"), std::nullopt);
}

// The set a frame saves after the user gave a ten-character tag.
TEST(DataSetRoundTrip, TenCharacterTagComesBackWithItsMark) {
  TempFolder folder;
  fuzz::FuzzInstance instance;
  ASSERT_TRUE(instance.InitNew());
  ASSERT_TRUE(instance.Environment());
  auto& parameters = instance.Context().Parameters();
  auto tag = std::dynamic_pointer_cast<clsDataElement>(parameters.Item("~/Tag"));
  tag->TransientValue = com::Variant("ABCDEFGHIJ");
  parameters.NotifyChanged(tag, "");
  EXPECT_EQ(fuzz::DataSetRoundTripFault(instance, folder.Path() / "set.xml"), std::nullopt);

  fuzz::FuzzInstance loaded;
  com::MemoryPropertyBag bag;
  frame::FileStorage(folder.Path() / "set.xml").Load(bag);
  loaded.Dtm().Class_ReadProperties(bag);
  const auto device_tag =
      std::dynamic_pointer_cast<clsDataElement>(loaded.Context().Parameters().Item("UC013/Tag"));
  EXPECT_EQ(device_tag->TransientValue, com::Variant("ABCDEFGHIJ"));
  EXPECT_EQ(device_tag->StatusFlags() & 0xF000, 0x5000);
  EXPECT_EQ(loaded.Context().Parameters().DataSetState(), 2);
}

}  // namespace
}  // namespace dtm::testing
