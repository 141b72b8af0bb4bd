/*
 * Reads and writes the text form of the registry's backing file: bracketed sections naming a hive
 * and key path, each followed by name=data lines, with ';' comments kept. FormatRegistryFile walks
 * the KeyMap in its sorted order and writes the preamble, the sections and the trailer.
 * LoadRegistryFile checks the path and hands the stream to FileParser, which reads line by line
 * and holds comments until the next section or value claims them. Quote and ParseQuoted mirror
 * each other, and so do FormatData and ParseValue, so that a saved file loads back to the same
 * keys.
 */
#include "platform/win/registry_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

#include "platform/com/error.h"
#include "platform/com/hex.h"

namespace dtm::win {
namespace {

constexpr const char* kErrorSource = "Registry";

// Escapes exactly the four characters ParseQuoted decodes: a"b becomes "a\"b", and a line break
// becomes \n so the value stays on one line.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// The bytes as lower-case hex separated by commas, the form ParseHexBytes reads back.
std::string HexBytes(const std::vector<std::uint8_t>& data) {
  return com::HexBytes(data, ",", com::HexDigits::kLower);
}

// Readable only when loading the text gives back these exact bytes.
bool IsPlainText(const std::vector<std::uint8_t>& data) {
  // Data without a terminating zero, or with a zero inside it, is written in hex instead, so that
  // its exact bytes come back.
  if (data.empty() || data.back() != 0) return false;
  for (std::size_t i = 0; i + 1 < data.size(); ++i) {
    if (data[i] == 0) return false;
  }
  return true;
}

std::string FormatData(const RegValue& value) {
  if (value.type == kRegSz && IsPlainText(value.data)) {
    // The terminating zero is dropped here; ParseValue adds it back.
    return Quote(std::string(value.data.begin(), value.data.end() - 1));
  }
  // A dword of any other length falls through to the hex(type) form.
  if (value.type == kRegDword && value.data.size() == 4) {
    const std::uint32_t number = static_cast<std::uint32_t>(value.data[0]) |
                                 static_cast<std::uint32_t>(value.data[1]) << 8 |
                                 static_cast<std::uint32_t>(value.data[2]) << 16 |
                                 static_cast<std::uint32_t>(value.data[3]) << 24;
    char text[16];
    // Eight zero-padded digits: 255 gives dword:000000ff, which takes 15 characters with the
    // terminator.
    std::snprintf(text, sizeof text, "dword:%08x", number);
    return text;
  }
  if (value.type == kRegBinary) return "hex:" + HexBytes(value.data);
  char prefix[24];
  // Any other type keeps its number in the prefix, so the parser can restore it.
  std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
  return prefix + HexBytes(value.data);
}

// All paths that start with "<path>\" sort together from that prefix on.
bool HasSubKey(const KeyMap& keys, const KeyId& id) {
  // The map orders entries by hive, then by path, so the first entry at or after "<path>\" is a
  // sub-key whenever one exists. For "a" with keys "a b" and "a\c", lower_bound lands on "a\c",
  // since a space sorts before the backslash.
  const std::string prefix = id.second + "\\";
  const auto next = keys.lower_bound({id.first, prefix});
  return next != keys.end() && next->first.first == id.first &&
         next->first.second.starts_with(prefix);
}

void AppendLines(std::string& out, const std::vector<std::string>& lines) {
  for (const auto& line : lines) out += line + '\n';
}

class FileParser {
 public:
  explicit FileParser(std::filesystem::path file) : file_(std::move(file)) {}

