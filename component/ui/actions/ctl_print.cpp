/*
 * Builds a documentation of the device context as XML, turns it into HTML with a language-specific
 * XSL style sheet, writes it to a temporary file and shows that file in an embedded web browser.
 * The buttons rebuild the document, run the browser's page setup and print preview commands, or
 * print, falling back to a copy with an htm ending opened through the shell. The two file paths
 * m_DocFile and m_HtmFile are shared by the builder, the buttons and the release step, and
 * DeleteFiles removes both. Layout comes from design_layout_ through For, which moves parts by how
 * far the page grew beyond its design size.
 */
#include "component/ui/actions/ctl_print.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "component/common/lang_supp.h"
#include "component/common/language_helpers.h"
#include "component/common/win_sdk.h"
#include "platform/com/error.h"
#include "platform/runtime/context.h"
#include "platform/runtime/documents.h"
#include "platform/runtime/message_box.h"
#include "platform/xml/dom.h"

namespace dtm {
namespace {

// A browser command runs directly only when both flags are set; RunBrowserCommand and PrintClicked
// test the status against this mask.
constexpr std::int32_t kSupportedAndEnabled =
    controls::WebBrowser::kSupported | controls::WebBrowser::kEnabled;

// Only growth moves a part: on a page smaller than its design the design value stays, so design
// 5000 with delta 300 gives 5300, with delta -300 gives 5000.
double Grown(double design, double delta) { return delta >= 0 ? design + delta : design; }

// An empty path is skipped, and the error code swallows any failure, so a missing or undeletable
// file throws nothing.
void RemoveQuietly(const std::filesystem::path& file) {
  if (file.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

}  // namespace

// Widths and left edges grow with the horizontal difference, the buttons' top and the browser
// height with the vertical one; with design width 9000 and new width 9600, dw is 600, so every
// left edge moves right by 600 and the browser widens by 600.
PrintLayout::Placed PrintLayout::For(double new_width, double new_height) const {
  const double dw = new_width - width;
  const double dh = new_height - height;
  return Placed{Grown(headline_width, dw), Grown(buttons_top, dh),     Grown(refresh_left, dw),
                Grown(page_setup_left, dw), Grown(preview_left, dw),   Grown(print_left, dw),
                Grown(browser_width, dw),   Grown(browser_height, dh)};
}

ctlPrint::ctlPrint(const runtime::Services* services)
    : PageBase(PageBase::Design{"ctlPrint", "HeadlineTitle_Drucken", false}, services) {
  www_print_ = Add(std::make_shared<controls::WebBrowser>("wwwPrint"));
  cmd_refresh_ = Add(std::make_shared<forms::CommandButton>("cmdRefreshData"));
  cmd_refresh_->SetCaption("Daten aktualisieren");
  cmd_page_setup_ = Add(std::make_shared<forms::CommandButton>("cmdPageSetup"));
  cmd_page_setup_->SetCaption("Seite einrichten...");
  cmd_preview_ = Add(std::make_shared<forms::CommandButton>("cmdPreview"));
  cmd_preview_->SetCaption("Seitenansicht");
  cmd_print_ = Add(std::make_shared<forms::CommandButton>("cmdPrint"));
  cmd_print_->SetCaption("Drucken");
  // At design size dw and dh are 0, so every part starts at its design value before the first
  // Resize.
  placed_ = design_layout_.For(design_layout_.width, design_layout_.height);
  PlaceParts();
  Resize(static_cast<std::int32_t>(design_layout_.width), static_cast<std::int32_t>(design_layout_.height));
  On("Resize", [this](forms::Args&) { Resized(ScaleWidth(), ScaleHeight()); });

  cmd_refresh_->On("Click", [this](forms::Args&) { RefreshClicked(); });
  cmd_page_setup_->On("Click", [this](forms::Args&) { PageSetupClicked(); });
  cmd_preview_->On("Click", [this](forms::Args&) { PreviewClicked(); });
  cmd_print_->On("Click", [this](forms::Args&) { PrintClicked(); });
  for (const forms::ControlPtr& button : CommandButtons()) EchoOn(button, "LostFocus");
}

// ---- The skeleton's steps ------------------------------------------------------------------

void ctlPrint::InitParamSite() {
  PageBase::InitParamSite();
  GetParamHelpCtl()->ZOrder(0);
  const bool dialogs = GetDtmContext()->PrivateDialogEnabled();
  cmd_preview_->SetEnabled(dialogs);
  // Page setup follows preview's state, so both are enabled only when private dialogs are enabled.
  cmd_page_setup_->SetEnabled(cmd_preview_->Enabled());
}

void ctlPrint::ApplyLanguage(std::int32_t language_id) {
  // The skeleton's language step, except that the headline's manual keeps
  // its language on this page.
  const std::int16_t manual_language = Headline() ? Headline()->LangID() : 0;
  PageBase::ApplyLanguage(language_id);
  // Gives the headline back the manual language read before the base step.
  if (Headline()) Headline()->SpachID(manual_language);
  // Each language change rebuilds the document in the new language.
  BuildDocument(language_id);
}

bool ctlPrint::ReleaseParamSite() {
  ParamSite().Release();
  return true;
}

void ctlPrint::SetLockState(bool enabled) { ParamSite().EnableInput(enabled); }

bool ctlPrint::IDtmActiveXControl_PrepareToRelease() {
  // Read before the base step runs, so the deletion depends on the state the page had when release
  // began.
  const bool open = Initialised();
  if (!PageBase::IDtmActiveXControl_PrepareToRelease()) return false;
  // Files are deleted only when the base release succeeded; a refused release keeps them for the
  // browser.
  if (open) DeleteFiles();
  return true;
}

void ctlPrint::DeleteFiles() {
  RemoveQuietly(m_DocFile);
  RemoveQuietly(m_HtmFile);
}

// ---- The documentation -------------------------------------------------------------------

void ctlPrint::BuildDocument(std::int32_t language_id) {
  runtime::DTMContext& context = *GetDtmContext();
  runtime::DocumentationBuilder builder;
  const std::string document = builder.GetDocument(context, kDocumentKind);
  // Without a document the previous files and browser content stay.
  if (document.empty()) return;

  const std::int32_t lcid = LangSupp::MakeLcid(LangSupp::PrimaryLangId(language_id), 0, 0);
  char part[16];
  // The three-digit decimal LCID names the style sheet, so an LCID of 7 gives "007" and the file
  // DTMDocStyle007.xsl.
  std::snprintf(part, sizeof part, "%03d", static_cast<int>(lcid));
  const std::string html = TransformDocument(document, part);
  // An empty result means the transform failed and its error was already shown; the old document
  // stays.
  if (html.empty()) return;

  // From here a failing file only leaves the browser with less to show.
  DeleteFiles();
  // Cleared after deletion so that any early return below leaves no path to a removed file.
  m_HtmFile.clear();
  m_DocFile.clear();
  const runtime::Services* services = GetServices();
  if (!services) return;
  std::filesystem::path folder = services->temp_files.TempPath();
  const std::filesystem::path file = services->temp_files.TempFileName(folder, "DTM");
  // Without a file of its own the page has no document: the browser is
  // never pointed at a file that is gone.
  if (file.empty()) return;
  m_DocFile = file;
  std::string htm = file.string();
  // The last three characters become "htm", so "DTM1A.tmp" gives "DTM1A.htm"; a name shorter than
  // three characters is replaced whole. The htm file is only named here and is filled by
  // PrintClicked.
  htm.replace(htm.size() >= 3 ? htm.size() - 3 : 0, 3, "htm");
  m_HtmFile = htm;
  {
    // The stream closes at the end of the block, so the content is written before the browser
    // navigates to it.
    std::ofstream out(m_DocFile, std::ios::binary | std::ios::trunc);
    out << html << "\r\n";
  }
  www_print_->Navigate(m_DocFile.string());
}

// Loads the documentation, loads the style sheet from the data folder, moves every child of
// FDT/DTMStyleForCompleteDocument into the sheet's template for that element and transforms the
// documentation with the changed sheet. Bad XML or a sheet without that template throws a
// ComError, which TransformDocument turns into a message.
std::string ctlPrint::Transform(const std::string& document, const std::string& data_folder,
                                const std::string& language_part) {
  xml::Document source;
  if (!source.LoadXml(document)) {
    throw com::ComError(com::kEFail, "The documentation is no XML: " + source.ParseError(), "ctlPrint");
  }
  xml::Document sheet;
  sheet.Load(std::filesystem::path(data_folder) / ("DTMDocStyle" + language_part + ".xsl"));
  const xml::Node root = sheet.SelectSingleNode("/xsl:stylesheet");
  // Collected before any move, so the list stays fixed while nodes leave the documentation.
  const std::vector<xml::Node> parts = source.SelectNodes("FDT/DTMStyleForCompleteDocument/*");
  xml::Node target =
      sheet.SelectSingleNode("/xsl:stylesheet/xsl:template[@match='FDT/DTMStyleForCompleteDocument']");
  if (!root || !target) {
    throw com::ComError(com::kEFail, "The style sheet has no template for the complete document",
                        "ctlPrint");
  }
  for (const xml::Node& node : parts) {
    // Each part leaves the documentation for the template.
    target.AppendChild(node);
    // A node that still has a parent here is taken out of it.
    if (xml::Node parent = node.Parent()) parent.RemoveChild(node);
  }
  // The transform uses the sheet's document, whose template now holds the moved parts.
  return source.TransformNode(root.OwnerDocument());
}

std::string ctlPrint::TransformDocument(const std::string& document,
                                        const std::string& language_part) {
  runtime::DTMContext& context = *GetDtmContext();
  // Only a ComError is caught: it shows the transform error with the sheet's name and returns an
  // empty string, which stops BuildDocument; any other exception passes on.
  try {
    return Transform(document, context.XMLMan().DataFolder(), language_part);
  } catch (const com::ComError&) {
    context.ShowError(LanguageHelpers::GetLangText(context, "xsl_transform_error",
                                                   com::Variant("DTMDocStyle" + language_part + ".xsl: ")));
    return {};
  }
}

// ---- The buttons -----------------------------------------------------------------------------

void ctlPrint::RefreshClicked() {
  if (!DTM()) return;
  BuildDocument(GetDtmContext()->GUIMan().Language());
}

// Three outcomes: supported and enabled runs the command with a prompt, supported only shows "not
// enabled", and anything else shows "not supported".
void ctlPrint::RunBrowserCommand(std::int32_t command) {
  runtime::DTMContext& context = *GetDtmContext();
  const std::int32_t status = www_print_->QueryStatusWB(command);
  if ((status & kSupportedAndEnabled) == kSupportedAndEnabled) {
    www_print_->ExecWB(command, controls::WebBrowser::kPromptUser);
  } else if ((status & controls::WebBrowser::kSupported) != 0) {
    context.MessageBox(LanguageHelpers::GetLangText(context, "action_not_enabled"), runtime::kStyleOk);
  } else {
    context.MessageBox(LanguageHelpers::GetLangText(context, "action_not_supported"), runtime::kStyleOk);
  }
}

void ctlPrint::PageSetupClicked() {
  if (!DTM()) return;
  RunBrowserCommand(controls::WebBrowser::kCmdPageSetup);
}

void ctlPrint::PreviewClicked() {
  if (!DTM()) return;
  runtime::DTMContext& context = *GetDtmContext();
  // Without a document file the browser is not asked at all.
  if (m_DocFile.empty()) {
    context.ShowError(LanguageHelpers::GetLangText(context, "no_document_for_print"));
    return;
  }
  RunBrowserCommand(controls::WebBrowser::kCmdPrintPreview);
}

void ctlPrint::PrintClicked() {
  if (!DTM()) return;
  runtime::DTMContext& context = *GetDtmContext();
  if (m_DocFile.empty()) {
    context.ShowError(LanguageHelpers::GetLangText(context, "no_document_for_print"));
    return;
  }
  // A failure from here ends the print without a message.
  try {
    const std::int32_t status = www_print_->QueryStatusWB(controls::WebBrowser::kCmdPrint);
    // The browser's own print only where it is both supported and enabled:
    // a command that is not enabled would fail and print nothing.
    if (context.PrivateDialogEnabled() && (status & kSupportedAndEnabled) == kSupportedAndEnabled) {
      www_print_->ExecWB(controls::WebBrowser::kCmdPrint, controls::WebBrowser::kPromptUser);
      return;
    }
    // Falls back to offering the document in an external browser; any answer but OK ends the
    // print.
    if (context.MessageBox(LanguageHelpers::GetLangText(context, "printpreview_in_iexplorer"),
                           runtime::kStyleOkCancelQuestionSecondDefault) != runtime::kIdOk) {
      return;
    }
    // The old copy goes first, because copy_file with default options fails when the target
    // exists.
    RemoveQuietly(m_HtmFile);
    std::error_code ignored;
    // A failed copy is ignored and the shell is still asked to open the htm path.
    std::filesystem::copy_file(m_DocFile, m_HtmFile, ignored);
    const runtime::Services* services = GetServices();
    if (services) WinSDK::ShellOpen(services->shell, m_HtmFile.string());
  } catch (const com::ComError&) {
  }
}

// ---- Layout ----------------------------------------------------------------------------------

void ctlPrint::Resized(double width, double height) {
  placed_ = design_layout_.For(width, height);
  PlaceParts();
}

void ctlPrint::PlaceParts() {
  // Truncates toward zero, so 1234.9 becomes 1234.
  const auto twips = [](double v) { return static_cast<std::int32_t>(v); };
  // Fixed sizes in twips; only the browser's size and the buttons' left edges and top follow the
  // page.
  constexpr std::int32_t kButtonWidth = 1560, kButtonHeight = 420, kBrowserTop = 720;
  www_print_->Move(120, kBrowserTop, twips(placed_.browser_width), twips(placed_.browser_height));
  const std::pair<forms::CommandButton*, double> buttons[] = {
      {cmd_refresh_.get(), placed_.refresh_left},
      {cmd_page_setup_.get(), placed_.page_setup_left},
      {cmd_preview_.get(), placed_.preview_left},
      {cmd_print_.get(), placed_.print_left}};
  for (const auto& [button, left] : buttons) {
    button->Move(twips(left), twips(placed_.buttons_top), kButtonWidth, kButtonHeight);
  }
  if (Headline()) Headline()->SetWidth(twips(placed_.headline_width));
}

}  // namespace dtm
