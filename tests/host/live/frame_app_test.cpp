// The live frame's application on the DTM's thread, driven request by
// request on the virtual clock: pages opened, worked and closed, the
// message boxes answered from a script while the DTM waits in them, the
// refused requests, and the shutdown.

#include "host/live/frame_app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/live/http_wire.h"
#include "host/live/live_loop.h"
#include "host/live/live_messages.h"
#include "host/session/session.h"
#include "platform/controls/web_browser.h"
#include "platform/loop/clock.h"
#include "platform/runtime/context.h"
#include "tests/host/cli/cli_driver.h"
#include "tests/testing/saved_set_diff.h"
#include "tests/testing/surroundings.h"
#include "tests/testing/temp_folder.h"

namespace dtm::testing {
namespace {

using live::ApiRequest;
using live::ApiResponse;
using live::Json;
using namespace std::chrono_literals;

class LiveFrame : public ::testing::Test {
 protected:
  LiveFrame()
      : environment_({{"VD4625_REGISTRY", (folder_.Path() / "registry.reg").string()},
                      {"VD4625_INSTALL", std::nullopt}}) {}

  ~LiveFrame() override {
    app_.reset();
    session_.reset();
  }

  // A session against the simulated device (with `profile`, a body of a
  // device profile, when given), or offline on no device.
  // `file`: the data set's file, as a frame started on one has it.
  void Start(const std::string& profile = "", bool offline = false,
             std::optional<std::filesystem::path> file = std::nullopt) {
    host::SessionSetup setup;
    setup.language = 9;
    setup.err = &err_;
    setup.clock = &clock_;
    setup.messages = &messages_;
    session_ = std::make_unique<host::Session>(setup);
    ASSERT_TRUE(session_->Start());
    live::FrameAppSetup app;
    app.session = session_.get();
    app.messages = &messages_;
    app.offline = offline;
    app.file = file;
    app.print_engine = print_engine_;
    if (!profile.empty()) {
      const auto device = folder_.Path() / "device.xml";
      std::ofstream(device) << "<DeviceProfile version=\"1\">" << profile << "</DeviceProfile>\n";
      app.device_profile = device;
    }
    app_ = std::make_unique<live::FrameApp>(app);
    started_ = app_->Start();
  }

  ApiResponse Get(const std::string& path, std::map<std::string, std::string> params = {}) {
    return app_->Handle({"GET", path, std::move(params)});
  }
  ApiResponse Post(const std::string& path, std::map<std::string, std::string> params = {}) {
    return app_->Handle({"POST", path, std::move(params)});
  }
  // A form POST as its bytes arrive from the browser, read as the server
  // reads them.
  ApiResponse PostForm(const std::string& path, const std::string& form) {
    const std::string bytes = "POST " + path +
                              " HTTP/1.1\r\nHost: 127.0.0.1:1\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                              std::to_string(form.size()) + "\r\n\r\n" + form;
    const live::HttpParse parse = live::ParseHttpRequest(bytes, 16 * 1024, 64 * 1024);
    EXPECT_EQ(parse.kind, live::HttpParse::Kind::kComplete) << bytes;
    std::map<std::string, std::string> params;
    for (const auto& [name, value] : parse.request.params) params.emplace(name, value);
    return app_->Handle({parse.request.method, parse.request.path, std::move(params)});
  }
  // A request that must be taken, then the device time it sets going.
  void Do(const std::string& path, std::map<std::string, std::string> params,
          std::chrono::milliseconds time = 3s) {
    const ApiResponse answer = Post(path, params);
    ASSERT_EQ(answer.status, 200) << path << ": " << answer.body;
    session_->Loop().RunFor(time);
  }
  // The state and the answers as the browser reads them.
  Json State() { return Json::parse(Get("/api/state").body); }
  static Json Body(const ApiResponse& answer) { return Json::parse(answer.body); }
  static Json Refused(const std::string& error) { return {{"ok", false}, {"error", error}}; }
  static Json Notice(const std::string& text, bool error = false) {
    return {{"kind", error ? "error" : "notice"}, {"text", text}};
  }
  static Json Function(int id, const std::string& text, bool enabled) {
    return {{"id", id}, {"text", text}, {"enabled", enabled}};
  }
  static Json TabOf(const std::string& id, int function, const std::string& title, bool offline) {
    return {{"id", id}, {"function", function}, {"title", title}, {"offline", offline}};
  }
  // The function of that id in the state's list; null for none.
  static Json FunctionIn(const Json& state, int id) {
    for (const Json& function : state["functions"]) {
      if (function["id"] == id) return function;
    }
    return nullptr;
  }
  // The last `count` notices of the state, in order.
  static Json LastNotices(const Json& state, std::size_t count) {
    const Json& notices = state["notices"];
    if (notices.size() < count) return notices;
    return Json(notices.end() - static_cast<std::ptrdiff_t>(count), notices.end());
  }
  std::string Page(const std::string& tab) { return Get("/api/page", {{"tab", tab}}).body; }

  // The text a field shows in the fragment: its input's value or its span.
  static std::string FieldValue(const std::string& fragment, const std::string& name) {
    const std::size_t field = fragment.find("data-name=\"" + name + "\"");
    if (field == std::string::npos) return "<no field>";
    const std::size_t end = fragment.find("</div>", field);
    const std::string part = fragment.substr(field, end - field);
    for (const std::string& mark : {std::string("<input class=\"value\" value=\""),
                                    std::string("<span class=\"value\">")}) {
      if (const std::size_t at = part.find(mark); at != std::string::npos) {
        const std::size_t from = at + mark.size();
        return part.substr(from, part.find_first_of("\"<", from) - from);
      }
    }
    return "<no value>";
  }

  // The text of the entry a field's drop-down shows chosen in the fragment.
  static std::string ChosenEntry(const std::string& fragment, const std::string& name) {
    const std::size_t field = fragment.find("data-name=\"" + name + "\"");
    if (field == std::string::npos) return "<no field>";
    const std::string part = fragment.substr(field, fragment.find("</select>", field) - field);
    if (part.find("<select") == std::string::npos) return "<no drop-down>";
    const std::size_t chosen = part.find(" selected>");
    if (chosen == std::string::npos) return "<none chosen>";
    const std::size_t from = chosen + std::string(" selected>").size();
    return part.substr(from, part.find('<', from) - from);
  }

  // A box's wait: the scripted steps run, in order, until it is answered.
  void Wait(const std::function<bool()>& done) {
    session_->Loop().RunUntilIdle();
    while (!done()) {
      if (script_.empty()) {
        ADD_FAILURE() << "a message box waits with nothing to answer it";
        messages_.CloseAll();
        return;
      }
      const std::function<void()> step = std::move(script_.front());
      script_.pop_front();
      step();
      session_->Loop().RunUntilIdle();
    }
  }

  // Every box from now on is answered with its default button.
  void AnswerEveryBox() {
    for (int i = 0; i < 500; ++i) {
      script_.push_back([this] {
        if (const live::LiveMessages::Dialog* open = messages_.Open()) {
          ++boxes_answered_;
          Post("/api/answer", {{"dialog", std::to_string(open->id)},
                               {"button", std::to_string(open->default_button)}});
        }
      });
    }
  }

  // In that language the download is refused with that line, and nothing
  // goes to the device.
  void ExpectDownloadRefused(const std::string& language, const std::string& line) {
    SCOPED_TRACE(language);
    Do("/api/frame", {{"action", "language"}, {"value", language}});
    const std::size_t requests = session_->Device()->HandledCount();
    AnswerEveryBox();
    const ApiResponse answer = Post("/api/frame", {{"action", "download"}});
    script_.clear();
    EXPECT_EQ(answer.status, 409);
    EXPECT_EQ(Body(answer), Refused(line));
    EXPECT_EQ(session_->Device()->HandledCount(), requests) << "nothing was sent";
  }

