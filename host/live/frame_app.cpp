#include "host/live/frame_app.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "component/datamodel/data_element.h"
#include "host/frame/browsers.h"
#include "host/frame/file_storage.h"
#include "host/frame/function_list.h"
#include "host/frame/host_shell.h"
#include "host/frame/page_host.h"
#include "host/frame/page_open.h"
#include "host/frame/page_steps.h"
#include "host/live/frame_state.h"
#include "host/live/frame_words.h"
#include "host/live/name_check.h"
#include "host/render/html_render.h"
#include "host/session/listing.h"
#include "host/session/session.h"
#include "platform/com/error.h"
#include "platform/com/property_bag.h"
#include "platform/controls/web_browser.h"
#include "platform/forms/common_dialog.h"
#include "platform/forms/controls.h"
#include "platform/forms/state.h"
#include "platform/runtime/context.h"
#include "platform/win/atomic_file.h"

namespace dtm::live {
namespace {

// Each transaction takes line time, as on a real line: a page that polls
// for a span of time (an output test's watch) sees it pass.
constexpr std::chrono::milliseconds kLineTime{100};
// The function document's states.
constexpr std::int32_t kStateOn = 4;
constexpr std::int32_t kStateHidden = 8;

using Function = FrameState::Function;

// What a handler found wrong with the request: its status and message.
struct Refusal {
  int status;
  std::string message;
};

std::optional<long long> Whole(const std::string& text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

const std::string& Param(const ApiRequest& request, const std::string& name) {
  const auto it = request.params.find(name);
  if (it == request.params.end()) throw Refusal{400, "the request wants " + name + "="};
  return it->second;
}

std::optional<std::string> OptionalParam(const ApiRequest& request, const std::string& name) {
  const auto it = request.params.find(name);
  if (it == request.params.end()) return std::nullopt;
  return it->second;
}

long long NumberParam(const ApiRequest& request, const std::string& name) {
  const std::string& text = Param(request, name);
  const auto number = Whole(text);
  if (!number) throw Refusal{400, name + "=" + text + " is no number"};
  return *number;
}

// {"ok":true} followed by the members of `fields`.
ApiResponse Ok(const Json& fields = Json::object()) {
  Json body{{"ok", true}};
  for (const auto& [name, value] : fields.items()) body[name] = value;
  return JsonAnswer(body);
}

// The file as the user is told of it: a name without folder lies in the
// folder the program was started from, which the browser does not show.
std::filesystem::path Shown(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(file, error);
  return error ? file : whole.lexically_normal();
}

// What tells a file written from the one that was there: a file replaced
// whole is another file, one written in place has another change time or
// size. nullopt while there is none.
using FileStamp = std::tuple<dev_t, ino_t, time_t, long, off_t>;
std::optional<FileStamp> StampOf(const std::filesystem::path& file) {
  struct stat seen {};
  if (::stat(file.c_str(), &seen) != 0) return std::nullopt;
  return FileStamp{seen.st_dev, seen.st_ino, seen.st_ctim.tv_sec, seen.st_ctim.tv_nsec, seen.st_size};
}

}  // namespace

struct FrameApp::Impl {
  struct Tab {
    std::unique_ptr<frame::PageHost> host;
    std::size_t failures_told = 0;   // on the error stream
    std::size_t failures_listed = 0;  // in the notices
  };
  // An upload or download the frame started, until its end's notice.
  struct Pending {
    std::string id;      // its invoke id, also its process's
    std::string notice;  // "UploadFinished", "DownloadFinished"
    bool download = false;
  };
  // A line of the notices' list, in the order things happened.
  struct Entry {
    bool error = false;
    std::string text;
  };

  host::Session& session;
  LiveMessages& messages;
  std::optional<std::filesystem::path> profile;
  bool offline;
  std::optional<std::filesystem::path> file;
  std::int32_t language;
  // The pages' save dialogs, answered by the person; declared before the
  // tabs, so that it outlives their pages.
  class SaveAnswers final : public forms::FileDialogAnswerer {
   public:
    explicit SaveAnswers(Impl& impl) : impl_(impl) {}
    std::optional<std::string> AnswerSave(const forms::CommonDialog& dialog) override {
      return impl_.AnswerSave(dialog);
    }

   private:
    Impl& impl_;
  };
  SaveAnswers save_answers{*this};
  // The file a page's save dialog was last answered with, and how it was
  // before the page wrote it.
  struct PageSave {
    std::filesystem::path file;
    std::optional<FileStamp> before;
  };
  std::optional<PageSave> page_save;
  std::vector<Tab> tabs;  // in opening order
  std::string active;     // the invoke id of the tab shown; "" for none
  std::uint32_t opened = 0;
  std::size_t transfers = 0;
  std::vector<Pending> pending;
  // The transfers a page started on the user's request, until they end.
  std::vector<runtime::CommMan::TransferId> page_transfers;
  std::string page_title;  // of the page that started them
  std::uint64_t version = 0;
  std::vector<Entry> entries;
  std::size_t reports_seen = 0;
  std::vector<std::string> past_failures;  // of the pages closed or refused
  int handling = 0;  // POSTs being handled (one waits in a box for the next)
  std::function<std::shared_ptr<controls::PrintEngine>()> print_engine;
  // The frame's own folder of the previews and PDFs its pages' browsers
  // write; made when first needed, removed when the frame stops.
  std::filesystem::path print_folder;

