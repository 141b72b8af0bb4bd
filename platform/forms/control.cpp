/*
 * Implements the base control and the container: default colours by kind, parent links, page
 * lookup, focus, event handlers, z-order and the control's own part of a ControlState. Each
 * control owns a shared cell holding its own pointer (self_). Parent and z-order links are weak
 * pointers to that cell, and the destructor nulls it, so a link to a destroyed control reads as no
 * control. Parent() and the page walks follow those links upward, and focus always goes through
 * the outermost UserControl found that way. Raising an event runs the handlers connected with On,
 * first adding the index for a control in an array. A handler's error goes to the nearest error
 * sink up the parent chain, or is thrown again when there is none.
 */
#include "platform/forms/control.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

#include "platform/com/format.h"
#include "platform/forms/user_control.h"

namespace dtm::forms {
namespace {

// Command buttons take the button text colour; every other kind takes the window text colour.
OleColor DefaultForeColor(ControlKind kind) {
  switch (kind) {
    case ControlKind::kCommandButton:
      return colors::kButtonText;
    default:
      return colors::kWindowText;
  }
}

// Only text boxes and list boxes get the window background; all other kinds get the button face.
OleColor DefaultBackColor(ControlKind kind) {
  switch (kind) {
    case ControlKind::kTextBox:
    case ControlKind::kListBox:
      return colors::kWindowBackground;
    default:
      return colors::kButtonFace;
  }
}

}  // namespace

Control::Control(ControlKind kind, std::string name, std::optional<std::int16_t> index)
    : kind_(kind),
      name_(std::move(name)),
      index_(index),
      fore_color_(DefaultForeColor(kind)),
      back_color_(DefaultBackColor(kind)),
      self_(std::make_shared<Control*>(this)) {}

// Links held by a parent or a container may outlive this control; once the cell holds nullptr,
// Parent() and ZOrdered() skip the control.
Control::~Control() { *self_ = nullptr; }

// Only a control created with an index belongs to an array; any other raises Object not an array.
std::int16_t Control::Index() const {
  if (!index_) throw com::ComError(com::vb::kObjectNotAnArray, "Object not an array", name_);
  return *index_;
}

// The kinds listed here draw without a window of their own; any kind not listed has one.
bool Control::HasWindow() const {
  switch (kind_) {
    case ControlKind::kLabel:
    case ControlKind::kImage:
    case ControlKind::kShape:
    case ControlKind::kTimer:
    case ControlKind::kMenu:
    case ControlKind::kImageList:
    case ControlKind::kCommonDialog:
      return false;
    default:
      return true;
  }
}

// Returns nullptr when no parent was set, when the parent's cell has expired, or when it was
// nulled by the parent's destructor.
Control* Control::Parent() const {
  const std::shared_ptr<Control*> link = parent_.lock();
  return link ? *link : nullptr;
}

// Gives the nearest enclosing UserControl, never this control itself.
UserControl* Control::OwnerPage() const {
  for (Control* up = Parent(); up; up = up->Parent()) {
    if (auto* page = dynamic_cast<UserControl*>(up)) return page;
  }
  return nullptr;
}

// Gives the outermost UserControl, which may be this control. For a button on page A, with A
// placed on page B, this is B.
UserControl* Control::RootPage() {
  UserControl* root = dynamic_cast<UserControl*>(this);
  for (Control* up = Parent(); up; up = up->Parent()) {
    if (auto* page = dynamic_cast<UserControl*>(up)) root = page;
  }
  return root;
}

// Position 0 moves the control to the front (the end of its container's list, so it is drawn
// last), and 1 moves it to the back. A control whose parent is no Container is left as it is.
void Control::ZOrder(std::int16_t position) {
  if (position != 0 && position != 1) com::ThrowInvalidProcedureCall(name_);
  if (auto* container = dynamic_cast<Container*>(Parent())) {
    container->MoveInZOrder(*this, position == 0);
  }
}

// This control and every ancestor must be visible and enabled, and a root page must exist to hold
// the focus.
bool Control::CanTakeFocus() const {
  for (const Control* c = this; c; c = c->Parent()) {
    if (!c->visible_ || !c->enabled_) return false;
  }
  return const_cast<Control*>(this)->RootPage() != nullptr;
}

// Raises Invalid procedure call when the control cannot take focus; otherwise the root page moves
// its focus here.
void Control::SetFocus() {
  if (!CanTakeFocus()) {
    throw com::ComError(com::vb::kInvalidProcedureCall, "Invalid procedure call or argument",
                        name_);
  }
  RootPage()->MoveFocus(this);
}

bool Control::HasFocus() const {
  UserControl* root = const_cast<Control*>(this)->RootPage();
  return root && root->ActiveControl() == this;
}

// Ids only ever grow, so an id is not reused after Off. Each handler sits in a shared_ptr, so the
// copies made in RaiseWith share it with the stored connection.
ConnectionId Control::On(std::string event, Handler handler) {
  const ConnectionId id = next_connection_++;
  connections_.push_back(
      Connection{id, std::move(event), std::make_shared<Handler>(std::move(handler))});
  return id;
}

// An id that is unknown or already removed changes nothing.
void Control::Off(ConnectionId id) {
  std::erase_if(connections_, [id](const Connection& c) { return c.id == id; });
}

bool Control::Handles(const std::string& event) const {
  return std::any_of(connections_.begin(), connections_.end(),
                     [&](const Connection& c) { return c.event == event; });
}

void Control::Raise(const std::string& event) {
  Args none;
  Raise(event, none);
}

void Control::Raise(const std::string& event, Args& args) {
  RaiseWith(event, args, index_.has_value());
}

void Control::RaiseWith(const std::string& event, Args& args, bool pass_index) {
  // A handler may connect or disconnect handlers, or raise other events;
  // the handlers run are those connected when the event was raised and
  // still connected when their turn comes.
  std::vector<Connection> due;
  for (const Connection& c : connections_) {
    if (c.event == event) due.push_back(c);
  }
  // Returns before copying any argument when no handler listens.
  if (due.empty()) return;

  // For a control in an array, handlers get a copy with the index first. With index 3 and args
  // {x}, the handlers see {3, x}.
  Args passed;
  const std::size_t offset = pass_index ? 1 : 0;
  if (pass_index) {
    passed.reserve(args.size() + 1);
    passed.emplace_back(*index_);
    passed.insert(passed.end(), args.begin(), args.end());
  }
  Args& handed = pass_index ? passed : args;

  for (const Connection& c : due) {
    // A handler that ran earlier may have called Off for this one.
    const bool still = std::any_of(connections_.begin(), connections_.end(),
                                   [&](const Connection& now) { return now.id == c.id; });
    if (!still) continue;
    // A ComError is reported as it is, and any other exception as E_FAIL. When Report finds no
    // sink it throws, which ends the loop and skips the copy back below.
    try {
      (*c.handler)(handed);
    } catch (const com::ComError& error) {
      Report(event, error);
    } catch (const std::exception& error) {
      Report(event, com::ComError(com::kEFail, error.what(), name_));
    } catch (...) {
      Report(event, com::ComError(com::kEFail, "Unexpected error", name_));
    }
  }

  // Values the handlers changed go back to the caller's arguments, shifted past the index. In the
  // example above, passed[1] returns to args[0]. The bound holds even if a handler shrank the
  // vector it was handed.
  if (pass_index) {
    for (std::size_t i = 0; i < args.size() && i + offset < passed.size(); ++i) {
      args[i] = passed[i + offset];
    }
  }
}

// The first control up the chain, starting here, that has a sink receives the error, reported
// against this control.
void Control::Report(const std::string& event, const com::ComError& error) {
  for (Control* c = this; c; c = c->Parent()) {
    if (EventErrorSink* sink = c->OwnErrorSink()) {
      sink->EventFailed(*this, event, error);
      return;
    }
  }
  throw error;
}

// A person's click on a control that could not take focus is ignored and returns false; the click
// does not move focus.
bool Control::UserClick() {
  if (!CanTakeFocus()) return false;
  Raise("Click");
  return true;
}

const char* Control::KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kFrame: return "Frame";
    case ControlKind::kCommandButton: return "CommandButton";
    case ControlKind::kLabel: return "Label";
    case ControlKind::kCheckBox: return "CheckBox";
    case ControlKind::kOptionButton: return "OptionButton";
    case ControlKind::kMenu: return "Menu";
    case ControlKind::kTabStrip: return "TabStrip";
    case ControlKind::kTabbedDialog: return "TabbedDialog";
    case ControlKind::kTextBox: return "TextBox";
    case ControlKind::kPictureBox: return "PictureBox";
    case ControlKind::kImage: return "Image";
    case ControlKind::kShape: return "Shape";
    case ControlKind::kTimer: return "Timer";
    case ControlKind::kListBox: return "ListBox";
    case ControlKind::kParamHelp: return "ParamHelp";
    case ControlKind::kParameter: return "Parameter";
    case ControlKind::kOther: return "Other";
    case ControlKind::kUserControl: return "UserControl";
    case ControlKind::kImageList: return "ImageList";
    case ControlKind::kCommonDialog: return "CommonDialog";
  }
  // Reached only for a value outside the listed kinds.
  return "Other";
}

