#include "host/render/trend_svg.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "host/render/html_render.h"
#include "host/render/pictures.h"

namespace dtm::render {
namespace {

// One curve as the chart describes it.
struct TrendCurve {
  std::size_t number = 0;
  std::string name;
  bool visible = true;
  double view_min = 0, view_max = 100;
  // Runs of samples without a gap; a gap ends a run. The point set's runs
  // apart: a curve may hold both, its points drawn over its samples.
  std::vector<std::vector<Point>> runs;
  std::vector<std::vector<Point>> point_runs;
  std::size_t gaps = 0;
  bool timed = false;  // it holds samples, stamped with times
  bool points = false;  // it holds a point set
};

// A number of the chart's description; `fallback` for none and for one
// that is not finite, so no NaN or infinity reaches the drawing.
double ParseNumber(const std::string& text, double fallback) {
  return FiniteNumber(text).value_or(fallback);
}

// "x:value x:gap ..." (or the point set "x:y ...") into runs.
void ParseRuns(const std::string& text, TrendCurve& curve, std::vector<std::vector<Point>>& runs) {
  std::istringstream in(text);
  std::string item;
  std::vector<Point> run;
  while (in >> item) {
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos) continue;
    const double x = ParseNumber(item.substr(0, colon), 0);
    const std::string value = item.substr(colon + 1);
    // A value that is no finite number cannot be drawn: the line breaks
    // there as at a gap.
    if (value == "gap" || !FiniteNumber(value) || !FiniteNumber(item.substr(0, colon))) {
      ++curve.gaps;
      if (!run.empty()) runs.push_back(std::move(run));
      run.clear();
      continue;
    }
    run.push_back({x, ParseNumber(value, 0)});
  }
  if (!run.empty()) runs.push_back(std::move(run));
}

std::vector<TrendCurve> TrendCurves(const ControlState& s) {
  std::vector<TrendCurve> curves;
  for (std::size_t c = 0; c < 8; ++c) {
    const std::string stem = "curve." + std::to_string(c) + ".";
    if (s.Attribute(stem + "visible").empty()) continue;
    TrendCurve curve;
    curve.number = c;
    curve.name = s.Attribute(stem + "name");
    curve.visible = s.Attribute(stem + "visible") == "1";
    curve.view_min = ParseNumber(s.Attribute(stem + "view_min"), 0);
    curve.view_max = ParseNumber(s.Attribute(stem + "view_max"), 100);
    curve.timed = !s.Attribute(stem + "samples").empty();
    curve.points = !s.Attribute(stem + "points").empty();
    ParseRuns(s.Attribute(stem + "samples"), curve, curve.runs);
    ParseRuns(s.Attribute(stem + "points"), curve, curve.point_runs);
    curves.push_back(std::move(curve));
  }
  return curves;
}

// A time of the chart (seconds of a calendar day count) as hh:mm:ss.
std::string TimeOfDay(double seconds) {
  const long long whole = static_cast<long long>(std::floor(seconds));
  const long long day = ((whole % 86400) + 86400) % 86400;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", day / 3600, day / 60 % 60, day % 60);
  return text;
}

constexpr const char* kCurveColours[8] = {"#0000ff", "#008000", "#c000c0", "#ff0000",
                                          "#808000", "#008080", "#800000", "#000000"};

// A number as the page's language writes it: German takes the decimal comma.
std::string SaidNumber(double value, bool german) {
  std::string text = ShortNumber(value);
  if (german) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

// The values a value axis labels: its ends, and between them the
// multiples of a round step (1, 2 or 5 times a power of ten, about five to
// the axis) that keep clear of the ends' labels.
std::vector<double> ValueTicks(double low, double high, double height) {
  std::vector<double> ticks = {low};
  const double span = high - low;
  if (!(span > 0)) return ticks;
  const double raw = span / 5;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = 10 * power;
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= raw) {
      step = factor * power;
      break;
    }
  }
  constexpr double kClear = 14;  // a label's height and a little
  const double clear = kClear * span / height;
  for (double k = std::ceil(low / step); k * step <= high; ++k) {
    const double value = k * step + 0.0;  // no "-0"
    if (value - low >= clear && high - value >= clear) ticks.push_back(value);
  }
  ticks.push_back(high);
  return ticks;
}

}  // namespace

