#pragma once
// The entries in which two saved data-set files differ, for a failure
// message short enough to read.

#include <algorithm>
#include <string>
#include <vector>

namespace dtm::testing {

// One line per entry that differs, "<first's> | <second's>" ("(none)" where
// a file has no entry at that place); "" when the files are the same.
inline std::string EntriesDiffering(const std::string& first, const std::string& second) {
  auto entries = [](const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = text.find("<Entry "); at != std::string::npos;
         at = text.find("<Entry ", at + 1)) {
      out.push_back(text.substr(at, text.find("/>", at) + 2 - at));
    }
    return out;
  };
  const std::vector<std::string> a = entries(first);
  const std::vector<std::string> b = entries(second);
  std::string diff;
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string left = i < a.size() ? a[i] : "(none)";
    const std::string right = i < b.size() ? b[i] : "(none)";
    if (left != right) diff += left + " | " + right + "\n";
  }
  if (diff.empty() && first != second) diff = "the files differ outside their entries\n";
  return diff;
}

}  // namespace dtm::testing
