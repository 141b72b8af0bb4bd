/*
 * Implements a search control that finds parameter fields on the pages of registered functions and
 * navigates to a hit. Init stores the context, navigation and function collection and reads each
 * function's display text. AttachPage ties a function name to a page, its control path and an id.
 * Search walks every attached page still alive, through its form controls or the page's own
 * FindParameters, and fills state_.hits. ShowHit, FunctionIdOf and Describe read those hits by
 * zero-based index. SetLanguage re-reads texts and repeats the last search, and Release drops the
 * context, navigation, functions, pages and hits.
 */
#include "platform/controls/dtm_search.h"

#include "platform/com/error.h"
#include "platform/controls/control_path.h"
#include "platform/controls/param_site.h"
#include "platform/controls/search_text.h"
#include "platform/forms/state.h"
#include "platform/forms/user_control.h"
#include "platform/runtime/context.h"

namespace dtm::controls {
namespace {

constexpr char kSource[] = "ctlDTMSearch";

// Ties a design property's name to its float field and default. kWidths drives reading, writing,
// getting and setting alike, so a new width needs only an entry in the table.
struct WidthProperty {
  const char* name;
  float ctlDTMSearch::DesignProperties::*member;
  float fallback;
};
constexpr WidthProperty kWidths[] = {
    {"wtype", &ctlDTMSearch::DesignProperties::wtype, 1250},
    {"wplace", &ctlDTMSearch::DesignProperties::wplace, 1350},
    {"wlabel", &ctlDTMSearch::DesignProperties::wlabel, 1650},
    {"wtooltip", &ctlDTMSearch::DesignProperties::wtooltip, 1350},
    {"whelp", &ctlDTMSearch::DesignProperties::whelp, 1350},
    {"wenum", &ctlDTMSearch::DesignProperties::wenum, 1350},
};

std::string ComboName(std::size_t i) { return "comboitem" + std::to_string(i); }

// The combo item a property name means; nullopt for another name.
std::optional<std::size_t> ComboIndex(std::string_view name) {
  for (std::size_t i = 0; i < ctlDTMSearch::kComboItems; ++i) {
    if (name == ComboName(i)) return i;
  }
  return std::nullopt;
}

// Whether `control` shows when its page shows: it and every container up
// to the page are visible.
bool ShowsOn(const forms::Control& control, const forms::UserControl& page) {
  // Walks parents up to, but not including, the page, so the page's own visibility is not
  // consulted.
  for (const forms::Control* at = &control; at && at != &page; at = at->Parent()) {
    if (!at->Visible()) return false;
  }
  return true;
}

// The page hosted on `page` that holds `control` (directly or further
// down); nullptr when the control stands on `page` itself.
forms::UserControl* HostedPageOf(const forms::UserControl& page, const forms::Control& control) {
  forms::UserControl* hosted = nullptr;
  // Each later match overwrites the earlier one. The result is the outermost hosted page just
  // below `page`, which lets TabsOf work from the outside in.
  for (forms::Control* at = control.Parent(); at && at != &page; at = at->Parent()) {
    if (auto* user_control = dynamic_cast<forms::UserControl*>(at)) hosted = user_control;
  }
  return hosted;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : separator) + part;
  return out;
}

}  // namespace

// ---------------------------------------------------------------- SearchFunction

com::Variant SearchFunction::GetProperty(std::string_view name) {
  if (name == "Name") return name_;
  if (name == "Section") return section_;
  if (name == "Key") return key_;
  if (name == "Attribute") return attribute_;
  return Object::GetProperty(name);
}

void SearchFunction::SetProperty(std::string_view name, const com::Variant& value) {
  if (name == "Name") return SetName(value.ToString());
  if (name == "Section") return SetSection(value.ToString());
  if (name == "Key") return SetKey(value.ToString());
  if (name == "Attribute") return SetAttribute(value.ToString());
  Object::SetProperty(name, value);
}

// ---------------------------------------------------------------- ctlDTMSearch

ctlDTMSearch::ctlDTMSearch(std::string name)
    : forms::Control(forms::ControlKind::kOther, std::move(name)) {}

