#pragma once
// What the renderers show of an open page: its identity, the state of every
// control on it as plain data (one node per control, a container's children
// below it in form order), the message boxes shown while it was open with
// the answers they got, and the failures of its event handlers.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/forms/state.h"

namespace dtm::render {

// The forms layer's state of a control: kind, name, index, caption, value,
// enabled, visible, locked, tabs, list entries, the display list, and in
// `attributes` what a kind knows besides (a field's "label", "unit", "icon").
using forms::ControlState;
using forms::DrawOp;
using forms::OleColor;
using forms::Point;

struct MessageBoxShown {
  std::string text;
  std::int32_t style = 0;
  std::int32_t answer = 0;  // the button's id: 1 OK, 2 Cancel, 6 Yes, 7 No, ...
};

// A control that shows nothing on the page: hidden, or of a kind without
// a face of its own (timers, image lists, dialogs, menus).
bool Unseen(const ControlState& s);

// Where a page's help panel is drawn: beside the field it was shown for
// when that field is one of the page's own in sight (not one of a page it
// hosts), else where the page placed it; a panel hidden or without text
// is drawn nowhere.
struct HelpPlacement {
  const ControlState* panel = nullptr;  // the page's shown panel
  bool beside = false;                  // a field of the page takes it
  // Whether the panel is drawn right after `field`.
  bool After(const ControlState& field) const {
    return panel && beside && field.Attribute("hwnd") == panel->Attribute("shown_for");
  }
  // Whether `control`, the panel, is drawn where it stands.
  bool InPlace(const ControlState& control) const { return &control == panel && !beside; }
};
HelpPlacement HelpOn(const ControlState& page);

// The page's visible title strip, searched in containment order; nullptr
// when it has none.
const ControlState* Headline(const ControlState& form);

struct PageView {
  std::int32_t function_id = 0;
  // The function's name in the function list, in the page's language; a
  // page without a headline of its own is titled by it.
  std::string function_name;
  std::string class_name;  // "ctlMonitor"; for tooltips and the protocol, never a title
  std::string prog_id;     // "VD4625FDT.ctlMonitor"; likewise
  std::string invoke_id;
  ControlState form;       // the page's user control with everything on it
  std::vector<MessageBoxShown> boxes;
  std::vector<std::string> failures;  // "cmdSave Click: 75 Path/File access error"
  bool german = false;  // the page's language, for the renderers' own words
  // The HTML a browser control shows, by the control's name, for the static
  // page that carries it within; the live frame fetches it instead.
  std::map<std::string, std::string> documents;
};

// "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"; the number for
// any other id.
std::string AnswerName(std::int32_t answer);

// A caption as the page shows it: "&Save" reads "Save", "&&" one "&".
std::string ShownCaption(const std::string& caption);

// A control as the page names it: "cmdRead", "ctlParameter(3)" for one of
// an array.
std::string ControlName(const ControlState& control);

// A number as the renderers write it: six significant digits at most
// ("%g"), a point for the decimal mark.
std::string ShortNumber(double value);

}  // namespace dtm::render
