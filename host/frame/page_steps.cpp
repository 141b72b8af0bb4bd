#include "host/frame/page_steps.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "host/frame/page_host.h"
#include "host/render/pictures.h"
#include "platform/com/error.h"
#include "platform/com/utf8.h"
#include "platform/controls/control_path.h"
#include "platform/controls/dtm_search.h"
#include "platform/controls/param_site.h"
#include "platform/forms/controls.h"
#include "platform/forms/state.h"
#include "platform/forms/user_control.h"

namespace dtm::frame {
namespace {

using Reason = StepRefused::Reason;

struct Key {
  const char* name;
  std::int16_t code;
  std::int16_t ascii;  // 0: the key has no character
};

constexpr Key kKeys[] = {
    {"Enter", 13, 13}, {"Escape", 27, 27}, {"Tab", 9, 9},     {"Back", 8, 8},
    {"Space", 32, 32}, {"Up", 38, 0},      {"Down", 40, 0},   {"Left", 37, 0},
    {"Right", 39, 0},  {"Delete", 46, 0},  {"Home", 36, 0},   {"End", 35, 0},
};

// The field bound to the parameter `path` on `page`, else on a page shown
// inside it; nullptr for none.
forms::Control* FieldShowing(const forms::UserControl& page, const std::string& path) {
  for (const forms::ControlPtr& control : page.Controls()) {
    if (control->Kind() != forms::ControlKind::kParameter) continue;
    try {
      if (control->GetProperty("ParameterTag").ToString() == path) return control.get();
    } catch (const com::ComError&) {
      // a field that tells no tag is bound to none
    }
  }
  for (const forms::ControlPtr& control : page.Controls()) {
    const auto* child = dynamic_cast<const forms::UserControl*>(control.get());
    if (!child || !child->Visible()) continue;
    if (forms::Control* field = FieldShowing(*child, path)) return field;
  }
  return nullptr;
}

// A key by its own name, without the keys held with it.
bool ParseBareKey(const std::string& name, std::int16_t& key_code,
                  std::optional<std::int16_t>& key_ascii) {
  for (const Key& key : kKeys) {
    if (controls::SameText(name, key.name)) {
      key_code = key.code;
      key_ascii = key.ascii != 0 ? std::optional<std::int16_t>(key.ascii) : std::nullopt;
      return true;
    }
  }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int number = 0;
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data() + 1, end, number);
    if (error == std::errc() && stop == end && number >= 1 && number <= 12) {
      key_code = static_cast<std::int16_t>(111 + number);
      key_ascii = std::nullopt;
      return true;
    }
  }
  if (name.size() == 1 && static_cast<unsigned char>(name[0]) > 32 &&
      static_cast<unsigned char>(name[0]) < 127) {
    const char c = name[0];
    key_code = static_cast<std::int16_t>(std::toupper(static_cast<unsigned char>(c)));
    key_ascii = static_cast<std::int16_t>(c);
    return true;
  }
  return false;
}

// Takes the steps of one action on one page, naming the page as the
// caller does.
class Steps {
 public:
  Steps(PageHost& host, const std::string& page_name) : host_(host), page_(page_name) {}

  std::optional<ChosenHit> Take(const PageAction& action) {
    using K = PageAction::Kind;
    switch (action.kind) {
      case K::kClick: host_.Click(ControlOf(action.target, false)); break;
      case K::kSet: {
        forms::Control& control = ControlOf(action.target, true);
        if (TakesNoText(control)) {
          throw StepRefused{Reason::kCannot,
                            controls::PartText(controls::PartOf(control)) + " takes no text: click it"};
        }
        host_.Type(control, action.text);
        break;
      }
      case K::kKey: {
        forms::Control& control = ControlOf(action.target, false);
        host_.PressKey(control, action.key_code, action.key_ascii, action.shift,
                       [&] { MoveChoice(control, action); });
        break;
      }
      case K::kFocus: host_.Focus(ControlOf(action.target, false)); break;
      case K::kTab: {
        forms::Control& strip = TabStripOf(action.target);
        CheckTab(action.target.empty() ? page_ : StepTextInMessage(action.target), strip, action.number);
        host_.SelectTab(strip, action.number);
        break;
      }
      case K::kSearch: host_.Type(SearchOf(action.target), action.text); break;
      case K::kChoose: return Choose(SearchOf(action.target), action.number);
      case K::kMenu: {
        forms::Control& control = ControlOf(action.target, false);
        CheckMenuItem(action.target, control, action.number);
        host_.ChooseMenuItem(control, static_cast<std::int32_t>(action.number));
        break;
      }
    }
    return std::nullopt;
  }

