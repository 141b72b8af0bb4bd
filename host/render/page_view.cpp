#include "host/render/page_view.h"

#include <cstdio>

#include "platform/controls/search_text.h"
#include "platform/runtime/services.h"

namespace dtm::render {

std::string AnswerName(std::int32_t answer) { return runtime::ButtonName(answer); }

std::string ShownCaption(const std::string& caption) { return controls::WithoutAccelerator(caption); }

std::string ControlName(const ControlState& control) {
  return control.index ? control.name + "(" + std::to_string(*control.index) + ")" : control.name;
}

std::string ShortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

const ControlState* Headline(const ControlState& s) {
  if (s.name == "ctlHeadline") return s.visible ? &s : nullptr;
  for (const ControlState& child : s.children) {
    if (const ControlState* found = Headline(child)) return found;
  }
  return nullptr;
}

}  // namespace dtm::render
