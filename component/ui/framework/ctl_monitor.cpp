/*
 * Keeps the communication protocol as a deque of text lines that writers extend through
 * MonitorLine, MonitorHeading, MonitorAdd and MonitorHexDump, and shows it in a list that reads
 * the deque directly. The page stores its invoke id as the DTM's "MonitorInvokeID" property, which
 * Find uses to locate it; on unregistering it clears the property only while it still holds it.
 * Phrases are translated through a table refilled from the dictionary at each language change, and
 * each change writes a language block unless it repeats one just recorded from the other source.
 * Save writes the lines in the Windows Western code page, to a chosen file or the default one.
 */
#include "component/ui/framework/ctl_monitor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <span>

#include "component/common/conv_str.h"
#include "component/common/identity.h"
#include "component/common/lang_supp.h"
#include "component/common/language_helpers.h"
#include "platform/com/error.h"
#include "platform/com/format.h"
#include "platform/com/hex.h"
#include "platform/com/utf8.h"
#include "platform/runtime/context.h"
#include "platform/runtime/message_box.h"
#include "platform/win/atomic_file.h"

namespace dtm {
namespace {

// Bytes go through unsigned char because std::tolower has undefined behaviour for negative values
// other than EOF.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

struct Phrase {
  const char* key;
  const char* phrase;
};

// Each English phrase doubles as the key GetText looks up, so callers pass it with its exact
// spacing, e.g. "Language-ID = " with its trailing blank.
constexpr Phrase kPhrases[] = {
    {"M_UPLOAD_ALL", "Upload all parameters"},
    {"M_UPLOAD_PARA", "Upload parameter"},
    {"M_UPLOAD_DYN", "Upload dynamic parameters"},
    {"M_UPLOAD_STATE", "Upload device state"},
    {"M_DOWNLOAD_ALL", "Download all parameters"},
    {"M_DOWNLOAD_PARA", "Download parameter"},
    {"M_READ_IDB", "Read instance database"},
    {"M_WRITE_IDB", "Write instance database"},
    {"M_START_FNCTN", "Start function"},
    {"M_LANGUAGE", "Language"},
    {"M_EXIT_FNCTN", "Exit function"},
    {"M_ERROR", "Error"},
    {"M_POLL_STATE", "Polling status"},
    {"M_UPLOAD", "Upload "},
    {"M_DOWNLOAD", "Download "},
    {"M_UPLOAD_GROUP", "Upload parametergroup "},
    {"M_UPLOAD_STATUS", "Upload device status"},
    {"M_DOWNLOAD_GROUP", "Download parametergroup "},
    {"M_DB_READ", "DB-read "},
    {"M_DB_WRITE", "DB-write "},
    {"M_FUNCTION_ID", "Function-ID = "},
    {"M_INVOKE_ID", "Invoke-ID = "},
    {"M_LANGUAGE_ID", "Language-ID = "},
    {"M_PRI_LANGUAGE_ID", "Primary language ID = "},
    {"M_SEC_LANGUAGE_ID", "Secondary language ID = "},
    {"M_PARA_VALUE", "Value "},
    {"M_COMMAND", "HART Command:"},
    {"M_SEND", "     Send:   "},
    {"M_STATUS", "     Status: "},
    {"M_RECEIVE", "     Receive:"},
    {"M_CONNECT", "*** Connect ***"},
    {"M_REP_CONNECT", "*** Connect failed - repeat connect ***"},
    {"M_DISCONNECT", "*** Disconnect ***"},
    {"M_LOCK", "*** Lock instance ***"},
    {"M_UNLOCK", "*** Unlock instance ***"},
    {"M_UPLOAD_ERR", "=== Upload error ==="},
    {"M_DOWNLOAD_ERR", "=== Download error ==="},
    {"M_DB_READ_ERR", "=== IDB read error ==="},
    {"M_DB_WRITE_ERR", "=== IDB write error ==="},
};

// The save dialog asks before overwriting and offers no read-only box.
constexpr std::int32_t kSaveFlags =
    forms::CommonDialog::kOverwritePrompt | forms::CommonDialog::kHideReadOnly;

// The bytes 0x80 to 0x9F of the Windows Western code page; 0 where it has
// no character.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The protocol's UTF-8 text in the 8-bit code page the file is written in;
// a character the page lacks becomes "?", as the system's conversion does,
// and so does each byte that is no character of UTF-8.
std::string ToCp1252(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t code : com::DecodeUtf8(text)) {
    // Code points below 0x80 and from 0xA0 to 0xFF equal the code page's byte, e.g. U+00E4 becomes
    // byte 0xE4.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
      out += static_cast<char>(static_cast<unsigned char>(code));
      continue;
    }
    char byte = '?';
    // Only the bytes 0x80 to 0x9F need the table: a match at position b gives byte 0x80 + b, and a
    // code point found nowhere keeps the "?".
    for (std::size_t b = 0; b < 32; ++b) {
      if (kCp1252High[b] != 0 && kCp1252High[b] == code) byte = static_cast<char>(0x80 + b);
    }
    out += byte;
  }
  return out;
}