  TempFolder folder_;
  ScopedEnvironment environment_;
  int boxes_answered_ = 0;
  loop::VirtualClock clock_;
  std::ostringstream err_;
  std::deque<std::function<void()>> script_;
  live::LiveMessages messages_{err_, [this](const std::function<bool()>& done) { Wait(done); }};
  std::unique_ptr<host::Session> session_;
  std::unique_ptr<live::FrameApp> app_;
  int opened_ = 0;
  bool started_ = false;
  std::function<std::shared_ptr<controls::PrintEngine>()> print_engine_;
};

TEST_F(LiveFrame, TheStateListsTheFunctionsWithWhatCanBeOpenedNow) {
  Start();
  EXPECT_TRUE(started_);
  const Json state = State();
  EXPECT_EQ(state["version"], 1);
  EXPECT_EQ(state["language"], "en");
  EXPECT_EQ(state["online"], true);
  EXPECT_EQ(state["busy"], false);
  EXPECT_EQ(state["functions"][0], Function(1, "Identification", true)) << state;
  EXPECT_EQ(FunctionIn(state, 7), Function(7, "Online parameters", true));
  for (const char* empty : {"tabs", "notices", "failures"}) EXPECT_EQ(state[empty], Json::array()) << empty;
  for (const char* none : {"active", "dialog", "file", "progress"}) EXPECT_EQ(state[none], nullptr) << none;
  // The monitor is hidden from the engineer, and the state says so.
  EXPECT_EQ(state["hidden"], Json::array({11}));
  EXPECT_EQ(FunctionIn(state, 11), nullptr);
}

// The headline's pictures answer a click as the page's own step: the
// manual of the person's language, not installed on this machine, is told
// so in their language; the maker's logo, linked once the frame lets the
// pages show their own dialogs, goes to the browser to open in a new tab.
TEST_F(LiveFrame, TheHeadlinesPicturesOpenTheManualOrTheMakersPageOrSayWhyNot) {
  const std::filesystem::path install = folder_.Path() / "install";
  std::filesystem::create_directories(install);
  for (const char* folder : {"XMLData", "profiles"}) {
    std::filesystem::create_directory_symlink(InstallFolder() / folder, install / folder);
  }
  const ScopedEnvironment installed({{"VD4625_INSTALL", install.string()}});
  Start();
  session_->Dtm().IDtm_PrivateDialogEnabled(true);
  Do("/api/open", {{"function", "7"}});
  const std::string page = Page("page-1");
  EXPECT_NE(page.find("<span class=\"logo opens\" data-name=\"ctlHeadline.imgLogo\" "
                      "title=\"http://www.veldar.example\">"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<span class=\"manual opens\" data-name=\"ctlHeadline.Image1\" title=\"Manual\">"),
            std::string::npos)
      << page;
  const auto click = [&](const char* picture) {
    return Post("/api/event", {{"tab", "page-1"}, {"control", picture}, {"kind", "click"}});
  };

  ApiResponse answer = click("ctlHeadline.Image1");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(Body(answer), Json({{"ok", true}}));
  EXPECT_EQ(LastNotices(State(), 1),
            Json::array({Notice("Nothing opened: " + (install / "e52071en.pdf").string() +
                                    " is not installed on this machine",
                                true)}));

  answer = click("ctlHeadline.imgLogo");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(Body(answer), Json({{"ok", true}, {"open", Json::array({"http://www.veldar.example"})}}));
  EXPECT_EQ(LastNotices(State(), 1), Json::array({Notice("Opened in a new tab: http://www.veldar.example")}));

  Do("/api/frame", {{"action", "language"}, {"value", "de"}});
  answer = click("ctlHeadline.Image1");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(LastNotices(State(), 1),
            Json::array({Notice("Nichts geöffnet: " + (install / "e52071de.pdf").string() +
                                    " ist auf diesem Rechner nicht installiert",
                                true)}));
}

TEST_F(LiveFrame, OfflineTheOnlineFunctionsCannotBeOpened) {
  Start("", true);
  const Json state = State();
  EXPECT_EQ(state["online"], false);
  EXPECT_EQ(FunctionIn(state, 7), Function(7, "Online parameters", false));
  const ApiResponse answer = Post("/api/open", {{"function", "7"}});
  EXPECT_EQ(answer.status, 409);
  EXPECT_EQ(Body(answer), Refused("Online parameters cannot be opened now"));
  EXPECT_EQ(State(), state);
}

TEST_F(LiveFrame, AWrittenValueIsWhatTheDeviceHoldsAndShowsWhenReadAgain) {
  Start();
  const ApiResponse opened = Post("/api/open", {{"function", "7"}});
  ASSERT_EQ(opened.status, 200) << opened.body;
  EXPECT_EQ(Body(opened), (Json{{"ok", true}, {"tab", "page-1"}}));
  session_->Loop().RunFor(5s);
  EXPECT_EQ(State()["tabs"], Json::array({TabOf("page-1", 7, "Online parameters", false)}));
  EXPECT_EQ(State()["active"], "page-1");
  EXPECT_EQ(FieldValue(Page("page-1"), "ctlParameter(13)"), "1.2");

  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(13)"}, {"kind", "set"}, {"value", "2.5"}});
  EXPECT_EQ(session_->Device()->Memory().floats.at(20), 1.2f);
  Do("/api/event", {{"tab", "page-1"}, {"control", "cmdWriteDynPars"}, {"kind", "click"}});
  EXPECT_EQ(session_->Device()->Memory().floats.at(20), 2.5f);
  // The page reads what the device holds now.
  session_->Device()->Load([&] {
    device::Profile profile = session_->Device()->Memory();
    profile.floats[20] = 3.5f;
    return profile;
  }());
  Do("/api/event", {{"tab", "page-1"}, {"control", "cmdReadDynPars"}, {"kind", "click"}});
  EXPECT_EQ(FieldValue(Page("page-1"), "ctlParameter(13)"), "3.5");
  EXPECT_EQ(State()["failures"], Json::array());
}

TEST_F(LiveFrame, TheMeasuredValuesMoveFromCycleToCycle) {
  Start("<Motion wLow=\"4.0\" wHigh=\"20.0\" period=\"60s\" lag=\"2s\"/>");
  Do("/api/open", {{"function", "4"}}, 4s);
  const std::string first = FieldValue(Page("page-1"), "ctlParameter(0)");
  session_->Loop().RunFor(4s);
  const std::string second = FieldValue(Page("page-1"), "ctlParameter(0)");
  EXPECT_NE(first, "<no field>");
  EXPECT_NE(first, second);
  // The measured values are shown, not edited.
  EXPECT_NE(Page("page-1").find("<div class=\"field locked\" data-name=\"ctlParameter(0)\" title=\"Current input in "
                                "mA, used as the setpoint in the operating mode &#39;A ... (-&gt; Shift+F1)\" "
                                "data-menu=\"Help on this parameter\tShift+F1\"><label>Setpoint w</label>"
                                "<span class=\"value\">"),
            std::string::npos)
      << Page("page-1");
}

TEST_F(LiveFrame, AQuestionWaitsForTheUsersAnswerAndNothingElseGoesThrough) {
  Start();
  session_->Device()->RecordReceived();
  Do("/api/open", {{"function", "9"}});
  Json before;
  script_.push_back([&] {
    before = State();
    EXPECT_EQ(before["dialog"],
              (Json{{"id", 1},
                    {"text", "Execute the command \"Perform cold start\" now?"},
                    {"title", "VD4625FDT"},
                    {"style", 292},
                    {"buttons", Json::array({Json{{"id", 6}, {"label", "Yes"}}, Json{{"id", 7}, {"label", "No"}}})},
                    {"default", 7}}));
    const std::string page = Page("page-1");
    struct Refused {
      const char* path;
      std::map<std::string, std::string> params;
      int status;
    };
    const Refused refused[] = {
        {"/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(2)"}, {"kind", "click"}}, 409},
        {"/api/open", {{"function", "7"}}, 409},
        {"/api/close", {{"tab", "page-1"}}, 409},
        {"/api/frame", {{"action", "upload"}}, 409},
        {"/api/answer", {{"dialog", "2"}, {"button", "6"}}, 409},
        {"/api/answer", {{"dialog", "1"}, {"button", "1"}}, 400},
        {"/api/answer", {{"dialog", "1"}}, 400},
    };
    for (const Refused& r : refused) {
      SCOPED_TRACE(r.path);
      EXPECT_EQ(Post(r.path, r.params).status, r.status);
      EXPECT_EQ(State(), before);
      EXPECT_EQ(Page("page-1"), page);
    }
    EXPECT_EQ(Post("/api/answer", {{"dialog", "1"}, {"button", "6"}}).status, 200);
  });
  script_.push_back([&] {
    // The component went on with Yes: the device restarts.
    EXPECT_EQ(State()["dialog"], (Json{{"id", 2},
                                       {"text", "The device restarts. Its values are read again afterwards."},
                                       {"title", "VD4625FDT"},
                                       {"style", 64},
                                       {"buttons", Json::array({Json{{"id", 1}, {"label", "OK"}}})},
                                       {"default", 1}}));
    EXPECT_EQ(Post("/api/answer", {{"dialog", "2"}, {"button", "1"}}).status, 200);
  });
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(5)"}, {"kind", "click"}}, 5s);
  EXPECT_TRUE(script_.empty());
  EXPECT_EQ(State()["dialog"], nullptr);
  const auto& received = session_->Device()->Received();
  EXPECT_TRUE(std::any_of(received.begin(), received.end(), [](const runtime::HartRequest& r) {
    return r.command == 132 && r.data == std::vector<std::uint8_t>{254};
  }));
  EXPECT_EQ(err_.str(),
            "[box] Execute the command \"Perform cold start\" now? -> Yes\n"
            "[box] The device restarts. Its values are read again afterwards. -> OK\n");
}

TEST_F(LiveFrame, AQuestionAnsweredNoSendsNothing) {
  Start();
  session_->Device()->RecordReceived();
  Do("/api/open", {{"function", "9"}});
  script_.push_back([&] { EXPECT_EQ(Post("/api/answer", {{"dialog", "1"}, {"button", "7"}}).status, 200); });
  // Whatever the page tells afterwards is taken as told.
  for (int i = 0; i < 3; ++i) {
    script_.push_back([&] {
      if (const live::LiveMessages::Dialog* open = messages_.Open()) {
        Post("/api/answer", {{"dialog", std::to_string(open->id)}, {"button", "1"}});
      }
    });
  }
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(5)"}, {"kind", "click"}}, 5s);
  const auto& received = session_->Device()->Received();
  EXPECT_FALSE(std::any_of(received.begin(), received.end(),
                           [](const runtime::HartRequest& r) { return r.command == 132; }));
  EXPECT_TRUE(err_.str().starts_with("[box] Execute the command \"Perform cold start\" now? -> No\n"))
      << err_.str();
}

// A field's help, by its menu's item or by Shift+F1, shows beside the field
// in the frame's language.
TEST_F(LiveFrame, AFieldsHelpShowsBesideItInTheLanguage) {
  Start();
  Do("/api/open", {{"function", "7"}}, 5s);
  const auto help_after = [&](const std::string& field) {
    const std::string page = Page("page-1");
    const std::size_t at = page.find("data-name=\"" + field + "\"");
    const std::size_t panel = page.find("<div class=\"param-help\"");
    if (at == std::string::npos || panel == std::string::npos || page.find("<div", at) != panel) {
      return std::string("<no help after ") + field + ">";
    }
    const std::size_t from = page.find('>', panel) + 1;
    return page.substr(from, page.find("</div>", from) - from);
  };
  EXPECT_EQ(help_after("ctlParameter(0)"), "<no help after ctlParameter(0)>");
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(0)"}, {"kind", "menu"}, {"index", "1"}});
  EXPECT_EQ(help_after("ctlParameter(0)"), "Tag / measuring point designation (8 characters)");
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(13)"}, {"kind", "key"}, {"key", "Shift+F1"}});
  EXPECT_EQ(help_after("ctlParameter(13)"),
            "Proportional gain for the supply air that pressurizes the actuator (0.01...10)");
  Do("/api/frame", {{"action", "language"}, {"value", "de"}});
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(0)"}, {"kind", "menu"}, {"index", "1"}});
  EXPECT_EQ(help_after("ctlParameter(0)"), "Tag/Messstellenbezeichnung (8 Zeichen)");
  EXPECT_NE(Page("page-1").find("data-menu=\"Hilfe zu diesem Parameter\tUmschalt+F1\""), std::string::npos);
  EXPECT_EQ(State()["failures"], Json::array());
}

TEST_F(LiveFrame, MalformedAndUnknownRequestsAreRefusedAndChangeNothing) {
  Start();
  Do("/api/open", {{"function", "7"}});
  const Json state = State();
  const std::string page = Page("page-1");
  struct Case {
    const char* method;
    const char* path;
    std::map<std::string, std::string> params;
    int status;
  };
  const Case cases[] = {
      {"POST", "/api/open", {{"function", "0"}}, 404},
      {"POST", "/api/open", {{"function", "15"}}, 404},
      {"POST", "/api/open", {{"function", "x"}}, 400},
      {"POST", "/api/open", {}, 400},
      {"POST", "/api/close", {{"tab", "page-9"}}, 404},
      {"POST", "/api/select", {{"tab", "page-9"}}, 404},
      {"POST", "/api/event", {{"tab", "page-9"}, {"control", "cmdReadDynPars"}, {"kind", "click"}}, 404},
      {"POST", "/api/event", {{"tab", "page-1"}, {"control", "cmdNone"}, {"kind", "click"}}, 404},
      {"POST", "/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(x)"}, {"kind", "click"}}, 404},
      {"POST", "/api/event", {{"tab", "page-1"}, {"control", "cmdReadDynPars"}, {"kind", "drag"}}, 400},
      {"POST", "/api/event", {{"tab", "page-1"}, {"control", "cmdReadDynPars"}}, 400},
      {"POST", "/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(13)"}, {"kind", "set"}}, 400},
      {"POST", "/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(13)"}, {"kind", "key"}}, 400},
      {"POST", "/api/event",
       {{"tab", "page-1"}, {"control", "ctlParameter(13)"}, {"kind", "key"}, {"key", "Hyper"}}, 400},
      {"POST", "/api/event", {{"tab", "page-1"}, {"control", "cmdReadDynPars"}, {"kind", "tab"}}, 400},
      {"POST", "/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(13)"}, {"kind", "menu"}}, 400},
      {"POST", "/api/event",
       {{"tab", "page-1"}, {"control", "ctlParameter(13)"}, {"kind", "menu"}, {"index", "2"}}, 404},
      {"POST", "/api/event",
       {{"tab", "page-1"}, {"control", "cmdReadDynPars"}, {"kind", "menu"}, {"index", "1"}}, 409},
      {"POST", "/api/event",
       {{"tab", "page-1"}, {"control", "cmdReadDynPars"}, {"kind", "tab"}, {"index", "1"}}, 409},
      {"POST", "/api/frame", {{"action", "fly"}}, 400},
      {"POST", "/api/frame", {}, 400},
      {"POST", "/api/frame", {{"action", "connect"}}, 409},
      {"POST", "/api/frame", {{"action", "language"}, {"value", "fr"}}, 400},
      {"POST", "/api/frame", {{"action", "save"}}, 400},
      {"POST", "/api/frame", {{"action", "load"}, {"file", "x.xml"}}, 409},
      {"POST", "/api/answer", {{"dialog", "1"}, {"button", "1"}}, 409},
      {"POST", "/api/nothing", {}, 404},
      {"GET", "/api/page", {{"tab", "page-9"}}, 404},
      {"GET", "/api/page", {}, 400},
      {"GET", "/api/nothing", {}, 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    const ApiResponse answer = app_->Handle({c.method, c.path, c.params});
    EXPECT_EQ(answer.status, c.status) << answer.body;
    const Json body = Body(answer);
    EXPECT_EQ(body["ok"], false) << answer.body;
    EXPECT_TRUE(body["error"].is_string()) << answer.body;
    EXPECT_EQ(State(), state);
    EXPECT_EQ(Page("page-1"), page);
  }
}

TEST_F(LiveFrame, ClosingATabReleasesItsPage) {
  Start();
  Do("/api/open", {{"function", "7"}});
  Do("/api/open", {{"function", "1"}});
  EXPECT_NE(session_->Context().GUIMan().GetGUIObject("page-1"), nullptr);
  Do("/api/close", {{"tab", "page-1"}});
  EXPECT_EQ(session_->Context().GUIMan().GetGUIObject("page-1"), nullptr);
  EXPECT_NE(session_->Context().GUIMan().GetGUIObject("page-2"), nullptr);
  EXPECT_EQ(State()["tabs"], Json::array({TabOf("page-2", 1, "Identification", false)}));
  EXPECT_EQ(State()["active"], "page-2");
  EXPECT_EQ(Get("/api/page", {{"tab", "page-1"}}).status, 404);
  // The shown tab closed: none is shown.
  Do("/api/close", {{"tab", "page-2"}});
  EXPECT_FALSE(session_->Context().GUIMan().HasGUIs());
  EXPECT_EQ(State()["tabs"], Json::array());
  EXPECT_EQ(State()["active"], nullptr);
}

