/*
 * Writes rows of cells either tab-separated or padded into aligned columns. Widths are counted in
 * UTF-8 characters through Utf8Length, so multibyte text lines up.
 */
#include "host/session/text_table.h"

#include <algorithm>

#include "platform/com/utf8.h"

namespace dtm::host {

std::string CleanCell(std::string text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

std::size_t CellWidth(const std::string& text) { return com::Utf8Length(text); }

void WriteCells(const std::vector<std::vector<std::string>>& rows, bool tsv, std::ostream& out) {
  if (tsv) {
    for (const auto& cells : rows) {
      for (std::size_t i = 0; i < cells.size(); ++i) out << (i ? "\t" : "") << cells[i];
      out << '\n';
    }
    return;
  }
  std::vector<std::size_t> widths;
  for (const auto& cells : rows) {
    // Rows may differ in length. A row's last cell never sets a width, so a long last column adds
    // no padding to the rows above it.
    if (widths.size() < cells.size()) widths.resize(cells.size(), 0);
    for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
      widths[i] = std::max(widths[i], CellWidth(cells[i]));
    }
  }
  for (const auto& cells : rows) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      line += cells[i];
      // Cells that are not last were measured, so widths[i] never falls below the cell's width.
      // Widths 5 and cell "ab" give 5 blanks.
      if (i + 1 < cells.size()) line += std::string(widths[i] - CellWidth(cells[i]) + 2, ' ');
    }
    out << line << '\n';
  }
}

}  // namespace dtm::host
