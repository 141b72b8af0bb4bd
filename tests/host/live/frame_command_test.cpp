// `vd4625 frame` as the built program: its one line on standard output,
// the stop by signal, and its usage errors. Every wait has a deadline, so a
// program that hangs fails here instead of holding the test run.

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "host/live/api.h"
#include "host/session/exit_status.h"
#include "tests/host/cli/cli_driver.h"

// Passed to posix_spawn so the child gets the environment exactly as ScopedEnvironment has just
// set it.
extern char** environ;

namespace dtm::testing {
namespace {

using namespace std::chrono_literals;

// Every wait in this file gives up after this span, so a program that hangs fails its test instead
// of blocking the run.
constexpr auto kLost = 60s;

// poll takes its timeout as int milliseconds, so 60s becomes 60000.
int Millis(std::chrono::milliseconds span) { return static_cast<int>(span.count()); }

// The program running, its standard output on a pipe of ours and its
// standard error in a file.
class FrameProgram {
 public:
  // When a step fails, pid_ stays 0 or exited_ stays -1, so Started() reports false and the test
  // stops there. A failed pipe2 returns at once, leaving out_ at -1.
  FrameProgram(const std::vector<std::string>& args, const TempFolder& folder)
      : err_file_(folder.Path() / "stderr") {
    // The registry is pointed into the test's own folder and VD4625_INSTALL is removed only while
    // this constructor runs. posix_spawn reads environ before the old values come back.
    const ScopedEnvironment environment(
        {{"VD4625_REGISTRY", (folder.Path() / "registry.reg").string()},
         {"VD4625_INSTALL", std::nullopt}});
    int out[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The dup2 onto descriptor 1 gives the child
    // a copy without that flag, so its standard output stays open.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string err = err_file_.string();
    // The child opens the file for its standard error itself. It need not be drained while the
    // program runs, and it can be read whole afterwards.
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv[0] is the program path, followed by the test's arguments.
    std::vector<std::string> argv_text = {VD4625_PROGRAM};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv_text outlives the spawn, so these pointers into its strings stay valid for the call.
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // A failed spawn leaves pid_ at 0, which Started() and the destructor both read as no program.
    if (posix_spawn(&pid_, VD4625_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end. Otherwise the pipe never reaches end of file, and
    // RestOfOut would wait out the whole deadline even after the child exits.
    close(out[1]);
    out_ = out[0];
    // A pidfd turns readable when the process ends. That lets Wait poll it with a deadline, which
    // waitpid alone cannot do.
    if (pid_ > 0) exited_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  }
  ~FrameProgram() {
    // status_ is set only once Wait has reaped the program. Any other live program is killed and
    // reaped, so no process outlives a test that failed early.
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (exited_ >= 0) close(exited_);
  }
  FrameProgram(const FrameProgram&) = delete;
  FrameProgram& operator=(const FrameProgram&) = delete;

  bool Started() const { return pid_ > 0 && exited_ >= 0; }

  // The next line of standard output without its newline; none when the
  // output ended or nothing came in time.
  std::optional<std::string> ReadLine() {
    const auto give_up = std::chrono::steady_clock::now() + kLost;
    for (;;) {
      // One read may bring several lines. The first is returned and the rest stay buffered for the
      // next call.
      if (const auto end = out_text_.find('\n'); end != std::string::npos) {
        std::string line = out_text_.substr(0, end);
        out_text_.erase(0, end + 1);
        return line;
      }
      // ReadSome returns false on deadline, end of file or error; all three end the search with
      // none.
      if (!ReadSome(give_up)) return std::nullopt;
    }
  }
  // The rest of standard output, to its end.
  std::string RestOfOut() {
    // Reading stops at end of file or the deadline. Whatever is buffered, including a partial
    // line, is returned and the buffer emptied; the tests expect "" here.
    const auto give_up = std::chrono::steady_clock::now() + kLost;
    while (ReadSome(give_up)) {
    }
    return std::exchange(out_text_, {});
  }

  void Signal(int signal) const { kill(pid_, signal); }

  // The exit status, or none when the program did not end in time or was
  // killed by a signal.
  std::optional<int> Wait() {
    pollfd ended{exited_, POLLIN, 0};
    if (poll(&ended, 1, Millis(kLost)) != 1) return std::nullopt;
    int wait_status = 0;
    // Reaps the child, so its status is taken and it leaves no zombie.
    if (waitpid(pid_, &wait_status, 0) != pid_) return std::nullopt;
    // A program ended by a signal is stored and returned as -1, which no exit code in 0–255
    // equals. Comparisons with kOk therefore fail for it.
    status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return status_;
  }

  // The file is read anew on each call, so it holds everything written up to now.
  std::string Err() const { return ReadText(err_file_); }

 private:
  // The time left is recomputed on each call, so all reads in one ReadLine or RestOfOut share a
  // single deadline rather than each getting kLost.
  bool ReadSome(std::chrono::steady_clock::time_point give_up) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now());
    pollfd readable{out_, POLLIN, 0};
    // Checking left first matters because a negative poll timeout would wait forever.
    if (left <= 0ms || poll(&readable, 1, Millis(left)) != 1) return false;
    char buffer[4096];
    const ssize_t got = read(out_, buffer, sizeof buffer);
    // A read of 0 is end of file: the child has closed its output.
    if (got <= 0) return false;
    out_text_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  std::filesystem::path err_file_;
  pid_t pid_ = 0;
  int out_ = -1;
  int exited_ = -1;  // readable once the program has ended
  std::string out_text_;
  std::optional<int> status_;
};

struct Address {
  int port = 0;
  std::string token;
};

std::optional<Address> ParseAddress(const std::string& line) {
  std::smatch match;
  if (!std::regex_match(line, match, std::regex(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{32}))"))) {
    return std::nullopt;
  }
  return Address{std::stoi(match[1].str()), match[2].str()};
}

// The program started and serving: its first line is its address.
void AwaitAddress(FrameProgram& program, Address& address) {
  // ASSERTs here only leave this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // the test.
  ASSERT_TRUE(program.Started());
  const std::optional<std::string> line = program.ReadLine();
  // On failure the program's standard error is printed, since it usually says why no address came.
  ASSERT_TRUE(line) << program.Err();
  const std::optional<Address> parsed = ParseAddress(*line);
  ASSERT_TRUE(parsed) << *line;
  address = *parsed;
}

// Keeps only the "[frame] " lines, in the order they were written.
std::vector<std::string> FrameNotices(const std::string& err) {
  std::vector<std::string> notices;
  for (const std::string& line : Lines(err)) {
    if (line.starts_with("[frame] ")) notices.push_back(line);
  }
  return notices;
}

// The parameter is the signal sent to stop the program.
class FrameStops : public ::testing::TestWithParam<int> {};

TEST_P(FrameStops, OnTheSignalAfterServingItsAddress) {
  TempFolder folder;
  // Port 0 lets the program pick a free port; the real one is read from its address line.
  FrameProgram program({"frame", "--port", "0"}, folder);
  Address address;
  ASSERT_NO_FATAL_FAILURE(AwaitAddress(program, address));

  httplib::Client client("127.0.0.1", address.port);
  client.set_read_timeout(kLost);
  // A request without the token must be refused with 403.
  const auto refused = client.Get("/api/state");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  // Answered once the DTM stands, its device on the line, and its loop runs.
  const auto state = client.Get("/api/state?token=" + address.token);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->status, 200) << state->body;
  EXPECT_EQ(live::Json::parse(state->body)["online"], true) << state->body;

  program.Signal(GetParam());
  // The stop by signal must still end with an ordinary exit status of kOk.
  EXPECT_EQ(program.Wait(), host::exit_status::kOk) << program.Err();
  // After the address line nothing more may appear on standard output.
  EXPECT_EQ(program.RestOfOut(), "");
  const std::string err = program.Err();
  // Exactly these two notices, in this order: the communication is released before the preparation
  // to release.
  EXPECT_EQ(FrameNotices(err),
            (std::vector<std::string>{"[frame] CommunicationReleased(VD4625)",
                                      "[frame] PreparedToRelease(VD4625)"}))
      << err;
  EXPECT_EQ(Occurrences(err, "vd4625 frame: stopping\n"), 1u) << err;
}

INSTANTIATE_TEST_SUITE_P(Signals, FrameStops, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& i) { return i.param == SIGINT ? "Interrupt" : "Terminate"; });

// A connection that sends what it is given and nothing else.
int ConnectTo(int port) {
  // Returns -1 when the connection cannot be made.
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<std::uint16_t>(port));
  target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(sock, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    close(sock);
    return -1;
  }
  return sock;
}

// The stop is over in two seconds whatever the clients do: one that
// sends its request a byte at a time, an event stream never read, a
// kept-alive connection left quiet.
TEST_P(FrameStops, InTimeWhateverTheClientsDo) {
  TempFolder folder;
  FrameProgram program({"frame", "--port", "0"}, folder);
  Address address;
  ASSERT_NO_FATAL_FAILURE(AwaitAddress(program, address));
  httplib::Client client("127.0.0.1", address.port);
  client.set_read_timeout(kLost);
  ASSERT_TRUE(client.Get("/api/state?token=" + address.token));

  // HTTP/1.1 needs a Host header on every request.
  const std::string host = "Host: 127.0.0.1:" + std::to_string(address.port) + "\r\n";
  const int stream = ConnectTo(address.port);
  const int quiet = ConnectTo(address.port);
  const int slow = ConnectTo(address.port);
  ASSERT_TRUE(stream >= 0 && quiet >= 0 && slow >= 0);
  // The request ends with a blank line, so the server starts the event stream. The test never
  // reads it.
  const std::string events = "GET /api/events?token=" + address.token + " HTTP/1.1\r\n" + host + "\r\n";
  ASSERT_EQ(send(stream, events.data(), events.size(), MSG_NOSIGNAL), static_cast<ssize_t>(events.size()));
  std::atomic<bool> dripping{true};
  std::thread drip([&] {
    // At 50ms per byte, over 1000 bytes take more than a minute. The request is therefore still
    // incomplete when the signal comes.
    const std::string request = "POST /api/event?token=" + address.token + " HTTP/1.1\r\n" + host +
                                "Content-Length: 1000\r\n\r\n" + std::string(1000, 'a');
    for (std::size_t i = 0; dripping && i < request.size(); ++i) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error rather than a SIGPIPE that
      // would kill the test. The thread ends on the first failed send.
      if (send(slow, request.data() + i, 1, MSG_NOSIGNAL) != 1) return;
      std::this_thread::sleep_for(50ms);
    }
  });
  // Gives the server time to see all three connections and the first dripped bytes before the
  // signal.
  std::this_thread::sleep_for(300ms);

