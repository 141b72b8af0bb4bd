#include "host/cli/page_command.h"

#include <charconv>
#include <fstream>

#include "component/dtm/function_man.h"
#include "component/ui/framework/ctl_monitor.h"
#include "host/cli/read_command.h"
#include "host/frame/browsers.h"
#include "host/frame/function_list.h"
#include "host/frame/host_shell.h"
#include "host/frame/page_host.h"
#include "host/frame/page_open.h"
#include "host/frame/page_steps.h"
#include "host/render/html_render.h"
#include "host/render/text_render.h"
#include "host/session/exit_status.h"
#include "host/session/listing.h"
#include "host/session/session.h"
#include "platform/com/error.h"
#include "platform/controls/web_browser.h"
#include "platform/forms/common_dialog.h"
#include "platform/forms/user_control.h"
#include "platform/runtime/context.h"

namespace dtm::host {
namespace {

// A page that keeps a timer running (a cyclic measurement) never leaves the
// loop idle; after this much device time it is shown as it stands.
constexpr std::chrono::minutes kSettleLimit{2};
constexpr std::chrono::milliseconds kLineTime{100};

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::optional<long long> Whole(const std::string& text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The longest wait a step may ask for: beyond it a page's timers and the
// device's time would overrun what the loop's clock can hold.
constexpr long long kLongestWaitMs = 24LL * 3600 * 1000;

enum class WaitParse { kTaken, kMalformed, kTooLong };

WaitParse ParseWait(const std::string& text, FrameStep& step) {
  const std::size_t digits = text.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string::npos) return WaitParse::kMalformed;
  const std::string unit = text.substr(digits);
  long long factor = 0;
  if (unit == "ms") factor = 1;
  else if (unit == "s") factor = 1000;
  else if (unit == "min") factor = 60 * 1000;
  else if (unit == "h") factor = 3600 * 1000;
  else return WaitParse::kMalformed;
  // Compared before multiplying: a number of any length is judged without
  // overflow (one too long for a whole number is beyond the limit anyway).
  const auto number = Whole(text.substr(0, digits));
  if (!number || *number > kLongestWaitMs / factor) return WaitParse::kTooLong;
  step.wait = std::chrono::milliseconds(*number * factor);
  return WaitParse::kTaken;
}

// The loop runs until nothing is pending, or for kSettleLimit of device time.
void Settle(Session& session) {
  loop::Clock& clock = session.Loop().GetClock();
  const loop::Clock::TimePoint end = clock.Now() + kSettleLimit;
  session.Loop().RunUntil([&] { return clock.Now() >= end; });
}

// A step that could not be done: what to tell and the exit status.
struct StepError {
  std::string message;
  int status;
};

// Waits for the frame's notice `name` about the request `invoke_id`.
bool AwaitNotice(Session& session, const std::string& name, const std::string& invoke_id) {
  auto notice = [&]() -> const frame::FrameContainerStandIn::Notice* {
    for (const auto& entry : session.Container().Log()) {
      if (entry.name == name && !entry.arguments.empty() && entry.arguments[0] == invoke_id) {
        return &entry;
      }
    }
    return nullptr;
  };
  session.Loop().RunUntil([&] { return notice() != nullptr; });
  const auto* end = notice();
  return end && end->arguments.size() > 1 && end->arguments[1] == "true";
}

// `chosen`: the search hit whose page is to take the open page's place.
void Perform(Session& session, frame::PageHost& host, const PageStep& step,
             std::size_t& requests, std::optional<frame::ChosenHit>& chosen) {
  if (const auto* action = std::get_if<frame::PageAction>(&step.what)) {
    try {
      chosen = frame::TakeStep(host, *action, host.ClassName());
    } catch (const frame::StepRefused& refused) {
      throw StepError{refused.message, exit_status::kUsage};
    }
    // The chosen hit's page settles as it opens.
    if (chosen) return;
    Settle(session);
    return;
  }
  const FrameStep& frame_step = std::get<FrameStep>(step.what);
  using K = FrameStep::Kind;
  switch (frame_step.kind) {
    case K::kWait: session.Loop().RunFor(frame_step.wait); return;
    case K::kUpload:
    case K::kDownload: {
      const bool download = frame_step.kind == K::kDownload;
      const std::string id =
          std::string(download ? "download-" : "upload-") + std::to_string(++requests);
      const bool started = download ? session.Dtm().IDtmOnlineParameter_DownloadRequest(id, "")
                                    : session.Dtm().IDtmOnlineParameter_UploadRequest(id, "");
      if (!started) {
        // Which values keep a download from starting, as `download` names them.
        if (download) {
          session.Messages().Flush();
          for (const std::string& line : InconsistentValues(session.Context(), 9)) {
            session.Err() << "vd4625 page: " << line << '\n';
          }
        }
        throw StepError{std::string("the DTM refused the ") + (download ? "download" : "upload"),
                        exit_status::kError};
      }
      AwaitNotice(session, download ? "DownloadFinished" : "UploadFinished", id);
      break;
    }
    case K::kLanguage:
      if (!session.SetLanguage(frame_step.language == "de" ? 7 : 9)) {
        throw StepError{"the DTM refused the language " + frame_step.language, exit_status::kError};
      }
      host.SetLocale(LocaleIdOfLanguage(session.Language()));
      frame::TellPrintingUnavailable(host, session.Context());
      break;
  }
  Settle(session);
}

// Where a print of the page goes: beside the HTML file asked for, else in
// the folder the program runs in; never into the temporary folder, where
// nobody looks and nothing removes it.
std::filesystem::path PrintTargetOf(const PageOptions& options) {
  if (!options.html) return std::filesystem::absolute("vd4625-documentation.pdf");
  std::filesystem::path pdf = std::filesystem::absolute(*options.html);
  return pdf.replace_extension("pdf");
}

// The frame gives a page's browser the installed headless browser to
// print with, a PDF where PrintTargetOf says.
frame::PageEquipment Equipment(Session& session, const PageOptions& options) {
  frame::PageEquipment equipment;
  equipment.print_engine = [&session, &options]() -> std::shared_ptr<controls::PrintEngine> {
    loop::Clock& clock = options.browser_clock ? *options.browser_clock : session.Loop().GetClock();
    return controls::ChromiumPrintEngine::Find(clock);
  };
  equipment.print_target = [&options](const frame::PageHost&) { return PrintTargetOf(options); };
  return equipment;
}

// The page's save dialogs, answered as the command line was told: with
// the file of --save-as, else not at all, which is told at once.
class SaveAnswers final : public forms::FileDialogAnswerer {
 public:
  SaveAnswers(Session& session, std::optional<std::filesystem::path> file)
      : session_(session), file_(std::move(file)) {}