// The protocol list: the lines live in the monitor, the list shows them.
class ProtocolList final : public forms::ListBox {
 public:
  // The list holds a reference to the monitor's deque, so it always shows the current lines and
  // must not outlive the page that owns them.
  ProtocolList(const std::deque<std::string>& lines) : forms::ListBox("lstComm"), lines_(lines) {}
  void Describe(forms::ControlState& state) const override {
    forms::ListBox::Describe(state);
    // Each Describe copies every line, up to kSafetyLines after a run of dumps.
    state.items.assign(lines_.begin(), lines_.end());
  }

 private:
  const std::deque<std::string>& lines_;
};

}  // namespace

ctlMonitor::ctlMonitor(const runtime::Services* services)
    : PageBase(Design{"ctlMonitor", "HeadlineTitle_Monitor", false}, services) {
  lst_comm_ = Add(std::make_shared<ProtocolList>(lines_));
  lst_comm_->SetTag("Fixedsys");
  cmd_clear_ = Add(std::make_shared<forms::CommandButton>("cmdClear"));
  cmd_clear_->SetCaption("&Clear");
  cmd_save_ = Add(std::make_shared<forms::CommandButton>("cmdSave"));
  cmd_save_->SetCaption("&Save");
  comdlg_save_ = Add(std::make_shared<forms::CommonDialog>("comdlgSave"));
  comdlg_save_->SetFilter("Logdatei (*.LOG)|*.LOG");
  // With CancelError set, a cancelled dialog raises a ComError, which Save catches and then writes
  // nothing.
  comdlg_save_->SetCancelError(true);

  const auto place = [](forms::Control& control, const Box& box) {
    control.Move(box.left, box.top, box.width, box.height);
  };
  place(*lst_comm_, kDesignList);
  place(*cmd_clear_, kDesignClear);
  place(*cmd_save_, kDesignSave);
  if (Headline()) place(*Headline(), kDesignHeadline);
  Resize(kDesignWidth, kDesignHeight);
  // Relayout runs on every resize and grows the controls from the design places set above.
  On("Resize", [this](forms::Args&) { Relayout(); });

  cmd_clear_->On("Click", [this](forms::Args&) { Clear(); });
  cmd_save_->On("Click", [this](forms::Args&) { Save(); });
  for (const auto& control : {lst_comm_, cmd_clear_, cmd_save_}) EchoOn(control, "LostFocus");
}

// ---- The page --------------------------------------------------------------------------------