  RegistryFile Parse(std::istream& in) {
    RegistryFile result{EmptyHives(), {}, {}};
    Key* current = nullptr;
    std::vector<std::string> comments;  // not yet given to a line
    std::string line;
    while (std::getline(in, line)) {
      ++line_number_;
      // Lines are trimmed first, so indentation and the CR left by a CRLF file do not count.
      text_ = Trim(line);
      pos_ = 0;
      if (text_.empty()) {
        // A blank line ends the file's own heading; comments after it stand
        // before the first section.
        if (current == nullptr) {
          result.preamble.insert(result.preamble.end(), comments.begin(), comments.end());
          comments.clear();
        }
        // Blank lines after the first section are dropped, so comments still waiting pass on to
        // the next section or value.
        continue;
      }
      if (text_[0] == ';') {
        comments.push_back(text_);
      } else if (text_[0] == '[') {
        current = &ParseSection(result.keys);
        current->leading.insert(current->leading.end(), comments.begin(), comments.end());
        comments.clear();
      } else {
        if (current == nullptr) Fail("a value before the first section");
        // Comments waiting above a value become its leading lines; ParseValue fills in what
        // follows the data on the same line.
        Notes notes{std::move(comments), {}};
        comments.clear();
        const RegValue value = ParseValue(notes.trailing);
        PutValue(*current, value, std::move(notes));
      }
    }
    if (current == nullptr) {
      result.preamble.insert(result.preamble.end(), comments.begin(), comments.end());
    } else {
      result.trailer = std::move(comments);
    }
    return result;
  }

 private:
  static std::string Trim(const std::string& line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
  }

  [[noreturn]] void Fail(const std::string& reason) const {
    throw com::ComError(com::vb::kInvalidFileFormat,
                        file_.string() + " line " +
                            std::to_string(line_number_) + ": " + reason,
                        kErrorSource);
  }

  Key& ParseSection(KeyMap& keys) {
    // A lone "[" fails here too, since its last character is that bracket.
    if (text_.back() != ']') Fail("a section without its closing ']'");
    const auto components = SplitPath(text_.substr(1, text_.size() - 2));
    if (components.empty()) Fail("a section without a hive");
    std::optional<Hive> hive;
    for (const auto& h : kHiveNames) {
      if (SameTextIgnoringCase(components[0], h.name)) hive = h.hive;
    }
    if (!hive) Fail("unknown hive '" + components[0] + "'");
    // The components after the hive name the key below it.
    return CreateKey(keys, *hive, std::vector<std::string>(components.begin() + 1, components.end()));
  }

