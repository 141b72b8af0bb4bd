/*
 * Helpers the renderers share over the forms layer's control tree. They give names and captions as
 * the page shows them, short numbers, which controls have no face, where a page's help panel goes,
 * and the page's headline. HelpOn walks the tree twice through OwnControls: first to find the
 * panel, then to find the field it names.
 */
#include "host/render/page_view.h"

#include <cstdio>

#include "platform/controls/search_text.h"
#include "platform/runtime/services.h"

namespace dtm::render {

std::string AnswerName(std::int32_t answer) { return runtime::ButtonName(answer); }

std::string ShownCaption(const std::string& caption) { return controls::WithoutAccelerator(caption); }

std::string ControlName(const ControlState& control) {
  // When the control carries an index, that index is appended in parentheses: index 3 on
  // "ctlParameter" gives "ctlParameter(3)".
  return control.index ? control.name + "(" + std::to_string(*control.index) + ")" : control.name;
}

std::string ShortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

bool Unseen(const ControlState& s) {
  return !s.visible || s.kind == "Timer" || s.kind == "ImageList" || s.kind == "CommonDialog" ||
         s.kind == "Menu";
}

namespace {

// The page's own controls in sight: what stands on it and on its shown
// frames, not on the pages it hosts.
template <typename Each>
void OwnControls(const ControlState& s, const Each& each) {
  for (const ControlState& child : s.children) {
    if (Unseen(child)) continue;
    each(child);
    if (child.kind != "UserControl") OwnControls(child, each);
  }
}

}  // namespace

HelpPlacement HelpOn(const ControlState& page) {
  HelpPlacement help;
  OwnControls(page, [&](const ControlState& c) {
    // Each match overwrites the last, so of several panels with text, the last one met in walk
    // order is taken.
    if (c.kind == "ParamHelp" && !c.text.empty()) help.panel = &c;
  });
  if (!help.panel) return help;
  const std::string beside = help.panel->Attribute("shown_for");
  OwnControls(page, [&](const ControlState& c) {
    // A shown_for of "0" matches no field, so the panel stays where the page placed it. Because
    // OwnControls does not descend into user controls, a field of a hosted page never takes the
    // panel.
    if (c.kind == "Parameter" && beside != "0" && c.Attribute("hwnd") == beside) help.beside = true;
  });
  return help;
}

const ControlState* Headline(const ControlState& s) {
  // The search is depth-first and stops at the first control so named; if that one is hidden, the
  // result is nullptr without looking further.
  if (s.name == "ctlHeadline") return s.visible ? &s : nullptr;
  for (const ControlState& child : s.children) {
    if (const ControlState* found = Headline(child)) return found;
  }
  return nullptr;
}

}  // namespace dtm::render