// Both sizes are checked before any field changes, so a rejected call leaves the old place and
// size.
void Control::Move(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  if (width < 0 || height < 0) {
    throw com::ComError(com::vb::kInvalidPropertyValue, "Invalid property value", Name());
  }
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
}

void Control::Describe(ControlState& state) const {
  state.kind = KindName(kind_);
  try {
    state.name = Name();
  } catch (const com::ComError&) {
    state.name.clear();  // a control whose name cannot be read shows none
  }
  state.index = index_;
  state.caption = caption_;
  state.text = text_;
  // A Null value shows as "Null", a non-finite number by its word, and an object leaves the value
  // "".
  if (value_.IsNull()) {
    state.value = "Null";
  } else if (const std::optional<std::string> word = com::NonFiniteWord(value_)) {
    state.value = *word;
  } else if (!value_.IsObject()) {
    state.value = value_.ToString();
  }
  state.enabled = enabled_;
  state.visible = visible_;
  state.locked = locked_;
  state.focused = HasFocus();
  state.tool_tip = tooltip_;
  state.fore_color = fore_color_;
  state.back_color = back_color_;
  state.fill_color = fill_color_;
  state.left = left_;
  state.top = top_;
  state.width = width_;
  state.height = height_;
  // z is the place in the container's back-to-front list; under a parent that is no Container it
  // stays 0.
  if (auto* container = dynamic_cast<const Container*>(Parent())) {
    const std::vector<Control*> order = container->ZOrdered();
    const auto at = std::find(order.begin(), order.end(), this);
    state.z = static_cast<std::int16_t>(at - order.begin());
  }
}

// Lists back to front, skipping links whose control is gone.
std::vector<Control*> Container::ZOrdered() const {
  std::vector<Control*> out;
  for (const auto& link : z_order_) {
    if (auto alive = link.lock(); alive && *alive) out.push_back(*alive);
  }
  return out;
}

// The new child lands at the front of the z-order. children_ keeps the child, while the z-order
// and the child's parent link stay weak.
void Container::Adopt(const ControlPtr& child) {
  child->parent_ = self_;
  children_.push_back(child);
  z_order_.push_back(child->self_);
}

void Container::MoveInZOrder(Control& child, bool to_front) {
  auto it = std::find_if(z_order_.begin(), z_order_.end(), [&](const auto& link) {
    auto alive = link.lock();
    return alive && *alive == &child;
  });
  // A control that is not in this container's z-order is left as it is.
  if (it == z_order_.end()) return;
  std::weak_ptr<Control*> moved = *it;
  z_order_.erase(it);
  if (to_front) {
    z_order_.push_back(std::move(moved));
  } else {
    z_order_.insert(z_order_.begin(), std::move(moved));
  }
}

}  // namespace dtm::forms