std::string TrendSvg(const ControlState& s, bool german) {
  constexpr double kWidth = 640, kHeight = 320;
  constexpr double kLeft = 50, kTop = 10, kRight = 10, kBottom = 50;
  constexpr double kPlotWidth = kWidth - kLeft - kRight, kPlotHeight = kHeight - kTop - kBottom;
  const std::vector<TrendCurve> curves = TrendCurves(s);
  double x_min = ParseNumber(s.Attribute("x_view_min"), 0);
  double x_max = ParseNumber(s.Attribute("x_view_max"), 100);
  if (!(x_max > x_min)) {
    // An empty window: the samples decide.
    bool any = false;
    for (const TrendCurve& curve : curves) {
      for (const auto* runs : {&curve.runs, &curve.point_runs}) {
        for (const auto& run : *runs) {
          for (const Point& p : run) {
            x_min = any ? std::min(x_min, p.x) : p.x;
            x_max = any ? std::max(x_max, p.x) : p.x;
            any = true;
          }
        }
      }
    }
    if (!(x_max > x_min)) x_max = x_min + 1;
  }
  const auto sx = [&](double x) { return kLeft + (x - x_min) * kPlotWidth / (x_max - x_min); };
  // One legend entry per line drawn: a curve's samples and its point set each.
  std::size_t entries = 0;
  for (const TrendCurve& curve : curves) entries += (curve.timed && curve.points) ? 2 : 1;
  // One value axis per scale the shown curves use, in curve order: the
  // first left of the plot, each further one right of it. An axis of one
  // curve takes its colour.
  struct Axis {
    double low, high;
    std::string colour;
  };
  std::vector<Axis> axes;
  for (const TrendCurve& curve : curves) {
    if (!curve.visible) continue;
    const std::string colour = kCurveColours[curve.number % 8];
    const auto same = std::find_if(axes.begin(), axes.end(), [&](const Axis& a) {
      return a.low == curve.view_min && a.high == curve.view_max;
    });
    if (same == axes.end()) {
      axes.push_back({curve.view_min, curve.view_max, colour});
    } else if (same->colour != colour) {
      same->colour = "#404040";
    }
  }
  constexpr double kAxisWidth = 44;  // room for a right-hand axis and its labels
  const double width = kWidth + kAxisWidth * static_cast<double>(axes.empty() ? 0 : axes.size() - 1);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + ShortNumber(width) + " " +
                    ShortNumber(kHeight + 20.0 * static_cast<double>(entries)) + "\" width=\"" +
                    ShortNumber(width) + "\" font-size=\"11\">";
  out += "<defs><clipPath id=\"plot-" + EscapeHtml(ControlName(s)) + "\"><rect x=\"" + ShortNumber(kLeft) + "\" y=\"" +
         ShortNumber(kTop) + "\" width=\"" + ShortNumber(kPlotWidth) + "\" height=\"" + ShortNumber(kPlotHeight) +
         "\"/></clipPath></defs>";
  out += "<rect class=\"plot\" x=\"" + ShortNumber(kLeft) + "\" y=\"" + ShortNumber(kTop) + "\" width=\"" +
         ShortNumber(kPlotWidth) + "\" height=\"" + ShortNumber(kPlotHeight) + "\" fill=\"none\" stroke=\"#808080\"/>";
  // The x axis: the window's ends and its middle. The chart keeps no kind of its own: one with a point set (the
  // characteristic, whose x is a percentage) has plain numbers; any other
  // that records samples, or may scroll through more than a day, has a
  // time axis.
  const bool sampled = std::any_of(curves.begin(), curves.end(), [](const TrendCurve& c) { return c.timed; });
  const bool point_set = std::any_of(curves.begin(), curves.end(), [](const TrendCurve& c) { return c.points; });
  const double range = ParseNumber(s.Attribute("x_range_max"), 0) - ParseNumber(s.Attribute("x_range_min"), 0);
  const bool timed = !point_set && (sampled || range > 86400);
  // The ends' labels stand inside the plot's width, so none is cut off.
  const char* anchors[3] = {"start", "middle", "end"};
  for (int i = 0; i <= 2; ++i) {
    const double x = x_min + (x_max - x_min) * i / 2;
    out += "<text class=\"tick\" x=\"" + ShortNumber(sx(x)) + "\" y=\"" + ShortNumber(kTop + kPlotHeight + 14) +
           "\" text-anchor=\"" + anchors[i] + "\">" + (timed ? TimeOfDay(x) : SaidNumber(x, german)) + "</text>";
  }
  out += "<text class=\"axis-title\" x=\"" + ShortNumber(kLeft + kPlotWidth / 2) + "\" y=\"" +
         ShortNumber(kTop + kPlotHeight + 32) + "\" text-anchor=\"middle\">" + EscapeHtml(s.Attribute("x_title")) +
         "</text>";
  for (std::size_t a = 0; a < axes.size(); ++a) {
    const Axis& axis = axes[a];
    const bool left = a == 0;
    const double x = left ? kLeft : kLeft + kPlotWidth + kAxisWidth * static_cast<double>(a - 1);
    const double tick = left ? -4 : 4;
    out += "<g class=\"value-axis\" fill=\"" + axis.colour + "\" stroke=\"" + axis.colour + "\">";
    out += "<line x1=\"" + ShortNumber(x) + "\" y1=\"" + ShortNumber(kTop) + "\" x2=\"" + ShortNumber(x) +
           "\" y2=\"" + ShortNumber(kTop + kPlotHeight) + "\"/>";
    const double span = axis.high - axis.low;
    for (const double value : ValueTicks(axis.low, axis.high, kPlotHeight)) {
      const double y = span > 0 ? kTop + kPlotHeight - (value - axis.low) * kPlotHeight / span : kTop + kPlotHeight;
      out += "<line x1=\"" + ShortNumber(x) + "\" y1=\"" + ShortNumber(y) + "\" x2=\"" + ShortNumber(x + tick) +
             "\" y2=\"" + ShortNumber(y) + "\"/>";
      out += "<text class=\"value-tick\" x=\"" + ShortNumber(x + 1.5 * tick) + "\" y=\"" + ShortNumber(y) +
             "\" text-anchor=\"" + (left ? "end" : "start") + "\" dy=\"0.35em\" stroke=\"none\">" +
             SaidNumber(value, german) + "</text>";
    }
    out += "</g>";
  }
  double legend_y = kHeight;
  for (const TrendCurve& curve : curves) {
    if (!curve.visible) continue;
    const std::string colour = kCurveColours[curve.number % 8];
    const double span = curve.view_max - curve.view_min;
    const auto sy = [&](double y) {
      return span > 0 ? kTop + kPlotHeight - (y - curve.view_min) * kPlotHeight / span : kTop + kPlotHeight;
    };
    // The line a curve's runs make, clipped to the plot.
    const auto lines = [&](const std::vector<std::vector<Point>>& runs, const std::string& stroke,
                           const std::string& kind, const char* dashes) {
      for (const auto& run : runs) {
        std::string points;
        for (const Point& p : run) {
          if (!points.empty()) points += " ";
          points += ShortNumber(sx(p.x)) + "," + ShortNumber(sy(p.y));
        }
        out += "<polyline class=\"curve-" + std::to_string(curve.number) + kind + "\" points=\"" + points +
               "\" fill=\"none\" stroke=\"" + stroke + "\" stroke-width=\"1.5\"" +
               (*dashes ? std::string(" stroke-dasharray=\"") + dashes + "\"" : std::string()) +
               " clip-path=\"url(#plot-" + EscapeHtml(ControlName(s)) + ")\"/>";
      }
    };
    const auto legend = [&](const std::string& stroke, const char* dashes, const std::string& text) {
      out += "<line class=\"legend-line\" x1=\"" + ShortNumber(kLeft) + "\" y1=\"" + ShortNumber(legend_y - 4) + "\" x2=\"" +
             ShortNumber(kLeft + 24) + "\" y2=\"" + ShortNumber(legend_y - 4) + "\" stroke=\"" + stroke +
             "\" stroke-width=\"2\"" +
             (*dashes ? std::string(" stroke-dasharray=\"") + dashes + "\"" : std::string()) + "/>";
      out += "<text class=\"legend\" x=\"" + ShortNumber(kLeft + 30) + "\" y=\"" + ShortNumber(legend_y) + "\">" +
             EscapeHtml(text) + "</text>";
      legend_y += 20;
    };
    const std::string scale =
        " (" + SaidNumber(curve.view_min, german) + " .. " + SaidNumber(curve.view_max, german) + ")";
    if (curve.points && curve.timed) {
      // A point set drawn over samples (the characteristic's points over
      // the line they are set against): each its own colour and entry,
      // the samples a grey dashed line, the points marked.
      const std::string under = "#808080";
      lines(curve.runs, under, " samples", "6 3");
      lines(curve.point_runs, colour, " points", "");
      for (const auto& run : curve.point_runs) {
        for (const Point& p : run) {
          out += "<circle class=\"point\" cx=\"" + ShortNumber(sx(p.x)) + "\" cy=\"" + ShortNumber(sy(p.y)) +
                 "\" r=\"2.5\" fill=\"" + colour + "\"/>";
        }
      }
      legend(colour, "", curve.name + scale);
      legend(under, "6 3", german ? "Bezugslinie" : "Reference line");
    } else {
      lines(curve.runs, colour, "", "");
      lines(curve.point_runs, colour, "", "");
      legend(colour, "", curve.name + scale);
    }
  }
  return out + "</svg>";
}

}  // namespace dtm::render
