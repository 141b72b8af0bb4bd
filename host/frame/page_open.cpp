/*
 * Opens a function's page and then equips its controls. OpenPage builds the function call's
 * document for the number and passes it to PageHost::Open. On success, Equip walks the form tree,
 * gives each common dialog the save-dialog answerer and descends into hosted user controls. The
 * print callbacks run only for a page with a browser control.
 */
#include "host/frame/page_open.h"

#include "host/frame/browsers.h"
#include "platform/controls/web_browser.h"
#include "platform/forms/common_dialog.h"
#include "platform/forms/user_control.h"
#include "platform/runtime/documents.h"

namespace dtm::frame {
namespace {

void Equip(forms::UserControl& form, const PageEquipment& equipment) {
  for (const forms::ControlPtr& control : form.Controls()) {
    if (auto* dialog = dynamic_cast<forms::CommonDialog*>(control.get())) {
      dialog->SetAnswerer(equipment.save_dialogs);
    } else if (auto* hosted = dynamic_cast<forms::UserControl*>(control.get())) {
      Equip(*hosted, equipment);
    }
  }
}

}  // namespace

PageHost::Opened OpenPage(PageHost& host, runtime::DTMContext& context, const com::ObjectPtr& dtm,
                          std::int32_t function, std::int32_t locale_id,
                          const PageEquipment& equipment) {
  runtime::FunctionCall call;
  call.SetFunctionID(function);
  const PageHost::Opened opened = host.Open(function, call.BuildXML(context), dtm, locale_id);
  // Returning here keeps host.Form() from being asked with no page open, where it raises error 91.
  if (opened != PageHost::Opened::kOpened) return opened;
  Equip(host.Form(), equipment);
  if (!BrowsersOf(host).empty()) {
    // An unset print_target gives an empty path, which keeps the browser's own PDF file.
    EquipBrowsers(host, context, equipment.print_engine ? equipment.print_engine() : nullptr,
                  equipment.print_target ? equipment.print_target(host) : std::filesystem::path());
  }
  return opened;
}

}  // namespace dtm::frame