 private:
  // The control a step names; a refusal when the page has none.
  forms::Control& ControlOf(const std::string& name, bool or_field) {
    if (forms::Control* control = host_.Find(name)) return *control;
    // A parameter path names the field bound to it.
    if (or_field && name.find('/') != std::string::npos) {
      if (forms::Control* field = FieldShowing(host_.Form(), name)) return *field;
      throw StepRefused{Reason::kNotFound, "no field on " + page_ + " shows " + StepTextInMessage(name)};
    }
    throw StepRefused{Reason::kNotFound, "no control " + StepTextInMessage(name) + " on " + page_};
  }

  // Up, Down, Home and End on a field drawn as a drop-down move its choice
  // as a browser's own select does: to the previous or next entry, stopping
  // at either end, or to the first or last. The new choice is typed as a
  // pick with the mouse types it, so the page hears the same events. A
  // value that names no entry is drawn as an extra first entry: Down leaves
  // it for the first choice, End for the last. Any other key, a key held
  // with Ctrl or Alt, and a field that is no drop-down are left alone.
  void MoveChoice(forms::Control& control, const PageAction& action) {
    constexpr std::int16_t kEnd = 35, kHome = 36, kUp = 38, kDown = 40;
    const std::int16_t key = action.key_code;
    if ((key != kUp && key != kDown && key != kHome && key != kEnd) || (action.shift & 6) != 0) return;
    if (control.Kind() != forms::ControlKind::kParameter) return;
    forms::ControlState state;
    control.Describe(state);
    if (state.locked || render::IsCommandField(state)) return;
    const std::vector<render::Choice> choices = render::Choices(state);
    if (choices.empty()) return;
    const std::optional<render::Choice> chosen = render::Chosen(state);
    // The entry shown, counted among the choices; -1 for the extra one.
    std::ptrdiff_t at = -1;
    if (chosen) {
      for (std::size_t i = 0; i < choices.size(); ++i) {
        if (choices[i].key == chosen->key) at = static_cast<std::ptrdiff_t>(i);
      }
    }
    const auto last = static_cast<std::ptrdiff_t>(choices.size()) - 1;
    std::ptrdiff_t to = at;
    if (key == kDown) to = std::min(at + 1, last);
    else if (key == kUp) to = at < 0 ? at : std::max<std::ptrdiff_t>(at - 1, 0);
    else if (key == kHome) to = at < 0 ? at : 0;
    else to = last;
    if (to == at) return;
    host_.Type(control, std::to_string(choices[static_cast<std::size_t>(to)].key));
  }

  // A control the user clicks rather than types into: one whose text is its
  // caption (a button, a frame, a box, a label), and a field that runs a
  // command.
  static bool TakesNoText(const forms::Control& control) {
    if (forms::TakesCaption(control.Kind())) return true;
    const auto* field = dynamic_cast<const controls::ctlParameter*>(&control);
    return field && field->RunsCommand();
  }

  // A menu item the field lacks is said with the items it has.
  static void CheckMenuItem(const std::string& name, const forms::Control& control, std::size_t item) {
    const auto* field = dynamic_cast<const controls::ctlParameter*>(&control);
    const std::size_t count = field ? static_cast<std::size_t>(field->MenuItemCount()) : 0;
    if (count == 0) throw StepRefused{Reason::kCannot, StepTextInMessage(name) + " has no menu"};
    if (item >= 1 && item <= count) return;
    throw StepRefused{Reason::kNotFound, StepTextInMessage(name) + (count == 1 ? " has menu item 1 only"
                                                                               : " has menu items 1 to " +
                                                                                     std::to_string(count))};
  }

  static bool HasTabs(const forms::Control& control) {
    return control.Kind() == forms::ControlKind::kTabStrip ||
           control.Kind() == forms::ControlKind::kTabbedDialog;
  }

  forms::Control& TabStripOf(const std::string& name) {
    if (!name.empty()) {
      forms::Control& named = ControlOf(name, false);
      if (HasTabs(named)) return named;
      throw StepRefused{Reason::kCannot, StepTextInMessage(name) + " has no tabs"};
    }
    for (const forms::ControlPtr& control : host_.Form().Controls()) {
      if (HasTabs(*control)) return *control;
    }
    throw StepRefused{Reason::kNotFound, page_ + " has no tabs"};
  }

  static std::size_t TabCountOf(const forms::Control& strip) {
    if (const auto* tabs = dynamic_cast<const forms::TabStrip*>(&strip)) return tabs->TabCount();
    if (const auto* dialog = dynamic_cast<const forms::TabbedDialog*>(&strip)) {
      return static_cast<std::size_t>(std::max<std::int16_t>(dialog->Tabs(), 0));
    }
    return 0;
  }

