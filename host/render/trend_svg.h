#pragma once
// The trend chart as the HTML renderers draw it: one SVG element with the
// plot's frame, the x axis (times of day for a chart of samples, plain
// numbers for one of a point set) with its title, a value axis per scale
// the shown curves use (the first left of the plot, the others right of it,
// each labelled with its ends and round values between), each shown curve
// as lines broken at its gaps, and a legend entry per line.

#include <string>

#include "host/render/page_view.h"

namespace dtm::render {

// `chart` is a Trend control's state (its "curve.N.*" and "x_*"
// attributes); `german` writes the numbers with the decimal comma and the
// chart's own words in German.
std::string TrendSvg(const ControlState& chart, bool german);

}  // namespace dtm::render
