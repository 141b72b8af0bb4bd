// The trend chart as the renderers draw it from its state: each shown
// curve's samples as lines broken at their gaps, its point set as one line,
// the time axis and the legend; and the short text form.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/render/html_render.h"
#include "host/render/text_render.h"
#include "platform/controls/trend.h"
#include "platform/forms/user_control.h"

namespace dtm::render {
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class TrendRender : public ::testing::Test {
 protected:
  TrendRender() {
    page_->Add(trend_);
    // A window of 40 s; curve 0 scaled 0..10.
    trend_->SetXViewMin(0, 0);
    trend_->SetXViewMax(0, 40);
    trend_->SetXAxisTitle(0, "Zeit");
    trend_->SetCurveName(0, "w");
    trend_->SetCurveViewMin(0, 0);
    trend_->SetCurveViewMax(0, 10);
  }
  void Sample(std::int32_t curve, double x, std::optional<double> value) {
    trend_->SetSampleTime(0, x);
    if (value) {
      trend_->SampleValue(curve, *value);
    } else {
      trend_->SampleGap(curve, true);
    }
  }
  PageView View() const {
    PageView view;
    view.function_id = 5;
    view.class_name = "ctlTrend";
    view.prog_id = "VD4625FDT.ctlTrend";
    view.form = forms::DescribeTree(*page_);
    return view;
  }

  std::shared_ptr<forms::UserControl> page_ = std::make_shared<forms::UserControl>("ctlTrend");
  std::shared_ptr<controls::Trend> trend_ = std::make_shared<controls::Trend>("Trend1");
};

TEST_F(TrendRender, AGapBreaksTheCurvesLine) {
  Sample(0, 0, 1);
  Sample(0, 10, 2);
  Sample(0, 20, std::nullopt);
  Sample(0, 30, 3);
  Sample(0, 40, 4);
  const std::string html = RenderHtml(View());
  EXPECT_EQ(Count(html, "<polyline class=\"curve-0\""), 2u);
  EXPECT_NE(html.find("<polyline class=\"curve-0\" points=\"50,244 195,218\""), std::string::npos);
  EXPECT_NE(html.find("<polyline class=\"curve-0\" points=\"485,192 630,166\""), std::string::npos);
  EXPECT_NE(html.find(">Zeit</text>"), std::string::npos);
  EXPECT_NE(html.find(">w (0 .. 10)</text>"), std::string::npos);
  EXPECT_NE(html.find(">00:00:00</text>"), std::string::npos);
  EXPECT_NE(html.find(">00:00:40</text>"), std::string::npos);
}

TEST_F(TrendRender, APointSetIsDrawnWithoutItsFlaggedPoints) {
  const std::vector<double> x = {0, 20, 30, 40};
  const std::vector<double> y = {0, 5, 9, 10};
  const std::vector<std::int32_t> flags = {0, 0, 1, 0};
  trend_->SetX(0, 0, x);
  trend_->SetY(0, 0, y, flags, true);
  const std::string html = RenderHtml(View());
  EXPECT_EQ(Count(html, "<polyline class=\"curve-0\""), 1u);
  EXPECT_NE(html.find("<polyline class=\"curve-0\" points=\"50,270 340,140 630,10\""), std::string::npos);
  // Without samples the axis is no time axis.
  EXPECT_NE(html.find("text-anchor=\"middle\">20</text>"), std::string::npos);
  EXPECT_EQ(html.find(">00:00:20</text>"), std::string::npos);
}

// The characteristic editor's chart: the user's points drawn over the
// line they are set against, on one curve. Each is a line of its own
// colour with a legend entry of its own; the points are marked.
TEST_F(TrendRender, PointsOverSamplesAreTwoLinesWithTwoLegendEntries) {
  Sample(0, 0, 0);
  Sample(0, 40, 10);
  trend_->SetX(0, 0, std::vector<double>{0, 20, 40});
  trend_->SetY(0, 0, std::vector<double>{0, 3, 10}, {}, true);
  for (const bool german : {false, true}) {
    SCOPED_TRACE(german);
    PageView view = View();
    view.german = german;
    const std::string html = RenderHtml(view);
    EXPECT_EQ(Count(html, "<polyline class=\"curve-0 samples\" points=\"50,270 630,10\" fill=\"none\" "
                          "stroke=\"#808080\" stroke-width=\"1.5\" stroke-dasharray=\"6 3\""),
              1u)
        << html;
    EXPECT_EQ(Count(html, "<polyline class=\"curve-0 points\" points=\"50,270 340,192 630,10\" fill=\"none\" "
                          "stroke=\"#0000ff\""),
              1u)
        << html;
    EXPECT_EQ(Count(html, "<circle class=\"point\""), 3u);
    EXPECT_EQ(Count(html, "<line class=\"legend-line\""), 2u);
    EXPECT_NE(html.find("stroke=\"#0000ff\" stroke-width=\"2\"/><text class=\"legend\" x=\"80\" y=\"320\">w (0 .. "
                        "10)</text>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find(std::string("stroke=\"#808080\" stroke-width=\"2\" stroke-dasharray=\"6 3\"/><text "
                                    "class=\"legend\" x=\"80\" y=\"340\">") +
                        (german ? "Bezugslinie" : "Reference line") + "</text>"),
              std::string::npos)
        << html;
  }
}

