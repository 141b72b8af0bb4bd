/*
 * Checks the UTF-8 helpers against fixed byte sequences: strict validation, decoding, repair to
 * valid text, character counting, reading the first sequence, encoding one code point, and cutting
 * a prefix by characters. One table drives four functions at once. In its rows each byte of a
 * broken sequence becomes its own replacement character, and the bytes after it decode normally.
 * The characters column therefore fixes both the decoded text and the length Utf8Length must
 * report.
 */
#include "platform/com/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace dtm::com {
namespace {

// The replacement character's bytes, so a repaired column is built by joining copies.
const std::string r = "\xEF\xBF\xBD";  // U+FFFD
// Its code point, for the decoded column.
constexpr char32_t R = 0xFFFD;

struct SequenceCase {
  const char* name;
  std::string bytes;
  bool valid;
  std::u32string characters;  // DecodeUtf8
  // Every valid sequence is kept, and each R of the characters column is written as r, so this
  // column is the decoded text encoded back.
  std::string repaired;       // ValidUtf8
};

// The bounds of each length, the gaps strict UTF-8 leaves, and what
// happens to the bytes around a broken one.
const SequenceCase kSequenceCases[] = {
    {"Empty", "", true, U"", ""},
    {"Ascii", "A~", true, U"A~", "A~"},
    {"Nul", std::string("\0", 1), true, std::u32string(1, U'\0'), std::string("\0", 1)},
    {"TwoBytesLowest", "\xC2\x80", true, U"\u0080", "\xC2\x80"},
    {"TwoBytesHighest", "\xDF\xBF", true, U"\u07FF", "\xDF\xBF"},
    {"ThreeBytesLowest", "\xE0\xA0\x80", true, U"\u0800", "\xE0\xA0\x80"},
    {"BelowTheSurrogates", "\xED\x9F\xBF", true, U"\uD7FF", "\xED\x9F\xBF"},
    {"AboveTheSurrogates", "\xEE\x80\x80", true, U"\uE000", "\xEE\x80\x80"},
    {"ThreeBytesHighest", "\xEF\xBF\xBF", true, U"\uFFFF", "\xEF\xBF\xBF"},
    {"FourBytesLowest", "\xF0\x90\x80\x80", true, U"\U00010000", "\xF0\x90\x80\x80"},
    {"LastCodePoint", "\xF4\x8F\xBF\xBF", true, U"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    {"Mixed", "G\xC3\xA4r \xE2\x82\xAC\xF0\x9F\x98\x80", true, U"G\u00E4r \u20AC\U0001F600",
     "G\xC3\xA4r \xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"OverlongNul", "\xC0\x80", false, {R, R}, r + r},
    {"OverlongTwoBytes", "\xC1\xBF", false, {R, R}, r + r},
    {"OverlongThreeBytes", "\xE0\x9F\xBF", false, {R, R, R}, r + r + r},
    {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", false, {R, R, R, R}, r + r + r + r},
    {"FirstSurrogate", "\xED\xA0\x80", false, {R, R, R}, r + r + r},
    {"LastSurrogate", "\xED\xBF\xBF", false, {R, R, R}, r + r + r},
    {"PastTheLastCodePoint", "\xF4\x90\x80\x80", false, {R, R, R, R}, r + r + r + r},
    {"LeadBeyondF4", "\xF5\x80\x80\x80", false, {R, R, R, R}, r + r + r + r},
    {"LoneContinuation", "a\x80z", false, {U'a', R, U'z'}, "a" + r + "z"},
    {"Latin1Byte", "\xFF", false, {R}, r},
    {"CutShortAtTheEnd", "\xE2\x82", false, {R, R}, r + r},
    {"CutShortBeforeAGoodOne", "\xE2\x82\xC3\xA4", false, {R, R, U'\u00E4'}, r + r + "\xC3\xA4"},
    {"CutShortBeforeAscii", "\xF0\x9F\x98!", false, {R, R, R, U'!'}, r + r + r + "!"},
};

class Utf8Sequences : public ::testing::TestWithParam<SequenceCase> {};

// The length is checked against the decoded count, so a broken byte counts as one character: three
// bad bytes give a length of 3.
TEST_P(Utf8Sequences, DecodeStrictly) {
  const SequenceCase& c = GetParam();
  EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
  EXPECT_EQ(DecodeUtf8(c.bytes), c.characters);
  EXPECT_EQ(ValidUtf8(c.bytes), c.repaired);
  EXPECT_EQ(Utf8Length(c.bytes), c.characters.size());
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Sequences, ::testing::ValuesIn(kSequenceCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Empty text and a sequence that is not valid give no result rather than a replacement. length
// counts bytes.
TEST(Utf8FirstSequence, TellsItsLengthOrThatThereIsNone) {
  const std::optional<Utf8Sequence> euro = FirstUtf8Sequence("\xE2\x82\xAC!");
  ASSERT_TRUE(euro.has_value());
  EXPECT_EQ(euro->code_point, U'\u20AC');
  EXPECT_EQ(euro->length, 3u);
  EXPECT_FALSE(FirstUtf8Sequence("").has_value());
  EXPECT_FALSE(FirstUtf8Sequence("\xED\xA0\x80").has_value());
}

struct EncodeCase {
  const char* name;
  char32_t code_point;
  std::string bytes;
};

// A code point UTF-8 cannot carry, a surrogate or one past 0x10FFFF, is written as the
// replacement.
const EncodeCase kEncodeCases[] = {
    {"Nul", 0, std::string("\0", 1)},
    {"OneByteHighest", 0x7F, "\x7F"},
    {"TwoBytesLowest", 0x80, "\xC2\x80"},
    {"Latin1", 0xE4, "\xC3\xA4"},
    {"TwoBytesHighest", 0x7FF, "\xDF\xBF"},
    {"ThreeBytesLowest", 0x800, "\xE0\xA0\x80"},
    {"ThreeBytesHighest", 0xFFFF, "\xEF\xBF\xBF"},
    {"FourBytesLowest", 0x10000, "\xF0\x90\x80\x80"},
    {"LastCodePoint", 0x10FFFF, "\xF4\x8F\xBF\xBF"},
    {"SurrogateIsReplaced", 0xD800, r},
    {"PastTheLastIsReplaced", 0x110000, r},
};

class Utf8Encoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Utf8Encoding, WritesTheShortestForm) {
  // Starting from "x" shows that AppendUtf8 appends after the bytes already there.
  std::string text = "x";
  AppendUtf8(text, GetParam().code_point);
  EXPECT_EQ(text, "x" + GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Encoding, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& i) { return std::string(i.param.name); });

// The count is in characters: "G" and the two-byte sequence after it give 3 bytes. A count past
// the end gives the whole text, and zero gives the empty text.
TEST(Utf8Prefix, CutsBetweenCharacters) {
  EXPECT_EQ(Utf8Prefix("G\xC3\xA4rt", 2), "G\xC3\xA4");
  EXPECT_EQ(Utf8Prefix("\xE2\x82\xAC\xF0\x9F\x98\x80x", 2), "\xE2\x82\xAC\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8Prefix("a\x80z", 2), "a\x80");  // a broken byte is one character
  EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
  EXPECT_EQ(Utf8Prefix("ab", 0), "");
}

}  // namespace
}  // namespace dtm::com
