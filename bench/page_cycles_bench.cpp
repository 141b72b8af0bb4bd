// What opening and closing a page leaves behind in a frame that runs for
// weeks: each of the 14 pages is opened and released again and again, as
// the live frame opens a tab and closes it, in one process, on a page host
// with the simulated device behind the channel and a virtual clock.
//
// A cycle: open the page, let it work for kOpenTime of clock time (its
// reads, a cyclic page's first cycles), release it, and let what its
// release posted run out. Memory is what the allocator has handed out and
// not taken back (glibc's mallinfo2, which also sees libxml2's documents).
// glibc keeps freed blocks in a per-thread cache that mallinfo2 counts as
// in use; it fills over the first thousand cycles of a page that makes
// blocks of many sizes (the documentation page: up to about 200 KB), which
// reads as memory kept. The bench therefore runs itself again with that
// cache off (GLIBC_TUNABLES=glibc.malloc.tcache_count=0), unless it is
// told how to run.
// After kWarmUp cycles (caches filled once per process) the bench reads it,
// runs 20 cycles, reads it again, runs 2000 more and reads it a third time;
// it prints the bytes kept per cycle over the 20 and over the 2000. The
// target is 0 within the allocator's noise for every page: a few bytes a
// cycle over 2000 cycles are the noise of a heap whose free lists move.
// Nothing is asserted.
//
//   page_cycles_bench [CYCLES [PAGE]]   (default 2000, the second run's
//                                        length, and every page)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "host/frame/page_host.h"
#include "tests/testing/page_session.h"

namespace {

using namespace dtm;

constexpr std::int32_t kPages = 14;
constexpr std::chrono::milliseconds kOpenTime{1500};
constexpr std::chrono::milliseconds kAfterRelease{500};
constexpr int kWarmUp = 3;
constexpr int kShortRun = 20;
// Under this many bytes a cycle over the long run, a page keeps nothing.
constexpr double kNoiseBytes = 16;

constexpr char kTunables[] = "GLIBC_TUNABLES";
constexpr char kNoThreadCache[] = "glibc.malloc.tcache_count=0";

using testing::BytesInUse;

class Cycler {
 public:
  explicit Cycler(testing::PageSession& pages) : pages_(pages) {}

  // One open and release of the page; false when it did not open or
  // refused its release.
  bool Cycle(std::int32_t page) {
    host::Session& session = pages_.Session();
    frame::PageHost host(session.Context().GetServices().registry, opened_);
    ++opened_;
    if (!pages_.Open(host, page)) return false;
    session.Loop().RunFor(kOpenTime);
    if (!host.Release()) return false;
    session.Loop().RunFor(kAfterRelease);
    return true;
  }

  bool Cycles(std::int32_t page, long count) {
    for (long i = 0; i < count; ++i) {
      if (!Cycle(page)) return false;
    }
    return true;
  }

 private:
  testing::PageSession& pages_;
  std::uint32_t opened_ = 0;
};

double PerCycle(std::size_t before, std::size_t after, long cycles) {
  return (static_cast<double>(after) - static_cast<double>(before)) / static_cast<double>(cycles);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv(kTunables) == nullptr) {
    if (::setenv(kTunables, kNoThreadCache, 1) != 0) return 1;
    ::execv("/proc/self/exe", argv);
    std::cerr << "page_cycles_bench: cannot run again without the thread cache\n";
    return 1;
  }
  const long long_run = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
  const long only = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
  if (long_run < 1 || long_run > 1'000'000 || only < 0 || only > kPages) {
    std::cerr << "usage: page_cycles_bench [CYCLES from 1 to 1000000 [PAGE from 1 to 14]]\n";
    return 2;
  }
  testing::PageSession pages(VD_BENCH_INSTALL_DIR);
  if (!pages.Start()) return 1;
  host::Session& session = pages.Session();
  // The documentation page's dialogs write files and open no window.
  session.Dtm().IDtm_PrivateDialogEnabled(true);

  Cycler cycler(pages);
  std::printf("%-6s %16s %18s %8s\n", "page", "bytes/cycle (20)",
              ("bytes/cycle (" + std::to_string(long_run) + ")").c_str(), "target");
  int over = 0;
  for (std::int32_t page = 1; page <= kPages; ++page) {
    if (only != 0 && page != only) continue;
    if (!cycler.Cycles(page, kWarmUp)) {
      std::cerr << "page " << page << " did not open or close\n";
      return 1;
    }
    const std::size_t start = BytesInUse();
    if (!cycler.Cycles(page, kShortRun)) return 1;
    const std::size_t after_short = BytesInUse();
    if (!cycler.Cycles(page, long_run)) return 1;
    const std::size_t after_long = BytesInUse();
    const double long_figure = PerCycle(after_short, after_long, long_run);
    const bool within = long_figure < kNoiseBytes;
    if (!within) ++over;
    std::printf("%-6d %16.1f %18.1f %8s\n", page, PerCycle(start, after_short, kShortRun), long_figure,
                within ? "met" : "missed");
    std::fflush(stdout);
  }
  std::printf("target: under %.0f bytes a cycle over the long run for every page; %d missed (%s=%s)\n",
              kNoiseBytes, over, kTunables, std::getenv(kTunables));
  return session.Release() ? 0 : 1;
}
