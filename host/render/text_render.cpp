/*
 * Turns a page's view into plain text. It starts with a header line and the headline, then prints
 * one indented line per visible control, walking frames, UserControls and pictures depth first,
 * and ends with the page's message boxes and their answers, then its errors. Control chooses the
 * line format by the control's kind and hands fields, bars, trends and help panels to helpers,
 * which all append to one shared output string. The help placement passed down decides whether a
 * help panel prints beside its field or where it stands. That placement is the form's, or the
 * nearest enclosing UserControl's.
 */
#include "host/render/text_render.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "host/render/pictures.h"

namespace dtm::render {
namespace {

// Wraps the text in double quotes as it stands; quotes inside the text are kept unchanged.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Line breaks of a box's text continue on indented lines.
std::string Continued(const std::string& text, const std::string& indent) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      // A CR LF pair counts as one break, so "a\r\nb" with indent "  " gives "a\n  b" and not an
      // extra empty line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\n" + indent;
    } else {
      out += text[i];
    }
  }
  return out;
}

// "#RRGGBB" for a colour given by its parts; a system colour by its code.
std::string ColourText(OleColor color) {
  const auto bits = static_cast<std::uint32_t>(color);
  char text[16];
  // The high byte 0x80 with the next two bytes zero marks a system colour, and only its low byte
  // is printed.
  if ((bits & 0xFFFFFF00u) == 0x80000000u) {
    std::snprintf(text, sizeof text, "system %u", bits & 0xFFu);
  } else {
    // Otherwise the low byte is red, then green, then blue, so 0x00FF8040 prints as #4080FF.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", bits & 0xFFu, (bits >> 8) & 0xFFu,
                  (bits >> 16) & 0xFFu);
  }
  return text;
}

// Kinds that show nothing on the page itself.
std::string States(const ControlState& s) {
  std::string out;
  // Each flag brings its own leading space, so an enabled, unlocked control adds nothing to its
  // line.
  if (!s.enabled) out += " disabled";
  if (s.locked) out += " locked";
  return out;
}

std::string Tabs(const ControlState& s) {
  std::string out;
  for (std::size_t i = 0; i < s.tabs.size(); ++i) {
    if (i) out += " | ";
    // A tabbed dialog numbers its tabs from 0, a tab strip from 1.
    const std::size_t number = s.kind == "TabbedDialog" ? i : i + 1;
    out += std::to_string(number) + " " + ShownCaption(s.tabs[i]);
    // selected_tab is matched against the position counted from 1 for both kinds.
    if (i + 1 == s.selected_tab) out += " (selected)";
  }
  return out;
}

// A colour a page set to mark a control (the kinds' defaults are system
// colours, black is plain text), with the tooltip that tells why.
std::string Mark(const ControlState& s) {
  // System colours and black add nothing, and neither does a tooltip without a set colour.
  if (forms::IsSystemColor(s.fore_color) || s.fore_color == forms::colors::kBlack) return {};
  std::string out = " " + ColourText(s.fore_color);
  if (!s.tool_tip.empty()) out += " " + Quoted(s.tool_tip);
  return out;
}

void HelpPanel(const ControlState& s, const std::string& indent, std::string& out) {
  // Further lines of the help text continue one space deeper than the panel's own line.
  out += indent + "Help " + ControlName(s) + " " + Quoted(Continued(s.text, indent + " ")) + "\n";
}

void HelpBeside(const ControlState& field, const HelpPlacement& help, const std::string& indent,
                std::string& out) {
  // Prints the panel two spaces under this field only when the placement puts it after the field;
  // otherwise Control prints it where the ParamHelp stands.
  if (help.After(field)) HelpPanel(*help.panel, indent + "  ", out);
}

void Field(const ControlState& s, const std::string& indent, std::string& out) {
  // A "label" attribute takes precedence over the shown caption.
  std::string label = s.Attribute("label");
  if (label.empty()) label = ShownCaption(s.caption);
  if (IsCommandField(s)) {
    // A command is run, not edited: its index is no value a person reads.
    out += indent + "Command " + ControlName(s) + " " + Quoted(label) + (CommandUsable(s) ? " enabled" : " disabled") +
           (s.locked ? " locked" : "") + "\n";
    return;
  }
  // The text is shown when it is non-empty, else the raw value; a recognised choice follows in
  // parentheses.
  std::string value = s.text.empty() ? s.value : s.text;
  if (const std::optional<Choice> chosen = Chosen(s)) value += " (" + chosen->text + ")";
  out += indent + "Field " + ControlName(s) + " " + Quoted(label) + ": " + value;
  // The order on the line is value, unit, then icon in brackets, then colour mark, then states.
  if (const std::string unit = s.Attribute("unit"); !unit.empty()) out += " " + unit;
  if (const std::string icon = s.Attribute("icon"); !icon.empty()) out += " [" + icon + "]";
  out += Mark(s) + States(s) + "\n";
}