  std::optional<std::string> AnswerSave(const forms::CommonDialog&) override {
    if (file_) return file_->string();
    unanswered_ = true;
    session_.Messages().Flush();
    session_.Err() << "vd4625 page: the page asked for a file to save to, and none was given "
                      "(--save-as FILE): nothing was saved\n";
    return std::nullopt;
  }
  // Whether a save dialog went unanswered.
  bool Unanswered() const { return unanswered_; }

 private:
  Session& session_;
  std::optional<std::filesystem::path> file_;
  bool unanswered_ = false;
};

// What the step did with the page's browsers that the text of the page
// does not show: told on the error stream; false when the browser failed.
bool TellBrowserNews(Session& session, frame::PageHost& host, const std::vector<frame::BrowserMarks>& before) {
  const frame::BrowserNews news = frame::NewsSince(host, before);
  // After the boxes the step showed, in the order it happened.
  if (news.unavailable || news.failed) session.Messages().Flush();
  if (news.unavailable) session.Err() << "vd4625 page: " << frame::PrintingUnavailable(session.Context()) << '\n';
  if (news.failed) session.Err() << "vd4625 page: the browser wrote no PDF or preview\n";
  return !news.failed;
}

render::PageView ViewOf(Session& session, frame::PageHost& host, std::size_t first_box) {
  render::PageView view = frame::PageViewOf(host, frame::FunctionName(session.Dtm(), host.FunctionId()));
  view.documents = frame::DocumentsOf(host);
  const auto& boxes = session.Messages().Boxes();
  for (std::size_t i = first_box; i < boxes.size(); ++i) {
    view.boxes.push_back({boxes[i].text, boxes[i].style, boxes[i].answer});
  }
  view.failures = host.Failures();
  return view;
}

}  // namespace

std::variant<PageStep, std::string> ParsePageStep(const std::string& text) {
  const std::vector<std::string> words = Words(text);
  if (words.empty()) return std::string("an empty step");
  const std::string& verb = words[0];
  const std::size_t arguments = words.size() - 1;
  using A = frame::PageAction::Kind;
  frame::PageAction action;
  // A step on the page, as parsed.
  const auto on_page = [&text](frame::PageAction parsed) -> std::variant<PageStep, std::string> {
    return PageStep{text, std::move(parsed)};
  };
  if (verb == "click" && arguments == 1) {
    action.kind = A::kClick;
    action.target = words[1];
    return on_page(action);
  }
  if (verb == "set" && arguments >= 1) {
    // The value is everything after "=", blanks included.
    const std::size_t after_verb = text.find("set") + 3;
    const std::string rest = text.substr(text.find_first_not_of(" \t", after_verb));
    const std::size_t equals = rest.find('=');
    if (equals == std::string::npos || equals == 0) return "'set' wants TARGET=VALUE";
    action.kind = A::kSet;
    action.target = rest.substr(0, equals);
    action.text = rest.substr(equals + 1);
    if (action.target.find_first_of(" \t") != std::string::npos) return "'set' wants TARGET=VALUE";
    return on_page(action);
  }
  if (verb == "key" && arguments == 2) {
    action.kind = A::kKey;
    action.target = words[1];
    if (!frame::ParseKeyName(words[2], action.key_code, action.key_ascii, action.shift)) {
      return "unknown key '" + frame::StepTextInMessage(words[2]) + "'";
    }
    return on_page(action);
  }
  if (verb == "menu" && arguments == 2) {
    const auto number = Whole(words[2]);
    if (!number || *number < 1 || *number > 99) return "'menu' wants a menu item number from 1";
    action.kind = A::kMenu;
    action.target = words[1];
    action.number = static_cast<std::size_t>(*number);
    return on_page(action);
  }
  if (verb == "tab" && (arguments == 1 || arguments == 2)) {
    const auto number = Whole(words.back());
    if (!number || *number < 1 || *number > 99) return "'tab' wants a tab number from 1";
    action.kind = A::kTab;
    if (arguments == 2) action.target = words[1];
    action.number = static_cast<std::size_t>(*number);
    return on_page(action);
  }
  if (verb == "search" && arguments >= 1) {
    // The text is everything after the verb, blanks inside included.
    const std::size_t after_verb = text.find("search") + 6;
    action.kind = A::kSearch;
    action.text = text.substr(text.find_first_not_of(" \t", after_verb));
    action.text.erase(action.text.find_last_not_of(" \t") + 1);
    return on_page(action);
  }
  if (verb == "choose" && arguments == 1) {
    const auto number = Whole(words[1]);
    if (!number || *number < 1 || *number > 9999) return "'choose' wants a hit number from 1";
    action.kind = A::kChoose;
    action.number = static_cast<std::size_t>(*number);
    return on_page(action);
  }
  using F = FrameStep::Kind;
  FrameStep frame_step;
  if (verb == "wait" && arguments == 1) {
    frame_step.kind = F::kWait;
    switch (ParseWait(words[1], frame_step)) {
      case WaitParse::kTaken: return PageStep{text, frame_step};
      case WaitParse::kTooLong: return std::string("'wait' waits 24h at most");
      case WaitParse::kMalformed: break;
    }
    return std::string("'wait' wants a time such as 500ms, 5s, 3min or 1h");
  }
  if ((verb == "upload" || verb == "download") && arguments == 0) {
    frame_step.kind = verb == "upload" ? F::kUpload : F::kDownload;
    return PageStep{text, frame_step};
  }
  if (verb == "language" && arguments == 1) {
    if (words[1] != "de" && words[1] != "en") return "'language' wants de or en";
    frame_step.kind = F::kLanguage;
    frame_step.language = words[1];
    return PageStep{text, frame_step};
  }
  for (const char* known : {"click", "set", "key", "tab", "wait", "upload", "download", "language",
                            "search", "choose", "menu"}) {
    if (verb == known) return "wrong arguments for '" + verb + "'";
  }
  return "unknown step '" + frame::StepTextInMessage(verb) + "'";
}

int RunPage(Session& session, const PageOptions& options, std::ostream& out) {
  if (!options.offline) {
    device::TransactionObserver trace;
    if (options.trace) {
      trace = [&session](const runtime::HartRequest& request,
                         const runtime::HartResponse& response) {
        session.Err() << TraceLine(request) << '\n' << TraceLine(response) << '\n';
      };
    }
    // Each transaction takes device time, as on a real line: a page that
    // polls for a span of time (an output test's watch) would otherwise
    // never see it pass.
    session.Channel().SetTransactionLatency(kLineTime);
    if (!session.UseDevice(options.device_profile, trace)) return exit_status::kError;
    session.Loop().RunUntilIdle();
  }

  // What the device refused, left busy or did not answer from here on is
  // the page's run.
  const std::size_t unaccepted_before = session.Context().CommMan().UnacceptedResults();
  const std::size_t first_box = session.Messages().Boxes().size();
  const com::ObjectPtr dtm = session.Dtm().shared_from_this();
  // The answers outlive the pages they are given to.
  SaveAnswers save_answers(session, options.save_as);
  frame::PageEquipment equipment = Equipment(session, options);
  equipment.save_dialogs = &save_answers;
  std::unique_ptr<frame::PageHost> page;
  std::uint32_t opened = 0;
  // Opens the page of `function` in place of the one open; the exit
  // status when it did not open.
  auto open = [&](std::int32_t function) -> std::optional<int> {
    if (page && !page->Release()) {
      session.Err() << "vd4625 page: " << page->ProgId() << " refused to be released\n";
      return exit_status::kError;
    }
    page = std::make_unique<frame::PageHost>(session.Context().GetServices().registry, opened);
    frame::PageHost& host = *page;
    switch (frame::OpenPage(host, session.Context(), dtm, function, LocaleIdOfLanguage(session.Language()),
                            equipment)) {
      case frame::PageHost::Opened::kOpened: break;
      case frame::PageHost::Opened::kUnknownFunction:
      case frame::PageHost::Opened::kNotBuilt:
        session.Err() << "vd4625 page: the page of function " << function << " ("
                      << clsFunctionMan::PageClassOf(function) << ") is not built yet\n";
        return exit_status::kUsage;
      case frame::PageHost::Opened::kRefused:
        for (const std::string& failure : host.Failures()) session.Err() << "vd4625: " << failure << '\n';
        session.Err() << "vd4625 page: " << host.ProgId() << " refused to open\n";
        return exit_status::kError;
    }
    ++opened;
    Settle(session);
    return std::nullopt;
  };
  if (const std::optional<int> failed = open(options.function)) return *failed;

  // A step the page cannot take ends the run; a request the DTM refuses
  // is told and the steps go on, as they would in a frame.
  int status = exit_status::kOk;
  std::size_t requests = 0;
  for (const PageStep& step : options.steps) {
    std::optional<StepError> failed;
    std::optional<frame::ChosenHit> chosen;
    const std::vector<frame::BrowserMarks> marks = frame::MarksOf(*page);
    try {
      Perform(session, *page, step, requests, chosen);
      if (!chosen && !TellBrowserNews(session, *page, marks)) status = exit_status::kError;
    } catch (const StepError& error) {
      failed = error;
    } catch (const com::ComError& error) {
      failed = StepError{error.Description(), exit_status::kUsage};
    }
    // What the step asked the shell to open (the maker's page, the manual)
    // is told: a command line opens no browser.
    for (const frame::HostShell::Request& request : session.Shell().TakeRequests()) {
      session.Err() << "vd4625 page: " << frame::RequestLineOf(request, false, 9).text << '\n';
    }
    if (!failed && chosen) {
      if (const std::optional<int> refused = open(chosen->function)) {
        if (!page->IsOpen()) return *refused;
        status = *refused;
        break;
      }
      frame::ShowChosenField(*page, *chosen);
      continue;
    }
    if (!failed) continue;
    session.Messages().Flush();
    session.Err() << "vd4625 page: step '" << frame::StepTextInMessage(step.text)
                  << "': " << failed->message << '\n';
    if (failed->status == exit_status::kUsage) {
      status = exit_status::kUsage;
      break;
    }
    status = failed->status;
  }

  frame::PageHost& host = *page;
  if (status != exit_status::kUsage) {
    session.Messages().Flush();
    const render::PageView view = ViewOf(session, host, first_box);
    out << render::RenderText(view);
    if (options.html) {
      std::ofstream file(*options.html, std::ios::binary | std::ios::trunc);
      file << render::RenderHtml(view);
      file.close();
      if (!file) {
        session.Err() << "vd4625 page: cannot write " << options.html->string() << '\n';
        status = exit_status::kError;
      }
    }
    if (!view.failures.empty()) {
      for (const std::string& failure : view.failures) session.Err() << "vd4625: " << failure << '\n';
      status = exit_status::kError;
    }
    const auto* monitor = dynamic_cast<const ctlMonitor*>(&host.Form());
    if (monitor && monitor->SaveFailed()) status = exit_status::kError;
    if (save_answers.Unanswered()) status = exit_status::kError;
    if (status == exit_status::kOk &&
        session.Context().CommMan().UnacceptedResults() != unaccepted_before) {
      status = exit_status::kIncomplete;
    }
  }
  if (!host.Release()) {
    session.Err() << "vd4625 page: " << host.ProgId() << " refused to be released\n";
    if (status == exit_status::kOk) status = exit_status::kError;
  }
  return status;
}

}  // namespace dtm::host
