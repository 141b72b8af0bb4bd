/*
 * Turns a Variant into display text under a restricted numeric pattern, into locale-independent
 * number text, and reads such text back. Format parses the pattern first, so a bad pattern throws
 * even for a text that is then handed back unchanged. DigitsOf turns the value into decimal digits
 * and an exponent, with 7 or 15 significant digits by type. ScaledAndRounded rounds those digits
 * half away from zero to the pattern's decimals. Format then splits, pads, groups and trims them
 * and adds sign, prefix, mark and suffix.
 */
#include "platform/com/format.h"

#include <cmath>
#include <cstddef>
#include <optional>

#include "platform/com/error.h"
#include "platform/com/locale.h"
#include "platform/com/number_text.h"

namespace dtm::com {

namespace {

// Filled by ParsePattern. "#,#00.0#" gives 4 integer placeholders, min_int_digits 2, group, point,
// 2 decimals and min_frac_digits 1.
struct Pattern {
  std::string prefix;
  std::string suffix;
  int int_placeholders = 0;
  int min_int_digits = 0;  // from the leftmost integer "0" on
  bool group = false;
  bool point = false;
  int decimals = 0;
  int min_frac_digits = 0;  // up to the rightmost fraction "0"
};

bool IsPlaceholder(char c) { return c == '0' || c == '#'; }

// Copies a "\x" or "..." literal starting at pattern[i]; false when
// pattern[i] starts none. Leaves i on the literal's last character.
bool CopyEscaped(const std::string& pattern, std::size_t& i, std::string& out) {
  if (pattern[i] == '\\') {
    if (i + 1 < pattern.size()) out += pattern[++i];
    return true;
  }
  if (pattern[i] == '"') {
    const std::size_t close = pattern.find('"', i + 1);
    const std::size_t end = close == std::string::npos ? pattern.size() : close;
    out += pattern.substr(i + 1, end - i - 1);
    // An unclosed quote copies the rest of the pattern and leaves i on its last character, so the
    // caller's ++i ends the loop.
    i = end == pattern.size() ? end - 1 : end;
    return true;
  }
  return false;
}

Pattern ParsePattern(const std::string& pattern) {
  Pattern p;
  enum class Part { kPrefix, kDigits, kSuffix } part = Part::kPrefix;
  int first_int_zero = -1;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (part == Part::kPrefix) {
      // The first placeholder or "." ends the prefix. Until then, ",", "%" and ";" throw instead
      // of being copied.
      if (IsPlaceholder(c) || c == '.') {
        part = Part::kDigits;
      } else {
        if (CopyEscaped(pattern, i, p.prefix)) continue;
        if (c == ',' || c == '%' || c == ';') ThrowInvalidProcedureCall("Format");
        p.prefix += c;
        continue;
      }
    }
    if (part == Part::kDigits) {
      if (IsPlaceholder(c)) {
        if (!p.point) {
          // first_int_zero counts the integer placeholders before the first "0". Every one from
          // there on must show, which gives min_int_digits at the end.
          if (c == '0' && first_int_zero < 0) first_int_zero = p.int_placeholders;
          ++p.int_placeholders;
        } else {
          ++p.decimals;
          // Each fraction "0" raises min_frac_digits to its position, so the rightmost wins. In
          // ".0#0" it is 3 although a "#" lies between.
          if (c == '0') p.min_frac_digits = p.decimals;
        }
        continue;
      }
      if (c == '.') {
        if (p.point) ThrowInvalidProcedureCall("Format");
        p.point = true;
        continue;
      }
      if (c == ',') {
        // Only between integer placeholders; elsewhere it would scale.
        if (p.point || i + 1 >= pattern.size() || !IsPlaceholder(pattern[i + 1])) {
          ThrowInvalidProcedureCall("Format");
        }
        p.group = true;
        continue;
      }
      // Any other character ends the digits and is handled below, in the same pass, as the
      // suffix's first character.
      part = Part::kSuffix;
    }
    if (CopyEscaped(pattern, i, p.suffix)) continue;
    const bool exponent = (c == 'E' || c == 'e') && i + 1 < pattern.size() &&
                          (pattern[i + 1] == '+' || pattern[i + 1] == '-');
    // In the suffix, a placeholder, mark, "%", ";" or an exponent like "E+" throws. This rejects
    // literals between digits, such as "0 0".
    if (IsPlaceholder(c) || c == '.' || c == ',' || c == '%' || c == ';' || exponent) {
      ThrowInvalidProcedureCall("Format");
    }
    p.suffix += c;
  }
  if (first_int_zero >= 0) p.min_int_digits = p.int_placeholders - first_int_zero;
  return p;
}

detail::NumberText Scan(const std::string& text) {
  detail::NumberText number;
  if (detail::ScanNumber(text, Locale::English(), number) != detail::ParseStatus::kOk) {
    ThrowTypeMismatch("Format");
  }
  return number;
}

detail::NumberText FloatingDigits(double value, int precision) {
  if (!std::isfinite(value)) ThrowOverflow("Format");
  return Scan(detail::FormatFloating(value, precision, '.'));
}

// The decimal digits of a value as CStr shows them; nullopt for a text
// that is no number (Format hands such a text back).
std::optional<detail::NumberText> DigitsOf(const Variant& value, const Locale& locale) {
  switch (value.Type()) {
    case VarType::Empty: return detail::NumberText{};
    case VarType::Null: ThrowInvalidUseOfNull("Format");
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte: return Scan(std::to_string(value.ToLong()));
    case VarType::Boolean: return Scan(value.ToBoolean() ? "-1" : "0");
    case VarType::Single: return FloatingDigits(value.ToSingle(), 7);
    case VarType::Double:
    case VarType::Date: return FloatingDigits(value.ToDouble(), 15);
    case VarType::Decimal: return Scan(value.ToDecimal().ToString('.'));
    case VarType::String: {
      double number = 0;
      // A text that is no number in the locale is no error: nullopt makes Format return it
      // unchanged.
      if (!TryParseNumber(value.ToString(), locale, number)) return std::nullopt;
      return FloatingDigits(number, 15);
    }
    default: ThrowTypeMismatch("Format");
  }
}

// Adds one to a string of decimal digits.
void Increment(std::string& digits) {
  // Carries from the right: "199" becomes "200". All nines grow by one digit, so "99" becomes
  // "100".
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// |number| * 10^decimals rounded half away from zero, as decimal digits.
std::string ScaledAndRounded(const detail::NumberText& number, int decimals) {
  if (number.digits.empty()) return "0";
  // The value is taken as digits x 10^exponent. For 2.675 ("2675", exponent -3) with 2 decimals,
  // shift is -1 and keep is 3. That gives "267", and the dropped '5' rounds it to "268".
  const std::int64_t shift = number.exponent + decimals;
  if (shift >= 0) return number.digits + std::string(static_cast<std::size_t>(shift), '0');
  const auto size = static_cast<std::int64_t>(number.digits.size());
  const std::int64_t keep = size + shift;
  // With keep 0, 0.5 and no decimals make kept "0", and its first digit '5' gives "1". With keep
  // below 0 the value is under a tenth of the last unit and rounds to zero.
  if (keep < 0) return "0";
  std::string kept = number.digits.substr(0, static_cast<std::size_t>(keep));
  if (kept.empty()) kept = "0";
  // The digits are exact: a first dropped digit of 5 or more is at least half.
  if (number.digits[static_cast<std::size_t>(keep)] >= '5') Increment(kept);
  return kept;
}

std::string Grouped(const std::string& digits, char mark) {
  std::string out;
  const std::size_t size = digits.size();
  for (std::size_t i = 0; i < size; ++i) {
    // A mark goes before each digit that has a multiple of three digits after it: "1234567"
    // becomes "1,234,567".
    if (i > 0 && (size - i) % 3 == 0) out += mark;
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string Format(const Variant& value, const std::string& pattern) {
  return Format(value, pattern, Locale::English());
}

std::string Format(const Variant& value, const std::string& pattern, const Locale& locale) {
  if (pattern.empty()) return value.ToString(locale);
  const Pattern p = ParsePattern(pattern);
  const std::optional<detail::NumberText> number = DigitsOf(value, locale);
  if (!number) return value.ToString(locale);

  std::string scaled = ScaledAndRounded(*number, p.decimals);
  const auto decimals = static_cast<std::size_t>(p.decimals);
  // Pads so at least one integer digit remains. With 2 decimals, "5" becomes "005", split into "0"
  // and "05".
  if (scaled.size() <= decimals) scaled.insert(0, decimals + 1 - scaled.size(), '0');
  std::string integer = scaled.substr(0, scaled.size() - decimals);
  std::string fraction = scaled.substr(scaled.size() - decimals);
  // Zero is judged before leading zeros are stripped, so a value that rounds to zero loses its
  // minus sign.
  const bool zero = integer.find_first_not_of('0') == std::string::npos &&
                    fraction.find_first_not_of('0') == std::string::npos;

  // An all-zero integer becomes empty. So "#.00" shows 0.25 as ".25", while "0.00" pads it back to
  // "0.25".
  integer.erase(0, integer.find_first_not_of('0'));
  const auto min_int = static_cast<std::size_t>(p.min_int_digits);
  if (integer.size() < min_int) integer.insert(0, min_int - integer.size(), '0');
  if (p.group) integer = Grouped(integer, locale.group);

  // Trailing zeros covered only by '#' are dropped. "0.0##" shows 1.5 as "1.5", not "1.500".
  const auto min_frac = static_cast<std::size_t>(p.min_frac_digits);
  while (fraction.size() > min_frac && fraction.back() == '0') fraction.pop_back();

  // The sign precedes the prefix, so "$0.00" with -3 gives "-$3.00".
  std::string text = number->negative && !zero ? "-" : "";
  text += p.prefix;
  text += integer;
  // A point writes the locale's mark even with no fraction digit left. "0.##" shows 2 as "2.".
  if (p.point) {
    text += locale.decimal;
    text += fraction;
  }
  text += p.suffix;
  return text;
}

std::optional<std::string> NonFiniteWord(const Variant& value) {
  double number = 0;
  switch (value.Type()) {
    case VarType::Single: number = value.ToSingle(); break;
    case VarType::Double: number = value.ToDouble(); break;
    case VarType::Date: number = value.ToDate().serial; break;
    default: return std::nullopt;
  }
  if (std::isnan(number)) return std::string("NaN");
  if (std::isinf(number)) return std::string(number < 0 ? "-Inf" : "Inf");
  return std::nullopt;
}

std::string InvariantNumberText(const Variant& value) {
  return InvariantNumberText(value, Locale::English());
}

// Follows DigitsOf's cases, but returns the text itself, and a non-numeric string raises Type
// mismatch instead of coming back.
std::string InvariantNumberText(const Variant& value, const Locale& locale) {
  switch (value.Type()) {
    case VarType::Empty: return "0";
    case VarType::Null: ThrowInvalidUseOfNull("Str");
    case VarType::Integer:
    case VarType::Long:
    case VarType::Byte: return std::to_string(value.ToLong());
    case VarType::Boolean: return value.ToBoolean() ? "-1" : "0";
    case VarType::Single: return detail::FormatFloating(value.ToSingle(), 7, '.');
    case VarType::Double:
    case VarType::Date: return detail::FormatFloating(value.ToDouble(), 15, '.');
    case VarType::Decimal: return value.ToDecimal().ToString('.');
    case VarType::String: {
      double number = 0;
      if (!TryParseNumber(value.ToString(), locale, number)) ThrowTypeMismatch("Str");
      return detail::FormatFloating(number, 15, '.');
    }
    default: ThrowTypeMismatch("Str");
  }
}

bool TryParseInvariantNumber(const std::string& text, double& out) {
  return TryParseShownNumber(text, Locale::English(), out);
}

bool TryParseShownNumber(const std::string& text, const Locale& locale, double& out) {
  // No grouping mark, and a NUL never reaches the scan.
  if (text.find('\0') != std::string::npos) return false;
  // Grouping is switched off by setting the mark to NUL. That is why a NUL in the text is refused
  // first, not read as a grouping mark.
  Locale ungrouped = locale;
  ungrouped.group = '\0';
  detail::NumberText number;
  if (detail::ScanNumber(text, ungrouped, number) != detail::ParseStatus::kOk) return false;
  return detail::ToDouble(number, out) == detail::ParseStatus::kOk;
}

}  // namespace dtm::com