  const auto signalled = std::chrono::steady_clock::now();
  program.Signal(GetParam());
  const std::optional<int> status = program.Wait();
  // took runs from the signal to the reaping of the program.
  const auto took = std::chrono::steady_clock::now() - signalled;
  // The drip is stopped only after Wait, so it keeps sending through the whole stop.
  dripping = false;
  drip.join();
  // The sockets are closed only after the program has ended, so all three stay open during its
  // stop.
  for (const int sock : {stream, quiet, slow}) close(sock);
  EXPECT_EQ(status, host::exit_status::kOk) << program.Err();
  EXPECT_LT(took, 2s);
  EXPECT_EQ(program.RestOfOut(), "");
}

// What arrives on `sock` within `span`.
std::string ReadFor(int sock, std::chrono::milliseconds span) {
  // Returns what came when the span is over, or earlier on end of file or error. A stream that
  // keeps sending is cut off at the span.
  std::string text;
  const auto until = std::chrono::steady_clock::now() + span;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd readable{sock, POLLIN, 0};
    if (left <= 0ms || poll(&readable, 1, Millis(left)) != 1) return text;
    char buffer[4096];
    const ssize_t got = recv(sock, buffer, sizeof buffer, 0);
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

// Counts each "data: " in the event stream text.
std::size_t Events(const std::string& stream) { return Occurrences(stream, "data: "); }

// A tab left open reads after each event; its reads announce nothing, and
// a change is announced once.
TEST(FrameProgram, ReadsAnnounceNothingAndAChangeOnce) {
  TempFolder folder;
  FrameProgram program({"frame", "--port", "0"}, folder);
  Address address;
  ASSERT_NO_FATAL_FAILURE(AwaitAddress(program, address));
  // Here the token goes in a header instead of the query.
  const httplib::Headers token = {{"X-Frame-Token", address.token}};
  httplib::Client client("127.0.0.1", address.port);
  client.set_read_timeout(kLost);
  ASSERT_TRUE(client.Get("/api/state", token));
  const int stream = ConnectTo(address.port);
  ASSERT_GE(stream, 0);
  const std::string events = "GET /api/events?token=" + address.token + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                             std::to_string(address.port) + "\r\n\r\n";
  ASSERT_EQ(send(stream, events.data(), events.size(), MSG_NOSIGNAL), static_cast<ssize_t>(events.size()));
  // The start settles: no event for a while.
  const auto give_up = std::chrono::steady_clock::now() + kLost;
  std::string heard = ReadFor(stream, 1500ms);
  // The first 1500ms must bring at least one event.
  ASSERT_GE(Events(heard), 1u) << heard;
  // Reads in 1500ms windows until one brings no event, taken as the start having settled.
  while (std::chrono::steady_clock::now() < give_up) {
    const std::string more = ReadFor(stream, 1500ms);
    heard += more;
    if (Events(more) == 0) break;
  }

  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(client.Get("/api/state", token));
  }
  // Ten reads must produce no event within the following 1500ms.
  EXPECT_EQ(Events(ReadFor(stream, 1500ms)), 0u) << "reads announce nothing";

  // Sets the language to de, a change that should be announced.
  const auto changed = client.Post("/api/frame", token, "action=language&value=de",
                                   "application/x-www-form-urlencoded");
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200) << changed->body;
  std::string after;
  while (Events(after) == 0 && std::chrono::steady_clock::now() < give_up) after += ReadFor(stream, 200ms);
  after += ReadFor(stream, 1500ms);
  EXPECT_EQ(Events(after), 1u) << after;
  close(stream);

  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(), host::exit_status::kOk) << program.Err();
  EXPECT_EQ(program.RestOfOut(), "");
}