TEST_F(LiveFrame, TheShutdownReleasesEveryPageAndThenTheDtmWhichAsksForTheSave) {
  const std::filesystem::path file = folder_.Path() / "set.xml";
  Start("", false, file);
  Do("/api/open", {{"function", "7"}});
  Do("/api/open", {{"function", "4"}});
  EXPECT_TRUE(app_->Shutdown());
  EXPECT_FALSE(session_->Context().GUIMan().HasGUIs());
  EXPECT_EQ(State()["tabs"], Json::array());
  EXPECT_EQ(State()["active"], nullptr);
  EXPECT_EQ(err_.str(), "vd4625 frame: data set saved to " + file.string() + "\n" +
                            "[frame] CommunicationReleased(VD4625)\n"
                            "[frame] SaveRequest(VD4625)\n"
                            "[frame] PreparedToRelease(VD4625)\n");
  // The person was told so when the frame started.
  EXPECT_EQ(State()["notices"][0], Notice("Data set loaded from " + file.string() +
                                          "; its changes are saved back to this file when the frame stops"));
  EXPECT_NE(ReadText(file).find("4625_1"), std::string::npos);
  EXPECT_TRUE(session_->Container().SaveAnswer());
}

TEST_F(LiveFrame, ASaveAskedForWithNoFileIsTold) {
  Start();
  Do("/api/open", {{"function", "7"}});
  EXPECT_TRUE(app_->Shutdown());
  EXPECT_EQ(err_.str(),
            "vd4625 frame: the DTM asked to save its data set, but no file was named (--load, or "
            "save with a file)\n"
            "[frame] CommunicationReleased(VD4625)\n"
            "[frame] SaveRequest(VD4625)\n"
            "[frame] PreparedToRelease(VD4625)\n");
  // The DTM is not told it was saved.
  EXPECT_FALSE(session_->Container().SaveAnswer());
}

// The upload's progress counts its transactions as the line takes them;
// its end is told in the listing's words, in the language set.
TEST_F(LiveFrame, AnUploadShowsHowFarItGotAndEndsWithItsSummary) {
  Start();
  const ApiResponse answer = Post("/api/frame", {{"action", "upload"}});
  EXPECT_EQ(Body(answer), (Json{{"ok", true}, {"invoke", "upload-1"}}));
  EXPECT_EQ(State()["busy"], true);
  EXPECT_EQ(State()["progress"], (Json{{"what", "upload"}, {"title", ""}, {"done", 0}, {"queued", 37}}));
  session_->Loop().RunFor(1050ms);
  EXPECT_EQ(State()["progress"], (Json{{"what", "upload"}, {"title", ""}, {"done", 10}, {"queued", 37}}));
  session_->Loop().RunFor(60s);
  EXPECT_EQ(State()["busy"], false);
  EXPECT_EQ(State()["progress"], nullptr);
  // The FDT notice itself stays in the frame's log.
  EXPECT_EQ(State()["notices"], Json::array({Notice(
                                    "Upload finished: 37 transactions, 142 values read, 0 refused, 0 not answered")}));

  Do("/api/frame", {{"action", "language"}, {"value", "de"}});
  Do("/api/frame", {{"action", "upload"}}, 60s);
  EXPECT_EQ(LastNotices(State(), 2),
            Json::array({Notice("Sprache: Deutsch"),
                         Notice("Lesen aus dem Gerät beendet: 37 Transaktionen, 142 Werte gelesen, 0 abgelehnt, "
                                "0 keine Antwort")}));
}