// "Bar barW "w [%]": 50 in 0 .. 100, marks 10 and 90, from zero".
void Bar(const ControlState& s, const BarShown& bar, const std::string& indent, std::string& out) {
  // The caption appears only when it is non-empty, and "no value" replaces the number when the
  // value is unknown.
  out += indent + "Bar " + ControlName(s) + (bar.caption.empty() ? "" : " " + Quoted(bar.caption)) + ": " +
         (bar.value_known ? ShortNumber(bar.value) : "no value") + " in " + ShortNumber(bar.range_min) + " .. " +
         ShortNumber(bar.range_max) + ", marks " + ShortNumber(bar.limit_min) + " and " + ShortNumber(bar.limit_max) +
         (bar.zero ? ", from zero" : "") + "\n";
}

// The chart in short: its time axis, then one line per curve with its
// legend, its shown scale and how many samples and gaps it holds.
void Trend(const ControlState& s, const std::string& indent, std::string& out) {
  out += indent + "Trend " + ControlName(s) + " " + Quoted(s.Attribute("x_title")) + ": " +
         s.Attribute("x_view_min") + " .. " + s.Attribute("x_view_max") +
         (s.Attribute("follow_mode") == "1" ? ", following" : "") + "\n";
  // Eight curve slots, 0 to 7. A slot counts only when its "visible" attribute is non-empty; "1"
  // shows the curve and any other value marks it hidden.
  for (int c = 0; c < 8; ++c) {
    const std::string stem = "curve." + std::to_string(c) + ".";
    const std::string visible = s.Attribute(stem + "visible");
    if (visible.empty()) continue;
    std::size_t samples = 0, gaps = 0, points = 0;
    // Samples are whitespace-separated items; those ending in ":gap" count as gaps, so "1:5 2:gap
    // 3:7" gives 2 values and 1 gap.
    std::istringstream in(s.Attribute(stem + "samples"));
    for (std::string item; in >> item;) {
      ++samples;
      if (item.ends_with(":gap")) ++gaps;
    }
    std::istringstream set(s.Attribute(stem + "points"));
    // Points are only counted here, with no gap check.
    for (std::string item; set >> item;) ++points;
    out += indent + "  Curve " + std::to_string(c) + " " + Quoted(s.Attribute(stem + "name")) + " " +
           s.Attribute(stem + "view_min") + " .. " + s.Attribute(stem + "view_max") + ": " +
           std::to_string(samples - gaps) + (samples - gaps == 1 ? " value, " : " values, ") +
           std::to_string(gaps) + (gaps == 1 ? " gap" : " gaps");
    if (points > 0) out += ", " + std::to_string(points) + (points == 1 ? " point" : " points");
    out += (visible == "1" ? "" : " hidden") + std::string("\n");
  }
}

// Declared ahead because Children and Control call each other.
void Control(const ControlState& s, const HelpPlacement& help, const std::string& indent, std::string& out);

void Children(const ControlState& s, const HelpPlacement& help, const std::string& indent, std::string& out) {
  // Children keep the placement they were given; only a UserControl swaps in its own.
  for (const ControlState& child : s.children) Control(child, help, indent, out);
}