// Whether GET `path` comes to answer what `holds` in time.
bool Eventually(httplib::Client& client, const std::string& path, const httplib::Headers& headers,
                const std::function<bool(const std::string&)>& holds) {
  // Polls without a pause until the body satisfies holds or the deadline passes. A failed request
  // or a status other than 200 just counts as not yet.
  const auto give_up = std::chrono::steady_clock::now() + kLost;
  while (std::chrono::steady_clock::now() < give_up) {
    const auto got = client.Get(path, headers);
    if (got && got->status == 200 && holds(got->body)) return true;
  }
  return false;
}

// The stop closes a box that waits for its answer: the request that
// raised it is answered and the release goes on.
TEST(FrameProgram, SignalWhileAQuestionWaitsCancelsIt) {
  TempFolder folder;
  // With no --port the program uses its own default; the address still comes from its first line.
  FrameProgram program({"frame"}, folder);
  Address address;
  ASSERT_NO_FATAL_FAILURE(AwaitAddress(program, address));
  const httplib::Headers token = {{"X-Frame-Token", address.token}};
  httplib::Client client("127.0.0.1", address.port);
  client.set_read_timeout(kLost);

  const auto opened = client.Post("/api/open", token, "function=8", "application/x-www-form-urlencoded");
  ASSERT_TRUE(opened);
  // The tab id comes from the JSON field "tab". It is "" when absent, which the next assertion
  // rejects.
  const std::string tab = live::Json::parse(opened->body).value("tab", "");
  ASSERT_NE(tab, "") << opened->body;
  const std::string page = "/api/page?tab=" + tab;
  // The page reads the device first; its button is enabled then. Each look
  // goes through the DTM's thread, which keeps running meanwhile.
  ASSERT_TRUE(Eventually(client, page, token, [](const std::string& body) {
    return body.find("data-name=\"cmdInitialization\" title=") != std::string::npos;
  }));
  const std::string click_body = "tab=" + tab + "&control=cmdInitialization&kind=click";
  // The click runs on its own client and thread because its POST stays unanswered while the box
  // waits.
  auto click = std::async(std::launch::async, [&] {
    httplib::Client clicker("127.0.0.1", address.port);
    clicker.set_read_timeout(kLost);
    const auto clicked = clicker.Post("/api/event", token, click_body, "application/x-www-form-urlencoded");
    return clicked ? clicked->status : -1;
  });
  // The state shows a non-null "dialog" once the box is up.
  ASSERT_TRUE(Eventually(client, "/api/state", token, [](const std::string& body) {
    return !live::Json::parse(body)["dialog"].is_null();
  }));
  // A zero wait that times out shows the click is still unanswered.
  EXPECT_EQ(click.wait_for(0s), std::future_status::timeout);

  program.Signal(SIGINT);
  // The signal must get the pending click answered within the deadline.
  ASSERT_EQ(click.wait_for(kLost), std::future_status::ready);
  EXPECT_EQ(click.get(), 200);
  EXPECT_EQ(program.Wait(), host::exit_status::kOk) << program.Err();
  EXPECT_EQ(program.RestOfOut(), "");
  const std::string err = program.Err();
  // The box's text must appear on standard error, then "? -> Cancel" after it, and both before the
  // stopping line.
  const std::size_t cancelled = err.find("[box] The initialisation moves the valve");
  ASSERT_NE(cancelled, std::string::npos) << err;
  EXPECT_NE(err.find("? -> Cancel\n", cancelled), std::string::npos) << err;
  EXPECT_LT(cancelled, err.find("vd4625 frame: stopping\n")) << err;
}

