// Which file names the frame refuses before any file is touched: bytes that
// are no UTF-8 and characters that hide or reorder what a person reads.

#include "host/live/name_check.h"

#include <gtest/gtest.h>

#include <string>

namespace dtm::live {
namespace {

// One file name and the fault FaultOfName is to find in it: kNone when the name is taken.
struct NameCase {
  const char* name;
  std::string file;  // the bytes of the file name
  NameFault fault;
};

// The accepted rows hold multi-byte names and the edges of the ranges, LastCodePoint and
// LastBeforeSurrogates, beside the refused PastLastCodePoint and Surrogate. Nul and
// NotUtf8BeforeNul are built with an explicit length, because a literal would end the string at
// the NUL. NotUtf8BeforeNul gives kNotUtf8, not kControl. Overlong forms, and sequences cut at the
// end or before ASCII, count as not UTF-8.
const NameCase kNames[] = {
    {"Plain", "/data/sets/a.xml", NameFault::kNone},
    {"Umlaut", "/data/Sätze/größe.xml", NameFault::kNone},
    {"Cjk", "/data/\xE6\x95\xB0\xE6\x8D\xAE.xml", NameFault::kNone},
    {"FourBytes", "a\xF0\x9F\x98\x80.xml", NameFault::kNone},
    {"LastCodePoint", "a\xF4\x8F\xBF\xBF.xml", NameFault::kNone},
    {"LastBeforeSurrogates", "a\xED\x9F\xBF.xml", NameFault::kNone},
    {"NoBreakSpace", "a\xC2\xA0" "b.xml", NameFault::kNone},
    // Neighbours of the refused ones, which show as themselves.
    {"HyphenBeforeZeroWidth", "a\xE2\x80\x90.xml", NameFault::kNone},  // U+2010
    {"NarrowSpaceAfterDirection", "a\xE2\x80\xAF.xml", NameFault::kNone},  // U+202F
    {"FunctionApplication", "a\xE2\x81\xA1.xml", NameFault::kNone},  // U+2061

    {"Nul", std::string("a.xml\0.txt", 10), NameFault::kControl},
    {"Tab", "a\t.xml", NameFault::kControl},
    {"Delete", "a\x7F.xml", NameFault::kControl},
    {"NextLine", "a\xC2\x85.xml", NameFault::kControl},
    {"LastC1", "a\xC2\x9F.xml", NameFault::kControl},

    {"LoneFF", "a\xFF" "b.xml", NameFault::kNotUtf8},
    {"LoneContinuation", "a\x85" "b.xml", NameFault::kNotUtf8},
    {"OverlongSlash", "a\xC0\xAF.xml", NameFault::kNotUtf8},
    {"OverlongC1Lead", "a\xC1\x81.xml", NameFault::kNotUtf8},
    {"OverlongThreeBytes", "a\xE0\x80\xAF.xml", NameFault::kNotUtf8},
    {"OverlongFourBytes", "a\xF0\x80\x80\xAF.xml", NameFault::kNotUtf8},
    {"Surrogate", "a\xED\xA0\x80.xml", NameFault::kNotUtf8},
    {"PastLastCodePoint", "a\xF4\x90\x80\x80.xml", NameFault::kNotUtf8},
    {"LeadF5", "a\xF5\x80\x80\x80.xml", NameFault::kNotUtf8},
    {"CutAtTheEnd", "a.xml\xE2\x80", NameFault::kNotUtf8},
    {"CutBeforeAscii", "a\xE2\x80.xml", NameFault::kNotUtf8},
    // The first fault counts.
    {"NotUtf8BeforeNul", std::string("a\xFF\0", 3), NameFault::kNotUtf8},

    {"ArabicLetterMark", "a\xD8\x9C.xml", NameFault::kDirection},
    {"LeftToRightMark", "a\xE2\x80\x8E.xml", NameFault::kDirection},
    {"RightToLeftMark", "a\xE2\x80\x8F.xml", NameFault::kDirection},
    {"LeftToRightEmbedding", "a\xE2\x80\xAA.xml", NameFault::kDirection},
    {"RightToLeftOverride", "a\xE2\x80\xAEgpj.exe", NameFault::kDirection},
    {"LeftToRightIsolate", "a\xE2\x81\xA6.xml", NameFault::kDirection},
    {"PopDirectionalIsolate", "a\xE2\x81\xA9.xml", NameFault::kDirection},

    {"LineSeparator", "a\xE2\x80\xA8.xml", NameFault::kSeparator},
    {"ParagraphSeparator", "a\xE2\x80\xA9.xml", NameFault::kSeparator},

    {"ZeroWidthSpace", "a\xE2\x80\x8B.xml", NameFault::kZeroWidth},
    {"ZeroWidthNonJoiner", "a\xE2\x80\x8C.xml", NameFault::kZeroWidth},
    {"ZeroWidthJoiner", "a\xE2\x80\x8D.xml", NameFault::kZeroWidth},
    {"WordJoiner", "a\xE2\x81\xA0.xml", NameFault::kZeroWidth},
    {"ByteOrderMark", "\xEF\xBB\xBF" "a.xml", NameFault::kZeroWidth},
};

class FileNameFault : public ::testing::TestWithParam<NameCase> {};

// Only one fault is compared, so a name with several faults shows only which one the scan reports
// first.
TEST_P(FileNameFault, IsTheFirstThatHidesWhatThePersonReads) {
  EXPECT_EQ(FaultOfName(GetParam().file), GetParam().fault);
}

// Each row runs as its own test, named by its name field.
INSTANTIATE_TEST_SUITE_P(Table, FileNameFault, ::testing::ValuesIn(kNames),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace dtm::live
