// The page's state as text and as static HTML: each kind of control as a
// user reads it, hidden and unseen controls left out, frames indenting
// what they hold, the message boxes with their answers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/render/html_render.h"
#include "host/render/text_render.h"
#include "platform/forms/controls.h"
#include "platform/forms/state.h"
#include "platform/forms/user_control.h"
#include "tests/testing/page_views.h"

namespace dtm::render {
namespace {

using testing::Make;
using testing::PageWith;

// The page line RenderText puts first for every page PageWith builds; each text case's expected
// lines are appended to it, so a case that expects nothing after it checks that the control prints
// no line at all.
constexpr const char* kHeader = "Page 7 ctlOnlineParams (VD4625FDT.ctlOnlineParams)\n";

// One row of the parameterised text table; its name becomes the gtest test name through the
// generator below, so it must be a valid identifier and unique within the table.
struct TextCase {
  const char* name;
  ControlState control;
  const char* expected;  // the lines after the page line
};

// Builds a ctlParameter field with index 3 and label, unit and icon attributes. As text it reads
// Field ctlParameter(3) "Travel range": 12.5 mm [icon], and " locked" is added only when locked is
// true.
ControlState Field(bool locked, const char* icon) {
  ControlState s = Make("Parameter", "ctlParameter");
  s.index = 3;
  s.attributes = {{"label", "Travel range"}, {"unit", "mm"}, {"icon", icon}};
  s.text = "12.5";
  s.locked = locked;
  return s;
}

// A browser showing a document, previewed and printed.
ControlState Browser() {
  ControlState s = Make("WebBrowser", "wwwPrint");
  // The size is divided by 15 per pixel in the HTML frame: 9360/15 = 624 and 5760/15 = 384, the
  // width:624px;height:384px the browser tests expect.
  s.width = 9360;
  s.height = 5760;
  // Each heading.N is paired with a heading.N.level. As text, level 1 is indented two spaces and
  // level 2 four. The base name of location becomes the frame's data-navigation; the title,
  // preview and pdf paths are shown beside it.
  s.attributes = {{"location", "/tmp/DTM12AB.TMP"},  {"title", "Doc 'A' - TV"},
                  {"heading.1", "Device documentation"}, {"heading.1.level", "1"},
                  {"heading.2", "Offline parameters"},   {"heading.2.level", "2"},
                  {"pdf", "/out/doc.pdf"},               {"preview", "/out/doc.png"},
                  {"engine", "1"}};
  return s;
}

// Each variant starts as a copy of a base state, such as off_button and hidden from button, so a
// row differs from its neighbour in the one member the row is about.
std::vector<TextCase> TextCases() {
  ControlState button = Make("CommandButton", "cmdRead");
  button.caption = "&Read";
  ControlState off_button = button;
  off_button.enabled = false;
  ControlState tabs = Make("TabStrip", "tabMain");
  tabs.tabs = {"Ident", "Se&ttings", "Limits"};
  // Both strips set selected_tab 2, and in both the second tab is the marked one. Only the shown
  // numbers differ: the TabStrip counts 1 to 3, the TabbedDialog counts 0 to 1. The accelerator
  // mark in "Se&ttings" is dropped.
  tabs.selected_tab = 2;
  ControlState dialog = Make("TabbedDialog", "sstMain");
  dialog.tabs = {"One", "Two"};
  dialog.selected_tab = 2;
  ControlState list = Make("ListBox", "lstComm");
  // The empty middle item prints as "  |" with no trailing space and still counts, giving "3
  // lines"; the one-item list below checks the singular "1 line".
  list.items = {"first", "", "third"};
  ControlState one_line = Make("ListBox", "lstOne");
  one_line.items = {"only"};
  ControlState hidden = button;
  hidden.visible = false;
  ControlState check = Make("CheckBox", "chkCycle");
  check.caption = "Cyclic";
  // The check box's value "1" reads as on, and the option button's "False" reads as off.
  check.value = "1";
  ControlState option = Make("OptionButton", "optLinear");
  option.caption = "Linear";
  option.value = "False";
  ControlState shape = Make("Shape", "shpState");
  // Index 0 is still printed as shpState(0), so an index of zero is shown like any other and is
  // not taken as absent.
  shape.index = 0;
  shape.fill_color = 0x00C000;  // green by its parts: 0x00BBGGRR
  ControlState text = Make("TextBox", "txtTag");
  text.text = "TV-101";
  text.enabled = false;
  ControlState label = Make("Label", "lblUnit");
  label.caption = "Unit";
  ControlState lines = Make("Label", "lblProt");
  // CR alone and CR LF each start a new line. Continuation lines are indented 15 spaces, the
  // length of Label lblProt followed by a space and the opening quote, so they line up under the
  // first character of the caption.
  lines.caption = "Starting\rRunning\r\nDone";
  ControlState picture = Make("PictureBox", "picCurve");
  // The text output does not draw the list; it only counts its entries, here two, giving "2
  // drawing operations".
  picture.display_list = {{DrawOp::Kind::kLine, {{0, 0}, {10, 10}}, 0, 1, ""},
                          {DrawOp::Kind::kText, {{1, 1}}, 0, 1, "0 %"}};
  ControlState frame = Make("Frame", "frmRange");
  frame.caption = "Range";
  // Children of a frame are printed after the frame's own line, indented two spaces, in the order
  // they were given.
  frame.children = {Field(false, "OnlineValue"), button};
  ControlState nested = Make("UserControl", "ctlBar1");
  nested.children = {label};
  ControlState browser = Browser();
  // An empty location prints "no document", and the title is left out because none is set.
  ControlState empty_browser = Make("WebBrowser", "wwwPrint");
  empty_browser.attributes = {{"location", ""}, {"engine", "0"}};
  return {
      {"EnabledButton", button, "Button cmdRead \"Read\" enabled\n"},
      {"DisabledButton", off_button, "Button cmdRead \"Read\" disabled\n"},
      {"Field", Field(false, "Dynamic1"),
       "Field ctlParameter(3) \"Travel range\": 12.5 mm [Dynamic1]\n"},
      {"LockedField", Field(true, "Locked"),
       "Field ctlParameter(3) \"Travel range\": 12.5 mm [Locked] locked\n"},
      {"TabStripMarksTheSelectedTab", tabs,
       "Tabs tabMain: 1 Ident | 2 Settings (selected) | 3 Limits\n"},
      {"TabbedDialogCountsFromZero", dialog, "Tabs sstMain: 0 One | 1 Two (selected)\n"},
      {"ListWithItsLines", list, "List lstComm, 3 lines\n  | first\n  |\n  | third\n"},
      {"ListOfOneLine", one_line, "List lstOne, 1 line\n  | only\n"},
      {"HiddenControlIsLeftOut", hidden, ""},
      {"TimerIsLeftOut", Make("Timer", "Kommunikationstimer"), ""},
      {"ImageListIsLeftOut", Make("ImageList", "imlIcons"), ""},
      {"CheckedBox", check, "Check chkCycle \"Cyclic\": on\n"},
      {"OptionOff", option, "Option optLinear \"Linear\": off\n"},
      {"ShapeWithItsFill", shape, "Shape shpState(0): #00C000\n"},
      {"DisabledTextBox", text, "Text txtTag: \"TV-101\" disabled\n"},
      {"Label", label, "Label lblUnit \"Unit\"\n"},
      {"LabelOfSeveralLines", lines,
       "Label lblProt \"Starting\n"
       "               Running\n"
       "               Done\"\n"},
      {"PictureCountsItsDrawing", picture, "Picture picCurve: 2 drawing operations\n"},
      {"FrameIndentsItsControls", frame,
       "Frame frmRange \"Range\"\n"
       "  Field ctlParameter(3) \"Travel range\": 12.5 mm [OnlineValue]\n"
       "  Button cmdRead \"Read\" enabled\n"},
      {"NestedControlIndents", nested, "Control ctlBar1\n  Label lblUnit \"Unit\"\n"},
      {"BrowserWithItsDocument", browser,
       "Browser wwwPrint \"Doc 'A' - TV\": /tmp/DTM12AB.TMP\n"
       "  Device documentation\n"
       "    Offline parameters\n"
       "  Print preview: /out/doc.png\n"
       "  PDF: /out/doc.pdf\n"},
      {"BrowserWithoutADocument", empty_browser, "Browser wwwPrint: no document\n"},
  };
}

class TextOfAControl : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextOfAControl, ReadsAsTheUserSeesIt) {
  // Each case renders a page holding just that one control and compares the whole text, header
  // included.
  EXPECT_EQ(RenderText(PageWith({GetParam().control})),
            std::string(kHeader) + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TextOfAControl, ::testing::ValuesIn(TextCases()),
                         [](const auto& i) { return std::string(i.param.name); });

// The headline UserControl prints as a Headline line from its title attribute, and its lblTitle
// child prints nothing. Message boxes and errors follow the controls in sections of their own.
TEST(TextOfAPage, HeadlineBoxesAndErrorsFrameTheControls) {
  ControlState headline = Make("UserControl", "ctlHeadline");
  headline.attributes = {{"title", "Online parameters (*)"}};
  headline.children = {Make("Label", "lblTitle")};
  ControlState button = Make("CommandButton", "cmdWrite");
  button.caption = "Write";
  PageView page = PageWith({headline, button});
  // Each box is text, style and answer. Answer 7 reads as No and 1 as OK, matching AnswerName. A
  // multi-line text continues on a new line indented three spaces, under the first character after
  // the opening quote.
  page.boxes = {{"Execute this command now?", 292, 7}, {"Line one\r\nLine two", 64, 1}};
  page.failures = {"cmdWrite Click: 5 Invalid procedure call or argument"};
  EXPECT_EQ(RenderText(page), std::string(kHeader) +
                                  "Headline: Online parameters (*)\n"
                                  "Button cmdWrite \"Write\" enabled\n"
                                  "Message boxes:\n"
                                  "  \"Execute this command now?\" (style 292): No\n"
                                  "  \"Line one\n"
                                  "   Line two\" (style 64): OK\n"
                                  "Errors:\n"
                                  "  cmdWrite Click: 5 Invalid procedure call or argument\n");
}

// Input and expected output; shared by the caption, HTML-escape tables.
struct Pair {
  const char* given;
  const char* expected;
};

class CaptionAsShown : public ::testing::TestWithParam<Pair> {};

TEST_P(CaptionAsShown, DropsTheAcceleratorMark) {
  EXPECT_EQ(ShownCaption(GetParam().given), GetParam().expected);
}

// A single & is removed, && yields a literal &, a trailing & is dropped, and empty or plain text
// passes unchanged.
INSTANTIATE_TEST_SUITE_P(Table, CaptionAsShown,
                         ::testing::Values(Pair{"&Save", "Save"}, Pair{"Sa&ve", "Save"},
                                           Pair{"A && B", "A & B"}, Pair{"End&", "End"},
                                           Pair{"", ""}, Pair{"Plain", "Plain"}));

TEST(AnswerNames, NameEveryButtonOfABox) {
  // Codes 1 to 7 have names; any other code, such as 42, is printed as its decimal number.
  const std::vector<std::string> names = {AnswerName(1), AnswerName(2), AnswerName(3),
                                          AnswerName(4), AnswerName(5), AnswerName(6),
                                          AnswerName(7), AnswerName(42)};
  EXPECT_EQ(names, (std::vector<std::string>{"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes",
                                             "No", "42"}));
}

class HtmlEscape : public ::testing::TestWithParam<Pair> {};

TEST_P(HtmlEscape, LeavesNoMarkupInText) {
  EXPECT_EQ(EscapeHtml(GetParam().given), GetParam().expected);
}

// <, >, &, double and single quotes are replaced by entities. UTF-8 text outside ASCII passes byte
// for byte unchanged.
INSTANTIATE_TEST_SUITE_P(Table, HtmlEscape,
                         ::testing::Values(Pair{"a<b>c", "a&lt;b&gt;c"},
                                           Pair{"R&D \"x\" 'y'", "R&amp;D &quot;x&quot; &#39;y&#39;"},
                                           Pair{"Gerätezustand", "Gerätezustand"}));

TEST(CssColours, PartsAndSystemColours) {
  // An OleColor stores its parts as 0x00BBGGRR, so the bytes are reversed into lower-case #rrggbb:
  // 0x0000FF becomes #ff0000 and 0x123456 becomes #563412. Values with the top bit set are system
  // colour indices, mapped to fixed colours.
  const std::vector<std::string> colours = {
      CssColour(0x0000FF), CssColour(0x00C000), CssColour(0x123456),
      CssColour(static_cast<OleColor>(0x8000000Fu)), CssColour(static_cast<OleColor>(0x80000005u)),
      CssColour(static_cast<OleColor>(0x80000008u))};
  EXPECT_EQ(colours, (std::vector<std::string>{"#ff0000", "#00c000", "#563412", "#d4d0c8",
                                               "#ffffff", "#000000"}));
}

TEST(SvgOfADisplayList, DrawsEachOperationInTheListsScale) {
  // The filled box runs from (10,20) to (0,0) yet yields x=0 y=0 width 10 height 20, so corners
  // are ordered before drawing. The viewBox spans from 0,0 to the largest x and y among all
  // points, 40 and 30 here. Colours pass through CssColour, so 0xFF0000 becomes #0000ff.
  const std::vector<DrawOp> list = {
      {DrawOp::Kind::kFilledBox, {{10, 20}, {0, 0}}, 0x0000FF, 1, ""},
      {DrawOp::Kind::kBox, {{0, 0}, {40, 30}}, 0, 2, ""},
      {DrawOp::Kind::kLine, {{0, 30}, {40, 0}}, 0x00FF00, 1, ""},
      {DrawOp::Kind::kPolyline, {{0, 0}, {20, 10}, {40, 5}}, 0xFF0000, 1, ""},
      {DrawOp::Kind::kText, {{2, 3}}, 0, 1, "<0 %>"},
  };
  // Width-1 strokes carry non-scaling-stroke, so lines keep their width while the picture is
  // scaled from its 40-unit viewBox to 480 pixels.
  const std::string stroke1 = "stroke-width=\"1\" vector-effect=\"non-scaling-stroke\"";
  // The text operation's string is escaped, and it is placed at its point with a hanging baseline,
  // so y is its top edge.
  EXPECT_EQ(RenderSvg(list),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 30\" width=\"480\" "
            "preserveAspectRatio=\"xMinYMin meet\">"
            "<rect x=\"0\" y=\"0\" width=\"10\" height=\"20\" fill=\"#ff0000\"/>"
            "<rect x=\"0\" y=\"0\" width=\"40\" height=\"30\" fill=\"none\" stroke=\"#000000\" "
            "stroke-width=\"2\" vector-effect=\"non-scaling-stroke\"/>"
            "<line x1=\"0\" y1=\"30\" x2=\"40\" y2=\"0\" stroke=\"#00ff00\" " + stroke1 + "/>"
            "<polyline points=\"0,0 20,10 40,5\" fill=\"none\" stroke=\"#0000ff\" " + stroke1 + "/>"
            "<text x=\"2\" y=\"3\" dominant-baseline=\"hanging\" font-size=\"12\" "
            "fill=\"#000000\">&lt;0 %&gt;</text></svg>");
}

class HtmlOfAPage : public ::testing::Test {
 protected:
  // The controls are added as tabs, frame, list, cmdRead, cmdWrite, then the hidden label. Both
  // buttons end up together in one buttons div, in that order.
  static PageView Page() {
    ControlState off = Make("CommandButton", "cmdWrite");
    off.caption = "&Write";
    off.enabled = false;
    ControlState on = Make("CommandButton", "cmdRead");
    on.caption = "&Read";
    ControlState list = Make("ListBox", "lstComm");
    // Each item is followed by a newline inside the pre, so the empty second item shows up as the
    // second \n before </pre>; the markup in the first item is escaped.
    list.items = {"<HART> & more", ""};
    ControlState tabs = Make("TabStrip", "tabMain");
    tabs.tabs = {"Ident", "Limits"};
    tabs.selected_tab = 2;
    ControlState hidden = Make("Label", "lblSecret");
    hidden.caption = "never shown";
    hidden.visible = false;
    ControlState frame = Make("Frame", "frmRange");
    frame.caption = "Range";
    frame.children = {Field(true, "Locked")};
    PageView page = PageWith({tabs, frame, list, on, off, hidden});
    // Answer 1 is rendered as OK inside the box's answer div, and the box text is escaped.
    page.boxes = {{"Saved to <x>", 64, 1}};
    return page;
  }
};

TEST_F(HtmlOfAPage, ShowsEachControlWithItsState) {
  const std::string html = RenderHtml(Page());
  // Parts are checked with find rather than the whole document being compared, so the surrounding
  // markup and the style sheet can change without breaking the test.
  for (const char* part : {
           "<title>Online parameters - function 7</title>",
           "<nav class=\"tabs\" data-name=\"tabMain\"><span class=\"tab\">Ident</span>"
           "<span class=\"tab selected\">Limits</span></nav>",
           "<fieldset class=\"frame\" data-name=\"frmRange\"><legend>Range</legend>",
           "<div class=\"field locked\" data-name=\"ctlParameter(3)\"><label>Travel range</label>"
           "<span class=\"value\">12.5</span><span class=\"unit\">mm</span>"
           "<span class=\"icon\"><span class=\"status\" data-icon=\"Locked\"><svg xmlns=\"http://www.w3.org/2000/svg\" "
           "class=\"status-icon\" data-picture=\"Locked\" viewBox=\"0 0 16 16\" width=\"16\" height=\"16\">",
           "</svg></span> <span class=\"lock\">locked</span></span></div>",
           "<pre class=\"list\" data-name=\"lstComm\">&lt;HART&gt; &amp; more\n\n</pre>",
           "<div class=\"buttons\"><button type=\"button\" data-name=\"cmdRead\">Read</button>"
           "<button type=\"button\" data-name=\"cmdWrite\" disabled>Write</button></div>",
           "<div class=\"box\" data-style=\"64\">Saved to &lt;x&gt;<div class=\"answer\">OK</div>",
       }) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  // The hidden label's caption must appear nowhere, not even as a hidden element.
  EXPECT_EQ(html.find("never shown"), std::string::npos);
}

// A protocol label's lines, each ended by CR (or CR LF, or LF), stay lines
// in the static page and in the live frame's.
TEST(HtmlOfALabel, KeepsItsLinesApart) {
  ControlState label = Make("Label", "lblProt");
  // CR, CR LF and LF each become one <br>, and the angle brackets are escaped. The same element
  // must come out of both the static renderer and the live fragment.
  label.caption = "Starting <1>\rRunning\r\nDone\nEnd";
  const PageView page = PageWith({label});
  const std::string expected =
      "<div class=\"label\" data-name=\"lblProt\">Starting &lt;1&gt;<br>Running<br>Done<br>End</div>";
  EXPECT_NE(RenderHtml(page).find(expected), std::string::npos) << RenderHtml(page);
  EXPECT_NE(RenderLiveFragment(page).find(expected), std::string::npos) << RenderLiveFragment(page);
}

TEST_F(HtmlOfAPage, IsSelfContained) {
  const std::string html = RenderHtml(Page());
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n"));
  EXPECT_TRUE(html.ends_with("</html>\n"));
  EXPECT_NE(html.find("<style>"), std::string::npos);
  // None of these may occur: scripts, linked sheets, src attributes, CSS url() and @import are all
  // ways a page would load something outside itself.
  for (const char* fetching : {"<script", "<link", " src=", "url(", "@import"}) {
    EXPECT_EQ(html.find(fetching), std::string::npos) << fetching;
  }
}

// A field with its window, description and menu, as a bound field tells
// them.
ControlState HelpedField(std::int16_t index, const char* hwnd) {
  // Starts from Field(false, "OnlineValue") and adds description, hwnd and menu attributes. The
  // hwnd string is what a help panel's shown_for is matched against.
  ControlState s = Field(false, "OnlineValue");
  s.index = index;
  s.attributes.emplace_back("description", "Travel <end> (-> Shift+F1)");
  s.attributes.emplace_back("hwnd", hwnd);
  s.attributes.emplace_back("menu", "Help on this parameter\tShift+F1");
  return s;
}

// A ParamHelp panel whose shown_for attribute names the hwnd of the field it belongs beside.
ControlState HelpPanel(const char* shown_for, bool visible) {
  ControlState s = Make("ParamHelp", "ctlParamHelp1");
  s.text = "Upper end of the travel";
  s.visible = visible;
  s.attributes = {{"shown_for", shown_for}};
  return s;
}

// The help panel stands beside the field it was shown for, on that field's
// own page; shown for no field there, where the page placed it; hidden,
// nowhere.
TEST(HelpPanelOfAPage, StandsBesideItsField) {
  struct Case {
    const char* name;
    std::vector<ControlState> controls;
    const char* text;  // the lines after the page line
    const char* html;  // the page's form, between its section's tags
  };
  ControlState frame = Make("Frame", "frmRange");
  frame.caption = "Range";
  // The two fields get hwnd 12 and 13, so a panel shown_for 13 belongs beside field 4, and 99
  // matches neither field.
  frame.children = {HelpedField(3, "12"), HelpedField(4, "13")};
  // A hosted page numbers its own windows: its panel belongs to its field.
  ControlState hosted = Make("UserControl", "ctlStartUp");
  // The panel comes before the field here, yet the expected text places it after ctlParameter(7),
  // not after the outer field 3 that also has hwnd 12.
  hosted.children = {HelpPanel("12", true), HelpedField(7, "12")};
  // Field 3 is present in every case; its title is the escaped description attribute.
  const std::string field3 =
      "<div class=\"field\" data-name=\"ctlParameter(3)\" title=\"Travel &lt;end&gt; (-&gt; Shift+F1)\">";
  const std::string help = "<div class=\"param-help\" role=\"note\" data-name=\"ctlParamHelp1\">Upper end of the travel</div>\n";
  const Case cases[] = {
      {"BesideTheFieldInItsFrame",
       {HelpPanel("13", true), frame},
       "Frame frmRange \"Range\"\n"
       "  Field ctlParameter(3) \"Travel range\": 12.5 mm [OnlineValue]\n"
       "  Field ctlParameter(4) \"Travel range\": 12.5 mm [OnlineValue]\n"
       "    Help ctlParamHelp1 \"Upper end of the travel\"\n",
       "data-name=\"ctlParameter(4)\""},
      {"WhereThePagePlacedItForNoField",
       {HelpPanel("99", true), frame},
       "Help ctlParamHelp1 \"Upper end of the travel\"\n"
       "Frame frmRange \"Range\"\n"
       "  Field ctlParameter(3) \"Travel range\": 12.5 mm [OnlineValue]\n"
       "  Field ctlParameter(4) \"Travel range\": 12.5 mm [OnlineValue]\n",
       "<section class=\"form\">"},
      {"HiddenNowhere",
       {HelpPanel("12", false), frame},
       "Frame frmRange \"Range\"\n"
       "  Field ctlParameter(3) \"Travel range\": 12.5 mm [OnlineValue]\n"
       "  Field ctlParameter(4) \"Travel range\": 12.5 mm [OnlineValue]\n",
       ""},
      {"OnTheHostedPageOnly",
       {frame, hosted},
       "Frame frmRange \"Range\"\n"
       "  Field ctlParameter(3) \"Travel range\": 12.5 mm [OnlineValue]\n"
       "  Field ctlParameter(4) \"Travel range\": 12.5 mm [OnlineValue]\n"
       "Control ctlStartUp\n"
       "  Field ctlParameter(7) \"Travel range\": 12.5 mm [OnlineValue]\n"
       "    Help ctlParamHelp1 \"Upper end of the travel\"\n",
       "data-name=\"ctlParameter(7)\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PageView page = PageWith(c.controls);
    EXPECT_EQ(RenderText(page), std::string(kHeader) + c.text);
    const std::string html = RenderHtml(page);
    EXPECT_NE(html.find(field3), std::string::npos) << html;
    const std::size_t panel = html.find(help);
    // An empty html marker means the panel must not be rendered at all.
    if (!*c.html) {
      EXPECT_EQ(panel, std::string::npos) << html;
      continue;
    }
    ASSERT_NE(panel, std::string::npos) << html;
    // A second search starting one past the first hit proves the panel is drawn only once.
    EXPECT_EQ(html.find(help, panel + 1), std::string::npos) << "drawn twice: " << html;
    // The next element after what the case names is the panel.
    const std::size_t at = html.find(c.html);
    ASSERT_NE(at, std::string::npos) << html;
    // The first <div after the marker must be the panel. For the no-field case the marker is the
    // form section's opening tag, so the panel is the form's first element.
    EXPECT_EQ(html.find("<div", at + 1), panel) << html;
  }
}

// A field's tooltip is its description unless the page gave it one; live,
// its menu goes with it for the frame to offer, statically not.
TEST(FieldTooltip, IsItsDescription) {
  // A tool_tip set on the control takes the place of the description as the title.
  ControlState own = HelpedField(4, "13");
  own.tool_tip = "Set by the page";
  const PageView page = PageWith({HelpedField(3, "12"), own});
  const std::string html = RenderHtml(page);
  EXPECT_NE(html.find("data-name=\"ctlParameter(3)\" title=\"Travel &lt;end&gt; (-&gt; Shift+F1)\"><label>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("data-name=\"ctlParameter(4)\" title=\"Set by the page\"><label>"), std::string::npos) << html;
  // The static page carries no menu at all.
  EXPECT_EQ(html.find("data-menu"), std::string::npos);
  const std::string live = RenderLiveFragment(page);
  // Live, data-menu follows the title, with the menu text, tab included, kept as given.
  EXPECT_NE(live.find("data-name=\"ctlParameter(3)\" title=\"Travel &lt;end&gt; (-&gt; Shift+F1)\" "
                      "data-menu=\"Help on this parameter\tShift+F1\"><label>"),
            std::string::npos)
      << live;
}

// The static page carries the document within its browser's frame; the
// live one leaves the frame to fetch it by its part, never by a file.
TEST(HtmlOfABrowser, StaticCarriesTheDocumentLiveFetchesIt) {
  PageView page = PageWith({Browser()});
  // The document is placed in srcdoc escaped once more, so its &amp; becomes &amp;amp; and its
  // apostrophe &#39;.
  page.documents["wwwPrint"] = "<p class=\"x\">R&amp;D's</p>";
  // The frame gets an empty sandbox and no referrer; its title is escaped and its size comes from
  // the twips divided by 15.
  const std::string frame_start =
      "<div class=\"browser\" data-browser=\"wwwPrint\" data-navigation=\"DTM12AB.TMP\"><iframe sandbox=\"\" "
      "referrerpolicy=\"no-referrer\" title=\"Doc &#39;A&#39; - TV\" style=\"width:624px;height:384px\"";
  const std::string html = RenderHtml(page);
  EXPECT_NE(html.find(frame_start + " srcdoc=\"&lt;p class=&quot;x&quot;&gt;R&amp;amp;D&#39;s&lt;/p&gt;\"></iframe>"
                                    "<figure class=\"preview\"><figcaption>Print preview: /out/doc.png</figcaption>"
                                    "</figure><p class=\"pdf\">Printed to PDF: /out/doc.pdf</p></div>"),
            std::string::npos)
      << html;
  // Live, the frame and the preview are named by data-part and fetched. No srcdoc and no /out/
  // path appear, and the PDF link shows only the file's base name.
  const std::string live = RenderLiveFragment(page);
  EXPECT_NE(live.find(frame_start + " data-part=\"page\"></iframe><figure class=\"preview\"><figcaption>Print "
                                    "preview</figcaption><img data-part=\"preview\" alt=\"Print preview\"></figure>"
                                    "<p class=\"pdf\">Printed to PDF: <a data-part=\"pdf\" download=\"doc.pdf\" "
                                    "target=\"_blank\">doc.pdf</a></p></div>"),
            std::string::npos)
      << live;
  EXPECT_EQ(live.find("srcdoc"), std::string::npos);
  EXPECT_EQ(live.find("/out/"), std::string::npos);

  // A static page whose document could not be read says so in its place.
  page.documents.clear();
  // With no document and german set, the frame is replaced by a German placeholder of the same
  // size.
  page.german = true;
  EXPECT_NE(RenderHtml(page).find("<div class=\"none\" style=\"width:624px;height:384px\">Kein Dokument</div>"),
            std::string::npos);
}

TEST(StateOfAForm, FollowsContainmentAndFormOrder) {
  auto form = std::make_shared<forms::UserControl>("ctlPage");
  auto frame = form->Add(std::make_shared<forms::Frame>("frmTop"));
  frame->SetCaption("Top");
  // Passing frame.get() as parent puts the button inside the frame even though it is added through
  // the form, so it is not one of the form's direct children.
  auto inner = form->Add(std::make_shared<forms::CommandButton>("cmdGo"), frame.get());
  inner->SetCaption("&Go");
  inner->SetEnabled(false);
  auto field = form->Add(
      std::make_shared<forms::Control>(forms::ControlKind::kParameter, "ctlParameter", 4));
  field->SetCaption("Tag");
  field->SetText("TV-1");
  field->SetLocked(true);
  auto tabs = form->Add(std::make_shared<forms::TabStrip>(
      "tabMain", std::vector<forms::TabStrip::Tab>{{"a", "One"}, {"b", "Two"}}));
  // Select(2) marks the second of the two tabs, "Two".
  tabs->Select(2);
  auto lines = form->Add(std::make_shared<forms::ListBox>("lstLines"));
  lines->AddItem("one");
  lines->AddItem("two");
  // The timer counts among the form's children but prints no line.
  form->Add(std::make_shared<forms::Control>(forms::ControlKind::kTimer, "tmrX"));

  PageView page;
  page.function_id = 1;
  page.class_name = "ctlPage";
  page.prog_id = "VD4625FDT.ctlPage";
  page.form = forms::DescribeTree(*form);
  EXPECT_EQ(page.form.kind, "UserControl");
  // The five children are frame, field, tabs, list and timer; the button sits inside the frame,
  // and the field is at [1].
  ASSERT_EQ(page.form.children.size(), 5u);
  EXPECT_EQ(page.form.children[1].index, std::optional<std::int16_t>(4));
  // The field has no unit or icon attributes, so its line has neither a unit nor brackets, only
  // the value and " locked".
  EXPECT_EQ(RenderText(page), "Page 1 ctlPage (VD4625FDT.ctlPage)\n"
                              "Frame frmTop \"Top\"\n"
                              "  Button cmdGo \"Go\" disabled\n"
                              "Field ctlParameter(4) \"Tag\": TV-1 locked\n"
                              "Tabs tabMain: 1 One | 2 Two (selected)\n"
                              "List lstLines, 2 lines\n"
                              "  | one\n"
                              "  | two\n");
}

}  // namespace
}  // namespace dtm::render