// A device profile that cannot be read ends the frame as a refused set
// does: with the profile's error and status 1, before any address is given
// (nobody is sent to a frame that cannot reach its device).
TEST(FrameProgram, UnreadableProfileEndsWithTheErrorAndNoAddress) {
  TempFolder folder;
  // This file is never created.
  const std::filesystem::path missing = folder.Path() / "missing.xml";
  const std::filesystem::path broken = folder.Path() / "broken.xml";
  WriteText(broken, "<DeviceProfile version=\"1\"><Tag>lower case</Tag></DeviceProfile>\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err_start;
  };
  // Missing checks the whole message. Broken checks only its start, since the reader's own detail
  // follows the path.
  const Case cases[] = {
      {"Missing", {"frame", "--device-profile", missing.string()},
       "vd4625: device profile not found: " + missing.string() + "\n"},
      {"Broken", {"frame", "--device-profile", broken.string()}, "vd4625: device profile " + broken.string() + ": "},
  };
  for (const Case& c : cases) {
    // Names the case in any failure message, as both run in one test.
    SCOPED_TRACE(c.name);
    FrameProgram program(c.args, folder);
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.Wait(), host::exit_status::kError) << program.Err();
    EXPECT_EQ(program.RestOfOut(), "");
    const std::string err = program.Err();
    EXPECT_TRUE(err.starts_with(c.err_start)) << err;
    // The error is a single line.
    EXPECT_EQ(Lines(err).size(), 1u) << err;
  }
}