void ctlDTMSearch::Init(const std::shared_ptr<runtime::DTMContext>& context,
                        std::shared_ptr<Navigation> navigation,
                        std::shared_ptr<Collection> functions) {
  // Every item is checked before any state changes. A collection holding anything but
  // SearchFunction items throws and leaves the previous Init in place.
  if (functions) {
    for (std::size_t i = 1; i <= functions->Count(); ++i) {
      if (!functions->At<SearchFunction>(i)) com::ThrowTypeMismatch(kSource);
    }
  }
  Log("Init(" + std::to_string(functions ? functions->Count() : 0) + ")");
  // context_ is set before ReadFunctionTexts, which reads the dictionary through it. Old hits and
  // search text are cleared, but attached pages stay until Release.
  context_ = context;
  navigation_ = std::move(navigation);
  functions_ = std::move(functions);
  state_.initialised = true;
  state_.hits.clear();
  state_.search_text.clear();
  state_.shown_path.clear();
  ReadFunctionTexts();
}

std::string ctlDTMSearch::Text(const std::string& section, const std::string& key,
                               const std::string& attribute) const {
  // The context is held weakly. Once it is gone, or the dictionary holds no value, the text is
  // empty and callers fall back to their own.
  const auto context = context_.lock();
  if (!context) return {};
  const com::Variant value = context->Dictionary().GetValue(section, key, attribute);
  return value.IsEmpty() || value.IsNull() ? std::string() : value.ToString();
}

void ctlDTMSearch::ReadFunctionTexts() {
  state_.functions.clear();
  if (!functions_) return;
  // Entries keep the collection's order, which Search walks and so the hits follow. A function
  // without a dictionary text shows its name.
  for (std::size_t i = 1; i <= functions_->Count(); ++i) {
    const auto function = functions_->At<SearchFunction>(i);
    std::string text = Text(function->Section(), function->Key(), function->Attribute());
    state_.functions.push_back({function->Name(), text.empty() ? function->Name() : text});
  }
}

void ctlDTMSearch::SetLanguage(std::int32_t language) {
  Log("SetLanguage(" + std::to_string(language) + ")");
  state_.language = language;
  // The language is stored even before Init. Only an initialised control re-reads texts and
  // repeats a non-empty last search, so labels follow the language.
  if (!state_.initialised) return;
  ReadFunctionTexts();
  // Copied because Search assigns state_.search_text from its argument.
  const std::string again = state_.search_text;
  if (!again.empty()) Search(again);
}

void ctlDTMSearch::Release() {
  // Language and the input flag survive. searched_ goes back to false, so Describe stops reporting
  // an empty result.
  Log("Release");
  context_.reset();
  navigation_.reset();
  functions_.reset();
  pages_.clear();
  labels_ = {};
  searched_ = false;
  state_.initialised = false;
  state_.functions.clear();
  state_.hits.clear();
  state_.search_text.clear();
  state_.shown_path.clear();
}

void ctlDTMSearch::EnableInput(bool enabled) {
  Log(std::string("EnableInput(") + (enabled ? "True" : "False") + ")");
  state_.input_enabled = enabled;
}

void ctlDTMSearch::AttachPage(const std::string& function, std::string page_path,
                              const std::shared_ptr<IPrivateNavigation>& page,
                              std::int32_t function_id) {
  // One page per function, matched with SameText. Attaching again replaces path, page and id in
  // place.
  for (Page& known : pages_) {
    if (SameText(known.function, function)) {
      known.path = std::move(page_path);
      known.page = page;
      known.function_id = function_id;
      return;
    }
  }
  pages_.push_back({function, std::move(page_path), page, function_id});
}

std::int32_t ctlDTMSearch::FunctionIdOf(std::size_t index) const {
  // The index is zero-based, as in ShowHit. An index past the hits, or a function without an
  // attached page, gives 0.
  if (index >= state_.hits.size()) return 0;
  const Page* page = PageOf(state_.hits[index].function);
  return page ? page->function_id : 0;
}

