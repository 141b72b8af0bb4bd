// The page as the live frame shows it: the same page as the static file,
// with what the user can work on it open to the user, and the pages' CSS
// for the frame's own document.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/render/html_render.h"

namespace dtm::render {
namespace {

// Tests that RenderLiveFragment turns a PageView into markup the user can work, while RenderHtml
// keeps the read-only static page built from the same view, and that PageStyle leaves out the body
// rule the static page keeps. Make and Field build ControlState values, and Page combines them
// into one view: a tab strip, parameter fields that are editable, locked or disabled, text boxes,
// choices and buttons, each enabled or disabled, plus a message box and a failure. The live
// fragment is compared as a whole string. The static page and the style are checked by substrings
// that must be present or absent.
ControlState Make(const char* kind, const char* name, bool enabled = true) {
  ControlState state;
  state.kind = kind;
  state.name = name;
  state.enabled = enabled;
  return state;
}

// Every field shares the label Gain and the unit %, so only index, text and state vary; in the
// expected fragment only index 0, enabled and not locked, gets an editable input, while the locked
// one (1) and the disabled one (2) get a span.
ControlState Field(int index, const char* value, bool enabled, bool locked) {
  ControlState s = Make("Parameter", "ctlParameter", enabled);
  s.index = index;
  s.attributes = {{"label", "Gain"}, {"unit", "%"}};
  s.text = value;
  s.locked = locked;
  return s;
}

PageView Page() {
  ControlState tabs = Make("TabStrip", "tabMain");
  // The & in a caption is dropped ("Lim&its" renders as Limits), and selected_tab 2 marks the
  // second tab, so tabs count from 1 (data-tab 1 and 2).
  tabs.tabs = {"Ident", "Lim&its"};
  tabs.selected_tab = 2;
  ControlState text = Make("TextBox", "txtTag");
  // The embedded quote checks attribute escaping: it must come out as value="A&quot;B".
  text.text = "A\"B";
  ControlState off_text = Make("TextBox", "txtOff", false);
  ControlState check = Make("CheckBox", "chkCycle");
  check.caption = "Cycle";
  // A value of "1" is what renders the checkbox as checked.
  check.value = "1";
  ControlState off_check = Make("OptionButton", "optOff", false);
  off_check.caption = "Off";
  ControlState read = Make("CommandButton", "cmdRead");
  read.caption = "&Read";
  ControlState write = Make("CommandButton", "cmdWrite", false);
  write.caption = "&Write";
  PageView page;
  page.function_id = 7;
  page.function_name = "Online parameters";
  page.class_name = "ctlOnlineParams";
  page.prog_id = "VD4625FDT.ctlOnlineParams";
  page.invoke_id = "page-3";
  page.form = Make("UserControl", "ctlOnlineParams");
  page.form.children = {tabs,
                        Field(0, "1.2", true, false),
                        Field(1, "<5>", true, true),
                        Field(2, "7", false, false),
                        text,
                        off_text,
                        check,
                        off_check,
                        read,
                        write};
  // The box and the failure appear only in the static page, where the box renders with data-style
  // 64 and the answer OK; the expected live fragment contains neither.
  page.boxes = {{"Saved", 64, 1}};
  page.failures = {"cmdRead Click: 5 Invalid procedure call"};
  return page;
}

TEST(LiveFragment, OpensWhatTheUserCanWork) {
  // The three fields are gathered into one div.fields and the two buttons into one div.buttons, in
  // child order; "<5>" checks that text content is escaped as &lt;5&gt;.
  EXPECT_EQ(RenderLiveFragment(Page()),
            "<main class=\"page\" data-class=\"ctlOnlineParams\" data-invoke-id=\"page-3\">\n"
            // A page without a headline of its own is titled by its function's name.
            "<header class=\"headline\"><h1>Online parameters</h1><span class=\"function\" "
            "title=\"VD4625FDT.ctlOnlineParams\">function 7</span></header>\n"
            "<section class=\"form\">\n"
            "<nav class=\"tabs\" data-name=\"tabMain\"><span class=\"tab\" data-tab=\"1\">Ident</span>"
            "<span class=\"tab selected\" data-tab=\"2\">Limits</span></nav>\n"
            "<div class=\"fields\"><div class=\"field\" data-name=\"ctlParameter(0)\"><label>Gain</label>"
            "<input class=\"value\" value=\"1.2\"><span class=\"unit\">%</span>"
            "<span class=\"icon\"></span></div>\n"
            "<div class=\"field locked\" data-name=\"ctlParameter(1)\"><label>Gain</label>"
            "<span class=\"value\">&lt;5&gt;</span><span class=\"unit\">%</span>"
            "<span class=\"icon\"> <span class=\"lock\">locked</span></span></div>\n"
            "<div class=\"field disabled\" data-name=\"ctlParameter(2)\"><label>Gain</label>"
            "<span class=\"value\">7</span><span class=\"unit\">%</span>"
            "<span class=\"icon\"></span></div>\n"
            "</div>\n"
            "<input type=\"text\" data-name=\"txtTag\" value=\"A&quot;B\">\n"
            "<input type=\"text\" data-name=\"txtOff\" value=\"\" disabled>\n"
            "<label class=\"choice\" data-name=\"chkCycle\"><input type=\"checkbox\" checked> Cycle</label>\n"
            "<label class=\"choice disabled\" data-name=\"optOff\"><input type=\"radio\" disabled> Off</label>\n"
            "<div class=\"buttons\"><button type=\"button\" data-name=\"cmdRead\">Read</button>"
            "<button type=\"button\" data-name=\"cmdWrite\" disabled>Write</button></div>\n"
            "</section>\n"
            "</main>\n");
}

TEST(LiveFragment, TheStaticPageStaysForReading) {
  // The same view rendered statically shows values as spans, marks inputs readonly and checkboxes
  // disabled, and lists the failures.
  const std::string html = RenderHtml(Page());
  for (const char* part : {
           "<span class=\"tab\">Ident</span><span class=\"tab selected\">Limits</span>",
           "<label>Gain</label><span class=\"value\">1.2</span>",
           "<input type=\"text\" data-name=\"txtTag\" value=\"A&quot;B\" readonly>",
           "<input type=\"checkbox\" checked disabled> Cycle</label>",
           "<div class=\"box\" data-style=\"64\">Saved<div class=\"answer\">OK</div></div>",
           "<li>cmdRead Click: 5 Invalid procedure call</li>",
       }) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  // These two markers exist only in live markup, so finding either in the static page would mean
  // it leaked in.
  for (const char* live : {"data-tab=", "<input class=\"value\""}) {
    EXPECT_EQ(html.find(live), std::string::npos) << live;
  }
}

TEST(LiveFragment, TheStyleLeavesTheFramesBodyAlone) {
  // The frame supplies its own body, so the shared style must start with the .page rule and carry
  // no body rule, while the static page wraps the style with its own body rule.
  const std::string style = PageStyle();
  EXPECT_EQ(style.find("body {"), std::string::npos);
  EXPECT_TRUE(style.starts_with("\n.page { max-width: 760px;")) << style.substr(0, 80);
  EXPECT_NE(style.find(".field .value { background: #fff;"), std::string::npos);
  // The static page keeps its body rule.
  EXPECT_NE(RenderHtml(Page()).find("<style>\nbody { margin: 0; padding: 16px;"), std::string::npos);
}

}  // namespace
}  // namespace dtm::render