// A device that is write-protected refuses the download: one box tells
// it (the rest of the writes are not sent), the bar goes, and the line
// says why, as an error.
TEST_F(LiveFrame, ADownloadTheWriteProtectionRefusesSaysSo) {
  struct Case {
    std::int32_t language;
    const char* line;
  };
  const Case cases[] = {
      {9, "Download refused: the device is write-protected"},
      {7, "Schreiben in das Gerät abgelehnt: das Gerät ist schreibgeschützt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    app_.reset();
    session_.reset();
    Start("<WriteProtect>1</WriteProtect>");
    if (c.language == 7) Do("/api/frame", {{"action", "language"}, {"value", "de"}});
    boxes_answered_ = 0;
    AnswerEveryBox();
    Do("/api/frame", {{"action", "download"}}, 60s);
    script_.clear();
    const Json state = State();
    EXPECT_EQ(state["busy"], false);
    EXPECT_EQ(state["progress"], nullptr);
    EXPECT_EQ(LastNotices(state, 1), Json::array({Notice(c.line, true)}));
    EXPECT_EQ(state["failures"], Json::array());
    EXPECT_EQ(boxes_answered_, 1);
  }
}

// Without a device the frame's upload and download are refused at once,
// in the user's language, and the DTM is not asked (no box); an open page
// whose function needs the device shows offline.
TEST_F(LiveFrame, OfflineUploadAndDownloadAreRefusedAndOnlinePagesShowIt) {
  Start();
  Do("/api/open", {{"function", "7"}});
  Do("/api/open", {{"function", "2"}});
  Do("/api/frame", {{"action", "disconnect"}});
  EXPECT_EQ(State()["tabs"], Json::array({TabOf("page-1", 7, "Online parameters", true),
                                          TabOf("page-2", 2, "Offline parameters", false)}));
  struct Case {
    const char* language;
    const char* action;
    const char* line;
  };
  const Case cases[] = {
      {"en", "upload", "Upload not started: no device is connected"},
      {"en", "download", "Download not started: no device is connected"},
      {"de", "upload", "Lesen aus dem Gerät nicht begonnen: kein Gerät verbunden"},
      {"de", "download", "Schreiben in das Gerät nicht begonnen: kein Gerät verbunden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.action);
    Do("/api/frame", {{"action", "language"}, {"value", c.language}});
    const Json before = State();
    const ApiResponse answer = Post("/api/frame", {{"action", c.action}});
    EXPECT_EQ(answer.status, 409);
    EXPECT_EQ(Body(answer), Refused(c.line));
    EXPECT_EQ(State(), before);
  }
  EXPECT_EQ(err_.str().find("[box"), std::string::npos) << err_.str();
}

// A box the component gave no title carries the DTM's name; its buttons
// are labelled in the user's language.
TEST_F(LiveFrame, ABoxSpeaksTheUsersLanguage) {
  Start();
  Do("/api/frame", {{"action", "language"}, {"value", "de"}});
  Do("/api/open", {{"function", "9"}});
  Json asked;
  script_.push_back([&] {
    asked = State();
    Post("/api/answer", {{"dialog", "1"}, {"button", "7"}});
  });
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(5)"}, {"kind", "click"}});
  EXPECT_EQ(asked["dialog"]["title"], "VD4625FDT");
  EXPECT_EQ(asked["dialog"]["style"], 292);
  EXPECT_EQ(asked["dialog"]["buttons"],
            Json::array({Json{{"id", 6}, {"label", "Ja"}}, Json{{"id", 7}, {"label", "Nein"}}}));
}

TEST_F(LiveFrame, ThePagesTransferOnTheUsersRequestIsTheFramesProgress) {
  Start();
  ASSERT_EQ(Post("/api/open", {{"function", "7"}}).status, 200);
  EXPECT_EQ(State()["busy"], true);
  const Json progress = State()["progress"];
  EXPECT_EQ(progress["what"], "page");
  EXPECT_EQ(progress["title"], "Online parameters");
  EXPECT_EQ(progress["done"], 0);
  session_->Loop().RunFor(10s);
  EXPECT_EQ(State()["busy"], false);
  EXPECT_EQ(State()["progress"], nullptr);
  ASSERT_EQ(Post("/api/event", {{"tab", "page-1"}, {"control", "cmdReadDynPars"}, {"kind", "click"}}).status, 200);
  EXPECT_EQ(State()["busy"], true);
  session_->Loop().RunFor(10s);
  EXPECT_EQ(State()["busy"], false);
}

// A measured-value page that goes on reading by itself keeps the frame
// free once its first pass has ended.
TEST_F(LiveFrame, APagesOwnCycleLeavesTheFrameFree) {
  Start();
  Do("/api/open", {{"function", "4"}}, 5s);
  for (int i = 0; i < 5; ++i) {
    session_->Loop().RunFor(300ms);
    EXPECT_EQ(State()["busy"], false);
  }
}

TEST_F(LiveFrame, TheLanguageReachesTheDtmAndThePages) {
  Start();
  Do("/api/open", {{"function", "7"}});
  Do("/api/frame", {{"action", "language"}, {"value", "de"}});
  const Json state = State();
  EXPECT_EQ(state["language"], "de");
  EXPECT_EQ(FunctionIn(state, 1), Function(1, "Identifikation", true));
}

// The save's line names the file written, whole, and says when it is the
// one loaded; a failure reads as the failure.
TEST_F(LiveFrame, TheSaveNamesTheFileItWrote) {
  const std::filesystem::path loaded = folder_.Path() / "loaded.xml";
  Start("", false, loaded);
  EXPECT_EQ(State()["file"], loaded.string());
  const std::filesystem::path other = folder_.Path() / "other.xml";
  const std::filesystem::path missing = folder_.Path() / "no such folder" / "set.xml";
  struct Case {
    const char* name;
    std::string language;
    std::string file;  // "" the file loaded
    int status;
    std::string line;  // the notice, or the refusal's message
  };
  const Case cases[] = {
      {"OverItsOwn", "en", "", 200, "Data set saved to " + loaded.string() + ", replacing the data set's own file"},
      {"ToAnother", "en", other.string(), 200, "Data set saved to " + other.string()},
      // The file saved last is the data set's own now.
      {"NamedAsItsOwn", "en", other.string(), 200,
       "Data set saved to " + other.string() + ", replacing the data set's own file"},
      // A folder that is missing, in the frame's own words.
      {"Failed", "en", missing.string(), 409,
       "Data set not saved: the folder " + missing.parent_path().string() + " does not exist"},
      {"FailedGerman", "de", missing.string(), 409,
       "Datensatz nicht gespeichert: der Ordner " + missing.parent_path().string() + " existiert nicht"},
      {"German", "de", loaded.string(), 200, "Datensatz gespeichert in " + loaded.string()},
      {"GermanOverItsOwn", "de", "", 200,
       "Datensatz gespeichert in " + loaded.string() + "; die bisherige Datei des Datensatzes ist ersetzt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Do("/api/frame", {{"action", "language"}, {"value", c.language}});
    std::map<std::string, std::string> params{{"action", "save"}};
    if (!c.file.empty()) params["file"] = c.file;
    const Json before = State();
    const ApiResponse answer = Post("/api/frame", params);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    if (c.status == 200) {
      EXPECT_EQ(LastNotices(State(), 1), Json::array({Notice(c.line)}));
    } else {
      EXPECT_EQ(Body(answer), Refused(c.line));
      EXPECT_EQ(State(), before);
    }
  }
}

TEST_F(LiveFrame, ASaveWithNoFileNamedAndNoneLoadedSaysSo) {
  Start();
  const ApiResponse answer = Post("/api/frame", {{"action", "save"}});
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(Body(answer), Refused("Data set not saved: no file was named, and none was loaded"));
}

// A name without folder is told with the folder it was written to.
TEST_F(LiveFrame, ASavedBareNameIsToldWithItsFolder) {
  Start();
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder_.Path());
  const ApiResponse answer = Post("/api/frame", {{"action", "save"}, {"file", "bare.xml"}});
  const Json state = State();
  std::filesystem::current_path(here);
  EXPECT_EQ(answer.status, 200) << answer.body;
  const std::string whole = (folder_.Path() / "bare.xml").string();
  EXPECT_EQ(LastNotices(state, 1), Json::array({Notice("Data set saved to " + whole)}));
  EXPECT_EQ(state["file"], whole);
}

TEST_F(LiveFrame, TheLoadTellsTheFileOrWhyNot) {
  Start();
  const std::string saved = (folder_.Path() / "saved.xml").string();
  const std::string missing = (folder_.Path() / "missing.xml").string();
  Do("/api/frame", {{"action", "save"}, {"file", saved}});
  Do("/api/open", {{"function", "7"}});
  const ApiResponse open = Post("/api/frame", {{"action", "load"}, {"file", saved}});
  EXPECT_EQ(Body(open), Refused("Data set not loaded: close every page first"));
  Do("/api/close", {{"tab", "page-1"}});
  Do("/api/frame", {{"action", "language"}, {"value", "de"}});
  const ApiResponse gone = Post("/api/frame", {{"action", "load"}, {"file", missing}});
  EXPECT_EQ(gone.status, 409);
  // In the frame's own words; the system's text would be English.
  EXPECT_EQ(Body(gone), Refused("Datensatz nicht geladen: die Datei " + missing + " existiert nicht"));
  Do("/api/frame", {{"action", "load"}, {"file", saved}});
  EXPECT_EQ(LastNotices(State(), 1), Json::array({Notice("Datensatz geladen aus " + saved)}));
}

// A set whose texts were edited by hand to what the device cannot take is
// refused for download before anything is sent, and the refusal names the
// values, in the person's language.
TEST_F(LiveFrame, ADownloadOfAnEditedSetNamesTheValuesThatKeepIt) {
  Start();
  const std::filesystem::path saved = folder_.Path() / "saved.xml";
  Do("/api/frame", {{"action", "save"}, {"file", saved.string()}});
  std::string text = ReadText(saved);
  const std::string message = "name=\"UC012\" type=\"String\" value=\"";
  const std::size_t at = text.find(message);
  ASSERT_NE(at, std::string::npos) << text;
  const std::size_t end = text.find('"', at + message.size());
  text.replace(at + message.size(), end - at - message.size(), "hello world");
  const std::filesystem::path edited = folder_.Path() / "edited.xml";
  WriteText(edited, text);
  Do("/api/frame", {{"action", "load"}, {"file", edited.string()}});

  struct Case {
    const char* language;
    const char* line;
  };
  const Case cases[] = {
      {"en", "Download not started: the data set is inconsistent (UC012 (Message) = \"hello world\": a "
             "character the element does not take)"},
      {"de", "Schreiben in das Gerät nicht begonnen: der Datensatz ist inkonsistent (UC012 (Nachricht) = "
             "\"hello world\": ein Zeichen, das das Element nicht annimmt)"},
  };
  for (const Case& c : cases) ExpectDownloadRefused(c.language, c.line);
}

// Input typed on a page and refused was never stored: the download's
// refusal says the input typed for the field was refused and of what kind,
// in the person's language, not that the value the field kept is at fault.
// Saved and loaded again, the set holds the sound values without a mark,
// and the download goes out.
TEST_F(LiveFrame, ADownloadAfterRefusedTypingNamesTheInputAndTheSetLoadsSound) {
  Start();
  Do("/api/open", {{"function", "2"}});
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(3)"}, {"kind", "set"}, {"value", "999"}});
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(2)"}, {"kind", "set"}, {"value", "abc"}});
  struct Case {
    const char* language;
    const char* line;
  };
  const Case cases[] = {
      {"en", "Download not started: the data set is inconsistent (SC128Tr9/Par4 (w scaling end): "
             "the input typed for this field was refused: out of range; SC128Tr12/Par2 (End "
             "position at low w): the input typed for this field was refused: no number)"},
      {"de", "Schreiben in das Gerät nicht begonnen: der Datensatz ist inkonsistent (SC128Tr9/Par4 "
             "(Skal. w Ende): die in dieses Feld getippte Eingabe wurde abgelehnt: außerhalb des "
             "Bereichs; SC128Tr12/Par2 (Endlage bei w kl.): die in dieses Feld getippte Eingabe "
             "wurde abgelehnt: keine Zahl)"},
  };
  for (const Case& c : cases) ExpectDownloadRefused(c.language, c.line);

  const std::string saved = (folder_.Path() / "saved.xml").string();
  Do("/api/frame", {{"action", "save"}, {"file", saved}});
  // The values the fields kept, each with the mark of the refused input.
  for (const char* entry : {"<Entry name=\"SC128Tr9/Par4.Flags\" type=\"Long\" value=\"16793600\"/>",
                            "<Entry name=\"SC128Tr12/Par2.Flags\" type=\"Long\" value=\"16785408\"/>"}) {
    EXPECT_NE(ReadText(saved).find(entry), std::string::npos) << entry;
  }
  Do("/api/close", {{"tab", "page-1"}});
  Do("/api/frame", {{"action", "load"}, {"file", saved}});
  const auto& parameters = session_->Context().Parameters();
  EXPECT_EQ(parameters.Item("SC128Tr9/Par4")->IPrivateDataElement_TransientValue().ToDouble(), 20.0);
  EXPECT_EQ(parameters.Item("SC128Tr12/Par2")->IPrivateDataElement_TransientValue().ToDouble(), 1.0);
  EXPECT_EQ(parameters.DataSetState(), 1);
  AnswerEveryBox();
  EXPECT_EQ(Post("/api/frame", {{"action", "download"}}).status, 200);
}

// A set whose date is no day the device holds is refused at the load,
// naming the file, the entry and the value; the frame keeps its set, sends
// nothing and leaves the file as it is. A day of those years loads.
TEST_F(LiveFrame, ALoadOfASetWhoseDateIsNoDayIsRefused) {
  Start();
  const std::filesystem::path saved = folder_.Path() / "saved.xml";
  Do("/api/frame", {{"action", "save"}, {"file", saved.string()}});
  const std::string text = ReadText(saved);
  const std::string date = "<Entry name=\"UC013/Date\" ";
  const std::size_t at = text.find(date);
  ASSERT_NE(at, std::string::npos) << text;
  const std::size_t end = text.find("/>", at);
  auto with_date = [&](const std::string& value) {
    std::string edited = text;
    edited.replace(at + date.size(), end - at - date.size(), "type=\"Date\" value=\"" + value + "\"");
    const std::filesystem::path file = folder_.Path() / ("date" + value + ".xml");
    WriteText(file, edited);
    return file;
  };
  const struct {
    const char* value;
    const char* shown;  // nullptr: the set loads
  } cases[] = {{"-1", "-1"}, {"0", "0"}, {"1e+09", "1000000000"}, {"2958466", "2958466"},
               {"-700000", "-700000"}, {"nan", "NaN"}, {"2", nullptr}, {"45789.5", nullptr},
               {"93503", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::filesystem::path file = with_date(c.value);
    const std::string before = ReadText(file);
    const std::size_t requests = session_->Device()->HandledCount();
    const ApiResponse answer = Post("/api/frame", {{"action", "load"}, {"file", file.string()}});
    session_->Loop().RunFor(1s);
    if (c.shown) {
      EXPECT_EQ(answer.status, 409);
      // In the words the frame refuses any set the DTM refuses with.
      EXPECT_EQ(Body(answer), Refused("Data set not loaded: " + file.string() +
                                      " could not be read: " + file.string() +
                                      ": entry UC013/Date: Date " + c.shown +
                                      " is no day of the years 1900 to 2155"));
    } else {
      EXPECT_EQ(answer.status, 200) << answer.body;
    }
    EXPECT_EQ(session_->Device()->HandledCount(), requests) << "nothing was sent";
    EXPECT_EQ(ReadText(file), before);
    Do("/api/open", {{"function", "1"}});
    Do("/api/close", {{"tab", "page-" + std::to_string(++opened_)}});
  }
}

// The system takes a file name only up to a NUL: "a.xml%00.txt" would
// write a.xml, and a load would read another set than the one named. Bytes
// that are no UTF-8 all show as the same mark, and some characters reorder,
// break or hide what the person reads. A name that holds any of these is
// refused before any file is touched, and the frame stays as it was.
TEST_F(LiveFrame, AFileNameAPersonCannotReadAsItIsIsRefusedAndTouchesNothing) {
  Start();
  const std::string folder = folder_.Path().string();
  const std::filesystem::path kept = folder_.Path() / "b.xml";
  Do("/api/frame", {{"action", "save"}, {"file", kept.string()}});
  const std::string kept_text = ReadText(kept);
  struct Case {
    const char* name;
    std::string language;
    std::string form;
    std::string error;
  };
  const std::string not_saved = "Data set not saved: the file name holds a control character";
  const std::string not_loaded = "Data set not loaded: the file name holds a control character";
  const Case cases[] = {
      {"SaveWithNul", "en", "action=save&file=" + folder + "/a.xml%00.txt", not_saved},
      {"SaveOverAnotherWithNul", "en", "action=save&file=" + folder + "/b.xml%00.txt", not_saved},
      {"SaveWithNewline", "en", "action=save&file=" + folder + "/a%0A.xml", not_saved},
      {"SaveWithEscape", "en", "action=save&file=" + folder + "/a%1B.xml", not_saved},
      {"SaveWithDelete", "en", "action=save&file=" + folder + "/a%7F.xml", not_saved},
      {"SaveWithNextLine", "en", "action=save&file=" + folder + "/a%C2%85.xml", not_saved},
      {"SaveGerman", "de", "action=save&file=" + folder + "/a.xml%00.txt",
       "Datensatz nicht gespeichert: der Dateiname enthält ein Steuerzeichen"},
      {"LoadWithNul", "en", "action=load&file=" + folder + "/b.xml%00.txt", not_loaded},
      {"LoadWithTab", "en", "action=load&file=" + folder + "/b%09.xml", not_loaded},
      {"LoadGerman", "de", "action=load&file=" + folder + "/b.xml%00.txt",
       "Datensatz nicht geladen: der Dateiname enthält ein Steuerzeichen"},
      // Both would be shown as "a\uFFFDb.xml".
      {"SaveWithByteFF", "en", "action=save&file=" + folder + "/a%FFb.xml",
       "Data set not saved: the file name is not valid UTF-8"},
      {"SaveWithLoneByte85", "en", "action=save&file=" + folder + "/a%85b.xml",
       "Data set not saved: the file name is not valid UTF-8"},
      {"SaveWithOverlongSlash", "en", "action=save&file=" + folder + "/a%C0%AFb.xml",
       "Data set not saved: the file name is not valid UTF-8"},
      {"SaveWithRightToLeftOverride", "en", "action=save&file=" + folder + "/a%E2%80%AElmx.xml",
       "Data set not saved: the file name holds a character that changes the writing direction"},
      {"SaveWithRightToLeftIsolate", "en", "action=save&file=" + folder + "/a%E2%81%A7.xml",
       "Data set not saved: the file name holds a character that changes the writing direction"},
      {"SaveWithLineSeparator", "en", "action=save&file=" + folder + "/a%E2%80%A8.xml",
       "Data set not saved: the file name holds a line or paragraph separator"},
      {"SaveWithZeroWidthSpace", "en", "action=save&file=" + folder + "/b%E2%80%8B.xml",
       "Data set not saved: the file name holds an invisible character of zero width"},
      {"LoadWithByteFF", "en", "action=load&file=" + folder + "/b%FF.xml",
       "Data set not loaded: the file name is not valid UTF-8"},
      {"LoadWithByteOrderMark", "en", "action=load&file=" + folder + "/%EF%BB%BFb.xml",
       "Data set not loaded: the file name holds an invisible character of zero width"},
      {"SaveNotUtf8German", "de", "action=save&file=" + folder + "/a%FFb.xml",
       "Datensatz nicht gespeichert: der Dateiname ist kein gültiges UTF-8"},
      {"SaveDirectionGerman", "de", "action=save&file=" + folder + "/a%E2%80%8F.xml",
       "Datensatz nicht gespeichert: der Dateiname enthält ein Zeichen, das die Schreibrichtung ändert"},
      {"LoadSeparatorGerman", "de", "action=load&file=" + folder + "/b%E2%80%A9.xml",
       "Datensatz nicht geladen: der Dateiname enthält einen Zeilen- oder Absatztrenner"},
      {"LoadZeroWidthGerman", "de", "action=load&file=" + folder + "/b%E2%80%8D.xml",
       "Datensatz nicht geladen: der Dateiname enthält ein unsichtbares Zeichen ohne Breite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Do("/api/frame", {{"action", "language"}, {"value", c.language}});
    const std::set<std::string> entries = folder_.Entries();
    const Json before = State();
    const ApiResponse answer = PostForm("/api/frame", c.form);
    EXPECT_EQ(answer.status, 400) << answer.body;
    EXPECT_EQ(Body(answer), Refused(c.error));
    EXPECT_EQ(folder_.Entries(), entries);
    EXPECT_EQ(ReadText(kept), kept_text);
    EXPECT_EQ(State(), before);
  }
  // A good name still saves, letters beyond ASCII too.
  Do("/api/frame", {{"action", "language"}, {"value", "en"}});
  EXPECT_EQ(PostForm("/api/frame", "action=save&file=" + folder + "/a.xml").status, 200);
  EXPECT_EQ(PostForm("/api/frame", "action=save&file=" + folder + "/Gr%C3%B6%C3%9Fe.xml").status, 200);
  EXPECT_TRUE(folder_.Entries().contains("a.xml"));
  EXPECT_TRUE(folder_.Entries().contains("Größe.xml"));
}

// Another user of the machine may plant a link in a shared folder (/tmp)
// to have a save replace a file of the person's. Such a link is not
// followed, as the kernel would not follow it; the line names the link.
// Only root can give the link to another user.
TEST_F(LiveFrame, ASaveRefusesALinkAnotherUserPlantedInASharedFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const PlantedLink plant = PlantLink(folder_.Path(), "set.xml");
  ASSERT_FALSE(plant.link.empty());
  const std::filesystem::path& shared = plant.shared;
  const std::filesystem::path& notes = plant.notes;
  const std::filesystem::path& link = plant.link;
  Start();
  const std::set<std::string> entries = folder_.Entries();
  struct Case {
    const char* language;
    std::string line;
  };
  const Case cases[] = {
      {"en", "Data set not saved: " + link.string() +
                 " is a link another user put in a folder anyone may write, which is not followed"},
      {"de", "Datensatz nicht gespeichert: " + link.string() +
                 " ist ein Verweis, den ein anderer Benutzer in einen Ordner gelegt hat, in den jeder "
                 "schreiben darf; er wird nicht verfolgt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Do("/api/frame", {{"action", "language"}, {"value", c.language}});
    const ApiResponse answer = Post("/api/frame", {{"action", "save"}, {"file", link.string()}});
    EXPECT_EQ(answer.status, 409);
    EXPECT_EQ(Body(answer), Refused(c.line));
    EXPECT_EQ(ReadText(notes), "notes");
    EXPECT_EQ(folder_.Entries(), entries);
    EXPECT_EQ(std::filesystem::directory_iterator(shared)->path(), link) << "nothing but the link";
  }
}

// ---- what the frame saves after edits comes back the same ----------------------------------

// The editable fields of a page fragment (an input or a list), and its tab
// strips with their tab counts, by their names.
struct FragmentControls {
  std::vector<std::string> fields;
  std::vector<std::pair<std::string, int>> strips;
};

// Each element of `fragment` that `mark` opens (up to its data-name's
// value), with that name and its text up to `end`.
void ForEachNamed(const std::string& fragment, const std::string& mark, const std::string& end,
                  const std::function<void(const std::string&, const std::string&)>& each) {
  for (std::size_t at = fragment.find(mark); at != std::string::npos;
       at = fragment.find(mark, at + 1)) {
    const std::size_t from = at + mark.size();
    each(fragment.substr(from, fragment.find('"', from) - from),
         fragment.substr(at, fragment.find(end, at) - at));
  }
}

FragmentControls ControlsOf(const std::string& fragment) {
  FragmentControls found;
  ForEachNamed(fragment, "<div class=\"field\" data-name=\"", "</div>",
               [&](const std::string& name, const std::string& part) {
                 if (part.find("<input class=\"value\"") != std::string::npos ||
                     part.find("<select class=\"value\"") != std::string::npos) {
                   found.fields.push_back(name);
                 }
               });
  ForEachNamed(fragment, "<nav class=\"tabs\" data-name=\"", "</nav>",
               [&](const std::string& name, const std::string& part) {
                 int tabs = 0;
                 for (std::size_t tab = part.find("data-tab="); tab != std::string::npos;
                      tab = part.find("data-tab=", tab + 1)) {
                   ++tabs;
                 }
                 found.strips.emplace_back(name, tabs);
               });
  return found;
}

class SavedAfterEdits : public LiveFrame {
 protected:
  // Saves to `first`, closes the page, loads `first` and saves to `second`;
  // the data set's state at the first save.
  std::int32_t SaveLoadSave(const std::string& first, const std::string& second) {
    Do("/api/frame", {{"action", "save"}, {"file", first}});
    const std::int32_t state = session_->Context().Parameters().DataSetState();
    Do("/api/close", {{"tab", "page-1"}});
    Do("/api/frame", {{"action", "load"}, {"file", first}});
    Do("/api/frame", {{"action", "save"}, {"file", second}});
    return state;
  }
  // The entries of `first` that `second` holds otherwise, none of them a value.
  static std::string ValuesDiffering(const std::string& first, const std::string& second) {
    std::string values;
    std::istringstream lines(EntriesDiffering(ReadText(first), ReadText(second)));
    for (std::string line; std::getline(lines, line);) {
      if (line.find(".Flags\" type=\"Long\"") == std::string::npos) values += line + "\n";
    }
    return values;
  }
};

// The user types the tag "ÄÖÜ€", which the field refuses, and saves while it
// shows: the tag's mark is saved beside the tag the field kept, which
// passes its check, so the mark goes at the load and the set is consistent.
TEST_F(SavedAfterEdits, TheRefusedTagsMarkGoesAtTheLoad) {
  Start("", true);
  Do("/api/open", {{"function", "12"}});
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlIdent.ctlParameter(1)"}, {"kind", "set"},
                    {"value", "\xC3\x84\xC3\x96\xC3\x9C\xE2\x82\xAC"}});
  const std::string first = (folder_.Path() / "first.xml").string();
  const std::string second = (folder_.Path() / "second.xml").string();
  EXPECT_EQ(SaveLoadSave(first, second), 2);
  EXPECT_EQ(EntriesDiffering(ReadText(first), ReadText(second)),
            "<Entry name=\"UC013/Tag.Flags\" type=\"Long\" value=\"16801792\"/> | "
            "<Entry name=\"UC013/Tag.Flags\" type=\"Long\" value=\"16777216\"/>\n");
  EXPECT_EQ(session_->Context().Parameters().DataSetState(), 1);
}

// Thirty sessions of random edits on the offline pages, each in one
// language: numbers of either locale, words, texts too long or with
// characters the device cannot take, lists, tabs. Each saved set loads with
// its values as saved (only marks of refused typing go), and the set saved
// after the load loads to the same state and saves again to the same file.
TEST_F(SavedAfterEdits, RandomEditSessionsComeBackAsTheyWent) {
  const char* const kTexts[] = {"0,7",  "0.7", "2.000", "1.234,5", "2,5", "abc",
                                "",     "999", "-1",    "1",       "0",   "12,5",
                                "12.5", "1e3", "\xC3\x84\xC3\x96\xC3\x9C\xE2\x82\xAC", "ABCDEFGHIJ",
                                "TAG 7", "2"};
  for (int session = 1; session <= 30; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    app_.reset();
    session_.reset();
    std::mt19937 random(static_cast<std::mt19937::result_type>(session));
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    Start("", true);
    AnswerEveryBox();
    Do("/api/frame", {{"action", "language"}, {"value", below(2) == 0 ? "de" : "en"}});
    Do("/api/open", {{"function", "12"}});
    std::vector<std::string> steps;
    for (int step = 0; step < 12; ++step) {
      const FragmentControls controls = ControlsOf(Page("page-1"));
      std::map<std::string, std::string> event{{"tab", "page-1"}};
      if (below(4) == 0 || controls.fields.empty()) {
        const auto& [strip, tabs] = controls.strips.at(below(controls.strips.size()));
        event.insert({{"control", strip}, {"kind", "tab"}, {"index", std::to_string(1 + below(tabs))}});
      } else {
        event.insert({{"control", controls.fields.at(below(controls.fields.size()))},
                      {"kind", "set"},
                      {"value", kTexts[below(std::size(kTexts))]}});
      }
      steps.push_back(event["control"] + " " + event["kind"] + " " + event["value"] + event["index"]);
      Post("/api/event", event);
      session_->Loop().RunFor(1s);
    }
    const std::string first = (folder_.Path() / "first.xml").string();
    const std::string second = (folder_.Path() / "second.xml").string();
    const std::int32_t saved_state = SaveLoadSave(first, second);
    const std::int32_t loaded_state = session_->Context().Parameters().DataSetState();
    std::string trail;
    for (const std::string& line : steps) trail += line + "\n";
    EXPECT_LE(loaded_state, saved_state) << trail;
    EXPECT_EQ(ValuesDiffering(first, second), "") << trail;
    const std::string third = (folder_.Path() / "third.xml").string();
    Do("/api/frame", {{"action", "load"}, {"file", second}});
    Do("/api/frame", {{"action", "save"}, {"file", third}});
    EXPECT_EQ(session_->Context().Parameters().DataSetState(), loaded_state) << trail;
    EXPECT_EQ(EntriesDiffering(ReadText(second), ReadText(third)), "") << trail;
  }
}

TEST_F(LiveFrame, ASavedDataSetIsLoadedAgainWithNoPageOpen) {
  Start();
  const std::string saved = (folder_.Path() / "saved.xml").string();
  const std::string again = (folder_.Path() / "again.xml").string();
  auto set = [&](const char* value) {
    Do("/api/open", {{"function", "7"}});
    const std::string tab = "page-" + std::to_string(++opened_);
    Do("/api/event", {{"tab", tab}, {"control", "ctlParameter(13)"}, {"kind", "set"}, {"value", value}});
    return tab;
  };
  Do("/api/close", {{"tab", set("2.5")}});
  Do("/api/frame", {{"action", "save"}, {"file", saved}});
  const std::string open = set("4.5");
  EXPECT_EQ(Post("/api/frame", {{"action", "load"}, {"file", saved}}).status, 409);
  Do("/api/close", {{"tab", open}});
  Do("/api/frame", {{"action", "load"}, {"file", saved}});
  Do("/api/frame", {{"action", "save"}, {"file", again}});
  EXPECT_EQ(ReadText(again), ReadText(saved));
  EXPECT_NE(ReadText(saved).find("2.5"), std::string::npos);
}

TEST_F(LiveFrame, TheTabShownHasTheFocusAndTheOneLeftLosesIt) {
  Start();
  const runtime::GUIMan& pages = session_->Context().GUIMan();
  Do("/api/open", {{"function", "7"}});
  EXPECT_EQ(pages.FocusedGUI(), "page-1");
  Do("/api/open", {{"function", "1"}});
  EXPECT_EQ(pages.FocusedGUI(), "page-2");
  Do("/api/select", {{"tab", "page-1"}});
  EXPECT_EQ(pages.FocusedGUI(), "page-1");
  EXPECT_EQ(State()["active"], "page-1");
  // The tab after the one closed is shown next.
  Do("/api/open", {{"function", "14"}});
  Do("/api/select", {{"tab", "page-1"}});
  Do("/api/close", {{"tab", "page-1"}});
  EXPECT_EQ(pages.FocusedGUI(), "page-2");
  EXPECT_EQ(State()["active"], "page-2");
}

TEST_F(LiveFrame, APagesOwnTabStripShowsTheTabPicked) {
  Start();
  Do("/api/open", {{"function", "1"}});
  EXPECT_NE(Page("page-1").find("<span class=\"tab selected\" data-tab=\"1\">Ident. operating unit</span>"),
            std::string::npos);
  Do("/api/event", {{"tab", "page-1"}, {"control", "TabStrip"}, {"kind", "tab"}, {"index", "2"}});
  const std::string page = Page("page-1");
  EXPECT_NE(page.find("<span class=\"tab selected\" data-tab=\"2\">Ident. positioner</span>"),
            std::string::npos)
      << page;
  // A tab the strip lacks is refused and changes nothing.
  const Json state = State();
  const ApiResponse beyond =
      Post("/api/event", {{"tab", "page-1"}, {"control", "TabStrip"}, {"kind", "tab"}, {"index", "4"}});
  EXPECT_EQ(beyond.status, 409);
  EXPECT_EQ(Page("page-1"), page);
  EXPECT_EQ(State(), state);
}

TEST_F(LiveFrame, AFrameOfflineConnectsTheDeviceAndLetsItGoAgain) {
  Start("", true);
  EXPECT_EQ(session_->Device(), nullptr);
  Do("/api/frame", {{"action", "connect"}});
  EXPECT_NE(session_->Device(), nullptr);
  Json state = State();
  EXPECT_EQ(state["online"], true);
  EXPECT_EQ(FunctionIn(state, 7), Function(7, "Online parameters", true));
  Do("/api/open", {{"function", "7"}});
  EXPECT_EQ(FieldValue(Page("page-1"), "ctlParameter(13)"), "1.2");
  Do("/api/close", {{"tab", "page-1"}});
  Do("/api/frame", {{"action", "disconnect"}});
  state = State();
  EXPECT_EQ(state["online"], false);
  EXPECT_EQ(state["notices"], Json::array({Notice("Device connected"), Notice("Device disconnected")}));
  const ApiResponse again = Post("/api/frame", {{"action", "disconnect"}});
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(Body(again), Refused("Device not disconnected: no device is connected"));
}

// Off the line and on again is the same device: what was written to it
// is what the next read finds.
TEST_F(LiveFrame, OnTheLineAgainTheDeviceStillHoldsWhatWasWritten) {
  Start();
  Do("/api/open", {{"function", "7"}}, 5s);
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(13)"}, {"kind", "set"}, {"value", "2.5"}});
  Do("/api/event", {{"tab", "page-1"}, {"control", "cmdWriteDynPars"}, {"kind", "click"}});
  Do("/api/close", {{"tab", "page-1"}});
  const device::SimDevice* before = session_->Device();
  Do("/api/frame", {{"action", "disconnect"}});
  Do("/api/frame", {{"action", "connect"}});
  EXPECT_EQ(session_->Device(), before);
  Do("/api/open", {{"function", "7"}}, 5s);
  EXPECT_EQ(FieldValue(Page("page-2"), "ctlParameter(13)"), "2.5");
}

TEST_F(LiveFrame, ADownloadsEndIsANoticeOfItsOwn) {
  Start();
  const ApiResponse first = Post("/api/frame", {{"action", "download"}});
  EXPECT_EQ(Body(first), (Json{{"ok", true}, {"invoke", "download-1"}}));
  session_->Loop().RunFor(60s);
  const ApiResponse second = Post("/api/frame", {{"action", "upload"}});
  EXPECT_EQ(Body(second), (Json{{"ok", true}, {"invoke", "upload-2"}}));
  session_->Loop().RunFor(60s);
  EXPECT_EQ(State()["busy"], false);
  EXPECT_EQ(State()["notices"],
            Json::array({Notice("Download finished: 65 transactions, 66 values written, 24 values read, "
                                "0 refused, 0 not answered"),
                         Notice("Upload finished: 37 transactions, 142 values read, 0 refused, 0 not answered")}));
}

// A set that did not change saves the same bytes after a download: each
// entry keeps the type it was loaded with (the actions' numbers, which the
// device echoes as bytes, stay Integer), and the file written back when the
// frame stops is the one loaded.
TEST_F(LiveFrame, ADownloadedSetIsWrittenBackAsItWasLoaded) {
  Start();
  const std::filesystem::path file = folder_.Path() / "set.xml";
  Do("/api/frame", {{"action", "upload"}}, 60s);
  Do("/api/frame", {{"action", "save"}, {"file", file.string()}});
  const std::string loaded = ReadText(file);
  for (const char* entry : {"<Entry name=\"SC132Inx11\" type=\"Integer\" value=\"11\"/>",
                            "<Entry name=\"SC132Inx12\" type=\"Integer\" value=\"12\"/>",
                            "<Entry name=\"SC130Tr1/Par2\" type=\"Byte\" value=\"0\"/>"}) {
    EXPECT_NE(loaded.find(entry), std::string::npos) << entry;
  }
  Do("/api/frame", {{"action", "load"}, {"file", file.string()}});
  Do("/api/frame", {{"action", "download"}}, 60s);
  EXPECT_EQ(LastNotices(State(), 1),
            Json::array({Notice("Download finished: 64 transactions, 65 values written, 24 values read, "
                                "0 refused, 0 not answered")}));
  EXPECT_TRUE(app_->Shutdown());
  EXPECT_EQ(EntriesDiffering(loaded, ReadText(file)), "");
  EXPECT_EQ(ReadText(file), loaded);
}

TEST_F(LiveFrame, AProfileThatCannotBeReadLeavesTheFrameOfflineToConnectLater) {
  Start("<Tag>lower case</Tag>");
  EXPECT_FALSE(started_);
  EXPECT_TRUE(err_.str().starts_with("vd4625 frame: device profile ")) << err_.str();
  EXPECT_EQ(State()["online"], false);
  const ApiResponse again = Post("/api/frame", {{"action", "connect"}});
  EXPECT_EQ(again.status, 409);
  EXPECT_TRUE(Body(again)["error"].get<std::string>().starts_with("Device not connected: device profile "))
      << again.body;
}

// ---- what a person does on the pages ----------------------------------------------------------

TEST_F(LiveFrame, GermanTypedNumberIsReadAndShownWithItsComma) {
  Start();
  Do("/api/frame", {{"action", "language"}, {"value", "de"}});
  Do("/api/open", {{"function", "2"}});
  Do("/api/event", {{"tab", "page-1"}, {"control", "TabStrip"}, {"kind", "tab"}, {"index", "3"}});
  EXPECT_EQ(FieldValue(Page("page-1"), "ctlParameter(40)"), "1,2");
  Do("/api/event",
     {{"tab", "page-1"}, {"control", "ctlParameter(41)"}, {"kind", "set"}, {"value", "0,7"}});
  EXPECT_EQ(FieldValue(Page("page-1"), "ctlParameter(41)"), "0,7");
  const float stored =
      session_->Context().Parameters().Item("SC128Tr3/Par4")->IPrivateDataElement_TransientValue().ToSingle();
  EXPECT_EQ(stored, 0.7f);
}

// A drop-down's Up, Down, Home and End move its choice as a browser's own
// select does, stopping at its ends, on a page and on a page hosted inside
// another, in both languages; the page is drawn again with the new choice.
TEST_F(LiveFrame, ADropDownTakesUpDownHomeAndEnd) {
  struct Step {
    const char* tab;  // "" the page's own
    const char* control;
    const char* key;
    const char* english;  // the entry then chosen
    const char* german;
  };
  const Step steps[] = {
      // Function 2, "Direction of action": two choices.
      {"", "ctlParameter(0)", "Down", "&lt;&gt; increasing/decreasing", "&lt;&gt; steigend/fallend"},
      {"", "ctlParameter(0)", "Down", "&lt;&gt; increasing/decreasing", "&lt;&gt; steigend/fallend"},
      {"", "ctlParameter(0)", "Up", "&gt;&gt; increasing/increasing", "&gt;&gt; steigend/steigend"},
      // "Characteristic": 0, 1, 2 and 4, with Linear (1) chosen.
      {"2", "ctlParameter(20)", "Up", "User-defined", "Benutzerdefiniert"},
      {"", "ctlParameter(20)", "Up", "User-defined", "Benutzerdefiniert"},
      {"", "ctlParameter(20)", "End", "Inverse equal percentage", "Gleichprozentig invers"},
      {"", "ctlParameter(20)", "Down", "Inverse equal percentage", "Gleichprozentig invers"},
      {"", "ctlParameter(20)", "Up", "Equal percentage", "Gleichprozentig"},
      {"", "ctlParameter(20)", "Home", "User-defined", "Benutzerdefiniert"},
      {"", "ctlParameter(20)", "Down", "Linear", "Linear"},
  };
  for (const bool german : {false, true}) {
    SCOPED_TRACE(german ? "German" : "English");
    app_.reset();
    session_.reset();
    Start();
    Do("/api/frame", {{"action", "language"}, {"value", german ? "de" : "en"}});
    Do("/api/open", {{"function", "2"}});
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(step.control) + " " + step.key);
      if (*step.tab != '\0') {
        Do("/api/event", {{"tab", "page-1"}, {"control", "TabStrip"}, {"kind", "tab"}, {"index", step.tab}});
      }
      Do("/api/event", {{"tab", "page-1"}, {"control", step.control}, {"kind", "key"}, {"key", step.key}});
      EXPECT_EQ(ChosenEntry(Page("page-1"), step.control), german ? step.german : step.english);
    }
    // Function 12 hosts the identification page: its polling address
    // offers 0 to 15.
    Do("/api/open", {{"function", "12"}});
    for (const auto& [key, shown] : {std::pair{"End", "15"}, std::pair{"Up", "14"}, std::pair{"Home", "0"},
                                     std::pair{"Down", "1"}}) {
      SCOPED_TRACE(key);
      Do("/api/event", {{"tab", "page-2"}, {"control", "ctlIdent.ctlParameter(0)"}, {"kind", "key"}, {"key", key}});
      EXPECT_EQ(ChosenEntry(Page("page-2"), "ctlIdent.ctlParameter(0)"), shown);
    }
    EXPECT_EQ(State()["failures"], Json::array());
  }
}

// The fields never group digits: in English "0,7" is no number, not 7.
TEST_F(LiveFrame, EnglishTypedCommaIsRefusedAndMarked) {
  Start();
  Do("/api/open", {{"function", "2"}});
  Do("/api/event", {{"tab", "page-1"}, {"control", "TabStrip"}, {"kind", "tab"}, {"index", "3"}});
  Do("/api/event",
     {{"tab", "page-1"}, {"control", "ctlParameter(41)"}, {"kind", "set"}, {"value", "0,7"}});
  const std::string fragment = Page("page-1");
  EXPECT_EQ(FieldValue(fragment, "ctlParameter(41)"), "0,7");
  const std::size_t field = fragment.find("data-name=\"ctlParameter(41)\"");
  ASSERT_NE(field, std::string::npos);
  const std::string part = fragment.substr(field, fragment.find("</div>", field) - field);
  EXPECT_NE(part.find("data-icon=\"InputErr\" title=\"Invalid input\""), std::string::npos) << part;
  const com::Variant stored =
      session_->Context().Parameters().Item("SC128Tr3/Par4")->IPrivateDataElement_TransientValue();
  EXPECT_EQ(stored.ToSingle(), 0.5f);
}

TEST_F(LiveFrame, ALockedFieldIsReadOnlyAndRefusesAnEdit) {
  Start();
  Do("/api/open", {{"function", "2"}});
  Do("/api/event", {{"tab", "page-1"}, {"control", "TabStrip"}, {"kind", "tab"}, {"index", "3"}});
  const std::string fragment = Page("page-1");
  const std::size_t field = fragment.find("data-name=\"ctlParameter(47)\"");
  ASSERT_NE(field, std::string::npos);
  const std::string part = fragment.substr(field, fragment.find("</div>", field) - field);
  EXPECT_EQ(part.find("<input"), std::string::npos) << part;
  EXPECT_NE(part.find("<span class=\"lock\">locked</span>"), std::string::npos) << part;

  const ApiResponse refused = Post(
      "/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(47)"}, {"kind", "set"}, {"value", "5"}});
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(Body(refused), Refused("ctlParameter(47) is locked"));
  EXPECT_EQ(FieldValue(Page("page-1"), "ctlParameter(47)"), "0");
}