bool ctlDTMSearch::Known(const std::string& function, const std::string& element_path) const {
  // Function names compare exactly and element paths with SameText. This keeps one hit per
  // function and element.
  return std::any_of(state_.hits.begin(), state_.hits.end(), [&](const Hit& hit) {
    return hit.function == function && SameText(hit.dict_key, element_path);
  });
}

std::vector<std::string> ctlDTMSearch::TabsOf(forms::UserControl& page, const forms::Control& field) const {
  std::vector<std::string> tabs;
  // A tab strip of the page shows and hides its frames and hosted pages
  // when it is clicked: each tab in turn tells whether the field shows.
  forms::UserControl* hosted = HostedPageOf(page, field);
  // A field inside a hosted page is judged by that hosted page, because this page's strips show or
  // hide the hosted page, not the field within it.
  const forms::Control& seen = hosted ? static_cast<const forms::Control&>(*hosted) : field;
  for (const forms::ControlPtr& control : page.Controls()) {
    auto* strip = dynamic_cast<forms::TabStrip*>(control.get());
    // Strips owned by another page are skipped; a hosted page's strips are handled by the
    // recursion below.
    if (!strip || strip->OwnerPage() != &page) continue;
    // The selected tab is restored after the probe. A value of 0 means none was selected, and
    // nothing is restored.
    const std::size_t shown = strip->SelectedIndex();
    std::vector<std::size_t> showing;
    for (std::size_t tab = 1; tab <= strip->TabCount(); ++tab) {
      // Each tab is clicked, the one selected too: a page never shown may
      // not yet have sorted its frames.
      if (strip->SelectedIndex() == tab && strip->TabCount() > 1) {
        // An already selected tab is first left for the next, wrapping around, so each gets a real
        // click. With 3 tabs, tab 3 first selects tab 1.
        strip->SetTabSelected(tab % strip->TabCount() + 1, true);
      }
      strip->SetTabSelected(tab, true);
      if (ShowsOn(seen, page)) showing.push_back(tab);
    }
    if (shown != 0) strip->SetTabSelected(shown, true);
    // A field every tab shows (or none) is no tab's.
    if (showing.empty() || showing.size() == strip->TabCount()) continue;
    // The caption as the page shows it in the current language; a page
    // the frame never opened still holds its design's.
    const std::size_t holding = showing.front();
    // The caption of the first tab that shows the field, looked up under
    // keys/<page>_<strip>.<tab>. Without a dictionary text, the strip's own caption is used.
    std::string caption = Text("keys", page.Name() + "_" + strip->Name() + "." + std::to_string(holding), "text");
    if (caption.empty()) caption = strip->TabItem(holding).caption;
    tabs.push_back(WithoutAccelerator(caption));
  }
  // A hosted page's tabs follow this page's, so the list reads from the outer page inward.
  if (hosted) {
    for (std::string& tab : TabsOf(*hosted, field)) tabs.push_back(std::move(tab));
  }
  return tabs;
}

// Depth-first over the page's controls. Hosted pages extend the path but keep the same root, so
// tabs are computed from the function's page.
void ctlDTMSearch::FindFields(const Function& function, forms::UserControl& root, forms::UserControl& page,
                              const std::string& path, const std::string& text) {
  for (const forms::ControlPtr& control : page.Controls()) {
    if (auto* hosted = dynamic_cast<forms::UserControl*>(control.get())) {
      FindFields(function, root, *hosted, JoinPath(path, *hosted), text);
      continue;
    }
    const auto* field = dynamic_cast<const ctlParameter*>(control.get());
    if (!field || field->ParameterTag().empty()) continue;
    // The element's label in the current language; a page's design
    // carries a label of its own that the binding replaces.
    std::string label = labels_ ? labels_(field->ParameterTag()) : std::string();
    // Used when labels_ is unset or gives no text.
    if (label.empty()) label = field->LabelText();
    if (label.empty()) continue;  // a field no element stands behind
    if (!FoldedContains(label, text) && !FoldedContains(field->ParameterTag(), text)) continue;
    // A page may show an element twice (on two tabs, or on two pages of
    // one container): the function lists it once, where it shows first.
    if (Known(function.name, field->ParameterTag())) continue;
    // The label is stored without its accelerator, and the element path serves as dict key. Hits
    // follow control order.
    state_.hits.push_back({function.name, function.text, "Parameter", WithoutAccelerator(label),
                           field->ParameterTag(), JoinPath(path, *field), TabsOf(root, *field)});
  }
}