  // A tab the strip lacks is said with the tabs it has, not with the
  // strip's own range error.
  static void CheckTab(const std::string& strip_name, const forms::Control& strip, std::size_t tab) {
    const std::size_t count = TabCountOf(strip);
    if (tab >= 1 && tab <= count) return;
    std::string has;
    if (count == 0) has = " has no tabs";
    else if (count == 1) has = " has tab 1 only";
    else if (count == 2) has = " has tabs 1 and 2";
    else has = " has tabs 1 to " + std::to_string(count);
    throw StepRefused{Reason::kCannot, strip_name + has};
  }

  controls::ctlDTMSearch& SearchOf(const std::string& name) {
    if (!name.empty()) {
      forms::Control& named = ControlOf(name, false);
      if (auto* search = dynamic_cast<controls::ctlDTMSearch*>(&named)) return *search;
      throw StepRefused{Reason::kCannot, StepTextInMessage(name) + " is no search"};
    }
    for (const forms::ControlPtr& control : host_.Form().Controls()) {
      if (auto* search = dynamic_cast<controls::ctlDTMSearch*>(control.get())) return *search;
    }
    throw StepRefused{Reason::kNotFound, page_ + " has no search"};
  }

  static ChosenHit Choose(controls::ctlDTMSearch& search, std::size_t number) {
    const std::size_t hits = search.GetState().hits.size();
    if (number < 1 || number > hits) {
      throw StepRefused{Reason::kNotFound, "the search has no hit " + std::to_string(number)};
    }
    const std::size_t at = number - 1;
    const std::int32_t function = search.FunctionIdOf(at);
    if (function == 0) throw StepRefused{Reason::kNotFound, "no function shows that hit"};
    ChosenHit chosen{function, search.GetState().hits[at].control_path};
    search.ShowHit(at);
    return chosen;
  }

  PageHost& host_;
  const std::string& page_;
};

}  // namespace

std::optional<ChosenHit> TakeStep(PageHost& host, const PageAction& action,
                                  const std::string& page_name) {
  try {
    return Steps(host, page_name).Take(action);
  } catch (const com::ComError& error) {
    // What the host refuses (a locked field, a hidden control, a tab out
    // of a strip's range) is the control's refusal of the step.
    throw StepRefused{Reason::kCannot, error.Description()};
  }
}

void ShowChosenField(PageHost& host, const ChosenHit& hit) {
  const auto parsed = controls::ParseControlPath(hit.control_path);
  if (!parsed) return;
  // The path's first part is the page itself: the rest is found on it.
  controls::ControlPath inside = *parsed;
  if (inside.parts.size() > 1 && controls::SameText(inside.parts.front().name, host.ClassName())) {
    inside.parts.erase(inside.parts.begin());
  }
  forms::Control* control = host.Find(controls::PathText(inside));
  if (control && control->CanTakeFocus()) host.Focus(*control);
}

bool ParseKeyName(const std::string& whole, std::int16_t& key_code,
                  std::optional<std::int16_t>& key_ascii, std::int16_t& shift) {
  // The keys held come first, each once; "+" alone is a key of its own.
  constexpr std::pair<const char*, std::int16_t> kHeld[] = {{"Shift+", 1}, {"Ctrl+", 2}, {"Alt+", 4}};
  std::string name = whole;
  std::int16_t held = 0;
  for (bool more = true; more;) {
    more = false;
    for (const auto& [prefix, bit] : kHeld) {
      const std::size_t length = std::char_traits<char>::length(prefix);
      if (name.size() > length && controls::SameText(name.substr(0, length), prefix)) {
        if (held & bit) return false;
        held = static_cast<std::int16_t>(held | bit);
        name.erase(0, length);
        more = true;
      }
    }
  }
  if (!ParseBareKey(name, key_code, key_ascii)) return false;
  shift = held;
  if (key_ascii && (held & 6) != 0) key_ascii.reset();
  if (key_ascii && held == 1 && std::islower(static_cast<unsigned char>(*key_ascii))) {
    key_ascii = static_cast<std::int16_t>(std::toupper(static_cast<unsigned char>(*key_ascii)));
  }
  return true;
}

std::string StepTextInMessage(const std::string& text) {
  constexpr std::size_t kLongest = 40;
  if (com::Utf8Length(text) <= kLongest) return text;
  return std::string(com::Utf8Prefix(text, kLongest)) + "...";
}

render::PageView PageViewOf(PageHost& host, std::string function_name) {
  render::PageView view;
  view.function_id = host.FunctionId();
  view.function_name = std::move(function_name);
  view.class_name = host.ClassName();
  view.prog_id = host.ProgId();
  view.invoke_id = host.InvokeId();
  view.form = forms::DescribeTree(host.Form());
  view.german = (host.Form().AmbientLocaleID() & 0x3FF) == 7;
  return view;
}

}  // namespace dtm::frame