// A control the user clicks takes no text: the frame refuses typing into a
// button, a frame or a command field as the command line does, and nothing
// changes.
TEST_F(LiveFrame, SetOnAControlWithoutTextIsRefused) {
  struct Case {
    const char* function;
    const char* control;
  };
  const Case cases[] = {{"2", "cmdNext"}, {"7", "frmRange"}, {"8", "ctlParameter(1)"}};
  Start();
  int opened = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Do("/api/open", {{"function", c.function}});
    const std::string tab = "page-" + std::to_string(++opened);
    const std::string page = Page(tab);
    const ApiResponse refused =
        Post("/api/event", {{"tab", tab}, {"control", c.control}, {"kind", "set"}, {"value", "5"}});
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(Body(refused), Refused(std::string(c.control) + " takes no text: click it"));
    EXPECT_EQ(Page(tab), page);
  }
}

// A command's field that shows a value of the device (the position
// transmitter's test value) is typed into, not clicked.
TEST_F(LiveFrame, ACommandFieldShowingADeviceValueTakesTyping) {
  Start();
  Do("/api/open", {{"function", "10"}});
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlParameter(1)"}, {"kind", "set"}, {"value", "50"}});
  EXPECT_EQ(FieldValue(Page("page-1"), "ctlParameter(1)"), "50");
}