const ctlDTMSearch::Page* ctlDTMSearch::PageOf(const std::string& function) const {
  for (const Page& page : pages_) {
    if (SameText(page.function, function)) return &page;
  }
  return nullptr;
}

std::size_t ctlDTMSearch::Search(const std::string& text) {
  // searched_ and the text are recorded even when nothing can be searched. Describe then reports
  // no hits. An empty text or missing navigation leaves hits empty.
  searched_ = true;
  state_.search_text = text;
  state_.hits.clear();
  if (state_.initialised && navigation_ && !text.empty()) {
    for (const Function& function : state_.functions) {
      const Page* page = PageOf(function.name);
      // Functions whose page was never attached, or has since gone, are skipped.
      const auto target = page ? page->page.lock() : nullptr;
      if (!target) continue;
      // Form pages are walked here. Any other page searches itself, and only its unknown
      // "Parameter" entries are kept, with no tabs.
      if (auto* form = dynamic_cast<forms::UserControl*>(target.get())) {
        FindFields(function, *form, *form, page->path, text);
      } else if (const auto fields =
                     target->IPrivateNavigation_FindParameters(*navigation_, text, page->path)) {
        for (std::size_t i = 1; i <= fields->Count(); ++i) {
          const auto entry = fields->At<DictKeyList>(i);
          if (!entry || entry->Category() != "Parameter" || Known(function.name, entry->DictKey())) continue;
          state_.hits.push_back({function.name, function.text, entry->Category(), WithoutAccelerator(entry->Text()),
                                 entry->DictKey(), entry->ControlPath(), {}});
        }
      }
    }
  }
  Log("Search(" + text + ")=" + std::to_string(state_.hits.size()));
  return state_.hits.size();
}

bool ctlDTMSearch::ShowHit(std::size_t index) {
  bool shown = false;
  // Out of range, without navigation or with a dead page, nothing happens and the result is False.
  // shown_path keeps the last successful path.
  if (index < state_.hits.size() && navigation_) {
    const Hit& hit = state_.hits[index];
    const Page* page = PageOf(hit.function);
    const auto target = page ? page->page.lock() : nullptr;
    if (target) {
      navigation_->SetTarget(hit.control_path);
      shown = target->IPrivateNavigation_ShowControl(hit.control_path, true, hit.control_path);
      // Shown at once, nothing is left pending; otherwise the page takes the
      // target when it is shown.
      if (shown) {
        state_.shown_path = hit.control_path;
        navigation_->SetTarget({});
      }
    }
  }
  Log("ShowHit(" + std::to_string(index) + ")=" + (shown ? "True" : "False"));
  return shown;
}

void ctlDTMSearch::Describe(forms::ControlState& state) const {
  forms::Control::Describe(state);
  state.kind = "Search";
  state.text = state_.search_text;
  // Each hit becomes one item "label | function › tab …" and three attributes numbered from 1,
  // although hits are indexed from 0 elsewhere.
  for (std::size_t i = 0; i < state_.hits.size(); ++i) {
    const Hit& hit = state_.hits[i];
    std::vector<std::string> where{hit.function_text};
    where.insert(where.end(), hit.tabs.begin(), hit.tabs.end());
    const std::string stem = "hit." + std::to_string(i + 1) + ".";
    state.items.push_back(hit.text + " | " + Joined(where, " \u203A "));
    state.attributes.emplace_back(stem + "label", hit.text);
    state.attributes.emplace_back(stem + "where", Joined(where, " \u203A "));
    state.attributes.emplace_back(stem + "path", hit.dict_key);
  }
  state.attributes.emplace_back("searched", searched_ ? "True" : "False");
  // The "none" text appears only after a search that found nothing, taken from the dictionary in
  // the current language.
  if (searched_ && state_.hits.empty()) {
    state.attributes.emplace_back("none", Text("keys", "ctlDTMSearch_NoHit", "text"));
  }
}