void ctlMonitor::Relayout() {
  // Growth is clamped at zero. Example: a page 10000 by 7000 gives grow_w 400 and grow_h 400, so
  // the buttons move to top 6340, the list becomes 9760 by 5440 and the headline 10000 wide.
  const std::int32_t dh = ScaleHeight() - kDesignHeight;
  const std::int32_t dw = ScaleWidth() - kDesignWidth;
  const std::int32_t grow_h = dh >= 0 ? dh : 0;
  const std::int32_t grow_w = dw >= 0 ? dw : 0;
  cmd_save_->SetTop(kDesignSave.top + grow_h);
  // Both buttons take the save button's top, which equals the clear button's design top of 5940.
  cmd_clear_->SetTop(kDesignSave.top + grow_h);
  lst_comm_->SetHeight(kDesignList.height + grow_h);
  lst_comm_->SetWidth(kDesignList.width + grow_w);
  if (Headline()) Headline()->SetWidth(kDesignHeadline.width + grow_w);
}

void ctlMonitor::Registered() {
  // Find looks the page up by this property, so the page registered last becomes the protocol's
  // target.
  DTM()->SetProperty("MonitorInvokeID", InvokeID());
}

void ctlMonitor::Unregistered(const std::string& invoke_id) {
  // Another monitor opened since holds the protocol now: it keeps it.
  if (DTM() && DTM()->GetProperty("MonitorInvokeID").ToString() == invoke_id) {
    DTM()->SetProperty("MonitorInvokeID", std::string());
  }
}

void ctlMonitor::FirstAction() {
  InitList();
  WriteLanguageInfo(GetDtmContext()->GUIMan().Language(), LanguageSource::kRuntime);
}

void ctlMonitor::InitParamSite() {
  PageBase::InitParamSite();
  GetParamHelpCtl()->ZOrder(0);
}

void ctlMonitor::ApplyLanguage(std::int32_t language_id) {
  PageBase::ApplyLanguage(language_id);
  // Refilling after the base step makes GetText return the new language's texts for the blocks
  // that follow.
  FillPhraseTable(*GetDtmContext());
}

bool ctlMonitor::ReleaseParamSite() {
  ParamSite().Release();
  return true;
}

void ctlMonitor::SetLockState(bool enabled) {
  ParamSite().EnableInput(enabled);
}

void ctlMonitor::IPrivateGUI_SetLanguage(std::int32_t language_id) {
  // A language change before initialisation is neither applied nor recorded.
  if (!Initialised()) return;
  ApplyLanguage(language_id);
  // Texts reread after a change of the data (the actuator type) are no
  // language change: the protocol records none.
  if (GetDtmContext()->GUIMan().RefreshingTexts()) return;
  WriteLanguageInfo(language_id, LanguageSource::kRuntime);
}

void ctlMonitor::LocaleChanged(std::int32_t primary_language) {
  ApplyLanguage(primary_language);
  // The block records the primary id of the ambient locale, not the id passed in.
  WriteLanguageInfo(LangSupp::PrimaryLangId(AmbientLocaleID()), LanguageSource::kLocale);
}

void ctlMonitor::InitList() {
  AddListLine(std::string(kApplicationTitle) + " Version " + std::to_string(kVersionMajor) + "." +
              std::to_string(kVersionMinor) + "." + std::to_string(kVersionRevision));
}

void ctlMonitor::WriteLanguageInfo(std::int32_t language_id, LanguageSource source) {
  // A frame that changes its language tells the runtime and the pages'
  // locale both: the second of the two is the same change, and the
  // protocol records it once. Each source on its own is recorded every time.
  const std::int32_t primary = LangSupp::PrimaryLangId(language_id);
  // Example: a runtime change to primary 7 writes a block and records kRuntime and 7. A locale
  // change to 7 right after is skipped and resets the source to kNone, so a further locale change
  // to 7 is written again. Two runtime changes to the same primary are both written.
  const bool told_already = recorded_source_ != LanguageSource::kNone && source != recorded_source_ &&
                            primary == recorded_primary_;
  recorded_source_ = told_already ? LanguageSource::kNone : source;
  recorded_primary_ = primary;
  if (told_already) return;
  runtime::DTMContext& context = *GetDtmContext();
  MonitorHeading(GetText("Language") + " (" + context.SystemTag() + ")");
  MonitorLine(GetText("Language-ID = ") + std::to_string(language_id));
  MonitorLine(GetText("Primary language ID = ") + std::to_string(LangSupp::PrimaryLangId(language_id)));
  MonitorLine(GetText("Secondary language ID = ") + std::to_string(LangSupp::SubLangId(language_id)));
}