  explicit Impl(const FrameAppSetup& setup)
      : session(*setup.session),
        messages(*setup.messages),
        profile(setup.device_profile),
        offline(setup.offline),
        file(setup.file),
        language(setup.session->Language()),
        print_engine(setup.print_engine) {}

  ~Impl() { RemovePrintFolder(); }

  // "" when no folder can be made.
  std::filesystem::path PrintFolder() {
    if (!print_folder.empty()) return print_folder;
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "vd4625_frame_XXXXXX").string();
    if (!error && ::mkdtemp(pattern.data()) != nullptr) print_folder = pattern;
    return print_folder;
  }

  void RemovePrintFolder() {
    if (print_folder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(print_folder, ignored);
    print_folder.clear();
  }

  // What a person's step made the page's browsers do, in the notices.
  void TellBrowserNews(frame::PageHost& host, const std::vector<frame::BrowserMarks>& before) {
    const frame::BrowserNews news = frame::NewsSince(host, before);
    if (news.rebuilt) Told(DocumentLine(DocumentEvent::kRebuilt, language));
    for (const auto& png : news.previewed) Told(DocumentLine(DocumentEvent::kPreviewed, language, png));
    for (const auto& pdf : news.printed) Told(DocumentLine(DocumentEvent::kPrinted, language, pdf));
    if (news.unavailable) Told(frame::PrintingUnavailable(Context()));
    if (news.failed) entries.push_back({true, DocumentLine(DocumentEvent::kFailed, language)});
  }

  // The file a tab's browser control shows, or the picture or PDF it made
  // of it: only what the browser holds now, never a path from the request.
  ApiResponse Document(const ApiRequest& request) {
    frame::PageHost& host = *TabOf(request).host;
    const std::string& name = Param(request, "control");
    const std::string& part = Param(request, "part");
    controls::WebBrowser* browser = nullptr;
    for (controls::WebBrowser* b : frame::BrowsersOf(host)) {
      if (b->Name() == name) browser = b;
    }
    if (!browser) throw Refusal{404, "no browser " + name};
    ApiResponse response;
    std::filesystem::path path;
    if (part == "page") {
      path = browser->LocationURL().empty() ? std::filesystem::path() : browser->ShownFile();
      response.content_type = "text/html; charset=utf-8";
      // Shown as a document of no origin: no script runs, nothing is fetched.
      response.headers.emplace_back("Content-Security-Policy",
                                    "sandbox; default-src 'none'; style-src 'unsafe-inline'; img-src data:");
    } else if (part == "preview") {
      path = browser->Previewed();
      response.content_type = "image/png";
    } else if (part == "pdf") {
      path = browser->Printed();
      response.content_type = "application/pdf";
      response.headers.emplace_back("Content-Disposition",
                                    "inline; filename=\"" + path.filename().string() + "\"");
    } else {
      throw Refusal{400, "part= is page, preview or pdf"};
    }
    if (path.empty()) throw Refusal{404, "the browser " + name + " has no " + part};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Refusal{404, "the browser's " + part + " is gone"};
    response.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return response;
  }

  runtime::DTMContext& Context() { return session.Context(); }
  std::string DtmName() {
    const auto& model = Context().DataModel();
    return model ? model->IPrivateDataModel_DTMName() : std::string();
  }
  std::int32_t Locale() const { return host::LocaleIdOfLanguage(language); }
  bool Online() { return Context().CommMan().Communication() != nullptr; }

  Tab* FindTab(const std::string& id) {
    for (Tab& tab : tabs) {
      if (tab.host->InvokeId() == id) return &tab;
    }
    return nullptr;
  }
  Tab& TabOf(const ApiRequest& request) {
    const std::string& id = Param(request, "tab");
    Tab* tab = FindTab(id);
    if (!tab) throw Refusal{404, "no tab " + id};
    return *tab;
  }
  Tab* Active() { return active.empty() ? nullptr : FindTab(active); }

  // The functions the DTM offers now, in the document's order; hidden
  // ones are left out, and their numbers go to `hidden`.
  std::vector<Function> Functions(std::vector<std::int32_t>* hidden = nullptr) {
    std::vector<Function> functions;
    for (const frame::FunctionEntry& entry : frame::FunctionList(session.Dtm())) {
      if (entry.state == kStateHidden) {
        if (hidden) hidden->push_back(entry.id);
        continue;
      }
      functions.push_back({entry.id, entry.text, entry.state == kStateOn});
    }
    return functions;
  }

  // A tab's title: its function's text, else its function's number, in
  // words; never its page's class.
  std::string TitleOf(const frame::PageHost& host, const std::vector<Function>& functions) {
    for (const Function& f : functions) {
      if (f.id == host.FunctionId() && !f.text.empty()) return f.text;
    }
    return FunctionWords(host.FunctionId(), language);
  }
  std::string TitleOf(const frame::PageHost& host) { return TitleOf(host, Functions()); }

  render::PageView ViewOf(frame::PageHost& host) {
    return frame::PageViewOf(host, TitleOf(host));
  }

  void ListFailures(Tab& tab) {
    const std::vector<std::string> failures = tab.host->Failures();
    for (; tab.failures_listed < failures.size(); ++tab.failures_listed) {
      entries.push_back({true, failures[tab.failures_listed]});
    }
  }

  // The notices' list catches up: the reports, the pages' failures and the
  // ends of the transfers the frame started, each told in words. The FDT
  // notices themselves stay in the frame's log.
  void SyncNotices() {
    const auto& reports = messages.Reports();
    for (; reports_seen < reports.size(); ++reports_seen) entries.push_back({true, reports[reports_seen]});
    for (Tab& tab : tabs) ListFailures(tab);
    const auto& log = session.Container().Log();
    for (auto it = pending.begin(); it != pending.end();) {
      using Notice = frame::FrameContainerStandIn::Notice;
      const auto end = std::find_if(log.begin(), log.end(), [&](const Notice& n) {
        return n.name == it->notice && !n.arguments.empty() && n.arguments[0] == it->id;
      });
      if (end == log.end()) {
        ++it;
        continue;
      }
      const bool ended_well = end->arguments.size() > 1 && end->arguments[1] == "true";
      const std::vector<runtime::ProcessResult> results = Context().CommMan().GetResults(it->id);
      bool write_protected = it->download && Context().CommMan().WriteProtected();
      for (const runtime::ProcessResult& result : results) {
        if (!it->download || !result.Element) continue;
        const std::int32_t flags = result.Element->IPrivateDataElement_StatusFlags();
        if (flags::IsWriteProtected(flags)) write_protected = true;
      }
      const host::Listing listing = host::ListResults(Context(), results, language, it->download);
      const Outcome outcome = TransferOutcome(listing, it->download, ended_well, write_protected, language);
      entries.push_back({outcome.error, outcome.text});
      // Told once: a frame that runs for weeks keeps no transfer's results.
      Context().CommMan().ClearResults(it->id);
      it = pending.erase(it);
    }
  }

  void Told(const std::string& line) { entries.push_back({false, line}); }

  bool PageTransferRuns() {
    const auto queued = Context().CommMan().QueuedTransfers();
    std::erase_if(page_transfers, [&](runtime::CommMan::TransferId id) {
      return std::none_of(queued.begin(), queued.end(), [&](const auto& t) { return t.id == id; });
    });
    return !page_transfers.empty();
  }

  bool Busy() { return !pending.empty() || PageTransferRuns(); }

  // What runs and how far it got; nothing when nothing runs.
  std::optional<FrameState::Progress> Progress() {
    const auto queued = Context().CommMan().QueuedTransfers();
    FrameState::Progress progress;
    if (!pending.empty()) {
      const Pending& first = pending.front();
      progress.what = first.download ? "download" : "upload";
      for (const auto& t : queued) {
        if (t.process_id == first.id) {
          progress.done = t.done;
          progress.queued = t.queued;
        }
      }
    } else if (PageTransferRuns()) {
      progress.what = "page";
      progress.title = page_title;
      for (const auto& t : queued) {
        if (std::find(page_transfers.begin(), page_transfers.end(), t.id) != page_transfers.end()) {
          progress.done += t.done;
          progress.queued += t.queued;
        }
      }
    } else {
      return std::nullopt;
    }
    return progress;
  }

  // The pages' failures not yet told go to the error stream, as the other
  // commands tell them.
  void TellFailures() {
    for (Tab& tab : tabs) {
      const std::vector<std::string> failures = tab.host->Failures();
      for (; tab.failures_told < failures.size(); ++tab.failures_told) {
        session.Err() << "vd4625: " << failures[tab.failures_told] << '\n';
      }
    }
  }

  void KeepFailures(Tab& tab) {
    ListFailures(tab);
    const std::vector<std::string> failures = tab.host->Failures();
    for (std::size_t i = tab.failures_told; i < failures.size(); ++i) {
      session.Err() << "vd4625: " << failures[i] << '\n';
    }
    past_failures.insert(past_failures.end(), failures.begin(), failures.end());
  }

  FrameState State() {
    SyncNotices();
    FrameState state;
    state.version = version;
    state.german = language == 7;
    state.online = Online();
    state.busy = Busy();
    state.functions = Functions(&state.hidden);
    state.failures = past_failures;
    for (const Tab& tab : tabs) {
      const frame::PageHost& host = *tab.host;
      // A page whose function needs the device, while none is connected.
      const bool needs_device =
          !state.online && std::none_of(state.functions.begin(), state.functions.end(), [&](const Function& f) {
            return f.id == host.FunctionId() && f.enabled;
          });
      state.tabs.push_back({host.InvokeId(), host.FunctionId(), TitleOf(host, state.functions), needs_device});
      const std::vector<std::string> own = host.Failures();
      state.failures.insert(state.failures.end(), own.begin(), own.end());
    }
    state.active = active;
    if (const LiveMessages::Dialog* dialog = messages.Open()) {
      // A box the component gave no title carries the DTM's name, as the
      // system's boxes carry their program's; its buttons speak the user's language.
      FrameState::Dialog shown{dialog->id,    dialog->text, dialog->title.empty() ? DtmName() : dialog->title,
                               dialog->style, {},           dialog->default_button,
                               dialog->file};
      for (const LiveMessages::Button& button : dialog->buttons) {
        shown.buttons.push_back({button.id, ButtonLabel(button.id, language)});
      }
      state.dialog = std::move(shown);
    }
    if (file) state.file = Shown(*file).string();
    state.progress = Progress();
    for (const Entry& entry : entries) state.notices.push_back({entry.error, entry.text});
    return state;
  }

  ApiResponse PageFragment(const ApiRequest& request) {
    ApiResponse response;
    response.content_type = "text/html; charset=utf-8";
    response.body = render::RenderLiveFragment(ViewOf(*TabOf(request).host));
    return response;
  }

  // ---- the pages ----

  ApiResponse OpenFunction(const ApiRequest& request) {
    const std::string& text = Param(request, "function");
    const auto number = Whole(text);
    if (!number) throw Refusal{400, "function=" + text + " is no number"};
    const bool known = *number >= std::numeric_limits<std::int32_t>::min() &&
                       *number <= std::numeric_limits<std::int32_t>::max();
    if (!known) throw Refusal{404, "the DTM offers no function " + text};
    OpenPage(static_cast<std::int32_t>(*number));
    return Ok({{"tab", JsonText(active)}});
  }

  // What the frame gives a page's controls: its browsers print with the
  // installed headless browser; its save dialogs ask the person.
  // A page's browsers print with the installed browser (or the one the
  // frame was given) into the frame's own folder, a file per page.
  frame::PageEquipment Equipment() {
    frame::PageEquipment equipment;
    equipment.print_engine = [this] {
      return print_engine ? print_engine() : controls::ChromiumPrintEngine::Find(session.Loop().GetClock());
    };
    equipment.print_target = [this](const frame::PageHost& host) {
      const std::filesystem::path folder = PrintFolder();
      return folder.empty() ? folder : folder / ("documentation-" + host.InvokeId() + ".pdf");
    };
    equipment.save_dialogs = &save_answers;
    return equipment;
  }

  // A page's save dialog, asked of the person as the frame asks for its
  // own file; a cancel writes nothing, and the notices say so.
  std::optional<std::string> AnswerSave(const forms::CommonDialog& dialog) {
    const std::optional<std::string> name =
        messages.AskFile(SavePrompt(dialog.Filter(), language), dialog.DialogTitle(), dialog.FileName());
    if (!name) {
      Told(NothingSavedLine(language));
      return std::nullopt;
    }
    // A bare name lies in the folder the frame was started from, which the
    // page is told in full.
    const std::filesystem::path chosen = Shown(*name);
    // A dialog that guards existing files asks before one is replaced, as
    // the system's own dialog does; No keeps the file.
    std::error_code ignored;
    if ((dialog.Flags() & forms::CommonDialog::kOverwritePrompt) != 0 &&
        std::filesystem::exists(chosen, ignored) &&
        messages.MessageBox(ReplaceQuestion(chosen, language),
                            runtime::kButtonsYesNo | runtime::kIconExclamation | runtime::kDefaultSecond,
                            dialog.DialogTitle()) != runtime::kIdYes) {
      Told(NothingSavedLine(language));
      return std::nullopt;
    }
    // The page writes once the dialog returns; the request tells of it
    // when it ends (TellPageSave).
    page_save = PageSave{chosen, StampOf(chosen)};
    return chosen.string();
  }

  // The file a page's save dialog named is told once the page wrote it;
  // where the page failed, its own message said so already.
  void TellPageSave() {
    if (!page_save) return;
    const PageSave save = *std::exchange(page_save, std::nullopt);
    const std::optional<FileStamp> now = StampOf(save.file);
    if (now && now != save.before) Told(PageSavedLine(save.file, language));
  }

  // Opens the page of function `id` as a new tab, which is shown.
  void OpenPage(std::int32_t id) {
    const std::string text = std::to_string(id);
    std::optional<Function> offered;
    for (const Function& f : Functions()) {
      if (f.id == id) offered = f;
    }
    if (!offered) throw Refusal{404, "the DTM offers no function " + text};
    if (!offered->enabled) {
      throw Refusal{409, PageRefusalLine(PageRefusal::kCannotOpenNow, offered->text, language)};
    }

    auto host = std::make_unique<frame::PageHost>(Context().GetServices().registry, opened);
    Tab* before = Active();
    if (before) before->host->ExitFocus();
    const frame::PageHost::Opened result = frame::OpenPage(
        *host, Context(), session.Dtm().shared_from_this(), id, Locale(), Equipment());
    if (result != frame::PageHost::Opened::kUnknownFunction &&
        result != frame::PageHost::Opened::kNotBuilt) {
      ++opened;
    }
    if (result != frame::PageHost::Opened::kOpened) {
      if (before) before->host->EnterFocus();
      if (result == frame::PageHost::Opened::kRefused) {
        Tab refused{std::move(host), 0};
        KeepFailures(refused);
        throw Refusal{409, PageRefusalLine(PageRefusal::kRefusedToOpen, offered->text, language)};
      }
      throw Refusal{404, "the page of function " + text + " is not built"};
    }
    active = host->InvokeId();
    tabs.push_back({std::move(host), 0});
  }

  ApiResponse CloseTab(const ApiRequest& request) {
    Tab& tab = TabOf(request);
    const std::string id = tab.host->InvokeId();
    if (!tab.host->Release()) {
      throw Refusal{409, PageRefusalLine(PageRefusal::kRefusedToClose, TitleOf(*tab.host), language)};
    }
    KeepFailures(tab);
    const auto at = std::find_if(tabs.begin(), tabs.end(),
                                 [&](const Tab& t) { return &t == &tab; });
    const std::size_t index = static_cast<std::size_t>(at - tabs.begin());
    tabs.erase(at);
    if (active == id) {
      // The frame shows the tab next to it, as tab strips do.
      active.clear();
      if (!tabs.empty()) {
        Tab& shown = tabs[std::min(index, tabs.size() - 1)];
        active = shown.host->InvokeId();
        shown.host->EnterFocus();
      }
    }
    return Ok();
  }

  ApiResponse SelectTab(const ApiRequest& request) {
    Tab& tab = TabOf(request);
    if (tab.host->InvokeId() == active) return Ok();
    if (Tab* before = Active()) before->host->ExitFocus();
    active = tab.host->InvokeId();
    tab.host->EnterFocus();
    return Ok();
  }

  // What a person does on a tab's page, taken as the command line takes
  // its steps; what the page refuses is 404 when the page lacks what the
  // event names, else 409.
  ApiResponse Event(const ApiRequest& request) {
    frame::PageHost& host = *TabOf(request).host;
    frame::PageAction action;
    action.target = Param(request, "control");
    const std::string& kind = Param(request, "kind");
    using K = frame::PageAction::Kind;
    if (kind == "click") {
      action.kind = K::kClick;
    } else if (kind == "set") {
      action.kind = K::kSet;
      action.text = Param(request, "value");
    } else if (kind == "key") {
      action.kind = K::kKey;
      const std::string& key = Param(request, "key");
      if (!frame::ParseKeyName(key, action.key_code, action.key_ascii, action.shift)) {
        throw Refusal{400, "unknown key " + key};
      }
    } else if (kind == "focus") {
      action.kind = K::kFocus;
    } else if (kind == "tab" || kind == "choose" || kind == "menu") {
      action.kind = kind == "tab" ? K::kTab : kind == "choose" ? K::kChoose : K::kMenu;
      const long long index = NumberParam(request, "index");
      if (index < 1 || index > 9999) throw Refusal{400, "index= counts from 1"};
      action.number = static_cast<std::size_t>(index);
    } else {
      throw Refusal{400, "unknown kind " + kind};
    }
    std::optional<frame::ChosenHit> chosen;
    const std::vector<frame::BrowserMarks> marks = frame::MarksOf(host);
    try {
      chosen = frame::TakeStep(host, action, TitleOf(host));
    } catch (const frame::StepRefused& refused) {
      throw Refusal{refused.reason == frame::StepRefused::Reason::kNotFound ? 404 : 409, refused.message};
    }
    TellBrowserNews(host, marks);
    Json answer = Json::object();
    if (const Json addresses = ShellRequests(); !addresses.empty()) answer["open"] = addresses;
    if (!chosen) return Ok(answer);
    // A search hit opens its function's page as a new tab, with the focus
    // on the hit's field.
    OpenPage(chosen->function);
    if (Tab* tab = Active()) frame::ShowChosenField(*tab->host, *chosen);
    answer["tab"] = JsonText(active);
    return Ok(answer);
  }

  // What the page asked the shell to open, told in the notices; the
  // addresses are returned for the person's browser to open in new tabs.
  Json ShellRequests() {
    Json addresses = Json::array();
    for (const frame::HostShell::Request& request : session.Shell().TakeRequests()) {
      const frame::RequestLine line = frame::RequestLineOf(request, true, language);
      entries.push_back({line.error, line.text});
      if (request.address) addresses.push_back(JsonText(request.target));
    }
    return addresses;
  }

  // ---- the frame's actions ----

  bool Connect() {
    session.Channel().SetTransactionLatency(kLineTime);
    if (!session.UseDevice(profile)) return false;
    session.Loop().RunUntilIdle();
    return true;
  }

  void Save(const std::filesystem::path& path) {
    com::MemoryPropertyBag bag;
    session.Dtm().Class_WriteProperties(bag);
    frame::FileStorage(path).Save(bag);
    session.Err() << "vd4625 frame: data set saved to " << path.string() << '\n';
  }

  // Why a save or load of `file` failed, in the user's language: what the
  // frame sees of the file and its folder names the common problems; any
  // other keeps the error's own text after the frame's words.
  std::string FileTrouble(const std::filesystem::path& target, bool writing, const com::ComError& error) {
    std::error_code ignored;
    const std::filesystem::path whole = Shown(target);
    const std::string& text = error.Description();
    const auto says = [&](int code) { return text.ends_with(std::string(": ") + std::strerror(code)); };
    FileProblem problem = FileProblem::kOther;
    if (text.ends_with(win::kForeignLinkRefused)) {
      // The link refused may lie further along the chain than the name given.
      const std::filesystem::path link = text.substr(0, text.size() - win::kForeignLinkRefused.size());
      return FileProblemWords(FileProblem::kForeignLink, writing, Shown(link), text, language);
    }
    if (says(ENOSPC) || says(EDQUOT)) {
      problem = FileProblem::kDiskFull;
    } else if (says(EACCES) || says(EPERM) || says(EROFS)) {
      problem = FileProblem::kNoPermission;
    } else if (says(ENOENT) || says(ENOTDIR)) {
      const bool folder = std::filesystem::is_directory(whole.parent_path(), ignored);
      problem = folder ? FileProblem::kFileMissing : FileProblem::kFolderMissing;
      // A file to be written need not exist; its folder must.
      if (writing && folder) problem = FileProblem::kOther;
    }
    return FileProblemWords(problem, writing, whole, text, language);
  }

  // The DTM asks for its changed data set to be kept (on its release).
  // True when the data set was saved.
  bool SaveRequested() {
    if (!file) {
      session.Err() << "vd4625 frame: the DTM asked to save its data set, but no file was "
                       "named (--load, or save with a file)\n";
      return false;
    }
    try {
      Save(*file);
      return true;
    } catch (const com::ComError& error) {
      session.Err() << "vd4625 frame: the data set was not saved: " << error.Description() << '\n';
      return false;
    }
  }

  // Each of the frame's actions ends with one line in the user's language:
  // a success goes to the notices, a failure is the refusal's message.
  ApiResponse FrameAction(const ApiRequest& request) {
    const std::string& action = Param(request, "action");
    if (action == "connect") {
      if (Online()) throw Refusal{409, EventLine(LineEvent::kAlreadyConnected, language)};
      bool connected = false;
      try {
        connected = Connect();
      } catch (const com::ComError& error) {
        throw Refusal{409, EventLine(LineEvent::kNotConnected, language, error.Description())};
      }
      if (!connected) throw Refusal{409, EventLine(LineEvent::kNotConnected, language)};
      Told(EventLine(LineEvent::kConnected, language));
      return Ok();
    }
    if (action == "disconnect") {
      if (!Online()) throw Refusal{409, EventLine(LineEvent::kNotOnline, language)};
      if (!session.Dtm().IDtm_PrepareToReleaseCommunication()) {
        throw Refusal{409, EventLine(LineEvent::kNotDisconnected, language)};
      }
      // As the shell's release: the disconnect's end reaches the DTM
      // before the communication is taken from it.
      session.Loop().RunUntil([&] { return !Context().CommMan().ConnectionOpen(); });
      session.Loop().RunUntilIdle();
      if (!session.Dtm().IDtm_ReleaseCommunication()) {
        throw Refusal{409, EventLine(LineEvent::kNotDisconnected, language)};
      }
      Told(EventLine(LineEvent::kDisconnected, language));
      return Ok();
    }
    if (action == "upload" || action == "download") {
      const bool download = action == "download";
      // Without a device there is nothing to transfer: the DTM is not asked.
      if (!Online()) throw Refusal{409, TransferNotConnected(download, language)};
      const std::string id = action + "-" + std::to_string(transfers + 1);
      const bool started = download ? session.Dtm().IDtmOnlineParameter_DownloadRequest(id, "")
                                    : session.Dtm().IDtmOnlineParameter_UploadRequest(id, "");
      if (!started) {
        // Which values keep a download from starting, so that the person can mend them.
        const std::vector<std::string> values =
            download ? host::InconsistentValues(Context(), language) : std::vector<std::string>();
        throw Refusal{409, values.empty() ? TransferNotStarted(download, language)
                                          : DownloadInconsistent(values, language)};
      }
      ++transfers;
      pending.push_back({id, download ? "DownloadFinished" : "UploadFinished", download});
      return Ok({{"invoke", JsonText(id)}});
    }
    if (action == "save") {
      const auto named = OptionalParam(request, "file");
      if ((!named || named->empty()) && !file) throw Refusal{400, NotSavedLine("", language)};
      if (const NameFault fault = named ? FaultOfName(*named) : NameFault::kNone; fault != NameFault::kNone) {
        throw Refusal{400, NotSavedLine(NameFaultWords(fault, language), language)};
      }
      const std::filesystem::path path = named && !named->empty() ? std::filesystem::path(*named) : *file;
      const bool over_loaded = file && Shown(path) == Shown(*file);
      try {
        Save(path);
      } catch (const com::ComError& error) {
        throw Refusal{409, NotSavedLine(FileTrouble(path, true, error), language)};
      }
      file = path;
      Told(SavedLine(Shown(path), over_loaded, language));
      return Ok({{"file", JsonText(path.string())}});
    }
    if (action == "load") {
      const std::string& name = Param(request, "file");
      if (name.empty()) throw Refusal{400, NotLoadedLine(NoFileNamed(language), language)};
      if (const NameFault fault = FaultOfName(name); fault != NameFault::kNone) {
        throw Refusal{400, NotLoadedLine(NameFaultWords(fault, language), language)};
      }
      if (!tabs.empty()) throw Refusal{409, NotLoadedLine("", language)};
      try {
        com::MemoryPropertyBag bag;
        frame::FileStorage(name).Load(bag);
        // The DTM judges the set before it takes it: a refused one changes nothing.
        session.Dtm().Class_ReadProperties(bag);
      } catch (const com::ComError& error) {
        throw Refusal{409, NotLoadedLine(FileTrouble(name, false, error), language)};
      }
      session.Loop().RunUntilIdle();
      file = name;
      Told(LoadedLine(Shown(name), language));
      return Ok({{"file", JsonText(name)}});
    }
    if (action == "language") {
      const std::string& value = Param(request, "value");
      if (value != "de" && value != "en") throw Refusal{400, "value= is de or en"};
      const std::int32_t id = value == "de" ? 7 : 9;
      if (!session.SetLanguage(id)) {
        throw Refusal{409, EventLine(LineEvent::kLanguageRefused, language)};
      }
      language = id;
      for (Tab& tab : tabs) {
        tab.host->SetLocale(Locale());
        frame::TellPrintingUnavailable(*tab.host, Context());
      }
      Told(EventLine(LineEvent::kLanguage, language));
      return Ok();
    }
    throw Refusal{400, "unknown action " + action};
  }

  ApiResponse AnswerBox(const ApiRequest& request) {
    const long long dialog = NumberParam(request, "dialog");
    const LiveMessages::Dialog* open = messages.Open();
    if (!open || dialog < 0 || static_cast<std::uint64_t>(dialog) != open->id) {
      throw Refusal{409, "no message box " + std::to_string(dialog) + " waits for its answer"};
    }
    // A file dialog's OK is the name given; its Cancel a button.
    if (const auto named = OptionalParam(request, "file")) {
      // Refused as the frame's own save refuses it; the dialog still waits.
      if (const NameFault fault = FaultOfName(*named); fault != NameFault::kNone) {
        throw Refusal{400, NameFaultWords(fault, language)};
      }
      if (!messages.AnswerFile(open->id, *named)) throw Refusal{400, "the message box asks for no file"};
      return Ok();
    }
    const long long button = NumberParam(request, "button");
    if (open->file && button == 1) throw Refusal{400, "the dialog wants file= with its OK"};
    if (!messages.Answer(open->id, static_cast<std::int32_t>(button))) {
      throw Refusal{400, "the message box has no button " + std::to_string(button)};
    }
    return Ok();
  }

  ApiResponse Post(const ApiRequest& request) {
    const std::string& path = request.path;
    using Handler = ApiResponse (Impl::*)(const ApiRequest&);
    static const std::pair<const char*, Handler> kPosts[] = {
        {"/api/open", &Impl::OpenFunction}, {"/api/close", &Impl::CloseTab},
        {"/api/select", &Impl::SelectTab},  {"/api/event", &Impl::Event},
        {"/api/frame", &Impl::FrameAction}, {"/api/answer", &Impl::AnswerBox}};
    Handler handler = nullptr;
    for (const auto& [name, h] : kPosts) {
      if (path == name) handler = h;
    }
    if (!handler) throw Refusal{404, "no request " + path};
    if (handler == &Impl::AnswerBox) return AnswerBox(request);
    if (messages.Open()) throw Refusal{409, "a message box waits for its answer"};
    // A request arrives inside another only while that one waits in a box.
    if (handling > 0) throw Refusal{409, "the frame is busy with another request"};
    ++handling;
    struct Done {
      int& count;
      ~Done() { --count; }
    } done{handling};
    // A transfer a page starts on the user's request shows as the frame's
    // progress until it ends; the passes a page repeats on its own do not.
    const bool on_page = handler == &Impl::OpenFunction || handler == &Impl::Event;
    std::vector<runtime::CommMan::TransferId> before;
    if (on_page) {
      for (const auto& t : Context().CommMan().QueuedTransfers()) before.push_back(t.id);
    }
    ApiResponse response;
    try {
      response = (this->*handler)(request);
    } catch (...) {
      TellPageSave();
      throw;
    }
    TellPageSave();
    if (on_page) {
      for (const auto& t : Context().CommMan().QueuedTransfers()) {
        if (std::find(before.begin(), before.end(), t.id) != before.end()) continue;
        page_transfers.push_back(t.id);
        // An event names its tab; an opened page is the one shown now.
        const auto named = request.params.find("tab");
        const Tab* tab = named != request.params.end() ? FindTab(named->second) : Active();
        if (tab) page_title = TitleOf(*tab->host);
      }
    }
    ++version;
    TellFailures();
    return response;
  }

  ApiResponse Handle(const ApiRequest& request) {
    try {
      if (request.method == "GET") {
        if (request.path == "/api/state") return StateResponse();
        if (request.path == "/api/page") return PageFragment(request);
        if (request.path == "/api/document") return Document(request);
        if (request.path == "/api/style") {
          ApiResponse response;
          response.content_type = "text/css; charset=utf-8";
          response.body = render::PageStyle();
          return response;
        }
        throw Refusal{404, "no request " + request.path};
      }
      if (request.method != "POST") throw Refusal{400, request.method + " is not asked for here"};
      return Post(request);
    } catch (const Refusal& refusal) {
      return ErrorResponse(refusal.status, refusal.message);
    } catch (const com::ComError& error) {
      return ErrorResponse(409, error.Description());
    } catch (const std::exception& error) {
      return ErrorResponse(500, error.what());
    }
  }

  ApiResponse StateResponse() { return JsonAnswer(StateJson(State())); }
};

FrameApp::FrameApp(const FrameAppSetup& setup) : impl_(std::make_unique<Impl>(setup)) {
  Impl& impl = *impl_;
  // The container answers the DTM whether the set was saved.
  impl.session.Container().SetSaveCallback([&impl](const std::string&) {
    impl.session.Container().SetSaveAnswer(impl.SaveRequested());
  });
}

FrameApp::~FrameApp() { impl_->session.Container().SetSaveCallback({}); }

bool FrameApp::Start() {
  // The DTM asks for its changed set to be saved when it is released: a
  // frame started on a file writes it back there, and says so at once.
  if (impl_->file) impl_->Told(SavedAtStopLine(Shown(*impl_->file), impl_->language));
  if (impl_->offline) return true;
  bool connected = false;
  try {
    connected = impl_->Connect();
  } catch (const com::ComError& error) {
    // A profile that cannot be read: the frame runs on, and may connect later.
    impl_->session.Err() << "vd4625 frame: " << error.Description() << '\n';
  }
  ++impl_->version;
  return connected;
}

ApiResponse FrameApp::Handle(const ApiRequest& request) { return impl_->Handle(request); }

std::string FrameApp::View() {
  std::string view = JsonAnswer(StateJson(impl_->State())).body;
  if (Impl::Tab* shown = impl_->Active()) {
    view += '\n';
    view += render::RenderLiveFragment(impl_->ViewOf(*shown->host));
  }
  return view;
}

bool FrameApp::Shutdown() {
  Impl& impl = *impl_;
  impl.messages.CloseAll();
  bool in_order = true;
  // Every page first, in tab order; one that refuses stays, and the DTM's
  // own release will tell.
  for (auto it = impl.tabs.begin(); it != impl.tabs.end();) {
    if (it->host->Release()) {
      impl.KeepFailures(*it);
      it = impl.tabs.erase(it);
    } else {
      impl.session.Err() << "vd4625 frame: " << it->host->ProgId() << " refused to be released\n";
      in_order = false;
      ++it;
    }
  }
  impl.active = impl.tabs.empty() ? "" : impl.tabs.front().host->InvokeId();
  ++impl.version;
  // The previews and PDFs go with the pages that made them.
  impl.RemovePrintFolder();
  return impl.session.Release() && in_order;
}

}  // namespace dtm::live
