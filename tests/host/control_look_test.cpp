// What a person sees of each control beyond its value: a list field's
// chosen text, the status icon, the pictures and their states, the bars,
// the colours and tooltips a page set, and charts that never draw a number
// that is not finite.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "host/render/html_render.h"
#include "host/render/text_render.h"
#include "platform/controls/trend.h"
#include "platform/forms/user_control.h"
#include "tests/testing/page_views.h"

namespace dtm::render {
namespace {

using testing::Make;
using testing::PageWith;

// The lines after the page line.
std::string TextOf(const ControlState& control) {
  // RenderText gives the page line first, so everything after the first newline is the control's
  // own lines. If there were no newline, npos + 1 wraps to 0 and the whole text would be kept.
  const std::string text = RenderText(PageWith({control}));
  return text.substr(text.find('\n') + 1);
}

// Choice field shared by several cases: index 7, a status icon with its tooltip, and a list of
// "number:text" entries separated by "|". The default type "3" reads as a choice; passing "4"
// makes the same list read as a plain number. The third entry holds "<%>" so the HTML tests can
// check escaping.
ControlState ListField(const char* value, const char* type = "3") {
  ControlState s = Make("Parameter", "ctlParameter");
  s.index = 7;
  s.value = value;
  s.attributes = {{"label", "Characteristic"}, {"icon", "Changed"}, {"icon_tip", "Value changed"},
                  {"type", type}, {"list", "0:User-defined|1:Linear|2:Equal <%>"}};
  return s;
}

// The cold start's field: bound to a device command (control type 5),
// holding the command's index as its value.
ControlState CommandField() {
  // The value "254" is the command's index. The text and HTML tests check that it never appears in
  // what is shown.
  ControlState s = Make("Parameter", "ctlParameter");
  s.index = 5;
  s.value = "254";
  s.attributes = {{"label", "Perform cold start"}, {"icon", "Blank"}, {"type", "5"}, {"command", "1"}, {"tag", "SC132Inx254"}};
  return s;
}

// The name becomes the test's name through the instantiation lambda, so it must stay a valid gtest
// name: letters, digits and underscores only.
struct TextCase {
  const char* name;
  ControlState control;
  const char* expected;
};

std::vector<TextCase> TextCases() {
  // 7 is not among the list's numbers 0..2, so the expected line shows the bare number with no
  // text in parentheses.
  ControlState unknown = ListField("7");
  // Same list, but type "4": value 1 would read "1 (Linear)" as a choice, and here it must read
  // just "1".
  ControlState bits = ListField("1", "4");
  ControlState lamp_on = Make("PictureBox", "picLED");
  lamp_on.index = 5;
  lamp_on.back_color = 0x0000FF;  // red by its parts
  // All three lamps differ only in back colour. 0x0000FF reads "on", 0x00FF00 reads "off", and the
  // button-face colour reads "not read".
  ControlState lamp_off = lamp_on;
  lamp_off.back_color = 0x00FF00;
  ControlState lamp_unset = lamp_on;
  lamp_unset.back_color = forms::colors::kButtonFace;
  ControlState status_on = Make("Image", "imgStatus");
  status_on.index = 0;
  // The state comes from the picture name: "status_read_on" reads "on" and "status_not_read" reads
  // "not read".
  status_on.attributes = {{"picture", "status_read_on"}};
  ControlState status_unread = status_on;
  status_unread.attributes = {{"picture", "status_not_read"}};
  ControlState search = Make("PictureBox", "picSearch");
  // A picture name carrying no state: the expected line keeps only the control's name, with no
  // state after it.
  search.attributes = {{"picture", "picSearch.ico"}};
  ControlState bar = Make("UserControl", "barE");
  // The value 0.2 sits inside -10..10, the limits become the two marks, and zero "1" adds "from
  // zero". The colours 65535 and 255 are not part of the text line; the HTML bar test shows them
  // as #ffff00 and #ff0000.
  bar.attributes = {{"bar", "1"},        {"caption", "e [%]"},  {"value", "0.2"},
                    {"range_min", "-10"}, {"range_max", "10"},   {"limit_min", "-20"},
                    {"limit_max", "20"},  {"zero", "1"},         {"color", "65535"},
                    {"limit_color", "255"}};
  ControlState bar_nan = bar;
  // Index 2 is the "value" pair only because of the initializer's order above. Reordering those
  // pairs would change a different attribute.
  bar_nan.attributes[2].second = "nan";
  ControlState marked = Make("TextBox", "txtParX");
  marked.text = "abc";
  // 0x0000FF is written as #FF0000, so the low byte is red. The same order gives the lamp and bar
  // colours in the HTML tests.
  marked.fore_color = 0x0000FF;
  marked.tool_tip = "The entry is not a number.";
  ControlState plain = marked;
  // With the button-text colour the box counts as unmarked. The expected line then drops the
  // tooltip as well, although tool_tip is still set.
  plain.fore_color = forms::colors::kButtonText;
  ControlState command = CommandField();
  ControlState running = command;
  // Locked while still enabled: the expected line reads "disabled locked", so a lock alone already
  // disables.
  running.locked = true;
  ControlState off = command;
  // Disabled without a lock gives "disabled" with no "locked".
  off.enabled = false;
  return {
      // A command is no value: its index is never shown.
      {"CommandReadsAsItsLabel", command, "Command ctlParameter(5) \"Perform cold start\" enabled\n"},
      {"RunningCommandIsLocked", running, "Command ctlParameter(5) \"Perform cold start\" disabled locked\n"},
      {"DisabledCommand", off, "Command ctlParameter(5) \"Perform cold start\" disabled\n"},
      {"ChoiceShowsItsText", ListField("1"),
       "Field ctlParameter(7) \"Characteristic\": 1 (Linear) [Changed]\n"},
      {"UnknownChoiceShowsTheNumber", unknown, "Field ctlParameter(7) \"Characteristic\": 7 [Changed]\n"},
      {"BitFieldIsNoChoice", bits, "Field ctlParameter(7) \"Characteristic\": 1 [Changed]\n"},
      {"RedLampIsOn", lamp_on, "Picture picLED(5): on\n"},
      {"GreenLampIsOff", lamp_off, "Picture picLED(5): off\n"},
      {"UncolouredLampIsNotRead", lamp_unset, "Picture picLED(5): not read\n"},
      {"StatusPictureOn", status_on, "Image imgStatus(0): on\n"},
      {"StatusPictureNotRead", status_unread, "Image imgStatus(0): not read\n"},
      {"PictureWithoutStateKeepsItsName", search, "Picture picSearch\n"},
      {"BarGivesValueRangeAndMarks", bar,
       "Bar barE \"e [%]\": 0.2 in -10 .. 10, marks -20 and 20, from zero\n"},
      {"BarWithoutANumberSaysSo", bar_nan,
       "Bar barE \"e [%]\": no value in -10 .. 10, marks -20 and 20, from zero\n"},
      {"MarkedTextShowsColourAndTooltip", marked,
       "Text txtParX: \"abc\" #FF0000 \"The entry is not a number.\"\n"},
      {"UnmarkedTextShowsNeither", plain, "Text txtParX: \"abc\"\n"},
  };
}

class LookAsText : public ::testing::TestWithParam<TextCase> {};

// Each row of TextCases runs as its own test, compared against the whole text after the page line.
TEST_P(LookAsText, ReadsAsAPersonSeesIt) {
  EXPECT_EQ(TextOf(GetParam().control), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LookAsText, ::testing::ValuesIn(TextCases()),
                         [](const auto& i) { return std::string(i.param.name); });

// Substring test only; it says nothing about where or how often the part occurs.
bool Has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

TEST(ChoiceFieldHtml, OffersTheEntriesWithTheChosenOneSelected) {
  // Option 1 must carry "selected", and "<%>" from the list must come out escaped inside the
  // option text.
  const std::string html = RenderLiveFragment(PageWith({ListField("1")}));
  EXPECT_TRUE(Has(html, "<select class=\"value\"><option value=\"0\">User-defined</option>"
                        "<option value=\"1\" selected>Linear</option>"
                        "<option value=\"2\">Equal &lt;%&gt;</option></select>"))
      << html;
  // The status icon: a drawing with the language's tooltip.
  EXPECT_TRUE(Has(html, "<span class=\"status\" data-icon=\"Changed\" title=\"Value changed\"><svg"));
  // The tooltip appears twice: as the span's title and as the drawing's own <title>.
  EXPECT_TRUE(Has(html, "<title>Value changed</title>"));
}

TEST(ChoiceFieldHtml, AnUnknownValueIsOfferedAsItsNumber) {
  const std::string html = RenderLiveFragment(PageWith({ListField("7")}));
  // The unknown value 7 is offered first, as its own selected option, before the list's entries.
  EXPECT_TRUE(Has(html, "<select class=\"value\"><option value=\"7\" selected>7</option>"
                        "<option value=\"0\">User-defined</option>"))
      << html;
}

TEST(ChoiceFieldHtml, ALockedOneShowsItsTextOnly) {
  ControlState locked = ListField("2");
  locked.locked = true;
  // Locked, the field shows only the chosen entry's text, escaped, and no select element at all.
  const std::string html = RenderHtml(PageWith({locked}));
  EXPECT_TRUE(Has(html, "<span class=\"value\">Equal &lt;%&gt;</span>")) << html;
  EXPECT_FALSE(Has(html, "<select"));
}

// The renderer's own words follow the page's language.
TEST(PageWordsHtml, FollowThePagesLanguage) {
  ControlState locked = ListField("2");
  locked.locked = true;
  // One page is rendered twice, English first and then with german set. Only the renderer's own
  // words, the lang attribute and the document title change.
  PageView page = PageWith({locked});
  const std::string english = RenderHtml(page);
  EXPECT_TRUE(Has(english, "<html lang=\"en\">")) << english;
  EXPECT_TRUE(Has(english, "<span class=\"lock\">locked</span>")) << english;
  EXPECT_TRUE(Has(english, "<span class=\"function\" title=\"VD4625FDT.ctlOnlineParams\">function 7</span>"));
  page.german = true;
  const std::string german = RenderHtml(page);
  EXPECT_TRUE(Has(german, "<html lang=\"de\">")) << german;
  EXPECT_TRUE(Has(german, "<span class=\"lock\">gesperrt</span>")) << german;
  EXPECT_TRUE(Has(german, "<span class=\"function\" title=\"VD4625FDT.ctlOnlineParams\">Funktion 7</span>"));
  EXPECT_TRUE(Has(german, "<title>Online parameters - Funktion 7</title>")) << german;
  // The live fragment follows the language too, not just the full page.
  EXPECT_TRUE(Has(RenderLiveFragment(page), "<span class=\"lock\">gesperrt</span>"));
  // A picture's state: the data stays as it is, the title is said in German.
  ControlState lamp = Make("Image", "imgStatus");
  // data-state keeps the English state word while the title is translated, so anything reading
  // data-state sees one word in either language.
  lamp.attributes.emplace_back("picture", "status_not_read");
  PageView status = PageWith({lamp});
  status.german = true;
  const std::string pictures = RenderHtml(status);
  EXPECT_TRUE(Has(pictures, "data-state=\"not read\" title=\"nicht gelesen\"")) << pictures;
}

// A command field is a button carrying its label, live and static; while
// the command runs (the link locks the field) or the field is disabled the
// button waits. The index is no value on it.
TEST(CommandFieldHtml, IsAButtonCarryingItsLabel) {
  // One command field per case, rendered both as a full page and as a live fragment. The button is
  // disabled when locked or when not enabled.
  struct Case {
    const char* name;
    bool enabled, locked;
    const char* button;
  };
  const Case cases[] = {
      {"Usable", true, false, "<button type=\"button\" class=\"command\">Perform cold start</button>"},
      {"Running", true, true, "<button type=\"button\" class=\"command\" disabled>Perform cold start</button>"},
      {"Disabled", false, false, "<button type=\"button\" class=\"command\" disabled>Perform cold start</button>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControlState field = CommandField();
    field.enabled = c.enabled;
    field.locked = c.locked;
    // Both renderers must give the same button.
    for (const std::string& html : {RenderHtml(PageWith({field})), RenderLiveFragment(PageWith({field}))}) {
      EXPECT_TRUE(Has(html, "data-name=\"ctlParameter(5)\"><button type=\"button\"")) << html;
      EXPECT_TRUE(Has(html, c.button)) << html;
      // Checked against the whole document, so "254" anywhere in the markup would fail, not only
      // inside the button.
      EXPECT_FALSE(Has(html, "254")) << html;
      // A command field must not fall back to a value box.
      EXPECT_FALSE(Has(html, "<input class=\"value\"")) << html;
    }
  }
}

// The characteristic editor's boxes: each box with its caption before it
// and its unit after it, both boxes on one row; a refused entry says why
// beside its box, in the box's colour, as well as in its tooltip.
TEST(EntriesHtml, CaptionBoxAndUnitStandSideBySide) {
  // The refused entry: red text and a tooltip, which the expected markup also repeats as a red
  // reason span after the unit.
  ControlState x = Make("TextBox", "txtParX");
  x.text = "abc";
  x.fore_color = 0x0000FF;
  x.tool_tip = "The entry is not a number.";
  // Tooltip but no colour: the expected markup gives it a title only, with no reason span.
  ControlState y = Make("TextBox", "txtParY");
  y.text = "0";
  y.tool_tip = "Travel of the point";
  ControlState label_x = Make("Label", "lblParX");
  label_x.caption = "x3";
  ControlState label_y = Make("Label", "lblParY");
  label_y.caption = "y3";
  ControlState unit_x = Make("Label", "lblUnitX");
  unit_x.caption = "%";
  ControlState unit_y = unit_x;
  // Copied from unit_x with only the name changed, so both units show "%".
  unit_y.name = "lblUnitY";
  ControlState frame = Make("Frame", "frmUsDefCharact");
  // Children are given as boxes, then captions, then units. The expected markup still groups each
  // box with the caption and unit of its own letter, X then Y.
  frame.children = {x, y, label_x, label_y, unit_x, unit_y};
  const std::string html = RenderLiveFragment(PageWith({frame}));
  EXPECT_TRUE(Has(html,
                  "<div class=\"entries\"><span class=\"entry\"><label data-name=\"lblParX\">x3</label>"
                  "<input type=\"text\" data-name=\"txtParX\" value=\"abc\" style=\"color:#ff0000;\" "
                  "title=\"The entry is not a number.\">\n<span class=\"unit\" data-name=\"lblUnitX\">%</span>"
                  "<span class=\"reason\" style=\"color:#ff0000\">The entry is not a number.</span></span>"
                  "<span class=\"entry\"><label data-name=\"lblParY\">y3</label>"
                  "<input type=\"text\" data-name=\"txtParY\" value=\"0\" title=\"Travel of the point\">\n"
                  "<span class=\"unit\" data-name=\"lblUnitY\">%</span></span></div>\n"))
      << html;
  // The captions are drawn once, beside their boxes.
  EXPECT_FALSE(Has(html, "<div class=\"label\"")) << html;
}

// What a person reads never names a page's class or ProgID: a page
// without a headline is titled by its function; the class stays in a tooltip.
TEST(TitleHtml, NamesTheFunctionNeverTheClass) {
  PageView page = PageWith({});
  for (const std::string& html : {RenderHtml(page), RenderLiveFragment(page)}) {
    EXPECT_TRUE(Has(html, "<h1>Online parameters</h1>")) << html;
    std::string shown;  // the text between the tags
    bool in_tag = false;
    // Starts at <body> to skip the head, whose <title> may differ. The live fragment has no
    // <body>, so it starts at 0.
    for (const char c : html.substr(html.find("<body") == std::string::npos ? 0 : html.find("<body"))) {
      // '<' sets in_tag before the append and '>' clears it after, so both brackets and everything
      // inside a tag are left out. Attribute values such as the class tooltip therefore do not
      // count as shown.
      if (c == '<') in_tag = true;
      if (!in_tag) shown += c;
      if (c == '>') in_tag = false;
    }
    EXPECT_FALSE(Has(shown, "ctlOnlineParams")) << shown;
    EXPECT_FALSE(Has(shown, "VD4625FDT")) << shown;
  }
  // With no function name the heading falls back to "function 7".
  page.function_name.clear();
  EXPECT_TRUE(Has(RenderLiveFragment(page), "<h1>function 7</h1>"));
}

// A search hit reads as its label and where it shows; its element path is
// its tooltip.
TEST(SearchHtml, AHitIsItsLabelAndPlaceWithThePathAsTooltip) {
  ControlState search = Make("Search", "ctlDTMSearch");
  search.text = "nennhub";
  // The hit's parts come from attributes keyed by its number: "1" becomes data-hit, the path the
  // title, and the label and place the two spans.
  search.items = {"Nennhub | Offline parametrieren \u203A Identifikation"};
  search.attributes = {{"searched", "True"},
                       {"hit.1.label", "Nennhub"},
                       {"hit.1.where", "Offline parametrieren \u203A Identifikation"},
                       {"hit.1.path", "SC128Tr2/Par2"}};
  const std::string html = RenderLiveFragment(PageWith({search}));
  EXPECT_TRUE(Has(html, "<li><button type=\"button\" data-name=\"ctlDTMSearch\" data-hit=\"1\" "
                        "title=\"SC128Tr2/Par2\"><span class=\"label\">Nennhub</span> <span class=\"where\">"
                        "Offline parametrieren \u203A Identifikation</span></button></li>"))
      << html;
}

TEST(MarksHtml, ColoursAndTooltipReachTheControl) {
  ControlState marked = Make("TextBox", "txtParX");
  marked.text = "abc";
  marked.fore_color = 0x0000FF;
  marked.back_color = 0xFFFFFF;
  // "<number>" must come out escaped in the title. 0x0000FF and 0xFFFFFF are written as #ff0000
  // and #ffffff.
  marked.tool_tip = "Not a <number>";
  const std::string html = RenderLiveFragment(PageWith({marked}));
  EXPECT_TRUE(Has(html, "<input type=\"text\" data-name=\"txtParX\" value=\"abc\" "
                        "style=\"color:#ff0000;background:#ffffff;\" title=\"Not a &lt;number&gt;\">"))
      << html;
}

// A status picture and the label after it stand on one line; a label
// alone, or after anything else, does not pair.
TEST(PicturesHtml, AStatusPictureAndItsLabelFormOneLine) {
  ControlState lamp = Make("Image", "imgStatus");
  lamp.index = 0;
  ControlState text = Make("Label", "lblStatus");
  text.index = 0;
  text.caption = "Cold start";
  ControlState alone = Make("Label", "lblNote");
  alone.caption = "Note";
  const std::string html = RenderHtml(PageWith({lamp, text, alone}));
  // The pair must open with the picture's div, and the paired label is then searched only after
  // that point.
  const std::size_t pair = html.find("<div class=\"pair\"><div class=\"picture image\" data-name=\"imgStatus(0)\"");
  ASSERT_NE(pair, std::string::npos) << html;
  const std::size_t label = html.find("data-name=\"lblStatus(0)\">Cold start</div>\n</div>\n", pair);
  EXPECT_NE(label, std::string::npos) << html;
  // The lone label must come after the pair has closed both of its divs, not inside it.
  EXPECT_TRUE(Has(html, "</div>\n</div>\n<div class=\"label\" data-name=\"lblNote\">Note</div>\n")) << html;
  // Searching from pair + 1 proves there is exactly one pair.
  EXPECT_EQ(html.find("<div class=\"pair\">", pair + 1), std::string::npos) << html;
}

TEST(PicturesHtml, EachPictureHasItsDrawingAndState) {
  ControlState lamp = Make("PictureBox", "picLED");
  lamp.index = 5;
  // 0x0000FF reads "on", and the lamp's drawing is filled with that colour as #ff0000.
  lamp.back_color = 0x0000FF;
  ControlState status = Make("Image", "imgStatus");
  status.index = 3;
  // "status_read_off" gives state "off". Its class "picture image" tells it apart from the
  // PictureBox lamp.
  status.attributes = {{"picture", "status_read_off"}};
  const std::string html = RenderHtml(PageWith({lamp, status}));
  EXPECT_TRUE(Has(html, "<div class=\"picture\" data-name=\"picLED(5)\" data-picture=\"lamp\" "
                        "data-state=\"on\" title=\"on\"><svg"))
      << html;
  EXPECT_TRUE(Has(html, "fill=\"#ff0000\" stroke=\"#303030\""));
  EXPECT_TRUE(Has(html, "<div class=\"picture image\" data-name=\"imgStatus(3)\" "
                        "data-picture=\"status_read_off\" data-state=\"off\" title=\"off\"><svg"));
}

TEST(BarHtml, DrawsScaleValueMarksAndZero) {
  ControlState bar = Make("UserControl", "barE");
  // limit_max is "inf", a mark with no finite number, and must not reach the markup.
  bar.attributes = {{"bar", "1"},       {"value", "5"},     {"range_min", "-10"}, {"range_max", "10"},
                    {"limit_min", "-5"}, {"limit_max", "inf"}, {"zero", "1"},      {"color", "65535"},
                    {"limit_color", "255"}};
  // 288 units across -10..10 gives 14.4 per unit from x 6. So zero is 6 + 10·14.4 = 150, the value
  // 5 is 6 + 15·14.4 = 222 (width 72), and -5 is 6 + 5·14.4 = 78.
  const std::string html = RenderHtml(PageWith({bar}));
  // On a plot of 288 from x 6: zero at 150, 5 at 222, -5 at 78; the mark
  // that is no number stands at 0.
  EXPECT_TRUE(Has(html, "<rect class=\"value\" x=\"150\" y=\"2\" width=\"72\" height=\"12\" fill=\"#ffff00\"/>"))
      << html;
  EXPECT_TRUE(Has(html, "<line class=\"mark\" x1=\"78\" y1=\"0\" x2=\"78\" y2=\"16\" stroke=\"#ff0000\""));
  EXPECT_TRUE(Has(html, "<line class=\"zero\" x1=\"150\""));
  EXPECT_TRUE(Has(html, ">-10</text>"));
  EXPECT_TRUE(Has(html, ">10</text>"));
  // Neither non-finite word may leak into any attribute or text.
  EXPECT_FALSE(Has(html, "nan"));
  EXPECT_FALSE(Has(html, "inf"));
}

class ChartAxis : public ::testing::Test {
 protected:
  // Members are initialized before the body runs, so page_ and trend_ already exist when the trend
  // is added.
  ChartAxis() { page_->Add(trend_); }
  std::string Html() const {
    PageView view = PageWith({});
    // The tree is described again on each call, so setters called after the fixture's constructor
    // still show.
    view.form = forms::DescribeTree(*page_);
    return RenderHtml(view);
  }
  std::shared_ptr<forms::UserControl> page_ = std::make_shared<forms::UserControl>("ctlTrend");
  std::shared_ptr<controls::Trend> trend_ = std::make_shared<controls::Trend>("Trend1");
};

TEST_F(ChartAxis, AFreshTimeChartReadsTimesOfDay) {
  // 2026-12-11 10:00:00 for two minutes, scrolling through two years.
  const double now = controls::Trend::DateToTime(2026, 12, 11, 10, 0, 0, 0);
  // The range spans 365·86400 seconds on each side. The view itself is only now..now+120, and the
  // axis labels follow the view, one per minute.
  trend_->SetXRangeMin(0, now - 365 * 86400.0);
  trend_->SetXRangeMax(0, now + 365 * 86400.0);
  trend_->SetXViewMin(0, now);
  trend_->SetXViewMax(0, now + 120);
  trend_->SetCurveName(0, "w");
  const std::string html = Html();
  EXPECT_TRUE(Has(html, ">10:00:00</text>")) << html;
  EXPECT_TRUE(Has(html, ">10:01:00</text>"));
  EXPECT_TRUE(Has(html, ">10:02:00</text>"));
}

// A German page writes the numbers of its chart with the decimal comma.
TEST_F(ChartAxis, AGermanChartWritesItsNumbersWithTheComma) {
  trend_->SetXViewMin(0, 0);
  // The view runs 0..2.5, so the midpoint label is 1.25, written "1,25" on the German page.
  trend_->SetXViewMax(0, 2.5);
  trend_->SetCurveName(0, "Nullpunktfehler");
  trend_->SetCurveViewMin(0, -1.5);
  trend_->SetCurveViewMax(0, 7.5);
  const std::vector<double> x = {0, 2.5};
  const std::vector<double> y = {0, 1};
  trend_->SetX(0, 0, x);
  trend_->SetY(0, 0, y, {}, true);
  PageView view = PageWith({});
  view.form = forms::DescribeTree(*page_);
  view.german = true;
  const std::string german = RenderHtml(view);
  EXPECT_TRUE(Has(german, ">Nullpunktfehler (-1,5 .. 7,5)</text>")) << german;
  EXPECT_TRUE(Has(german, ">1,25</text>")) << german;
  // Html() builds a view without german, so the same chart reads with decimal points.
  EXPECT_TRUE(Has(Html(), ">Nullpunktfehler (-1.5 .. 7.5)</text>"));
}

TEST_F(ChartAxis, ACharacteristicReadsItsPercent) {
  trend_->SetXViewMin(0, 0);
  trend_->SetXViewMax(0, 100);
  // The linear reference as samples, the characteristic as a point set.
  for (const double at : {0.0, 50.0, 100.0}) {
    trend_->SetSampleTime(0, at);
    trend_->SampleValue(1, at);
  }
  const std::vector<double> x = {0, 50, 100};
  const std::vector<double> y = {0, 40, 100};
  trend_->SetX(0, 0, x);
  trend_->SetY(0, 0, y, {}, true);
  const std::string html = Html();
  EXPECT_TRUE(Has(html, ">0</text>")) << html;
  EXPECT_TRUE(Has(html, ">50</text>"));
  EXPECT_TRUE(Has(html, ">100</text>"));
  EXPECT_FALSE(Has(html, "00:00:00"));
  EXPECT_FALSE(Has(html, "00:00:50"));
}

TEST_F(ChartAxis, ANumberThatIsNotFiniteBreaksTheLine) {
  trend_->SetXViewMin(0, 0);
  trend_->SetXViewMax(0, 40);
  trend_->SetCurveName(0, "w");
  // Five samples 10 apart, with the NaN third. The samples 1 and 2 form one line and 3 and 4
  // another.
  for (const double value : {1.0, 2.0, std::numeric_limits<double>::quiet_NaN(), 3.0, 4.0}) {
    // Each sample time is the previous one plus 10, read back from the trend's state.
    trend_->SetSampleTime(0, trend_->GetState().axis.sample_time + 10);
    trend_->SampleValue(0, value);
  }
  const std::string html = Html();
  EXPECT_FALSE(Has(html, "nan")) << html;
  std::size_t lines = 0;
  // Counts every "<polyline" occurrence by searching on from one past the last hit.
  for (std::size_t at = html.find("<polyline"); at != std::string::npos; at = html.find("<polyline", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u);
}

}  // namespace
}  // namespace dtm::render