// The frame starts whole or not at all: a set the DTM refuses ends it with
// the error, before any address is given.
TEST(FrameProgram, RefusedSetEndsWithTheErrorAndNoAddress) {
  TempFolder folder;
  const std::filesystem::path set = folder.Path() / "refused.xml";
  // Entry A belongs to no property of this component, so the DTM refuses the set.
  WriteText(set, R"(<PropertyBag version="1"><Entry name="A" type="Long" value="1"/></PropertyBag>)");
  FrameProgram program({"frame", "--load", set.string()}, folder);
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.Wait(), host::exit_status::kError);
  EXPECT_EQ(program.RestOfOut(), "");
  EXPECT_EQ(program.Err(), "vd4625: " + set.string() +
                               ": a data set of another component (its entry A is none of this "
                               "component's)\n");
}

TEST(FrameProgram, TakenPortIsAnErrorNamingIt) {
  // Binding port 0 takes a free port, and getsockname reads its number back. The socket stays
  // bound and listening while the program tries the same port.
  const int taken = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof local;
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  ASSERT_EQ(listen(taken, 1), 0);
  ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr*>(&local), &size), 0);
  const std::string port = std::to_string(ntohs(local.sin_port));

  TempFolder folder;
  FrameProgram program({"frame", "--port", port}, folder);
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.Wait(), host::exit_status::kError);
  EXPECT_EQ(program.RestOfOut(), "");
  // The message names the address, then a space before its reason.
  EXPECT_NE(program.Err().find("vd4625 frame: cannot listen on 127.0.0.1:" + port + " "),
            std::string::npos)
      << program.Err();
  close(taken);
}

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string names;  // what the message must name
};

class FrameUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(FrameUsage, IsRefusedOnStderrWithNothingOnStdout) {
  TempFolder folder;
  FrameProgram program(GetParam().args, folder);
  ASSERT_TRUE(program.Started());
  // Usage errors end with kUsage, not kError.
  EXPECT_EQ(program.Wait(), host::exit_status::kUsage);
  EXPECT_EQ(program.RestOfOut(), "");
  const std::string err = program.Err();
  EXPECT_TRUE(err.starts_with("vd4625 frame: ")) << err;
  EXPECT_NE(err.find(GetParam().names), std::string::npos) << err;
  // The message must also carry the usage text.
  EXPECT_NE(err.find("Usage: vd4625 frame"), std::string::npos) << err;
}

const UsageCase kUsageCases[] = {
    {"PortTooLarge", {"frame", "--port", "70000"}, "70000"},
    {"PortNegative", {"frame", "--port", "-1"}, "--port"},
    {"PortNotANumber", {"frame", "--port", "http"}, "--port"},
    {"UnknownLanguage", {"frame", "--lang", "fr"}, "fr"},
    {"StrayArgument", {"frame", "7"}, "7"},
};
INSTANTIATE_TEST_SUITE_P(Table, FrameUsage, ::testing::ValuesIn(kUsageCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace dtm::testing