TEST_F(LiveFrame, TheHostedPagesControlsGoByTheirPaths) {
  Start();
  Do("/api/open", {{"function", "12"}});
  Do("/api/event", {{"tab", "page-1"}, {"control", "TabStrip"}, {"kind", "tab"}, {"index", "2"}});
  std::string fragment = Page("page-1");
  EXPECT_NE(fragment.find("<nav class=\"tabs\" data-name=\"TabStrip\">"), std::string::npos);
  EXPECT_NE(fragment.find("<nav class=\"tabs\" data-name=\"ctlOfflineParams.TabStrip\">"),
            std::string::npos);
  EXPECT_EQ(FieldValue(fragment, "ctlOfflineParams.ctlParameter(4)"), "99");

  // The child's strip switches the child, the container stays on its tab.
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlOfflineParams.TabStrip"}, {"kind", "tab"},
                    {"index", "2"}});
  fragment = Page("page-1");
  EXPECT_NE(fragment.find("<span class=\"tab selected\" data-tab=\"2\">Parameters</span>"),
            std::string::npos);
  EXPECT_NE(fragment.find("<span class=\"tab selected\" data-tab=\"2\">Characteristic</span>"),
            std::string::npos);
  EXPECT_NE(fragment.find("data-name=\"ctlOfflineParams.cmdNext\""), std::string::npos);
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlOfflineParams.cmdNext"}, {"kind", "click"}});
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlOfflineParams.TabStrip"}, {"kind", "tab"},
                    {"index", "1"}});
  Do("/api/event", {{"tab", "page-1"}, {"control", "ctlOfflineParams.ctlParameter(4)"},
                    {"kind", "set"}, {"value", "98"}});
  EXPECT_EQ(FieldValue(Page("page-1"), "ctlOfflineParams.ctlParameter(4)"), "98");
}