std::filesystem::path ctlMonitor::DefaultLogFile() const {
  const runtime::Services* services = GetServices();
  // Without services the folder is empty and the name stays relative, so it resolves against the
  // current directory when written.
  const std::filesystem::path folder = services ? services->install_folder : std::filesystem::path();
  return folder / (std::string(kLibraryName) + ".LOG");
}

void ctlMonitor::Save() {
  runtime::DTMContext* context = GetDtmContext();
  if (!context) return;
  // The private dialog setting chooses between asking for a file and saving to DefaultLogFile
  // without asking.
  const bool chosen = context->PrivateDialogEnabled();
  std::filesystem::path file;
  if (chosen) {
    comdlg_save_->SetFlags(kSaveFlags);
    try {
      comdlg_save_->ShowSave();
    } catch (const com::ComError&) {
      return;  // cancelled: nothing is written
    }
    file = comdlg_save_->FileName();
  } else {
    file = DefaultLogFile();
  }
  std::string contents;
  // Each line is converted and ended with CR LF, the last one included; an empty protocol gives an
  // empty file.
  for (const std::string& line : lines_) contents += ToCp1252(line) + "\r\n";
  // The user hears that the protocol was saved only once it was, and why
  // it was not otherwise.
  try {
    win::ReplaceFileAtomically(file, contents);
  } catch (const com::ComError& error) {
    // The flag stays set for the page's life, even after a later save succeeds.
    save_failed_ = true;
    context->MessageBox(LanguageHelpers::GetLangText(*context, "protocol_not_saved", file.string(),
                                                     error.Description()),
                        runtime::kStyleOkStop);
    return;
  }
  // Only a save to the default file is confirmed; a save to a file picked in the dialog gets no
  // message.
  if (!chosen) {
    context->MessageBox(LanguageHelpers::GetLangText(*context, "protocol_saved", file.string()),
                        runtime::kStyleOkInformation);
  }
}

// ---- The protocol ------------------------------------------------------------------------------

std::shared_ptr<ctlMonitor> ctlMonitor::Find(runtime::DTMContext& context) {
  const com::ObjectPtr dtm = context.DTM();
  if (!dtm) return nullptr;
  const std::string id = dtm->GetProperty("MonitorInvokeID").ToString();
  // An id that names no GUI object, or one that is no monitor, gives nullptr.
  return std::dynamic_pointer_cast<ctlMonitor>(context.GUIMan().GetGUIObject(id));
}

std::string ctlMonitor::GetText(const std::string& phrase) const {
  const auto it = texts_.find(Lower(phrase));
  return it == texts_.end() ? std::string() : it->second;
}

void ctlMonitor::FillPhraseTable(runtime::DTMContext& context) {
  texts_.clear();
  for (const Phrase& p : kPhrases) {
    const com::Variant text = context.Dictionary().GetValue("keys", p.key, "text");
    // A key the dictionary lacks is stored as "", so GetText returns "" for it just as for an
    // unknown phrase.
    texts_[Lower(p.phrase)] = text.IsEmpty() ? std::string() : text.ToString();
  }
}

void ctlMonitor::Clear() {
  lines_.clear();
  // Resets the scroll position to the first line.
  top_index_ = 0;
}

