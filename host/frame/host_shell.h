#pragma once
// The shell the hosts give the DTM: what a page asks it to open is kept for
// the host to tell its user. An address (a maker's web page) is not opened
// here: the host hands it to the person, whose browser opens it; a file goes
// on to the desktop's shell, and when it is not there, the person is told.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/shell.h"

namespace dtm::frame {

class HostShell final : public win::Shell {
 public:
  struct Request {
    std::string target;  // the file or address asked for
    bool address = false;  // http:, https: or mailto:, for the person's browser
    std::intptr_t answer = 0;  // as the shell answered the page
  };

  // `files` opens the files asked for; it outlives this shell.
  explicit HostShell(win::Shell& files) : files_(files) {}

  // "open" of an address answers 42 (started) and is kept; anything else
  // goes to `files`, and its answer is kept with it.
  std::intptr_t Execute(const std::string& verb, const std::string& file, const std::string& parameters,
                        const std::string& directory, int show_command) override;

  // The requests since the last call, oldest first.
  std::vector<Request> TakeRequests();

 private:
  win::Shell& files_;
  std::vector<Request> requests_;
};

// A request as the person is told of it (7 German, else English), and
// whether it is an error: an address "opened in a new tab" (`in_browser`)
// or to be opened by them, a file opened, not on this machine, or with
// nothing to open it.
struct RequestLine {
  bool error = false;
  std::string text;
};
RequestLine RequestLineOf(const HostShell::Request& request, bool in_browser, std::int32_t language);

}  // namespace dtm::frame