// Each value axis as drawn: its colour, where it stands and its labels, top
// to bottom of the source (the ticks from the low end up).
struct AxisSeen {
  std::string colour;
  std::string x;
  std::vector<std::string> labels;
  bool operator==(const AxisSeen&) const = default;
};

std::vector<AxisSeen> AxesOf(const std::string& svg) {
  std::vector<AxisSeen> axes;
  const std::string open = "<g class=\"value-axis\" fill=\"";
  for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
    const std::size_t end = svg.find("</g>", at);
    const std::string group = svg.substr(at, end - at);
    AxisSeen axis;
    axis.colour = group.substr(open.size(), group.find('"', open.size()) - open.size());
    const std::size_t x = group.find("<line x1=\"") + 10;
    axis.x = group.substr(x, group.find('"', x) - x);
    for (std::size_t t = group.find("<text"); t != std::string::npos; t = group.find("<text", t + 1)) {
      const std::size_t from = group.find('>', t) + 1;
      axis.labels.push_back(group.substr(from, group.find("</text>", from) - from));
    }
    axes.push_back(std::move(axis));
  }
  return axes;
}

// The trend page's four curves: the two percentages share one scale, each
// flag has its own. One axis per scale: the shared one left of the plot in
// grey, the others right of it in their curves' colours.
TEST_F(TrendRender, EachScaleHasAValueAxisWithItsRange) {
  const struct {
    double low, high;
  } scales[] = {{-10, 120}, {-10, 120}, {-1.5, 7.5}, {0, 9}};
  for (std::int32_t c = 0; c < 4; ++c) {
    trend_->SetCurveName(c, "c" + std::to_string(c));
    trend_->SetCurveViewMin(c, scales[c].low);
    trend_->SetCurveViewMax(c, scales[c].high);
    Sample(c, 0, 1);
  }
  for (const bool german : {false, true}) {
    SCOPED_TRACE(german);
    PageView view = View();
    view.german = german;
    const std::string html = RenderHtml(view);
    const std::vector<AxisSeen> expected = {
        {"#404040", "50", {"-10", "0", "50", "100", "120"}},
        {"#c000c0", "630", {german ? "-1,5" : "-1.5", "0", "2", "4", "6", german ? "7,5" : "7.5"}},
        {"#ff0000", "674", {"0", "2", "4", "6", "8", "9"}},
    };
    EXPECT_EQ(AxesOf(html), expected) << html;
    // The right-hand axes widen the chart; the plot keeps its place.
    EXPECT_NE(html.find("viewBox=\"0 0 728 400\" width=\"728\""), std::string::npos) << html;
    EXPECT_NE(html.find("<text class=\"value-tick\" x=\"44\" y=\"150\" text-anchor=\"end\" dy=\"0.35em\" stroke=\"none\">50</text>"), std::string::npos)
        << html;
  }
}

// The characteristic's one curve has one axis, in its colour.
TEST_F(TrendRender, APointSetHasItsValueAxisOnTheLeft) {
  trend_->SetX(0, 0, std::vector<double>{0, 40});
  trend_->SetY(0, 0, std::vector<double>{0, 10}, {}, true);
  const std::vector<AxisSeen> expected = {{"#0000ff", "50", {"0", "2", "4", "6", "8", "10"}}};
  EXPECT_EQ(AxesOf(RenderHtml(View())), expected);
}

TEST_F(TrendRender, AHiddenCurveIsNeitherDrawnNorInTheLegend) {
  trend_->SetCurveName(1, "x");
  Sample(0, 0, 1);
  Sample(1, 0, 2);
  Sample(0, 10, 1);
  Sample(1, 10, 2);
  trend_->SetCurveVisible(1, false);
  const std::string html = RenderHtml(View());
  EXPECT_EQ(Count(html, "<polyline class=\"curve-0\""), 1u);
  EXPECT_EQ(Count(html, "<polyline class=\"curve-1\""), 0u);
  EXPECT_EQ(html.find(">x (0 .. 100)</text>"), std::string::npos);
  // Nor has it an axis.
  const std::vector<AxisSeen> axes = {{"#0000ff", "50", {"0", "2", "4", "6", "8", "10"}}};
  EXPECT_EQ(AxesOf(html), axes);
}

TEST_F(TrendRender, TheTextFormCountsValuesGapsAndPoints) {
  trend_->SetCurveName(1, "x");
  Sample(0, 0, std::nullopt);
  Sample(0, 4, 1);
  Sample(0, 8, 2);
  const std::vector<double> x = {0, 1};
  const std::vector<double> y = {0, 1};
  trend_->SetX(1, 0, x);
  trend_->SetY(1, 0, y, {}, true);
  trend_->SetCurveVisible(1, false);
  trend_->SetFollowMode(true);
  EXPECT_EQ(RenderText(View()), "Page 5 ctlTrend (VD4625FDT.ctlTrend)\n"
                                "Trend Trend1 \"Zeit\": 0 .. 40, following\n"
                                "  Curve 0 \"w\" 0 .. 10: 2 values, 1 gap\n"
                                "  Curve 1 \"x\" 0 .. 100: 0 values, 0 gaps, 2 points hidden\n");
}

}  // namespace
}  // namespace dtm::render
