/*
 * Keeps the frame's message and file boxes as a stack of waiting dialogs that a page answers from
 * outside. Await pushes a dialog, announces the change and blocks in the supplied wait until the
 * newest dialog has an answer or CloseAll is called; only then is it erased and announced again.
 * Answer and AnswerFile act only on the newest unanswered dialog with a matching id, and Open
 * shows only that one. Boxes, file prompts, errors and reports are each written as one flushed
 * line to the log.
 */
#include "host/live/live_messages.h"

#include <algorithm>
#include <utility>

namespace dtm::live {
namespace {

bool Has(const LiveMessages::Dialog& dialog, std::int32_t button) {
  return std::any_of(dialog.buttons.begin(), dialog.buttons.end(),
                     [&](const LiveMessages::Button& b) { return b.id == button; });
}

// How a box is closed when the frame goes: Cancel where it has one.
std::int32_t ClosingAnswer(const LiveMessages::Dialog& dialog) {
  return Has(dialog, runtime::kIdCancel) ? runtime::kIdCancel : dialog.default_button;
}

}  // namespace

LiveMessages::LiveMessages(std::ostream& log, Wait wait, std::function<void()> changed)
    : log_(log), wait_(std::move(wait)), changed_(std::move(changed)) {}

std::vector<LiveMessages::Button> LiveMessages::ButtonsOf(std::int32_t style) {
  static const std::vector<std::vector<std::int32_t>> kSets = {
      {1}, {1, 2}, {3, 4, 5}, {6, 7, 2}, {6, 7}, {4, 2}};
  // The low four bits pick the set: style 0x23 gives set 3, {6, 7, 2}; style 0x07 gives set 7,
  // past the six sets, so set 0 is used.
  const auto set = static_cast<std::size_t>(style & 0xF);
  std::vector<Button> buttons;
  // An unknown set shows OK, as its default button says.
  for (const std::int32_t id : set < kSets.size() ? kSets[set] : kSets[0]) {
    buttons.push_back({id, runtime::ButtonName(id)});
  }
  return buttons;
}

void LiveMessages::Changed() {
  if (changed_) changed_();
}

std::int32_t LiveMessages::Ask(const std::string& text, std::int32_t style,
                               const std::string& title) {
  Dialog dialog;
  dialog.text = text;
  dialog.title = title;
  dialog.style = style;
  dialog.buttons = ButtonsOf(style);
  dialog.default_button = runtime::DefaultButton(style);
  // A default the set does not offer falls back to the set's first button, so Answer can always
  // match it.
  if (!Has(dialog, dialog.default_button)) dialog.default_button = dialog.buttons.front().id;
  return Await(std::move(dialog)).first;
}

std::pair<std::int32_t, std::string> LiveMessages::Await(Dialog dialog) {
  dialog.id = ++last_id_;
  // While closing, or with no way to wait, the dialog is never listed and gets its closing answer
  // at once.
  if (closing_ || !wait_) return {ClosingAnswer(dialog), ""};

  const std::uint64_t id = dialog.id;
  open_.push_back({std::move(dialog), 0, ""});
  Changed();
  // The entry is looked up again by id, because dialogs pushed and erased inside the wait can move
  // it within the vector, and a kept reference could dangle.
  auto mine = [this, id]() -> Waiting& {
    return *std::find_if(open_.begin(), open_.end(),
                         [&](const Waiting& w) { return w.dialog.id == id; });
  };
  wait_([&] { return closing_ || mine().answer != 0; });
  // Dialogs asked inside the wait have ended before it did: this one is the newest.
  Waiting& ended = mine();
  // An answer of 0 means none came, so the wait ended through CloseAll.
  const std::int32_t answer = ended.answer != 0 ? ended.answer : ClosingAnswer(ended.dialog);
  // A file name is handed back only with OK; any other answer drops what was typed.
  std::string file = answer == runtime::kIdOk ? std::move(ended.file) : std::string();
  open_.erase(open_.begin() + (&ended - open_.data()));
  Changed();
  return {answer, std::move(file)};
}

std::optional<std::string> LiveMessages::AskFile(const std::string& text, const std::string& title,
                                                 const std::string& suggested) {
  Dialog dialog;
  dialog.text = text;
  dialog.title = title;
  dialog.style = runtime::kButtonsOkCancel;
  dialog.buttons = ButtonsOf(runtime::kButtonsOkCancel);
  dialog.default_button = runtime::kIdOk;
  dialog.file = suggested;
  auto [answer, file] = Await(std::move(dialog));
  // An OK with an empty name counts as a cancel, and the log shows the Cancel button's name.
  const bool given = answer == runtime::kIdOk && !file.empty();
  log_ << "[file" << (title.empty() ? "" : ": ") << title << "] " << text << " -> "
       << (given ? file : runtime::ButtonName(runtime::kIdCancel)) << '\n';
  log_.flush();
  if (!given) return std::nullopt;
  return file;
}

std::int32_t LiveMessages::MessageBox(const std::string& text, std::int32_t style,
                                      const std::string& title) {
  const std::int32_t answer = Ask(text, style, title);
  log_ << "[box" << (title.empty() ? "" : ": ") << title << "] " << text << " -> "
       << runtime::ButtonName(answer) << '\n';
  log_.flush();
  return answer;
}

void LiveMessages::ShowError(const std::string& text) {
  log_ << "[error] " << text << '\n';
  log_.flush();
  reports_.push_back(text);
  // An error shows OK with the stop sign.
  Ask(text, runtime::kStyleOkStop, "");
}

void LiveMessages::Report(const std::string& text) {
  log_ << "[report] " << text << '\n';
  log_.flush();
  reports_.push_back(text);
  Changed();
}

const LiveMessages::Dialog* LiveMessages::Open() const {
  // An answered box is on its way out; the one below it waits for that.
  if (open_.empty() || open_.back().answer != 0) return nullptr;
  return &open_.back().dialog;
}

bool LiveMessages::Answer(std::uint64_t dialog, std::int32_t button) {
  if (open_.empty()) return false;
  Waiting& newest = open_.back();
  // A stale id, a second answer or a button outside the dialog's set is refused and leaves the
  // dialog waiting.
  if (newest.answer != 0 || newest.dialog.id != dialog || !Has(newest.dialog, button)) return false;
  // A file dialog's OK comes with its name.
  if (newest.dialog.file && button == runtime::kIdOk) return false;
  newest.answer = button;
  return true;
}

bool LiveMessages::AnswerFile(std::uint64_t dialog, const std::string& name) {
  if (open_.empty()) return false;
  Waiting& newest = open_.back();
  if (newest.answer != 0 || newest.dialog.id != dialog || !newest.dialog.file) return false;
  newest.answer = runtime::kIdOk;
  newest.file = name;
  return true;
}

void LiveMessages::CloseAll() {
  // Only the flag is set; each waiting Await sees it when its wait re-checks the condition.
  closing_ = true;
  Changed();
}

const std::vector<std::string>& LiveMessages::Reports() const { return reports_; }

}  // namespace dtm::live
