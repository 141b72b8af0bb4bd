/*
 * Table tests for search folding. FoldForSearch must lower-case letters and spell sharp s as ss.
 * It must drop a single accelerator ampersand and keep a doubled one as one. It must pass through,
 * unchanged, characters without case and bytes that are no UTF-8. FoldedContains is checked on
 * pairs a person would type against what a control shows.
 */
#include "platform/controls/search_text.h"

#include <gtest/gtest.h>

#include <string>

namespace dtm::controls {
namespace {

struct FoldCase {
  const char* name;
  std::string text;
  std::string folded;
};

const FoldCase kFolds[] = {
    {"Ascii", "Nennhub", "nennhub"},
    {"GermanUmlauts", "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC"},
    {"SharpSIsDoubleS", "Stra\xC3\x9F" "e", "strasse"},
    {"CapitalSharpS", "STRA\xE1\xBA\x9E" "E", "strasse"},
    {"AcceleratorMark", "&Ger\xC3\xA4t", "ger\xC3\xA4t"},
    {"DoubledMarkIsOne", "A&&B", "a&b"},
    {"LatinExtended", "\xC5\x81\xC3\x93\xC5\xB9", "\xC5\x82\xC3\xB3\xC5\xBA"},  // ŁÓŹ
    {"TimesSignStays", "\xC3\x97", "\xC3\x97"},
    {"BrokenBytesStay", std::string("A\xC3(B\xFF", 5), std::string("a\xC3(b\xFF", 5)},
};

class FoldForSearchTable : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldForSearchTable, FoldsAsAPersonReads) {
  EXPECT_EQ(FoldForSearch(GetParam().text), GetParam().folded);
}

// The generator names each instance after the case's name field; gtest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Table, FoldForSearchTable, ::testing::ValuesIn(kFolds),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(FoldedContains, MatchesWhatAPersonTypes) {
  EXPECT_TRUE(FoldedContains("\xC3\x9C" "bersetzung", "\xC3\xBC" "bersetzung"));  // Übersetzung / übersetzung
  EXPECT_TRUE(FoldedContains("Stra\xC3\x9F" "e", "STRASSE"));
  EXPECT_TRUE(FoldedContains("&Device", "devi"));
  EXPECT_FALSE(FoldedContains("Device", "&"));
  // Neither a lone & nor an empty needle is reported as found.
  EXPECT_FALSE(FoldedContains("Device", ""));
}

}  // namespace
}  // namespace dtm::controls
