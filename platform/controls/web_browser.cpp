/*
 * Prints or previews the page a WebBrowser control shows by running a headless Chromium-family
 * browser, and outlines that page for the renderers. ChromiumPrintEngine::Find looks for a browser
 * on PATH. Run starts it in its own process group with a private profile, polls it against a time
 * limit, and judges success by a non-empty output file. WebBrowser keeps the shown location and,
 * only when QueryStatusWB enables the command, lets ExecWB print to a PDF or render a PNG through
 * its engine; it keeps the files produced until the next Navigate. Describe reads the shown file
 * once per navigation and caches its title and h1 to h3 headings, which OutlineOf extracts with
 * TextOf.
 */
#include "platform/controls/web_browser.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/com/error.h"
#include "platform/forms/state.h"

namespace dtm::controls {
namespace {

// How often a running browser is looked at.
constexpr std::chrono::milliseconds kLookEvery{50};

std::string FileUrl(const std::filesystem::path& file) {
  return "file://" + std::filesystem::absolute(file).string();
}

// A fresh, private profile folder: a headless run must not meet a running
// browser's profile lock.
std::filesystem::path NewProfileFolder() {
  // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable string;
  // the empty path returned on failure makes Run give up.
  std::string pattern = (std::filesystem::temp_directory_path() / "vd_browser_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

}  // namespace

// ---- ChromiumPrintEngine ----------------------------------------------------------------------

std::shared_ptr<ChromiumPrintEngine> ChromiumPrintEngine::Find(loop::Clock& clock) {
  // Names are tried in the outer loop, so a chromium anywhere on PATH wins over a google-chrome in
  // an earlier folder; nullptr when PATH is unset or no candidate is executable.
  const char* path = std::getenv("PATH");
  if (!path) return nullptr;
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    std::string folders = path;
    std::size_t start = 0;
    // Walks the colon-separated folders; end is clamped to the size so the last folder, with no
    // colon after it, is still tried. An empty segment (as in "a::b") is skipped by the end >
    // start test.
    while (start <= folders.size()) {
      const std::size_t end = std::min(folders.find(':', start), folders.size());
      const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
      if (end > start && ::access(candidate.c_str(), X_OK) == 0) {
        return std::make_shared<ChromiumPrintEngine>(candidate, clock);
      }
      start = end + 1;
    }
  }
  return nullptr;
}

bool ChromiumPrintEngine::Run(const std::filesystem::path& page, const std::vector<std::string>& arguments,
                              const std::filesystem::path& output) {
  const std::filesystem::path profile = NewProfileFolder();
  if (profile.empty()) return false;
  std::error_code ignored;
  // The browser goes by the name: a page in a temporary file (".tmp") would
  // be shown as plain text. It reads a copy named as HTML.
  const std::filesystem::path copy = profile / "page.html";
  std::filesystem::copy_file(page, copy, ignored);
  std::vector<std::string> args = {program_.string(), "--headless", "--no-sandbox", "--disable-gpu",
                                   "--hide-scrollbars", "--user-data-dir=" + (profile / "user").string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  args.push_back(FileUrl(copy));
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // Removing the output first keeps a file left from an earlier run from passing for this run's
  // result.
  std::filesystem::remove(output, ignored);
  const pid_t child = ::fork();
  if (child == 0) {
    // In the child the browser's output goes to /dev/null and it gets a group of its own; 127 ends
    // a child whose exec failed, which Run then sees as ended without output.
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::setpgid(0, 0);  // the browser's helpers go with it when it is stopped
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  bool ended = false;
  if (child > 0) {
    // Set from both sides: the group must stand before it can be stopped,
    // even when the limit comes before the child has run at all.
    ::setpgid(child, child);
    // Polls without blocking every kLookEvery, waiting no later than the deadline; a waitpid error
    // also counts as ended, so the loop cannot spin on a child it cannot wait for.
    const loop::Clock::TimePoint deadline = clock_.Now() + kBrowserLimit;
    int status = 0;
    while (!ended) {
      const pid_t done = ::waitpid(child, &status, WNOHANG);
      if (done == child || done < 0) {
        ended = true;
        break;
      }
      const loop::Clock::TimePoint now = clock_.Now();
      if (now >= deadline) break;
      clock_.WaitUntil(std::min<loop::Clock::TimePoint>(deadline, now + kLookEvery));
    }
    // Past the limit, the negative pid kills the whole group, and the blocking waitpid then reaps
    // the child.
    if (!ended) {
      ::kill(-child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
  }
  std::filesystem::remove_all(profile, ignored);
  // The exit status is not read: success needs an ended child and a non-empty output. file_size
  // runs before !ignored is read, so a missing output sets the error code (its size being all
  // ones) and the result is false.
  return ended && std::filesystem::file_size(output, ignored) > 0 && !ignored;
}

bool ChromiumPrintEngine::PrintToPdf(const std::filesystem::path& page,
                                     const std::filesystem::path& pdf) {
  // Passes the output path as an absolute path, which is also the path Run checks afterwards.
  return Run(page, {"--no-pdf-header-footer", "--print-to-pdf=" + std::filesystem::absolute(pdf).string()},
             pdf);
}

bool ChromiumPrintEngine::RenderPng(const std::filesystem::path& page,
                                    const std::filesystem::path& png) {
  return Run(page, {"--window-size=1024,1400", "--screenshot=" + std::filesystem::absolute(png).string()},
             png);
}

// ---- RecordingPrintEngine ---------------------------------------------------------------------

bool RecordingPrintEngine::PrintToPdf(const std::filesystem::path& page,
                                      const std::filesystem::path& pdf) {
  // Records the kind, page and target, then returns the fixed answer without starting any browser.
  calls.push_back({"pdf", page, pdf});
  return answer;
}

bool RecordingPrintEngine::RenderPng(const std::filesystem::path& page,
                                     const std::filesystem::path& png) {
  calls.push_back({"png", page, png});
  return answer;
}

// ---- WebBrowser -------------------------------------------------------------------------------

WebBrowser::WebBrowser(std::string name) : forms::Control(forms::ControlKind::kOther, std::move(name)) {}

void WebBrowser::Navigate(const std::string& url) {
  location_ = url;
  // Bumping navigations_ also marks the outline cached by Describe as stale.
  ++navigations_;
  // What was printed or previewed belongs to the file shown before.
  printed_.clear();
  previewed_.clear();
}

std::filesystem::path WebBrowser::ShownFile() const {
  constexpr std::string_view kScheme = "file://";
  if (location_.starts_with(kScheme)) return location_.substr(kScheme.size());
  return location_;
}

std::filesystem::path WebBrowser::PrintTarget() const {
  // An explicit print target wins; otherwise the shown file with its extension swapped, so
  // /tmp/a.html prints to /tmp/a.pdf.
  if (!print_target_.empty()) return print_target_;
  std::filesystem::path target = ShownFile();
  return target.replace_extension("pdf");
}

std::filesystem::path WebBrowser::PreviewTarget() const {
  // Follows the print target: /tmp/a.html previews to /tmp/a.png, and an explicit /out/r.pdf to
  // /out/r.png.
  std::filesystem::path target = PrintTarget();
  return target.replace_extension("png");
}

std::int32_t WebBrowser::QueryStatusWB(std::int32_t command) const {
  if (!engine_) {
    ++asked_without_engine_;
    return 0;
  }
  switch (command) {
    case kCmdPrint:
    case kCmdPrintPreview:
      // Print and preview are enabled only once a location is set; page setup is supported but
      // never enabled, so ExecWB refuses it.
      return location_.empty() ? kSupported : kSupported | kEnabled;
    case kCmdPageSetup:
      return kSupported;
    default:
      return 0;
  }
}

void WebBrowser::ExecWB(std::int32_t command, std::int32_t option) {
  (void)option;  // a headless browser has no dialog to show or to skip
  // This check refuses a missing engine, an empty location, page setup and unknown commands, so
  // past it engine_ is set and the command is print or preview.
  if ((QueryStatusWB(command) & kEnabled) == 0) {
    throw com::ComError(com::kEFail, "The command is not enabled", "WebBrowser");
  }
  const std::filesystem::path target = command == kCmdPrint ? PrintTarget() : PreviewTarget();
  const bool written = command == kCmdPrint ? engine_->PrintToPdf(ShownFile(), target)
                                            : engine_->RenderPng(ShownFile(), target);
  // A failure is counted and raised, and printed_ and previewed_ keep their previous values.
  if (!written) {
    ++engine_failures_;
    throw com::ComError(com::kEFail, "The browser could not render " + location_, "WebBrowser");
  }
  (command == kCmdPrint ? printed_ : previewed_) = target;
  executed_.push_back(command);
}

void WebBrowser::Describe(forms::ControlState& state) const {
  forms::Control::Describe(state);
  state.kind = "WebBrowser";
  auto& a = state.attributes;
  a.emplace_back("location", ShownFile().string());
  // The file is reread only after a Navigate since the last Describe; a file changed on disk
  // without a new Navigate keeps its old outline.
  if (outline_of_ != navigations_) {
    outline_of_ = navigations_;
    outline_ = {};
    std::ifstream in(ShownFile(), std::ios::binary);
    if (!location_.empty() && in) {
      outline_ = OutlineOf(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
  }
  if (!outline_.title.empty()) a.emplace_back("title", outline_.title);
  // The first heading, an h2 "Setup", yields heading.1 = Setup and heading.1.level = 2.
  for (std::size_t i = 0; i < outline_.headings.size(); ++i) {
    const std::string stem = "heading." + std::to_string(i + 1);
    a.emplace_back(stem, outline_.headings[i].second);
    a.emplace_back(stem + ".level", std::to_string(outline_.headings[i].first));
  }
  if (!printed_.empty()) a.emplace_back("pdf", printed_.string());
  if (!previewed_.empty()) a.emplace_back("preview", previewed_.string());
  a.emplace_back("engine", engine_ ? "1" : "0");
}

// ---- The outline of a shown page ------------------------------------------------------------

namespace {

// Works byte by byte and keeps the length, which lets OutlineOf use the same offsets in the
// lowered and the original text.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void AppendUtf8(std::uint32_t code, std::string& out) {
  // Zero, surrogates and values past U+10FFFF become U+FFFD; 0xE4 is written as the two bytes C3
  // A4.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The text of an element's content: tags dropped, references resolved,
// runs of blanks one blank, none at either end.
std::string TextOf(std::string_view html) {
  std::string raw;
  for (std::size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (c == '<') {
      const std::size_t end = html.find('>', i);
      if (end == std::string_view::npos) break;
      // A line break parts words; other tags (bold, a link) sit inside them.
      const std::string tag = Lower(std::string(html.substr(i + 1, std::min<std::size_t>(end - i - 1, 3))));
      if (tag.starts_with("br")) raw += ' ';
      i = end;
      continue;
    }
    if (c != '&') {
      raw += c;
      continue;
    }
    // A reference must end in ';' within ten characters of the '&'; otherwise the name stays empty
    // and matches nothing.
    const std::size_t end = html.find(';', i);
    const std::string_view name = end == std::string_view::npos || end - i > 10 ? std::string_view()
                                                                                 : html.substr(i + 1, end - i - 1);
    static const std::pair<std::string_view, std::uint32_t> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '},
        {"auml", 0xE4}, {"ouml", 0xF6}, {"uuml", 0xFC}, {"Auml", 0xC4}, {"Ouml", 0xD6}, {"Uuml", 0xDC},
        {"szlig", 0xDF}, {"deg", 0xB0}, {"micro", 0xB5}};
    std::optional<std::uint32_t> code;
    // All characters after "#" or "#x" must be digits of the base; &#x41; gives A, and values
    // beyond U+10FFFF are clamped so that AppendUtf8 writes U+FFFD.
    if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits(name.substr(hex ? 2 : 1));
      char* stop = nullptr;
      const unsigned long value = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
      if (!digits.empty() && stop && *stop == '\0') code = static_cast<std::uint32_t>(std::min(value, 0x110000UL));
    } else {
      for (const auto& [known, value] : kNamed) {
        if (name == known) code = value;
      }
    }
    if (!code) {
      raw += c;  // no reference: the ampersand stands for itself
      continue;
    }
    AppendUtf8(*code, raw);
    i = end;
  }
  std::string out;
  // Collapses blanks, including the plain blank nbsp became: "  A&amp;<br>B " gives "A& B".
  for (const char c : raw) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

HtmlOutline OutlineOf(const std::string& html) {
  HtmlOutline outline;
  // Tags are found in the lowered copy, and their text is cut from the original at the same
  // offsets.
  const std::string lower = Lower(html);
  std::size_t at = 0;
  while ((at = lower.find('<', at)) != std::string::npos) {
    // The name is the run of letters and digits after '<', so closing tags and comments get an
    // empty name and are stepped over.
    std::size_t name_end = at + 1;
    while (name_end < lower.size() && std::isalnum(static_cast<unsigned char>(lower[name_end]))) ++name_end;
    const std::string name = lower.substr(at + 1, name_end - at - 1);
    const bool heading = name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '3';
    const std::size_t open_end = lower.find('>', at);
    if (open_end == std::string::npos) break;
    // Only the first title is taken, and only h1 to h3 count; a heading nested in another becomes
    // part of the outer heading's text.
    if ((name == "title" && outline.title.empty()) || heading) {
      const std::size_t close = lower.find("</" + name, open_end);
      // An element without its closing tag stops the scan, and the outline found so far is
      // returned.
      if (close == std::string::npos) break;
      const std::string text = TextOf(std::string_view(html).substr(open_end + 1, close - open_end - 1));
      if (name == "title") {
        outline.title = text;
      } else if (!text.empty()) {
        // The level is the name's digit, so h3 gives 3; a heading with empty text is left out.
        outline.headings.emplace_back(name[1] - '0', text);
      }
      at = close + 1;
      continue;
    }
    // Scripts and styles hold no headings, whatever their text looks like.
    if (name == "script" || name == "style") {
      const std::size_t close = lower.find("</" + name, open_end);
      if (close == std::string::npos) break;
      at = close + 1;
      continue;
    }
    at = open_end + 1;
  }
  return outline;
}

}  // namespace dtm::controls
