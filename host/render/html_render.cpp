#include "host/render/html_render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "host/render/pictures.h"
#include "host/render/trend_svg.h"
#include "platform/com/utf8.h"

namespace dtm::render {
namespace {

constexpr const char* kStyle = R"(
body { margin: 0; padding: 16px; background: #d4d0c8; font: 13px Tahoma, Verdana, sans-serif; color: #000; }
.page { max-width: 760px; margin: 0 auto; background: #f0f0f0; border: 1px solid #808080; box-shadow: 2px 2px 6px #888; }
.headline { display: flex; align-items: baseline; gap: 12px; padding: 8px 12px; background: linear-gradient(#0a246a, #3a6ea5); color: #fff; }
.headline h1 { margin: 0; font-size: 16px; font-weight: bold; }
.headline .function { font-size: 11px; opacity: 0.8; }
.form { padding: 10px 12px; display: flex; flex-direction: column; gap: 6px; }
.frame { border: 1px solid #a0a0a0; padding: 6px 8px; margin: 0; display: flex; flex-direction: column; gap: 4px; }
.frame legend { padding: 0 4px; }
.tabs { display: flex; gap: 2px; border-bottom: 1px solid #808080; }
.tab { padding: 3px 10px; border: 1px solid #a0a0a0; border-bottom: none; background: #e0e0e0; }
.tab.selected { background: #fff; font-weight: bold; }
.fields { display: grid; grid-template-columns: 220px minmax(180px, max-content) 60px 1fr; align-items: center; gap: 4px 6px; }
.field { display: grid; grid-column: 1 / -1; grid-template-columns: subgrid; align-items: center; }
.field .value { background: #fff; border: 1px inset #a0a0a0; padding: 1px 4px; min-height: 16px; min-width: 140px; max-width: 420px; box-sizing: border-box; }
.field input.value { width: 100%; }
.field.command button.command { grid-column: 1 / 3; justify-self: start; min-width: 220px; }
.entries { display: flex; flex-wrap: wrap; align-items: center; gap: 6px 28px; }
.entry { display: inline-flex; align-items: center; gap: 6px; }
.entry input { width: 90px; }
.entry .reason { font-size: 12px; }
.field.locked .value { background: #e8e8e8; color: #555; }
.field .icon { font-size: 11px; color: #0a246a; display: flex; align-items: center; gap: 4px; }
.field select.value { font: inherit; padding: 0 2px; }
.headline .logo { margin-left: auto; display: flex; gap: 8px; align-items: center; }
.headline .logo svg { display: block; }
.bar-control { display: grid; grid-template-columns: 220px 1fr; align-items: center; gap: 6px; }
.bar-control svg { width: 100%; max-width: 360px; height: auto; display: block; }
.picture svg.pic { display: inline-block; vertical-align: middle; background: none; border: none; }
.image { display: inline-flex; align-items: center; gap: 4px; }
.pair { display: flex; align-items: center; gap: 6px; }
.lock { font-size: 11px; color: #a00; }
.disabled { color: #8a8a8a; }
.buttons { display: flex; gap: 6px; flex-wrap: wrap; }
.page button { font: inherit; padding: 3px 14px; min-width: 80px; }
.list { background: #fff; border: 1px inset #a0a0a0; font: 12px "Courier New", monospace; white-space: pre; overflow: auto; max-height: 480px; padding: 2px 4px; margin: 0; }
.shape { display: inline-block; width: 14px; height: 14px; border-radius: 7px; border: 1px solid #404040; vertical-align: middle; }
.picture svg { background: #fff; border: 1px solid #a0a0a0; max-width: 100%; height: auto; }
.boxes, .errors { padding: 8px 12px; border-top: 1px solid #a0a0a0; }
.boxes h2, .errors h2 { font-size: 13px; margin: 0 0 6px; }
.box { background: #fff; border: 1px solid #808080; padding: 6px 8px; margin-bottom: 6px; white-space: pre-wrap; }
.box .answer { margin-top: 4px; font-weight: bold; }
.errors li { color: #a00; }
.search input[type="text"] { width: 320px; }
.hits { margin: 6px 0; padding-left: 28px; }
.hits li { margin: 2px 0; }
.hits button { text-align: left; min-width: 0; }
.hits .label { font-weight: bold; }
.hits .where { color: #404040; }
.browser { display: flex; flex-direction: column; gap: 6px; }
.browser iframe { display: block; max-width: 100%; box-sizing: border-box; background: #fff; border: 2px inset #a0a0a0; }
.browser .none { display: flex; align-items: center; justify-content: center; max-width: 100%; box-sizing: border-box; background: #fff; border: 2px inset #a0a0a0; color: #808080; }
.browser figure { margin: 0; }
.browser figure img { display: block; width: 360px; max-width: 100%; border: 1px solid #808080; box-shadow: 2px 2px 6px #888; }
.trend { width: fit-content; }
.trend svg { background: #fff; border: 1px solid #a0a0a0; max-width: 100%; height: auto; }
.param-help { grid-column: 1 / -1; background: #ffffe1; border: 1px solid #808080; padding: 4px 8px; white-space: pre-wrap; box-shadow: 1px 1px 3px #aaa; }
)";

std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + EscapeHtml(value) + "\"";
}

std::string Classes(const char* base, const ControlState& s) {
  std::string out = base;
  if (!s.enabled) out += " disabled";
  if (s.locked) out += " locked";
  return out;
}

// How a page is drawn: live (its controls answer) or static, the
// language of the renderer's own words, and the help panel of the page
// being drawn, shown beside the field it was shown for.
struct Way {
  bool live = false;
  bool german = false;
  HelpPlacement help;
  // What the browser controls show, for a static page.
  const std::map<std::string, std::string>* documents = nullptr;
};

// The way to draw `page` (the form or a hosted page) with its help panel.
Way WayOn(const ControlState& page, Way way) {
  way.help = HelpOn(page);
  return way;
}

void HelpPanel(const ControlState& s, std::string& out) {
  out += "<div class=\"param-help\" role=\"note\"" + Attr("data-name", ControlName(s)) + ">" + EscapeHtml(s.text) +
         "</div>\n";
}

// After a field: the help panel when it was shown for that field.
void HelpBeside(const ControlState& field, const Way& way, std::string& out) {
  if (way.help.After(field)) HelpPanel(*way.help.panel, out);
}

void Control(const ControlState& s, const Way& way, std::string& out);

// A text box named "txt<Name>" has its caption in the label "lbl<Name>" and
// its unit in a label "lblUnit" followed by <Name> or its end ("lblUnitX"
// for "txtParX"), when the container holds them.
struct Entry {
  const ControlState* box = nullptr;
  const ControlState* label = nullptr;
  const ControlState* unit = nullptr;
};

const ControlState* Sibling(const ControlState& parent, const std::string& name) {
  for (const ControlState& child : parent.children) {
    if (child.name == name && child.kind == "Label" && !Unseen(child)) return &child;
  }
  return nullptr;
}

Entry EntryOf(const ControlState& parent, const ControlState& box) {
  Entry entry{&box, nullptr, nullptr};
  if (box.kind != "TextBox" || !box.name.starts_with("txt") || box.index) return entry;
  const std::string stem = box.name.substr(3);
  entry.label = Sibling(parent, "lbl" + stem);
  for (std::size_t from = 0; from < stem.size() && !entry.unit; ++from) {
    entry.unit = Sibling(parent, "lblUnit" + stem.substr(from));
  }
  return entry;
}

void TextBox(const ControlState& s, const Way& way, std::string& out);

// Text boxes with their captions form one row, each caption, box and unit
// side by side; a box the page marked in a colour of its own (an entry it
// refused) says why beside it, as its tooltip does.
void EntryRow(const std::vector<Entry>& entries, const Way& way, std::string& out) {
  out += "<div class=\"entries\">";
  for (const Entry& entry : entries) {
    out += "<span class=\"entry\">";
    if (entry.label) {
      out += "<label" + Attr("data-name", ControlName(*entry.label)) + ">" +
             EscapeHtml(ShownCaption(entry.label->caption)) + "</label>";
    }
    TextBox(*entry.box, way, out);
    if (entry.unit) {
      out += "<span class=\"unit\"" + Attr("data-name", ControlName(*entry.unit)) + ">" +
             EscapeHtml(ShownCaption(entry.unit->caption)) + "</span>";
    }
    const ControlState& box = *entry.box;
    if (!forms::IsSystemColor(box.fore_color) && box.fore_color != forms::colors::kBlack &&
        !box.tool_tip.empty()) {
      out += "<span class=\"reason\"" + Attr("style", "color:" + CssColour(box.fore_color)) + ">" +
             EscapeHtml(box.tool_tip) + "</span>";
    }
    out += "</span>";
  }
  out += "</div>\n";
}

void Children(const ControlState& s, const Way& way, std::string& out) {
  // Buttons that stand next to each other form a row, as on the page.
  // Fields that follow each other share their columns. A small picture
  // with the label that follows it reads as one line, the picture telling
  // the state of what the label names.
  std::vector<const ControlState*> captions;  // labels drawn beside their boxes
  std::vector<Entry> entries;
  for (const ControlState& child : s.children) {
    if (Unseen(child)) continue;
    const Entry entry = EntryOf(s, child);
    if (!entry.label && !entry.unit) continue;
    entries.push_back(entry);
    if (entry.label) captions.push_back(entry.label);
    if (entry.unit) captions.push_back(entry.unit);
  }
  const auto drawn_beside = [&](const ControlState& c) {
    return std::find(captions.begin(), captions.end(), &c) != captions.end();
  };
  const auto an_entry = [&](const ControlState& c) {
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.box == &c; });
  };
  enum class Run { kNone, kButtons, kFields } run = Run::kNone;
  bool in_pair = false;
  bool entries_drawn = false;
  for (std::size_t i = 0; i < s.children.size(); ++i) {
    const ControlState& child = s.children[i];
    if (Unseen(child) || child.name == "ctlHeadline" || drawn_beside(child)) continue;
    const Run kind = child.kind == "CommandButton" ? Run::kButtons
                     : child.kind == "Parameter"   ? Run::kFields
                                                   : Run::kNone;
    if (kind != run) {
      if (run != Run::kNone) out += "</div>\n";
      if (kind == Run::kButtons) out += "<div class=\"buttons\">";
      if (kind == Run::kFields) out += "<div class=\"fields\">";
      run = kind;
    }
    if (an_entry(child)) {
      if (!entries_drawn) EntryRow(entries, way, out);
      entries_drawn = true;
      continue;
    }
    const bool pair = child.kind == "Image" && i + 1 < s.children.size() &&
                      s.children[i + 1].kind == "Label" && !Unseen(s.children[i + 1]);
    if (pair) out += "<div class=\"pair\">";
    Control(child, way, out);
    if (in_pair) out += "</div>\n";
    in_pair = pair;
  }
  if (run != Run::kNone) out += "</div>\n";
}

void Tabs(const ControlState& s, const Way& way, std::string& out) {
  out += "<nav class=\"tabs\"" + Attr("data-name", ControlName(s)) + ">";
  for (std::size_t i = 0; i < s.tabs.size(); ++i) {
    const bool selected = i + 1 == s.selected_tab;
    out += std::string("<span class=\"tab") + (selected ? " selected" : "") + "\"" +
           (way.live ? Attr("data-tab", std::to_string(i + 1)) : "") + ">" +
           EscapeHtml(ShownCaption(s.tabs[i])) + "</span>";
  }
  out += "</nav>\n";
}

// The colours a page set on a control as its style (system colours are
// the kinds' defaults and stay the sheet's), and its tooltip as its title.
std::string Colours(const ControlState& s) {
  std::string style;
  if (!forms::IsSystemColor(s.fore_color)) style += "color:" + CssColour(s.fore_color) + ";";
  if (!forms::IsSystemColor(s.back_color)) style += "background:" + CssColour(s.back_color) + ";";
  return style.empty() ? std::string() : Attr("style", style);
}

// The control that holds the page's focus: the live frame gives it the
// browser's focus when it shows the page anew.
std::string Focused(const ControlState& s) { return s.focused ? " data-focused" : ""; }

std::string Title(const ControlState& s) {
  return s.tool_tip.empty() ? std::string() : Attr("title", s.tool_tip);
}

std::string Look(const ControlState& s) { return Colours(s) + Title(s); }

// A field's tooltip is its own, else its description; live, its context
// menu's items go with it for the frame to offer.
std::string FieldTitle(const ControlState& s, const Way& way) {
  const std::string tip = s.tool_tip.empty() ? s.Attribute("description") : s.tool_tip;
  std::string out = tip.empty() ? std::string() : Attr("title", tip);
  if (const std::string menu = s.Attribute("menu"); way.live && !menu.empty()) out += Attr("data-menu", menu);
  return out;
}

void Field(const ControlState& s, const Way& way, std::string& out) {
  std::string label = s.Attribute("label");
  if (label.empty()) label = ShownCaption(s.caption);
  if (IsCommandField(s)) {
    // A command is run by its button; while its link keeps it locked (the
    // command runs) the button waits.
    out += "<div" + Attr("class", Classes("field command", s)) + Attr("data-name", ControlName(s)) + Focused(s) + FieldTitle(s, way) +
           "><button type=\"button\" class=\"command\"" + (CommandUsable(s) ? "" : " disabled") + ">" +
           EscapeHtml(label) + "</button><span class=\"icon\">" +
           (s.locked ? std::string("<span class=\"lock\">") + (way.german ? "gesperrt" : "locked") + "</span>"
                     : std::string()) +
           "</span></div>\n";
    HelpBeside(s, way, out);
    return;
  }
  const std::string value = s.text.empty() ? s.value : s.text;
  const std::vector<Choice> choices = Choices(s);
  const std::optional<Choice> chosen = Chosen(s);
  out += "<div" + Attr("class", Classes("field", s)) + Attr("data-name", ControlName(s)) + Focused(s) + FieldTitle(s, way) + ">";
  out += "<label>" + EscapeHtml(label) + "</label>";
  if (!choices.empty() && !s.locked) {
    // Choosing an entry types its key, as typing it would.
    out += "<select class=\"value\"" + Colours(s) + (s.enabled ? "" : " disabled") + ">";
    if (!chosen) out += "<option" + Attr("value", value) + " selected>" + EscapeHtml(value) + "</option>";
    for (const Choice& choice : choices) {
      const bool selected = chosen && chosen->key == choice.key;
      out += "<option" + Attr("value", std::to_string(choice.key)) + (selected ? " selected" : "") + ">" +
             EscapeHtml(choice.text) + "</option>";
    }
    out += "</select>";
  } else if (way.live && s.enabled && !s.locked) {
    // A long value widens its column rather than hiding its end.
    const std::size_t shown = com::Utf8Length(value);
    out += "<input class=\"value\"" + Attr("value", value) + (shown > 16 ? Attr("size", std::to_string(std::min<std::size_t>(shown + 2, 48))) : "") +
           Colours(s) + ">";
  } else {
    out += "<span class=\"value\"" + Colours(s) + ">" + EscapeHtml(chosen ? chosen->text : value) + "</span>";
  }
  out += "<span class=\"unit\">" + EscapeHtml(s.Attribute("unit")) + "</span>";
  out += "<span class=\"icon\">";
  if (const std::string icon = s.Attribute("icon"); !icon.empty()) {
    const std::string tip = s.Attribute("icon_tip");
    out += "<span class=\"status\"" + Attr("data-icon", icon) + (tip.empty() ? "" : Attr("title", tip)) + ">" +
           StatusIconSvg(icon, tip) + "</span>";
  }
  if (s.locked) out += std::string(" <span class=\"lock\">") + (way.german ? "gesperrt" : "locked") + "</span>";
  out += "</span></div>\n";
  HelpBeside(s, way, out);
}

// A picture: its drawing, coloured as the page set it, with its state in
// words as its title when it has one; then what was drawn on it and what
// stands on it.
void Picture(const ControlState& s, const Way& way, std::string& out) {
  const std::string picture = PictureName(s);
  const std::string state = PictureState(s);  // kept in English as data, said in the page's language
  std::string said = state;
  if (way.german) {
    if (state == "on") said = "ein";
    else if (state == "off") said = "aus";
    else if (state == "not read") said = "nicht gelesen";
  }
  const std::string title = s.tool_tip.empty() ? said : s.tool_tip;
  out += "<div" + Attr("class", s.kind == "Image" ? "picture image" : "picture") + Attr("data-name", ControlName(s)) +
         (picture.empty() ? "" : Attr("data-picture", picture)) + (state.empty() ? "" : Attr("data-state", state)) +
         (title.empty() ? "" : Attr("title", title)) + ">";
  if (!picture.empty()) out += PictureSvg(picture, CssColour(s.back_color), 16, title);
  if (!s.display_list.empty()) out += RenderSvg(s.display_list);
  Children(s, way, out);
  out += "</div>\n";
}

void TextBox(const ControlState& s, const Way& way, std::string& out) {
  // Live, a text box takes what is typed unless it is disabled or locked.
  const bool read_only = !way.live || s.locked;
  out += "<input type=\"text\"" + Attr("data-name", ControlName(s)) + Focused(s) + Attr("value", s.text) + Look(s) +
         (read_only ? " readonly" : "") + (s.enabled ? "" : " disabled") + ">\n";
}

// A browser control: the document it shows in a frame of the control's
// size, read-only and without script; below it the preview of its print
// and its PDF once made. Live, the frame fetches what it shows (the parts
// name what, never a file); a static page carries the document within.
void Browser(const ControlState& s, const Way& way, std::string& out) {
  constexpr int kTwipsPerPixel = 15;
  const std::string size = "width:" + std::to_string(std::max(s.width / kTwipsPerPixel, 160)) +
                           "px;height:" + std::to_string(std::max(s.height / kTwipsPerPixel, 120)) + "px";
  const std::string title = s.Attribute("title");
  const std::string location = s.Attribute("location");
  const std::string name = ControlName(s);
  out += "<div class=\"browser\"" + Attr("data-browser", name) + Attr("data-navigation", std::filesystem::path(location).filename().string()) + ">";
  const auto document = way.documents ? way.documents->find(name) : std::map<std::string, std::string>::const_iterator();
  if (location.empty() || (!way.live && (!way.documents || document == way.documents->end()))) {
    out += "<div class=\"none\"" + Attr("style", size) + ">" + (way.german ? "Kein Dokument" : "No document") +
           "</div>";
  } else {
    out += "<iframe sandbox=\"\" referrerpolicy=\"no-referrer\"" + Attr("title", title) + Attr("style", size) +
           (way.live ? Attr("data-part", "page") : Attr("srcdoc", document->second)) + "></iframe>";
  }
  const std::string preview = s.Attribute("preview");
  const std::string pdf = s.Attribute("pdf");
  const std::string preview_words = way.german ? "Seitenansicht" : "Print preview";
  if (!preview.empty()) {
    out += "<figure class=\"preview\"><figcaption>" + EscapeHtml(preview_words) +
           (way.live ? "</figcaption><img" + Attr("data-part", "preview") + Attr("alt", preview_words) + ">"
                     : ": " + EscapeHtml(preview) + "</figcaption>") +
           "</figure>";
  }
  if (!pdf.empty()) {
    const std::string file = std::filesystem::path(pdf).filename().string();
    out += std::string("<p class=\"pdf\">") + (way.german ? "Gedruckt als PDF: " : "Printed to PDF: ") +
           (way.live ? "<a" + Attr("data-part", "pdf") + Attr("download", file) + " target=\"_blank\">" +
                           EscapeHtml(file) + "</a>"
                     : EscapeHtml(pdf)) +
           "</p>";
  }
  out += "</div>\n";
}

// A caption of several lines (a page ends each with CR, CR LF or LF) keeps
// them apart.
std::string EscapedLines(const std::string& text) {
  std::string out;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t end = text.find_first_of("\r\n", from);
    out += EscapeHtml(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    out += "<br>";
    from = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return out;
}

void Control(const ControlState& s, const Way& way, std::string& out) {
  const std::string caption = ShownCaption(s.caption);
  const std::string name = Attr("data-name", ControlName(s));
  if (s.kind == "Frame") {
    out += "<fieldset" + Attr("class", Classes("frame", s)) + name + Look(s) + "><legend>" +
           EscapeHtml(caption) + "</legend>\n";
    Children(s, way, out);
    out += "</fieldset>\n";
  } else if (const std::optional<BarShown> bar = BarOf(s)) {
    out += "<div" + Attr("class", Classes("bar-control", s)) + name + Title(s) +
           Attr("data-value", bar->value_known ? ShortNumber(bar->value) : "") + "><span class=\"caption\">" +
           EscapeHtml(bar->caption) + "</span>" + BarSvg(*bar) + "</div>\n";
  } else if (s.kind == "UserControl") {
    out += "<div" + Attr("class", Classes("control", s)) + name + Look(s) + ">\n";
    Children(s, WayOn(s, way), out);
    out += "</div>\n";
  } else if (s.kind == "ParamHelp") {
    // Beside its field when the page shows that field, else where it stands.
    if (way.help.InPlace(s)) HelpPanel(s, out);
  } else if (s.kind == "TabStrip" || s.kind == "TabbedDialog") {
    Tabs(s, way, out);
  } else if (s.kind == "Parameter") {
    Field(s, way, out);
  } else if (s.kind == "CommandButton") {
    out += "<button type=\"button\"" + name + Focused(s) + (s.enabled ? "" : " disabled") + Look(s) + ">" + EscapeHtml(caption) +
           "</button>";
  } else if (s.kind == "Label") {
    out += "<div class=\"label\"" + name + Look(s) + ">" + EscapedLines(caption) + "</div>\n";
  } else if (s.kind == "TextBox") {
    TextBox(s, way, out);
  } else if (s.kind == "CheckBox" || s.kind == "OptionButton") {
    const bool on = s.value == "1" || s.value == "True";
    out += "<label" + Attr("class", Classes("choice", s)) + name + Look(s) + "><input type=\"" +
           (s.kind == "CheckBox" ? "checkbox" : "radio") + "\"" + (on ? " checked" : "") +
           (way.live && s.enabled ? "" : " disabled") + "> " + EscapeHtml(caption) + "</label>\n";
  } else if (s.kind == "ListBox") {
    out += "<pre" + Attr("class", Classes("list", s)) + name + Look(s) + ">";
    for (const std::string& item : s.items) out += EscapeHtml(item) + "\n";
    out += "</pre>\n";
  } else if (s.kind == "Shape") {
    out += "<span class=\"shape\"" + name + Attr("style", "background:" + CssColour(s.fill_color)) + Title(s) +
           "></span>\n";
  } else if (s.kind == "Search") {
    // Live, the query is a text box and each hit a button that opens it.
    out += "<div class=\"search\"" + name + "><input type=\"text\"" + name + Attr("value", s.text) +
           (way.live ? "" : " readonly") + ">\n";
    if (s.items.empty() && s.Attribute("searched") == "True") {
      out += "<p class=\"none\">" + EscapeHtml(s.Attribute("none")) + "</p>\n";
    }
    if (!s.items.empty()) out += "<ol class=\"hits\">";
    for (std::size_t i = 0; i < s.items.size(); ++i) {
      // The label and where it shows; its element path as the tooltip.
      const std::string stem = "hit." + std::to_string(i + 1) + ".";
      const std::string shown = "<span class=\"label\">" + EscapeHtml(s.Attribute(stem + "label")) +
                                "</span> <span class=\"where\">" + EscapeHtml(s.Attribute(stem + "where")) +
                                "</span>";
      const std::string tip = Attr("title", s.Attribute(stem + "path"));
      out += way.live ? "<li><button type=\"button\"" + name + Attr("data-hit", std::to_string(i + 1)) + tip +
                            ">" + shown + "</button></li>"
                      : "<li" + tip + ">" + shown + "</li>";
    }
    if (!s.items.empty()) out += "</ol>\n";
    out += "</div>\n";
  } else if (s.kind == "Trend") {
    out += "<div class=\"trend\"" + name + Attr("style", "background:" + CssColour(s.back_color)) + Title(s) + ">" +
           TrendSvg(s, way.german) + "</div>\n";
  } else if (s.kind == "WebBrowser") {
    Browser(s, way, out);
  } else if (s.kind == "PictureBox" || s.kind == "Image") {
    Picture(s, way, out);
  } else if (!caption.empty() || !s.text.empty()) {
    out += "<div" + Attr("class", Classes("other", s)) + name + Look(s) + ">" +
           EscapeHtml(caption.empty() ? s.text : caption) + "</div>\n";
  }
}

}  // namespace

std::string EscapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string CssColour(OleColor color) {
  const auto bits = static_cast<std::uint32_t>(color);
  if ((bits & 0xFFFFFF00u) == 0x80000000u) {
    switch (bits & 0xFFu) {
      case 0x05: return "#ffffff";  // window background
      case 0x08: return "#000000";  // window text
      case 0x0C: return "#808080";  // application workspace
      case 0x0F: return "#d4d0c8";  // button face
      case 0x12: return "#000000";  // button text
      default: return "#808080";
    }
  }
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", bits & 0xFFu, (bits >> 8) & 0xFFu,
                (bits >> 16) & 0xFFu);
  return text;
}

std::string RenderSvg(const std::vector<DrawOp>& display_list) {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  for (const DrawOp& op : display_list) {
    for (const Point& p : op.points) {
      min_x = std::min(min_x, p.x);
      min_y = std::min(min_y, p.y);
      max_x = std::max(max_x, p.x);
      max_y = std::max(max_y, p.y);
    }
  }
  const double width = std::max(max_x - min_x, 1.0);
  const double height = std::max(max_y - min_y, 1.0);
  // Pages draw in twips, where a line of the system font is 195 high; a
  // small scale is taken as pixels.
  const double font = height > 1000 ? 160 : 12;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + ShortNumber(min_x) + " " +
                    ShortNumber(min_y) + " " + ShortNumber(width) + " " + ShortNumber(height) +
                    "\" width=\"480\" preserveAspectRatio=\"xMinYMin meet\">";
  for (const DrawOp& op : display_list) {
    const std::string colour = CssColour(op.color);
    const std::string stroke = " stroke=\"" + colour + "\" stroke-width=\"" +
                               std::to_string(op.width) +
                               "\" vector-effect=\"non-scaling-stroke\"";
    const auto& p = op.points;
    switch (op.kind) {
      case DrawOp::Kind::kFilledBox:
      case DrawOp::Kind::kBox: {
        if (p.size() < 2) break;
        const bool filled = op.kind == DrawOp::Kind::kFilledBox;
        out += "<rect x=\"" + ShortNumber(std::min(p[0].x, p[1].x)) + "\" y=\"" +
               ShortNumber(std::min(p[0].y, p[1].y)) + "\" width=\"" + ShortNumber(std::abs(p[1].x - p[0].x)) +
               "\" height=\"" + ShortNumber(std::abs(p[1].y - p[0].y)) + "\"" +
               (filled ? " fill=\"" + colour + "\"" : " fill=\"none\"" + stroke) + "/>";
        break;
      }
      case DrawOp::Kind::kLine:
        if (p.size() < 2) break;
        out += "<line x1=\"" + ShortNumber(p[0].x) + "\" y1=\"" + ShortNumber(p[0].y) + "\" x2=\"" +
               ShortNumber(p[1].x) + "\" y2=\"" + ShortNumber(p[1].y) + "\"" + stroke + "/>";
        break;
      case DrawOp::Kind::kPolyline: {
        std::string points;
        for (const Point& point : p) {
          if (!points.empty()) points += " ";
          points += ShortNumber(point.x) + "," + ShortNumber(point.y);
        }
        out += "<polyline points=\"" + points + "\" fill=\"none\"" + stroke + "/>";
        break;
      }
      case DrawOp::Kind::kText:
        if (p.empty()) break;
        out += "<text x=\"" + ShortNumber(p[0].x) + "\" y=\"" + ShortNumber(p[0].y) +
               "\" dominant-baseline=\"hanging\" font-size=\"" + ShortNumber(font) + "\" fill=\"" +
               colour + "\">" + EscapeHtml(op.text) + "</text>";
        break;
    }
  }
  return out + "</svg>";
}

namespace {

// "function 9" in the page's language.
std::string FunctionWords(const PageView& page) {
  return (page.german ? "Funktion " : "function ") + std::to_string(page.function_id);
}

// The page's headline, else its function's name: never its class.
std::string TitleOf(const PageView& page) {
  if (const ControlState* headline = Headline(page.form)) {
    const std::string own = headline->Attribute("title").empty() ? headline->caption
                                                                  : headline->Attribute("title");
    if (!own.empty()) return own;
  }
  return page.function_name.empty() ? FunctionWords(page) : page.function_name;
}

// The page's element up to its form's end.
void PageBody(const PageView& page, bool live, std::string& out) {
  Way base;
  base.live = live;
  base.german = page.german;
  base.documents = &page.documents;
  const Way way = WayOn(page.form, base);
  const std::string title = TitleOf(page);
  out += "<main class=\"page\"" + Attr("data-class", page.class_name) +
         Attr("data-invoke-id", page.invoke_id) + ">\n";
  // The page's class stays in the subtitle's tooltip, for whoever looks for it.
  out += "<header class=\"headline\"><h1>" + EscapeHtml(title) + "</h1><span class=\"function\"" +
         Attr("title", page.prog_id) + ">" + EscapeHtml(FunctionWords(page)) + "</span>";
  if (const ControlState* headline = Headline(page.form)) {
    // The strip's manual picture and the maker's logo, at its right end.
    std::string pictures;
    for (const ControlState& child : headline->children) {
      const std::string picture = PictureName(child);
      if (!child.visible || picture.empty()) continue;
      std::string tip = picture == "logo" ? headline->Attribute("url") : child.tool_tip;
      if (tip.empty() && picture == "manual") tip = way.german ? "Handbuch" : "Manual";
      // Live, the manual opens on a click, and the logo when it links somewhere.
      const bool opens = live && (picture != "logo" || !headline->Attribute("url").empty());
      pictures += "<span" + Attr("class", opens ? picture + " opens" : picture) + Attr("data-name", ControlName(child)) +
                  (tip.empty() ? "" : Attr("title", tip)) + ">" + PictureSvg(picture, "", 20, tip) + "</span>";
    }
    if (!pictures.empty()) out += "<span class=\"logo\">" + pictures + "</span>";
  }
  out += "</header>\n";
  out += "<section class=\"form\">\n";
  Children(page.form, way, out);
  out += "</section>\n";
}

}  // namespace

namespace {

// Live, each control is named by the path the frame reaches it by: a
// control of a page hosted on the page carries its page's name in front
// ("ctlOfflineParams.cmdNext"), so that a child's tabs and fields are its own.
void NameByPath(ControlState& s, const std::string& prefix) {
  for (ControlState& child : s.children) {
    const std::string own = ControlName(child);
    if (!prefix.empty()) child.name = prefix + child.name;
    NameByPath(child, child.kind == "UserControl" ? prefix + own + "." : prefix);
  }
}

}  // namespace

std::string RenderLiveFragment(const PageView& page) {
  PageView named = page;
  NameByPath(named.form, "");
  std::string out;
  PageBody(named, true, out);
  return out + "</main>\n";
}

std::string PageStyle() {
  std::string style = kStyle;
  const std::size_t body = style.find("\nbody {");
  if (body != std::string::npos) style.erase(body + 1, style.find('\n', body + 1) - body);
  return style;
}

std::string RenderHtml(const PageView& page) {
  const std::string title = TitleOf(page);
  std::string out = std::string("<!DOCTYPE html>\n<html lang=\"") + (page.german ? "de" : "en") +
                    "\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                    EscapeHtml(title + " - " + FunctionWords(page)) + "</title>\n<style>" + kStyle +
                    "</style>\n</head>\n<body>\n";
  PageBody(page, false, out);
  if (!page.boxes.empty()) {
    out += std::string("<section class=\"boxes\"><h2>") + (page.german ? "Meldungsfenster" : "Message boxes") +
           "</h2>\n";
    for (const MessageBoxShown& box : page.boxes) {
      out += "<div class=\"box\"" + Attr("data-style", std::to_string(box.style)) + ">" +
             EscapeHtml(box.text) + "<div class=\"answer\">" + EscapeHtml(AnswerName(box.answer)) +
             "</div></div>\n";
    }
    out += "</section>\n";
  }
  if (!page.failures.empty()) {
    out += std::string("<section class=\"errors\"><h2>") + (page.german ? "Fehler" : "Errors") + "</h2><ul>\n";
    for (const std::string& failure : page.failures) out += "<li>" + EscapeHtml(failure) + "</li>\n";
    out += "</ul></section>\n";
  }
  return out + "</main>\n</body>\n</html>\n";
}

}  // namespace dtm::render