void Control(const ControlState& s, const HelpPlacement& help, const std::string& indent, std::string& out) {
  // A skipped control takes its children with it; the headline prints once, from RenderText.
  if (Unseen(s) || s.name == "ctlHeadline") return;
  const std::string caption = ShownCaption(s.caption);
  if (s.kind == "Frame") {
    out += indent + "Frame " + ControlName(s) + " " + Quoted(caption) + States(s) + "\n";
    Children(s, help, indent + "  ", out);
  } else if (const std::optional<BarShown> bar = BarOf(s)) {
    Bar(s, *bar, indent, out);
  } else if (s.kind == "UserControl") {
    out += indent + "Control " + ControlName(s) + States(s) + "\n";
    // Help inside a UserControl is placed by that control, not by the placement passed in.
    Children(s, HelpOn(s), indent + "  ", out);
  } else if (s.kind == "TabStrip" || s.kind == "TabbedDialog") {
    out += indent + "Tabs " + ControlName(s) + ": " + Tabs(s) + States(s) + "\n";
  } else if (s.kind == "Parameter") {
    Field(s, indent, out);
    HelpBeside(s, help, indent, out);
  } else if (s.kind == "ParamHelp") {
    // Beside its field when the page lists that field, else where it stands.
    if (help.InPlace(s)) HelpPanel(s, indent, out);
  } else if (s.kind == "CommandButton") {
    out += indent + "Button " + ControlName(s) + " " + Quoted(caption) +
           (s.enabled ? " enabled" : " disabled") + "\n";
  } else if (s.kind == "Label") {
    // Its further lines stand under its first.
    const std::string head = indent + "Label " + ControlName(s) + " ";
    // The continuation is padded to one past the head, which lines further lines up under the
    // first character after the opening quote.
    out += head + Quoted(Continued(caption, std::string(head.size() + 1, ' '))) + "\n";
  } else if (s.kind == "TextBox") {
    out += indent + "Text " + ControlName(s) + ": " + Quoted(s.text) + Mark(s) + States(s) + "\n";
  } else if (s.kind == "CheckBox" || s.kind == "OptionButton") {
    // Only "1" or "True" reads as on; any other value is off.
    const bool on = s.value == "1" || s.value == "True";
    out += indent + (s.kind == "CheckBox" ? "Check " : "Option ") + ControlName(s) + " " +
           Quoted(caption) + (on ? ": on" : ": off") + States(s) + "\n";
  } else if (s.kind == "ListBox") {
    out += indent + "List " + ControlName(s) + ", " + std::to_string(s.items.size()) +
           (s.items.size() == 1 ? " line" : " lines") + States(s) + "\n";
    for (const std::string& item : s.items) {
      // An empty item prints as a bare "|".
      out += indent + "  |" + (item.empty() ? "" : " " + item) + "\n";
    }
  } else if (s.kind == "Shape") {
    out += indent + "Shape " + ControlName(s) + ": " + ColourText(s.fill_color) + "\n";
  } else if (s.kind == "Search") {
    out += indent + "Search " + ControlName(s) + ": " + Quoted(s.text) + States(s) + "\n";
    // The "none" text prints only after a search that found nothing; results are numbered from 1.
    if (s.items.empty() && s.Attribute("searched") == "True") {
      out += indent + "  " + s.Attribute("none") + "\n";
    }
    for (std::size_t i = 0; i < s.items.size(); ++i) {
      out += indent + "  " + std::to_string(i + 1) + " " + s.items[i] + "\n";
    }
  } else if (s.kind == "Trend") {
    Trend(s, indent, out);
  } else if (s.kind == "WebBrowser") {
    // What the browser shows: its document's title, file and outline, and
    // where its print and preview went.
    const std::string location = s.Attribute("location");
    out += indent + "Browser " + ControlName(s);
    // Without a location, the title, outline and print targets are not printed.
    if (location.empty()) {
      out += ": no document\n";
      return;
    }
    const std::string title = s.Attribute("title");
    out += (title.empty() ? "" : " " + Quoted(title)) + ": " + location + "\n";
    // Reads "heading.1", "heading.2" and so on, stopping at the first empty one, so a missing
    // number ends the outline.
    for (int i = 1;; ++i) {
      const std::string stem = "heading." + std::to_string(i);
      const std::string heading = s.Attribute(stem);
      if (heading.empty()) break;
      // Each level indents two spaces; a missing, non-numeric or negative level counts as 1, so
      // level 3 gives six spaces past the indent.
      const int level = std::max(1, std::atoi(s.Attribute(stem + ".level").c_str()));
      out += indent + std::string(2 * static_cast<std::size_t>(level), ' ') + heading + "\n";
    }
    if (const std::string preview = s.Attribute("preview"); !preview.empty()) {
      out += indent + "  Print preview: " + preview + "\n";
    }
    if (const std::string pdf = s.Attribute("pdf"); !pdf.empty()) out += indent + "  PDF: " + pdf + "\n";
  } else if (s.kind == "PictureBox" || s.kind == "Image") {
    out += indent + (s.kind == "Image" ? "Image " : "Picture ") + ControlName(s);
    // A picture state wins; the "picture" attribute shows only for an Image without a state. The
    // drawing count follows either one.
    if (const std::string state = PictureState(s); !state.empty()) {
      out += ": " + state;
    } else if (const std::string picture = s.Attribute("picture"); s.kind == "Image" && !picture.empty()) {
      out += ": " + picture;
    }
    if (!s.display_list.empty()) {
      out += ": " + std::to_string(s.display_list.size()) + " drawing operations";
    }
    out += "\n";
    Children(s, help, indent + "  ", out);
  } else if (!caption.empty() || !s.text.empty()) {
    out += indent + s.kind + " " + ControlName(s) + " " + Quoted(caption.empty() ? s.text : caption) +
           "\n";
  }
}

}  // namespace

std::string RenderText(const PageView& page) {
  std::string out = "Page " + std::to_string(page.function_id) + " " + page.class_name + " (" +
                    page.prog_id + ")\n";
  // The headline's "title" attribute wins, else its raw caption without ShownCaption.
  if (const ControlState* headline = Headline(page.form)) {
    std::string title = headline->Attribute("title");
    if (title.empty()) title = headline->caption;
    out += "Headline: " + title + "\n";
  }
  // Top-level controls use the form's own help placement.
  Children(page.form, HelpOn(page.form), "", out);
  if (!page.boxes.empty()) {
    out += "Message boxes:\n";
    for (const MessageBoxShown& box : page.boxes) {
      // The three-space indent puts further lines of a box's text under the first character after
      // the opening quote.
      out += "  " + Quoted(Continued(box.text, "   ")) + " (style " + std::to_string(box.style) + "): " +
             AnswerName(box.answer) + "\n";
    }
  }
  // Errors come last, one indented line each.
  if (!page.failures.empty()) {
    out += "Errors:\n";
    for (const std::string& failure : page.failures) out += "  " + failure + "\n";
  }
  return out;
}

}  // namespace dtm::render
