#include "platform/com/utf8.h"

namespace dtm::com {

namespace {

// The bytes a sequence takes by its lead byte, and the bounds of its second
// byte, which alone rule out overlong forms, surrogates and values past
// U+10FFFF; every later byte is 0x80..0xBF.
struct Lead {
  std::size_t length;
  unsigned char low;
  unsigned char high;
};

constexpr Lead LeadOf(unsigned char byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};  // below: overlong
  if (byte == 0xED) return {3, 0x80, 0x9F};  // above: surrogates
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};  // below: overlong
  if (byte == 0xF4) return {4, 0x80, 0x8F};  // above: past U+10FFFF
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0, 0};  // a continuation byte, 0xC0, 0xC1 or 0xF5..0xFF
}

// The payload bits of the lead byte of a sequence of `length` bytes.
constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};

}  // namespace

std::optional<Utf8Sequence> FirstUtf8Sequence(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const Lead lead = LeadOf(byte(0));
  if (lead.length == 0 || text.size() < lead.length) return std::nullopt;
  char32_t code_point = byte(0) & kLeadBits[lead.length];
  for (std::size_t i = 1; i < lead.length; ++i) {
    const unsigned char low = i == 1 ? lead.low : 0x80;
    const unsigned char high = i == 1 ? lead.high : 0xBF;
    if (byte(i) < low || byte(i) > high) return std::nullopt;
    code_point = (code_point << 6) | (byte(i) & 0x3Fu);
  }
  return Utf8Sequence{code_point, lead.length};
}

namespace {

// The bytes the first character of non-empty `text` takes: a byte that
// starts no well-formed sequence is a character of its own.
std::size_t FirstCharacterLength(std::string_view text) {
  const std::optional<Utf8Sequence> sequence = FirstUtf8Sequence(text);
  return sequence ? sequence->length : 1;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string characters;
  characters.reserve(text.size());
  while (!text.empty()) {
    const std::optional<Utf8Sequence> sequence = FirstUtf8Sequence(text);
    characters.push_back(sequence ? sequence->code_point : kReplacementCharacter);
    text.remove_prefix(sequence ? sequence->length : 1);
  }
  return characters;
}

void AppendUtf8(std::string& text, char32_t code_point) {
  if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) {
    code_point = kReplacementCharacter;
  }
  const auto put = [&](char32_t bits) { text.push_back(static_cast<char>(bits)); };
  if (code_point < 0x80) {
    put(code_point);
  } else if (code_point < 0x800) {
    put(0xC0 | (code_point >> 6));
    put(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    put(0xE0 | (code_point >> 12));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  } else {
    put(0xF0 | (code_point >> 18));
    put(0x80 | ((code_point >> 12) & 0x3F));
    put(0x80 | ((code_point >> 6) & 0x3F));
    put(0x80 | (code_point & 0x3F));
  }
}

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::optional<Utf8Sequence> sequence = FirstUtf8Sequence(text);
    if (!sequence) return false;
    text.remove_prefix(sequence->length);
  }
  return true;
}

std::string ValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  while (!text.empty()) {
    const std::optional<Utf8Sequence> sequence = FirstUtf8Sequence(text);
    if (sequence) {
      valid.append(text.substr(0, sequence->length));
    } else {
      AppendUtf8(valid, kReplacementCharacter);
    }
    text.remove_prefix(sequence ? sequence->length : 1);
  }
  return valid;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t count = 0;
  for (; !text.empty(); ++count) text.remove_prefix(FirstCharacterLength(text));
  return count;
}

std::string_view Utf8Prefix(std::string_view text, std::size_t count) {
  std::string_view rest = text;
  for (std::size_t i = 0; i < count && !rest.empty(); ++i) rest.remove_prefix(FirstCharacterLength(rest));
  return text.substr(0, text.size() - rest.size());
}

}  // namespace dtm::com
