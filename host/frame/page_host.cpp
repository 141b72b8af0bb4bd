#include "host/frame/page_host.h"

#include <utility>

#include "component/dtm/function_man.h"
#include "platform/com/error.h"
#include "platform/controls/param_site.h"
#include "platform/forms/controls.h"
#include "platform/win/class_registry.h"

namespace dtm::frame {

// Reports a failed event handler to the host as "name(index) event", for example "txtValue(2)
// Click".
class PageHost::Sink final : public forms::EventErrorSink {
 public:
  explicit Sink(PageHost& host) : host_(host) {}
  void EventFailed(forms::Control& control, const std::string& event,
                   const com::ComError& error) override {
    std::string name = control.Name();
    if (control.InArray()) name += "(" + std::to_string(control.Index()) + ")";
    host_.Failed(name + " " + event, error);
  }

 private:
  PageHost& host_;
};

PageHost::~PageHost() {
  // A page the frame never released ends as a closed window does.
  if (form_) {
    form_->Terminate();
    Drop();
  }
}

void PageHost::AddStandIn(const std::string& class_name, Factory factory) {
  // A later factory for the same class name replaces the earlier one.
  stand_ins_[class_name] = std::move(factory);
}

void PageHost::Failed(const std::string& where, const com::ComError& error) {
  // Each failure is kept as "where: number description".
  failures_.push_back(where + ": " + std::to_string(error.Number()) + " " + error.Description());
}

std::vector<std::string> PageHost::Failures() const { return failures_; }

PageHost::Opened PageHost::Open(std::int32_t function_id, const std::string& function_call,
                                const com::ObjectPtr& dtm, std::int32_t locale_id) {
  // Only one page at a time: Release (or the destructor) must end the current page before another
  // Open.
  if (page_) throw com::ComError(com::vb::kInvalidProcedureCall, "a page is open already", "PageHost");
  const std::string class_name = clsFunctionMan::PageClassOf(function_id);
  if (class_name.empty()) return Opened::kUnknownFunction;
  const std::string prog_id = clsFunctionMan::ProgIdOf(function_id);

  com::Guid clsid;
  if (com::ClsidFromProgId(registry_, prog_id, clsid) != com::kSOk) return Opened::kNotBuilt;
  com::ObjectPtr page;
  try {
    page = com::ClassRegistry::Instance().Create(clsid);
  } catch (const com::ComError& error) {
    if (error.Number() != com::kRegDbEClassNotReg) throw;
  }
  if (!page) {
    const auto stand_in = stand_ins_.find(class_name);
    if (stand_in == stand_ins_.end()) return Opened::kNotBuilt;
    page = stand_in->second();
  }

  // The page is either a UserControl itself or a HostedForm wrapping one. It must also implement
  // IDtmActiveXControl.
  forms::UserControl* form = dynamic_cast<forms::UserControl*>(page.get());
  if (!form) {
    if (auto* hosted = dynamic_cast<HostedForm*>(page.get())) form = &hosted->Form();
  }
  auto* control = dynamic_cast<IDtmActiveXControl*>(page.get());
  if (!form || !control) {
    throw com::ComError(com::kENoInterface, prog_id + " is no page control", "PageHost");
  }

  // State is stored only after every check passed, so an exception above leaves the host with no
  // page.
  page_ = page;
  form_ = form;
  control_ = control;
  function_id_ = function_id;
  class_name_ = class_name;
  prog_id_ = prog_id;
  // Ids run "page-1", "page-2" across all Opens that get this far, including refused ones.
  invoke_id_ = "page-" + std::to_string(++opened_);
  sink_ = std::make_shared<Sink>(*this);
  // The sink is set before Initialize, so failing event handlers during start-up are already
  // recorded.
  form_->SetErrorSink(sink_.get());

  form_->Initialize();
  form_->InitProperties();
  form_->SetAmbientLocaleID(locale_id);
  bool initialised = false;
  try {
    // An Init that throws is recorded and then treated like one that returned false.
    initialised = control_->IDtmActiveXControl_Init(invoke_id_, function_call, dtm);
  } catch (const com::ComError& error) {
    Failed("IDtmActiveXControl_Init", error);
  }
  if (!initialised) {
    form_->Terminate();
    Drop();
    return Opened::kRefused;
  }
  form_->Show();
  EnterFocus();
  return Opened::kOpened;
}

void PageHost::Drop() {
  // The form is detached from the sink before sink_ is released, so the form is not left pointing
  // at a destroyed sink.
  if (form_) form_->SetErrorSink(nullptr);
  form_ = nullptr;
  control_ = nullptr;
  page_.reset();
  sink_.reset();
}

forms::UserControl& PageHost::Form() {
  if (!form_) com::ThrowObjectVariableNotSet("PageHost");
  return *form_;
}

namespace {

// One part of a control path, "cmdNext" or "ctlParameter(3)"; false for a
// malformed index.
bool ParsePart(const std::string& part, std::string& bare, std::optional<std::int16_t>& index) {
  // "ctlParameter(3)" gives bare "ctlParameter" and index 3. "x()", "x(12345)" and "x(-1)" return
  // false. At most four digits, so the value (≤ 9999) fits int16. "x(" without ")" is taken whole
  // as the bare name.
  bare = part;
  index.reset();
  if (const std::size_t open = part.find('('); open != std::string::npos && part.ends_with(")")) {
    bare = part.substr(0, open);
    const std::string digits = part.substr(open + 1, part.size() - open - 2);
    if (digits.empty() || digits.size() > 4 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    index = static_cast<std::int16_t>(std::stoi(digits));
  }
  return !bare.empty();
}

// The visible pages hosted on `page` (nested user controls), in form order.
std::vector<forms::UserControl*> VisibleChildren(const forms::UserControl& page) {
  std::vector<forms::UserControl*> children;
  for (const forms::ControlPtr& control : page.Controls()) {
    auto* child = dynamic_cast<forms::UserControl*>(control.get());
    if (child && child->Visible()) children.push_back(child);
  }
  return children;
}

// The control of a bare part on `page`, else on the visible pages it
// hosts, depth first in form order.
forms::Control* FindShown(const forms::UserControl& page, const std::string& bare,
                          std::optional<std::int16_t> index) {
  // The page's own controls win. Only after that are visible nested pages searched.
  if (const forms::ControlPtr own = page.Find(bare, index)) return own.get();
  for (const forms::UserControl* child : VisibleChildren(page)) {
    if (forms::Control* found = FindShown(*child, bare, index)) return found;
  }
  return nullptr;
}

}  // namespace

forms::Control* PageHost::Find(const std::string& name) const {
  if (!form_) return nullptr;
  std::vector<std::string> parts;
  // "a.b(2).c" splits into "a", "b(2)" and "c". An empty part, as from "a..c", later fails
  // ParsePart.
  for (std::size_t start = 0;;) {
    const std::size_t dot = name.find('.', start);
    parts.push_back(name.substr(start, dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  std::string bare;
  std::optional<std::int16_t> index;
  // A single name also searches visible nested pages. A dotted path instead names each page step,
  // and those steps are taken whether or not the pages are visible.
  if (parts.size() == 1) {
    return ParsePart(parts[0], bare, index) ? FindShown(*form_, bare, index) : nullptr;
  }
  // A dotted path walks down the hosted pages by name, the page's own first.
  const forms::UserControl* page = form_;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!ParsePart(parts[i], bare, index)) return nullptr;
    page = dynamic_cast<const forms::UserControl*>(page->Find(bare, index).get());
    if (!page) return nullptr;
  }
  if (!ParsePart(parts.back(), bare, index)) return nullptr;
  return page->Find(bare, index).get();
}

void PageHost::TakeFocus(forms::Control& control) {
  // A windowless control has no focus to move, but it must still be visible and enabled to be
  // acted on.
  if (!control.HasWindow()) {
    if (!control.Visible() || !control.Enabled()) {
      throw com::ComError(com::vb::kInvalidProcedureCall,
                          control.Name() + " is hidden or disabled", "PageHost");
    }
    return;
  }
  if (!control.CanTakeFocus()) {
    throw com::ComError(com::vb::kInvalidProcedureCall,
                        control.Name() + " is hidden or disabled and cannot take the focus",
                        "PageHost");
  }
  // SetFocus is skipped when the control already has focus.
  if (!control.HasFocus()) control.SetFocus();
}

void PageHost::Focus(forms::Control& control) { TakeFocus(control); }

void PageHost::Click(forms::Control& control) {
  TakeFocus(control);
  // A check box or option button changes its value as the user's click
  // does, and that change raises its Click.
  if (control.Kind() == forms::ControlKind::kCheckBox || control.Kind() == forms::ControlKind::kOptionButton) {
    control.UserClick();
    return;
  }
  control.Raise("Click");
}

void PageHost::PressKey(forms::Control& control, std::int16_t key_code,
                        std::optional<std::int16_t> key_ascii, std::int16_t shift,
                        const std::function<void()>& own_action) {
  TakeFocus(control);
  forms::Args down{com::Variant(key_code), com::Variant(shift)};
  control.Raise("KeyDown", down);
  // own_action runs only when the first KeyDown argument still holds a nonzero key code after the
  // event was raised.
  if (own_action && down[0].ToLong() != 0) own_action();
  // KeyPress is raised only when a character was given, as for Enter or a letter. Keys such as F1
  // get no KeyPress.
  if (key_ascii) control.Raise("KeyPress", {com::Variant(*key_ascii)});
  control.Raise("KeyUp", {com::Variant(key_code), com::Variant(shift)});
}

void PageHost::ChooseMenuItem(forms::Control& control, std::int32_t item) {
  TakeFocus(control);
  control.Raise("MenuClick", {com::Variant(item)});
}

void PageHost::Type(forms::Control& control, const std::string& text) {
  // A locked field or text box shows its text and takes no typing.
  if (control.Locked()) {
    std::string name = control.Name();
    if (control.InArray()) name += "(" + std::to_string(control.Index()) + ")";
    throw com::ComError(com::vb::kInvalidProcedureCall, name + " is locked", "PageHost");
  }
  TakeFocus(control);
  if (auto* field = dynamic_cast<controls::ctlParameter*>(&control)) {
    // As a user edits a field: the edit starts, the text is typed (the
    // field counts as changed), and the edit ends confirmed, as when the
    // user leaves it with Enter.
    field->UserStartEdit();
    field->UserType(text);
    field->UserEndEdit(true);
    return;
  }
  if (control.Kind() == forms::ControlKind::kParameter) {
    // A field of another make: the same events around its new value.
    control.Raise("StartEdit");
    control.SetValue(com::Variant(text));
    control.Raise("Change");
    control.Raise("EndEdit", {com::Variant(true)});
    return;
  }
  control.SetText(text);
  control.Raise("Change");
}

void PageHost::SelectTab(forms::Control& strip, std::size_t tab) {
  if (auto* tabs = dynamic_cast<forms::TabStrip*>(&strip)) {
    tabs->TabItem(tab);  // the range check: 35600 for a tab the strip lacks
    TakeFocus(strip);
    tabs->ClickTab(tab);
    return;
  }
  if (auto* dialog = dynamic_cast<forms::TabbedDialog*>(&strip)) {
    // The dialog counts its tabs from 0.
    if (tab < 1 || tab > static_cast<std::size_t>(dialog->Tabs())) {
      throw com::ComError(com::vb::kInvalidPropertyValue, "Invalid property value", strip.Name());
    }
    TakeFocus(strip);
    dialog->SetCurrentTab(static_cast<std::int16_t>(tab - 1));
    return;
  }
  throw com::ComError(com::vb::kInvalidProcedureCall, strip.Name() + " has no tabs", "PageHost");
}

void PageHost::EnterFocus() {
  // Nothing happens when a control is already active. Otherwise the first windowed control that
  // can take focus, in Controls order, gets it; with none, the form itself raises EnterFocus.
  if (!form_ || form_->ActiveControl()) return;
  for (const forms::ControlPtr& control : form_->Controls()) {
    if (control->HasWindow() && control->CanTakeFocus()) {
      control->SetFocus();
      return;
    }
  }
  form_->Raise("EnterFocus");
}

void PageHost::ExitFocus() {
  if (form_) form_->LeaveFocus();
}

// Form() throws object-variable-not-set when no page is open.
void PageHost::SetLocale(std::int32_t locale_id) { Form().SetAmbientLocaleID(locale_id); }

// Returns true at once when no page is open. When PrepareToRelease refuses or throws, the page
// stays open and false is returned.
bool PageHost::Release() {
  if (!form_) return true;
  ExitFocus();
  bool released = false;
  try {
    released = control_->IDtmActiveXControl_PrepareToRelease();
  } catch (const com::ComError& error) {
    Failed("IDtmActiveXControl_PrepareToRelease", error);
  }
  if (!released) return false;
  form_->Terminate();
  Drop();
  return true;
}

}  // namespace dtm::frame