TEST_F(LiveFrame, ASearchHitOpensItsPageOnTheField) {
  Start();
  Do("/api/open", {{"function", "14"}});
  Do("/api/event",
     {{"tab", "page-1"}, {"control", "ctlDTMSearch"}, {"kind", "set"}, {"value", "Rated travel"}});
  const std::string fragment = Page("page-1");
  // Once, though two pages of the function hold it; with its function and tabs.
  EXPECT_NE(fragment.find("<ol class=\"hits\"><li><button type=\"button\" data-name=\"ctlDTMSearch\" "
                          "data-hit=\"1\" title=\"SC128Tr2/Par2\"><span class=\"label\">Rated travel</span> "
                          "<span class=\"where\">Offline parameterization \u203A Identification \u203A Ident. "
                          "actuator / valve</span></button></li></ol>"),
            std::string::npos)
      << fragment;

  // Enter in the search field, as the browser sends it after the text.
  const ApiResponse enter = Post("/api/event", {{"tab", "page-1"}, {"control", "ctlDTMSearch"},
                                                {"kind", "key"}, {"key", "Enter"}});
  EXPECT_EQ(enter.status, 200) << enter.body;
  const ApiResponse none = Post("/api/event", {{"tab", "page-1"}, {"control", "ctlDTMSearch"},
                                               {"kind", "choose"}, {"index", "3"}});
  EXPECT_EQ(none.status, 404);
  EXPECT_EQ(Body(none), Refused("the search has no hit 3"));

  const ApiResponse chosen = Post("/api/event", {{"tab", "page-1"}, {"control", "ctlDTMSearch"},
                                                 {"kind", "choose"}, {"index", "1"}});
  EXPECT_EQ(chosen.status, 200);
  EXPECT_EQ(Body(chosen), (Json{{"ok", true}, {"tab", "page-2"}}));
  session_->Loop().RunFor(3s);
  EXPECT_EQ(State()["active"], "page-2");
  const std::string opened = Page("page-2");
  EXPECT_NE(opened.find("<span class=\"tab selected\" data-tab=\"3\">Ident. actuator / valve</span>"),
            std::string::npos)
      << opened;
  EXPECT_EQ(FieldValue(opened, "ctlIdent.ctlParameter(43)"), "15");
  // The field holds the focus, which the browser gives it.
  EXPECT_NE(opened.find("data-name=\"ctlIdent.ctlParameter(43)\" data-focused"), std::string::npos) << opened;
}

// What the browser is told of: the view the event stream's board follows.
// A read changes it not at all; a request that changes what is shown
// changes it once; a cyclic page changes it once a cycle.
TEST_F(LiveFrame, ReadsLeaveTheViewAsItIsAndChangesMoveItOnce) {
  Start("<Motion wLow=\"4.0\" wHigh=\"20.0\" period=\"60s\" lag=\"2s\"/>");
  Do("/api/open", {{"function", "7"}}, 5s);
  const std::string before = app_->View();
  // The state first, then the shown tab's page.
  EXPECT_EQ(Json::parse(before.substr(0, before.find('\n')))["active"], "page-1") << before;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Get("/api/state").status, 200);
    EXPECT_EQ(Get("/api/page", {{"tab", "page-1"}}).status, 200);
    EXPECT_EQ(Get("/api/style").status, 200);
    session_->Loop().RunUntilIdle();
  }
  EXPECT_EQ(app_->View(), before);
  Do("/api/frame", {{"action", "language"}, {"value", "de"}}, 0s);
  EXPECT_NE(app_->View(), before);
}

TEST_F(LiveFrame, ACyclicPageIsAnnouncedOnceACycle) {
  Start("<Motion wLow=\"4.0\" wHigh=\"20.0\" period=\"60s\" lag=\"2s\"/>");
  Do("/api/open", {{"function", "4"}}, 8s);
  live::ViewAnnouncer announcer;
  // A pump's rounds, each after whatever was due; a cycle's answers come
  // a line time apart. The first cycle settles what was shown before.
  int told = 0;
  for (int step = 0; step < 440; ++step) {
    session_->Loop().RunFor(100ms);
    announcer.Look(app_->View(), clock_.Now());
    if (announcer.Due(clock_.Now()) && step >= 40) ++told;
  }
  EXPECT_EQ(told, 10) << "40 s of a page that reads every 4 s";
}

// The monitor's Save asks the person for its file as the frame asks for
// its own, the same before and after the documentation page was opened: a
// name given is written and the notices name the file, a cancel writes
// nothing and the notices say so, in the person's language.
struct MonitorSaveCase {
  const char* name;
  bool documentation_first;  // function 13 opened before the save
  const char* language;
  bool cancel;
  std::string prompt;
  std::string notice;  // the last notice after the save, {file} the file's whole path
};

// `text` with {file} replaced by `file`.
std::string WithFile(std::string text, const std::filesystem::path& file) {
  if (const std::size_t at = text.find("{file}"); at != std::string::npos) text.replace(at, 6, file.string());
  return text;
}

class MonitorSave : public LiveFrame, public ::testing::WithParamInterface<MonitorSaveCase> {
 protected:
  void SetUp() override {
    // Function 11 is offered only with the registry's "Debug" 1.
    std::ofstream(folder_.Path() / "registry.reg")
        << "[HKEY_LOCAL_MACHINE\\Software\\VELDAR AG\\DTM4625_FDT12]\n\"Debug\"=dword:00000001\n";
  }
};

TEST_P(MonitorSave, TheSaveDialogAsksThePerson) {
  const MonitorSaveCase& c = GetParam();
  Start();
  Do("/api/frame", {{"action", "language"}, {"value", c.language}});
  const ApiResponse opened = Post("/api/open", {{"function", "11"}});
  ASSERT_EQ(opened.status, 200) << opened.body;
  const std::string monitor = Body(opened)["tab"];
  if (c.documentation_first) {
    Do("/api/open", {{"function", "13"}});
    Do("/api/select", {{"tab", monitor}});
  }
  const std::filesystem::path file = folder_.Path() / "protocol.log";
  const std::size_t notices = State()["notices"].size();
  script_.push_back([&] {
    const Json before = State();
    const Json& dialog = before["dialog"];
    const std::string cancel = c.language == std::string("de") ? "Abbrechen" : "Cancel";
    EXPECT_EQ(dialog, (Json{{"id", dialog["id"]},
                            {"text", c.prompt},
                            {"title", "VD4625FDT"},
                            {"style", 1},
                            {"buttons", Json::array({Json{{"id", 1}, {"label", "OK"}},
                                                     Json{{"id", 2}, {"label", cancel}}})},
                            {"default", 1},
                            {"file", ""}}));
    const std::string id = std::to_string(dialog["id"].get<std::uint64_t>());
    // Its OK wants the name; a name is no answer to a message box.
    EXPECT_EQ(Post("/api/answer", {{"dialog", id}, {"button", "1"}}).status, 400);
    EXPECT_EQ(Post("/api/frame", {{"action", "save"}, {"file", file.string()}}).status, 409);
    EXPECT_EQ(State(), before);
    const ApiResponse answered =
        c.cancel ? Post("/api/answer", {{"dialog", id}, {"button", "2"}})
                 : Post("/api/answer", {{"dialog", id}, {"file", file.string()}});
    EXPECT_EQ(answered.status, 200) << answered.body;
  });
  Do("/api/event", {{"tab", monitor}, {"control", "cmdSave"}, {"kind", "click"}});
  EXPECT_TRUE(script_.empty()) << "no dialog asked";
  const Json state = State();
  EXPECT_EQ(state["dialog"], nullptr);
  EXPECT_EQ(state["failures"], Json::array());
  EXPECT_EQ(state["notices"].size(), notices + 1);
  EXPECT_EQ(LastNotices(state, 1), Json::array({Notice(WithFile(c.notice, file))}));
  EXPECT_EQ(std::filesystem::exists(file), !c.cancel);
  if (!c.cancel) {
    const std::string written = ReadText(file);
    EXPECT_TRUE(written.starts_with("VD4625FDT Version 1.0.32\r\n\r\n")) << written;
  }
  EXPECT_NE(err_.str().find("[file] " + c.prompt + " -> " + (c.cancel ? "Cancel" : file.string()) + "\n"),
            std::string::npos)
      << err_.str();
}

INSTANTIATE_TEST_SUITE_P(
    Table, MonitorSave,
    ::testing::Values(
        MonitorSaveCase{"Written", false, "en", false, "Save to the file (*.LOG):", "Saved to {file}"},
        MonitorSaveCase{"WrittenAfterTheDocumentation", true, "en", false, "Save to the file (*.LOG):",
                        "Saved to {file}"},
        MonitorSaveCase{"Cancelled", false, "en", true, "Save to the file (*.LOG):",
                        "Nothing saved: the save was cancelled"},
        MonitorSaveCase{"CancelledAfterTheDocumentation", true, "en", true, "Save to the file (*.LOG):",
                        "Nothing saved: the save was cancelled"},
        MonitorSaveCase{"WrittenInGerman", true, "de", false, "Speichern in die Datei (*.LOG):",
                        "Gespeichert in {file}"},
        MonitorSaveCase{"CancelledInGerman", false, "de", true, "Speichern in die Datei (*.LOG):",
                        "Nichts gespeichert: das Speichern wurde abgebrochen"}),
    [](const auto& i) { return std::string(i.param.name); });

