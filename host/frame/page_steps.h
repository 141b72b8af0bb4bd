#pragma once
// What a person does on an open page, the one way the program's hosts do
// it: the command line's steps (vd4625 page --do) and the live frame's
// events both come here, and a step the page cannot take is refused with
// the same message either way. And the open page as the renderers show it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "host/render/page_view.h"

namespace dtm::frame {

class PageHost;

// One thing a person does on the open page. A control is named as on the
// page ("cmdRead", "ctlParameter(3)"): the page's own first, then those of
// the page it shows inside (the shown tab of a container); a dotted path
// ("ctlOfflineParams.cmdNext") names a control of a hosted page whether it
// is shown or not.
struct PageAction {
  enum class Kind {
    kClick,   // a click on the control
    kSet,     // typing `text` into the control, or into the field of a parameter path
    kKey,     // a key pressed on the control
    kFocus,   // the focus moved to the control
    kTab,     // selecting tab `number` of a tab strip
    kSearch,  // typing `text` into a search control
    kChoose,  // choosing hit `number` of a search
    kMenu,    // choosing item `number` of the control's context menu
  };
  Kind kind = Kind::kClick;
  // The control. kTab: the strip, "" for the page's own; kSearch and
  // kChoose: the search control, "" for the page's own.
  std::string target;
  std::string text;
  std::int16_t key_code = 0;
  std::optional<std::int16_t> key_ascii;  // a key with a character
  std::int16_t shift = 0;                 // the keys held with it: 1 Shift, 2 Ctrl, 4 Alt
  std::size_t number = 0;                 // tabs, hits and menu items count from 1
};

// A step the page cannot take; nothing was done.
struct StepRefused {
  enum class Reason {
    kNotFound,  // the page has no control, field, search or hit of that name or number
    kCannot,    // what it names cannot take the step (a button takes no text,
                // a locked field no typing, a hidden control no click, a
                // strip no tab beyond its own)
  };
  Reason reason;
  std::string message;  // "no control cmdRead on ctlMonitor", "cmdNext takes no text: click it"
};

// A search hit chosen: the function whose page shows its field, and the
// field's control path ("ctlOffline.ctlIdent.ctlParameter(43)"). The hit's
// field is the navigation's target from now on, which that page selects
// when it is shown.
struct ChosenHit {
  std::int32_t function = 0;
  std::string control_path;
};

// Takes `action` on the open page of `host`; `page_name` is how the
// refusals name the page. Raises StepRefused. A chosen hit is returned: the
// caller opens its function's page, then calls ShowChosenField on it.
// Errors of the page's own handlers are the host's to collect.
std::optional<ChosenHit> TakeStep(PageHost& host, const PageAction& action,
                                  const std::string& page_name);

// On the page opened for a chosen hit: the hit's field takes the focus
// when it can.
void ShowChosenField(PageHost& host, const ChosenHit& hit);

// A key by name: Enter, Escape, Tab, Back, Space, Up, Down, Left, Right,
// Delete, Home, End (any case), F1..F12, or one printable character, after
// any of the keys held with it, "Shift+", "Ctrl+" and "Alt+" ("Shift+F1").
// Sets its key code, the keys held (1 Shift, 2 Ctrl, 4 Alt) and, for a key
// with a character, that character (none while Ctrl or Alt is held; a
// letter with Shift in capitals); false for a name no key has.
bool ParseKeyName(const std::string& name, std::int16_t& key_code,
                  std::optional<std::int16_t>& key_ascii, std::int16_t& shift);

// A step or a name as a message quotes it: whole up to 40 characters, else
// its first 40 and "...", so a runaway argument cannot flood the message.
std::string StepTextInMessage(const std::string& text);

// The open page of `host` as the renderers show it: its identity, with
// `function_name` (its function's name in the function list) as its title
// where it has no headline, and its controls; no boxes, no failures.
render::PageView PageViewOf(PageHost& host, std::string function_name);

}  // namespace dtm::frame