  RegValue ParseValue(std::string& trailing) {
    RegValue value;
    // '@' is the unnamed value, which keeps an empty name.
    if (Peek() == '@') {
      ++pos_;
    } else if (Peek() == '"') {
      value.name = ParseQuoted();
    } else {
      Fail("a line that is neither a section, a value nor a comment");
    }
    SkipBlanks();
    if (Peek() != '=') Fail("'=' expected after the value name");
    ++pos_;
    SkipBlanks();
    if (Peek() == '"') {
      const std::string text = ParseQuoted();
      value.type = kRegSz;
      value.data.assign(text.begin(), text.end());
      value.data.push_back(0);
    } else if (TakeWord("dword:")) {
      // At most eight digits, so the number always fits in 32 bits: dword:ffffffff loads, while
      // nine digits fail.
      const std::uint32_t number = ParseHexNumber(8, "dword");
      value.type = kRegDword;
      value.data = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                    static_cast<std::uint8_t>(number >> 16),
                    static_cast<std::uint8_t>(number >> 24)};
    } else if (TakeWord("hex:")) {
      value.type = kRegBinary;
      value.data = ParseHexBytes();
    } else if (TakeWord("hex(")) {
      value.type = ParseHexNumber(8, "value type");
      if (!TakeWord("):")) Fail("'):' expected after the value type");
      value.data = ParseHexBytes();
    } else {
      Fail("unknown kind of value data");
    }
    // The end of the data before any blanks, so `trailing` keeps the spacing: for "a"="x"  ; note,
    // it is "  ; note". On a trimmed line it is empty unless a comment follows.
    const std::size_t data_end = pos_;
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] != ';') Fail("unexpected text after the value");
    trailing = pos_ < text_.size() ? text_.substr(data_end) : std::string();
    return value;
  }

  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') ++pos_;
  }

  bool TakeWord(std::string_view word) {
    // Too little text left to hold the word means no match, never a read past the end.
    if (text_.size() - pos_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (FoldCase(text_[pos_ + i]) != word[i]) return false;
    }
    pos_ += word.size();
    return true;
  }

  std::string ParseQuoted() {
    ++pos_;  // the opening quote
    std::string out;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash at the end of the line peeks '\0' and fails as an unknown escape.
      switch (Peek()) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: Fail("unknown escape in quoted text");
      }
      ++pos_;
    }
    // Quoted text never spans lines.
    Fail("quoted text without its closing '\"'");
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::uint32_t ParseHexNumber(std::size_t max_digits, const char* what) {
    std::uint32_t number = 0;
    std::size_t digits = 0;
    while (HexDigit(Peek()) >= 0) {
      if (++digits > max_digits) Fail(std::string("too many digits in the ") + what);
      number = number << 4 | static_cast<std::uint32_t>(HexDigit(Peek()));
      ++pos_;
    }
    if (digits == 0) Fail(std::string("hex digits expected for the ") + what);
    return number;
  }

  std::vector<std::uint8_t> ParseHexBytes() {
    std::vector<std::uint8_t> bytes;
    // "hex:" with nothing after it loads as empty data.
    if (HexDigit(Peek()) < 0) return bytes;  // no bytes at all
    for (;;) {
      const int high = HexDigit(Peek());
      // Each byte takes exactly two digits, and a comma must be followed by another byte: "01,ab"
      // loads, while "1,ab" and "01," fail.
      const int low = pos_ + 1 < text_.size() ? HexDigit(text_[pos_ + 1]) : -1;
      if (high < 0 || low < 0) Fail("two hex digits expected for each byte");
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
      pos_ += 2;
      if (Peek() != ',') return bytes;
      ++pos_;
    }
  }

  std::filesystem::path file_;
  std::size_t line_number_ = 0;
  std::string text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string FormatRegistryFile(const KeyMap& keys, const std::vector<std::string>& preamble,
                       const std::vector<std::string>& trailer) {
  std::string out;
  AppendLines(out, preamble);
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    const auto& [id, key] = *it;
    // Parents are implied by their sub-keys' sections.
    if (key.values.empty() && key.leading.empty() &&
        (id.second.empty() || HasSubKey(keys, id))) {
      continue;
    }
    // The blank line after the preamble is what the parser uses to tell the file's heading from
    // the first section's comments.
    if (!out.empty()) out += '\n';  // a blank line between sections, none ahead of the first
    AppendLines(out, key.leading);
    out += '[';
    out += HiveText(id.first);
    if (!key.display.empty()) out += "\\" + key.display;
    out += "]\n";
    for (std::size_t i = 0; i < key.values.size(); ++i) {
      const RegValue& value = key.values[i];
      // Relies on value_notes holding one entry per value, in the same order.
      const Notes& notes = key.value_notes[i];
      AppendLines(out, notes.leading);
      out += value.name.empty() ? std::string("@") : Quote(value.name);
      out += '=';
      out += FormatData(value);
      out += notes.trailing;
      out += '\n';
    }
  }
  if (!trailer.empty()) {
    // On load this blank line is ignored; the comments after it stay waiting to the end of the
    // file and become the trailer again.
    if (!out.empty()) out += '\n';
    AppendLines(out, trailer);
  }
  return out;
}

std::optional<RegistryFile> LoadRegistryFile(const std::filesystem::path& file) {
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  // Checked before the error code, so a missing file means no file yet rather than a read failure.
  if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
  if (error) {
    throw com::ComError(com::vb::kPathFileAccessError,
                        "cannot read " + file.string() + ": " + error.message(), kErrorSource);
  }
  if (status.type() != std::filesystem::file_type::regular) {
    throw com::ComError(com::vb::kPathFileAccessError, file.string() + ": not a regular file",
                        kErrorSource);
  }
  // In binary mode each line keeps its bytes; Trim removes a CR left by a CRLF file.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    throw com::ComError(com::vb::kPathFileAccessError,
                        "cannot read " + file.string() + ": " + std::strerror(errno),
                        kErrorSource);
  }
  return FileParser(file).Parse(in);
}

}  // namespace dtm::win