// A name the frame's own save refuses is refused as the dialog's answer
// too, saying why; the dialog still waits and takes a good name.
TEST_F(MonitorSave, ANameAPersonCannotReadIsRefusedAndTheDialogStillWaits) {
  Start();
  const ApiResponse opened = Post("/api/open", {{"function", "11"}});
  ASSERT_EQ(opened.status, 200) << opened.body;
  const std::string monitor = Body(opened)["tab"];
  const std::string folder = folder_.Path().string();
  const std::filesystem::path good = folder_.Path() / "protocol.log";
  struct Case {
    const char* language;
    std::string file;
    const char* error;
  };
  const Case cases[] = {
      {"en", folder + "/protocol.log" + std::string(1, '\0') + ".txt", "the file name holds a control character"},
      {"en", folder + "/a\xFF.log", "the file name is not valid UTF-8"},
      {"en", folder + "/a\xE2\x80\xAEgol.log", "the file name holds a character that changes the writing direction"},
      {"de", folder + "/a\xE2\x80\x8B.log", "der Dateiname enthält ein unsichtbares Zeichen ohne Breite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Do("/api/frame", {{"action", "language"}, {"value", c.language}});
    std::filesystem::remove(good);
    const std::set<std::string> entries = folder_.Entries();
    script_.push_back([&] {
      const Json before = State();
      const std::string id = std::to_string(before["dialog"]["id"].get<std::uint64_t>());
      const ApiResponse refused = Post("/api/answer", {{"dialog", id}, {"file", c.file}});
      EXPECT_EQ(refused.status, 400);
      EXPECT_EQ(Body(refused), Refused(c.error));
      EXPECT_EQ(State(), before);
      EXPECT_EQ(folder_.Entries(), entries);
      EXPECT_EQ(Post("/api/answer", {{"dialog", id}, {"file", good.string()}}).status, 200);
    });
    Do("/api/event", {{"tab", monitor}, {"control", "cmdSave"}, {"kind", "click"}});
    EXPECT_TRUE(script_.empty()) << "no dialog asked";
    script_.clear();
    EXPECT_TRUE(ReadText(good).starts_with("VD4625FDT Version 1.0.32\r\n\r\n"));
  }
}

// A file that exists is replaced only when the person says Yes to the
// question the system's own dialog asks, and the notices name it; No keeps
// it and nothing is saved.
TEST_F(MonitorSave, AnExistingFileIsReplacedOnlyAfterYes) {
  struct Case {
    const char* language;
    int button;  // 6 Yes, 7 No
    const char* question;
    const char* notice;
    bool replaced;
  };
  const std::filesystem::path file = folder_.Path() / "protocol.log";
  const Case cases[] = {
      {"en", 7, "{file} already exists.\nDo you want to replace it?", "Nothing saved: the save was cancelled",
       false},
      {"de", 7, "{file} ist bereits vorhanden.\nMöchten Sie sie ersetzen?",
       "Nichts gespeichert: das Speichern wurde abgebrochen", false},
      {"en", 6, "{file} already exists.\nDo you want to replace it?", "Saved to {file}", true},
      {"de", 6, "{file} ist bereits vorhanden.\nMöchten Sie sie ersetzen?", "Gespeichert in {file}", true},
  };
  Start();
  const ApiResponse opened = Post("/api/open", {{"function", "11"}});
  ASSERT_EQ(opened.status, 200) << opened.body;
  const std::string monitor = Body(opened)["tab"];
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.button));
    Do("/api/frame", {{"action", "language"}, {"value", c.language}});
    WriteText(file, "kept");
    const std::size_t notices = State()["notices"].size();
    Json asked;
    script_.push_back([&] {
      const std::string id = std::to_string(State()["dialog"]["id"].get<std::uint64_t>());
      EXPECT_EQ(Post("/api/answer", {{"dialog", id}, {"file", file.string()}}).status, 200);
    });
    script_.push_back([&] {
      asked = State()["dialog"];
      const std::string id = std::to_string(asked["id"].get<std::uint64_t>());
      EXPECT_EQ(Post("/api/answer", {{"dialog", id}, {"button", std::to_string(c.button)}}).status, 200);
    });
    Do("/api/event", {{"tab", monitor}, {"control", "cmdSave"}, {"kind", "click"}});
    EXPECT_TRUE(script_.empty()) << "the question was not asked";
    script_.clear();
    EXPECT_EQ(asked["text"], WithFile(c.question, file));
    EXPECT_EQ(asked["style"], 4 + 48 + 256);
    const Json state = State();
    EXPECT_EQ(state["notices"].size(), notices + 1);
    EXPECT_EQ(LastNotices(state, 1), Json::array({Notice(WithFile(c.notice, file))}));
    if (c.replaced) {
      EXPECT_TRUE(ReadText(file).starts_with("VD4625FDT Version 1.0.32\r\n\r\n"));
    } else {
      EXPECT_EQ(ReadText(file), "kept");
    }
  }
}

// A bare name is written in the folder the frame was started from, and the
// notice names the file with that folder. A save the page could not write
// is told by the page's own message, and no notice says it was saved.
TEST_F(MonitorSave, TheNoticeNamesTheWholePathOfWhatWasWritten) {
  Start();
  const ApiResponse opened = Post("/api/open", {{"function", "11"}});
  ASSERT_EQ(opened.status, 200) << opened.body;
  const std::string monitor = Body(opened)["tab"];
  struct Case {
    const char* answer;
    const char* notice;  // "" none new
  };
  const Case cases[] = {
      {"bare.log", "Saved to {folder}/bare.log"},
      {"./sub/../dotted.log", "Saved to {folder}/dotted.log"},
      {"missing/protocol.log", ""},
  };
  std::filesystem::create_directory(folder_.Path() / "sub");
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder_.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::size_t notices = State()["notices"].size();
    script_.push_back([&] {
      const std::string id = std::to_string(State()["dialog"]["id"].get<std::uint64_t>());
      EXPECT_EQ(Post("/api/answer", {{"dialog", id}, {"file", c.answer}}).status, 200);
    });
    // The page's own message where it could not write.
    AnswerEveryBox();
    const ApiResponse clicked =
        Post("/api/event", {{"tab", monitor}, {"control", "cmdSave"}, {"kind", "click"}});
    EXPECT_EQ(clicked.status, 200) << clicked.body;
    script_.clear();
    const Json state = State();
    if (*c.notice == '\0') {
      const Json& all = state["notices"];
      for (std::size_t i = notices; i < all.size(); ++i) {
        EXPECT_FALSE(all[i]["text"].get<std::string>().starts_with("Saved to")) << all[i];
      }
    } else {
      std::string notice = c.notice;
      notice.replace(notice.find("{folder}"), 8, folder_.Path().string());
      EXPECT_EQ(state["notices"].size(), notices + 1);
      EXPECT_EQ(LastNotices(state, 1), Json::array({Notice(notice)}));
    }
  }
  std::filesystem::current_path(here);
  EXPECT_TRUE(std::filesystem::exists(folder_.Path() / "bare.log"));
  EXPECT_TRUE(std::filesystem::exists(folder_.Path() / "dotted.log"));
  EXPECT_EQ(boxes_answered_, 1) << "the failed save's message";
}

// ---- The documentation page (function 13) ------------------------------------------------

// Writes what it is asked for, as the installed browser would.
class WritingPrintEngine final : public controls::PrintEngine {
 public:
  bool PrintToPdf(const std::filesystem::path&, const std::filesystem::path& pdf) override {
    WriteText(pdf, "%PDF-1.4 printed");
    return true;
  }
  bool RenderPng(const std::filesystem::path&, const std::filesystem::path& png) override {
    WriteText(png, "\x89PNG previewed");
    return true;
  }
};

// The frame and its pages use a temporary folder of their own, so what is
// left in it after the stop can be seen.
class DocumentationInTheFrame : public LiveFrame {
 protected:
  DocumentationInTheFrame() { std::filesystem::create_directory(temp_); }

  std::vector<std::string> TempContents() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp_)) {
      names.push_back(entry.path().lexically_relative(temp_).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  ApiResponse Document(const std::string& part) {
    return Get("/api/document", {{"tab", "page-1"}, {"control", "wwwPrint"}, {"part", part}});
  }
  static std::string Header(const ApiResponse& answer, const std::string& name) {
    for (const auto& [key, value] : answer.headers) {
      if (key == name) return value;
    }
    return "<none>";
  }

  const std::filesystem::path temp_ = folder_.Path() / "tmp";
  ScopedEnvironment tmpdir_{{{"TMPDIR", temp_.string()}}};
};

TEST_F(DocumentationInTheFrame, PreviewAndPrintReachThePersonAndNothingIsLeftAfterTheStop) {
  print_engine_ = [] { return std::make_shared<WritingPrintEngine>(); };
  Start();
  Do("/api/open", {{"function", "13"}});
  // The page shows its browser, which the frame fills with what it shows.
  const std::string fragment = Page("page-1");
  EXPECT_NE(fragment.find("<div class=\"browser\" data-browser=\"wwwPrint\""), std::string::npos) << fragment;
  EXPECT_NE(fragment.find("<iframe sandbox=\"\" referrerpolicy=\"no-referrer\" title=\"Device documentation - "
                          "VD4625\" style=\"width:624px;height:384px\" data-part=\"page\"></iframe>"),
            std::string::npos)
      << fragment;
  const ApiResponse shown = Document("page");
  ASSERT_EQ(shown.status, 200) << shown.body;
  EXPECT_EQ(shown.content_type, "text/html; charset=utf-8");
  EXPECT_EQ(Header(shown, "Content-Security-Policy"),
            "sandbox; default-src 'none'; style-src 'unsafe-inline'; img-src data:");
  EXPECT_NE(shown.body.find("<title>Device documentation - VD4625</title>"), std::string::npos);
  EXPECT_NE(shown.body.find("4625_1"), std::string::npos);
  for (const char* part : {"preview", "pdf"}) {
    EXPECT_EQ(Body(Document(part)), Refused(std::string("the browser wwwPrint has no ") + part)) << part;
  }

  Do("/api/event", {{"tab", "page-1"}, {"control", "cmdPreview"}, {"kind", "click"}});
  Do("/api/event", {{"tab", "page-1"}, {"control", "cmdPrint"}, {"kind", "click"}});
  const std::vector<std::string> kept = TempContents();
  ASSERT_EQ(kept.size(), 4u) << ::testing::PrintToString(kept);  // the page's file, the frame's folder and two
  const std::filesystem::path folder = temp_ / kept[1];
  EXPECT_TRUE(kept[0].starts_with("DTM") && kept[0].ends_with(".TMP")) << kept[0];
  EXPECT_TRUE(kept[1].starts_with("vd4625_frame_")) << kept[1];
  EXPECT_EQ(LastNotices(State(), 2),
            Json::array({Notice("Print preview shown below the documentation: " +
                                (folder / "documentation-page-1.png").string()),
                         Notice("Documentation printed to PDF (the link below the documentation opens it): " +
                                (folder / "documentation-page-1.pdf").string())}));
  const std::string done = Page("page-1");
  EXPECT_NE(done.find("<img data-part=\"preview\" alt=\"Print preview\">"), std::string::npos) << done;
  EXPECT_NE(done.find("<a data-part=\"pdf\" download=\"documentation-page-1.pdf\" target=\"_blank\">"
                      "documentation-page-1.pdf</a>"),
            std::string::npos)
      << done;
  const ApiResponse preview = Document("preview");
  EXPECT_EQ(preview.content_type, "image/png");
  EXPECT_EQ(preview.body, "\x89PNG previewed");
  const ApiResponse pdf = Document("pdf");
  EXPECT_EQ(pdf.content_type, "application/pdf");
  EXPECT_EQ(pdf.body, "%PDF-1.4 printed");
  EXPECT_EQ(Header(pdf, "Content-Disposition"), "inline; filename=\"documentation-page-1.pdf\"");

  // A rebuilt document is told; the preview and the PDF were of the one before.
  Do("/api/event", {{"tab", "page-1"}, {"control", "cmdRefreshData"}, {"kind", "click"}});
  EXPECT_EQ(LastNotices(State(), 1), Json::array({Notice("Documentation rebuilt")}));
  EXPECT_EQ(Document("pdf").status, 404);
  EXPECT_EQ(Document("page").status, 200);

  EXPECT_TRUE(app_->Shutdown());
  EXPECT_EQ(TempContents(), std::vector<std::string>{});
}

TEST_F(DocumentationInTheFrame, WithoutAnEngineEachButtonSaysPrintingIsNotAvailable) {
  print_engine_ = [] { return std::shared_ptr<controls::PrintEngine>(); };
  struct Case {
    const char* language;
    std::string words;
  };
  const Case cases[] = {
      {"en", "Printing is not available on this machine: no Chromium browser is installed to print or preview with."},
      {"de", "Drucken ist auf diesem Rechner nicht verfügbar: Es ist kein Chromium-Browser installiert, mit dem "
             "gedruckt oder die Seitenansicht erstellt werden kann."},
  };
  Start();
  AnswerEveryBox();
  Do("/api/open", {{"function", "13"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    Do("/api/frame", {{"action", "language"}, {"value", c.language}});
    const std::string fragment = Page("page-1");
    for (const char* button : {"cmdPreview", "cmdPrint"}) {
      SCOPED_TRACE(button);
      EXPECT_NE(fragment.find("data-name=\"" + std::string(button) + "\""), std::string::npos);
      const std::size_t at = fragment.find("data-name=\"" + std::string(button) + "\"");
      EXPECT_NE(fragment.substr(at, fragment.find('>', at) - at).find("title=\"" + c.words + "\""),
                std::string::npos)
          << fragment.substr(at, 300);
      const int boxes = boxes_answered_;
      Do("/api/event", {{"tab", "page-1"}, {"control", button}, {"kind", "click"}});
      EXPECT_EQ(boxes_answered_, boxes + 1);  // the page's own box, as it asks
      EXPECT_EQ(LastNotices(State(), 1), Json::array({Notice(c.words)}));
    }
  }
  EXPECT_TRUE(app_->Shutdown());
  EXPECT_EQ(TempContents(), std::vector<std::string>{});
}

}  // namespace
}  // namespace dtm::testing
