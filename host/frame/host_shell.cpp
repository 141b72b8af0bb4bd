/*
 * HostShell sits between a page and the desktop shell. An "open" of an http:, https: or mailto:
 * address is answered 42 and only recorded; everything else is passed to the wrapped shell and
 * recorded with its answer. TakeRequests hands the record over and empties it. RequestLineOf turns
 * one request into a German or English line and flags the failures.
 */
#include "host/frame/host_shell.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace dtm::frame {
namespace {

constexpr std::intptr_t kStarted = 42;
constexpr std::intptr_t kFileNotFound = 2;
constexpr std::intptr_t kPathNotFound = 3;

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

bool IsAddress(const std::string& target) {
  return StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://") ||
         StartsWithNoCase(target, "mailto:");
}

}  // namespace

std::intptr_t HostShell::Execute(const std::string& verb, const std::string& file, const std::string& parameters,
                                 const std::string& directory, int show_command) {
  // Only the verb "open" is kept back. Any other verb on an address still goes to files_.
  if (verb == "open" && IsAddress(file)) {
    requests_.push_back({file, true, kStarted});
    return kStarted;
  }
  const std::intptr_t answer = files_.Execute(verb, file, parameters, directory, show_command);
  requests_.push_back({file, false, answer});
  return answer;
}

std::vector<HostShell::Request> HostShell::TakeRequests() { return std::exchange(requests_, {}); }

RequestLine RequestLineOf(const HostShell::Request& request, bool in_browser, std::int32_t language) {
  const bool german = language == 7;
  const std::string& target = request.target;
  if (request.address) {
    if (in_browser) {
      return {false, (german ? "In einem neuen Tab geöffnet: " : "Opened in a new tab: ") + target};
    }
    return {false, (german ? "Zu öffnen im Webbrowser: " : "To be opened in a web browser: ") + target};
  }
  // Answers above 32 count as opened. 2 and 3 mean not installed; any other answer, such as 31,
  // means nothing opens the target.
  if (request.answer > 32) return {false, (german ? "Geöffnet: " : "Opened: ") + target};
  if (request.answer == kFileNotFound || request.answer == kPathNotFound) {
    return {true, german ? "Nichts geöffnet: " + target + " ist auf diesem Rechner nicht installiert"
                         : "Nothing opened: " + target + " is not installed on this machine"};
  }
  return {true, german ? "Nichts geöffnet: kein Programm auf diesem Rechner öffnet " + target
                       : "Nothing opened: no program on this machine opens " + target};
}

}  // namespace dtm::frame