void ctlMonitor::KeepBounded() {
  // Normal appends never reach this bound, because AddListLine keeps at most kMaxLines; only
  // MonitorHexDump can pile lines past it.
  if (lines_.size() <= kSafetyLines) return;
  // Example: 30001 lines lose the first 28001, leaving the last 2000 with top_index_ 1999.
  lines_.erase(lines_.begin(), lines_.end() - static_cast<std::ptrdiff_t>(kMaxLines));
  top_index_ = lines_.size() - 1;
}

void ctlMonitor::AddListLine(const std::string& text) {
  lines_.push_back(text);
  if (lines_.size() > kMaxLines) lines_.pop_front();
  top_index_ = lines_.size() - 1;
  KeepBounded();
}

void ctlMonitor::MonitorLine(const std::string& text, const std::optional<com::Variant>& previous_line,
                             const std::optional<com::Variant>& follow_line) {
  // Example: text "" adds one blank line and nothing else, "a\r\nb" adds "a" and "b", and "a\r\n"
  // adds only "a", since a trailing CR LF leaves nothing more. A lone "\n" is no break.
  if (previous_line.has_value() || text.empty()) AddListLine("");
  std::string rest = text;
  while (!rest.empty()) {
    const std::size_t at = rest.find("\r\n");
    if (at == std::string::npos) {
      AddListLine(rest);
      rest.clear();
    } else {
      AddListLine(rest.substr(0, at));
      rest.erase(0, at + 2);
    }
  }
  if (follow_line.has_value()) AddListLine("");
}

void ctlMonitor::MonitorHeading(const std::string& heading, const std::optional<std::string>& fill) {
  const std::string unit = fill.value_or("-");
  // Only the fill's first character makes the lead of four, e.g. "=-" gives "====".
  const std::string first(com::Utf8Prefix(unit, 1));
  std::string lead;
  for (int i = 0; i < 4; ++i) lead += first;
  std::string trailer;
  // Widths count characters, not bytes ("Gerätezustand" is 13 wide).
  const long repeats =
      static_cast<long>(kHeadingWidth) - 4 - static_cast<long>(com::Utf8Length(heading)) - 2;
  for (long i = 0; i < repeats; ++i) trailer += unit;
  // The variant counts only by presence: the heading is preceded by a blank line.
  MonitorLine(lead + " " + heading + " " + trailer, com::Variant(std::int16_t{1}));
}

void ctlMonitor::MonitorSection(const std::string& heading, const std::string& instance_id,
                                bool ifdt, const std::optional<std::string>& fill) {
  MonitorHeading(std::string(ifdt ? "IFDT: " : "DTM: ") + heading + " (" + instance_id + ")",
                 fill);
}

void ctlMonitor::MonitorAdd(const std::string& text) {
  if (lines_.empty()) {
    throw com::ComError(com::vb::kSubscriptOutOfRange, "The protocol has no line to extend",
                        "ctlMonitor");
  }
  // The joined text is not split at CR LF, unlike MonitorLine.
  lines_.back() += " " + text;
}

void ctlMonitor::MonitorHexDump(const std::string& caption, const com::ByteArray& bytes) {
  // Sixteen bytes a line, each followed by a blank; later lines indented
  // under the first.
  const std::span<const std::uint8_t> all(bytes);
  // Example: 20 bytes give two lines, 16 bytes after the caption and 4 more indented by the
  // caption's character count plus one. No bytes give no line.
  for (std::size_t i = 0; i < all.size(); i += 16) {
    const auto row = all.subspan(i, std::min<std::size_t>(16, all.size() - i));
    // Lines are pushed directly, so kMaxLines is not applied and top_index_ stays where it was.
    lines_.push_back((i == 0 ? caption + " " : std::string(com::Utf8Length(caption) + 1, ' ')) +
                     com::HexBytes(row, " ") + " ");
  }
  // Dumps neither scroll nor let lines go; only the safety bound holds.
  KeepBounded();
}

}  // namespace dtm
