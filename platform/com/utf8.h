#pragma once
// UTF-8, strictly: a well-formed sequence is the shortest form of one code
// point of U+0000..U+10FFFF that is no surrogate (U+D800..U+DFFF). Every part
// that reads or writes UTF-8 goes through here, so all of them agree on what
// a character is. What becomes of bytes that are no character is each
// caller's to say; the functions below that go on past such a byte take it
// as one character of its own, so a broken byte never swallows the good
// ones after it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dtm::com {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Utf8Sequence {
  char32_t code_point = 0;
  std::size_t length = 0;  // bytes, 1..4
};

// The well-formed sequence at the start of `text`; nullopt when `text` is
// empty or its first byte starts none.
std::optional<Utf8Sequence> FirstUtf8Sequence(std::string_view text);

// The characters of `text`: the code point of each well-formed sequence,
// U+FFFD for every byte that starts none.
std::u32string DecodeUtf8(std::string_view text);

// Appends the shortest form of `code_point`; a surrogate or a value past
// U+10FFFF appends U+FFFD.
void AppendUtf8(std::string& text, char32_t code_point);

bool IsValidUtf8(std::string_view text);
// `text` with every byte that starts no well-formed sequence replaced by
// U+FFFD.
std::string ValidUtf8(std::string_view text);

// The number of characters of `text`, a byte that starts no well-formed
// sequence counted as one.
std::size_t Utf8Length(std::string_view text);
// The first `count` characters of `text` as Utf8Length counts them; all of
// it when it has no more.
std::string_view Utf8Prefix(std::string_view text, std::size_t count);

}  // namespace dtm::com