void ctlDTMSearch::SetText(std::string text) {
  // Setting the text runs a search, so each change replaces the hits.
  forms::Control::SetText(text);
  Search(text);
}

void ctlDTMSearch::ReadProperties(com::PropertyBag& bag) {
  // A missing width reads as its fallback, and a missing combo item as an empty string.
  for (const WidthProperty& width : kWidths) {
    design_.*width.member = bag.ReadProperty(width.name, com::Variant(width.fallback)).ToSingle();
  }
  for (std::size_t i = 0; i < kComboItems; ++i) {
    design_.comboitem[i] = bag.ReadProperty(ComboName(i), com::Variant("")).ToString();
  }
}

void ctlDTMSearch::WriteProperties(com::PropertyBag& bag) const {
  for (const WidthProperty& width : kWidths) {
    bag.WriteProperty(width.name, com::Variant(design_.*width.member),
                      com::Variant(width.fallback));
  }
  for (std::size_t i = 0; i < kComboItems; ++i) {
    bag.WriteProperty(ComboName(i), com::Variant(design_.comboitem[i]), com::Variant(""));
  }
}

com::Variant ctlDTMSearch::GetProperty(std::string_view name) {
  for (const WidthProperty& width : kWidths) {
    // Widths come back as Single, combo items as strings and HitCount as Long. Other names go to
    // Control.
    if (name == width.name) return design_.*width.member;
  }
  if (const auto combo = ComboIndex(name)) return design_.comboitem[*combo];
  if (name == "HitCount") return static_cast<std::int32_t>(state_.hits.size());
  if (name == "SearchText") return state_.search_text;
  return Control::GetProperty(name);
}

void ctlDTMSearch::SetProperty(std::string_view name, const com::Variant& value) {
  for (const WidthProperty& width : kWidths) {
    if (name == width.name) {
      design_.*width.member = value.ToSingle();
      return;
    }
  }
  if (const auto combo = ComboIndex(name)) {
    design_.comboitem[*combo] = value.ToString();
    return;
  }
  Control::SetProperty(name, value);
}

com::Variant ctlDTMSearch::Invoke(std::string_view name, std::span<const com::Variant> args) {
  auto need = [&](std::size_t count) {
    // Each method needs exactly its argument count; any other count raises Invalid procedure call.
    if (args.size() != count) com::ThrowInvalidProcedureCall(kSource);
  };
  if (name == "Init") {
    need(3);
    auto context = std::dynamic_pointer_cast<runtime::DTMContext>(args[0].ToObject());
    auto navigation = std::dynamic_pointer_cast<Navigation>(args[1].ToObject());
    auto functions = std::dynamic_pointer_cast<Collection>(args[2].ToObject());
    // An object argument that is no Navigation or Collection raises Type mismatch.
    if ((args[1].IsObject() && !navigation) || (args[2].IsObject() && !functions)) {
      com::ThrowTypeMismatch(kSource);
    }
    Init(context, std::move(navigation), std::move(functions));
    return {};
  }
  if (name == "SetLanguage") {
    need(1);
    SetLanguage(args[0].ToLong());
    return {};
  }
  if (name == "Release") {
    need(0);
    Release();
    return {};
  }
  if (name == "EnableInput") {
    need(1);
    EnableInput(args[0].ToBoolean());
    return {};
  }
  if (name == "Search") {
    need(1);
    return static_cast<std::int32_t>(Search(args[0].ToString()));
  }
  if (name == "ShowHit") {
    need(1);
    const std::int32_t index = args[0].ToLong();
    // A negative index gives False without calling ShowHit.
    return index >= 0 && ShowHit(static_cast<std::size_t>(index));
  }
  return Control::Invoke(name, args);
}

}  // namespace dtm::controls
