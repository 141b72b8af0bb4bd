// The component's message boxes as the frame's dialogs: each waits, with
// the DTM's thread going on, until the user's answer for it arrives.

#include "host/live/live_messages.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace dtm::live {
namespace {

// LiveMessages gets three things: the log stream, a wait callback it calls with a test of whether
// the open dialog is done, and a callback for each change of the open dialogs. Here the wait plays
// the user by running the script's steps.
class Dialogs : public ::testing::Test {
 protected:
  // The wait runs the scripted steps, in order, until the box is done.
  void Wait(const std::function<bool()>& done) {
    ++waits_;
    while (!done()) {
      // An empty script with the box still open would loop forever. CloseAll answers the box, so
      // the test ends with a failure instead of hanging.
      if (script_.empty()) {
        ADD_FAILURE() << "a box waits with nothing to answer it";
        messages_.CloseAll();
        return;
      }
      // The step is taken off before it runs. A step that pushes a new one to the front, as in
      // ABoxAskedInsideAWaitIsAnsweredFirst, then puts it ahead of the rest, where a later
      // pop_front would not remove it.
      const std::function<void()> step = std::move(script_.front());
      script_.pop_front();
      step();
    }
  }

  std::ostringstream log_;
  std::deque<std::function<void()>> script_;
  // Counts Wait calls; a box asked after CloseAll is answered without one.
  int waits_ = 0;
  int changes_ = 0;
  // Declared after log_, waits_ and changes_, so those are built before the LiveMessages that uses
  // them.
  LiveMessages messages_{log_, [this](const std::function<bool()>& done) { Wait(done); },
                         [this] { ++changes_; }};
};

// In these cases the bits above the low four do not change the set: 0x21 gives what 1 gives, 0x124
// what 4 gives, and 6 falls back to OK alone. The ids are 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5
// Ignore, 6 Yes and 7 No.
TEST(DialogButtons, FollowTheStylesButtonSet) {
  struct Case {
    std::int32_t style;
    std::vector<std::int32_t> ids;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {0, {1}, {"OK"}},
      {0x21, {1, 2}, {"OK", "Cancel"}},
      {2, {3, 4, 5}, {"Abort", "Retry", "Ignore"}},
      {3, {6, 7, 2}, {"Yes", "No", "Cancel"}},
      {0x124, {6, 7}, {"Yes", "No"}},
      {5, {4, 2}, {"Retry", "Cancel"}},
      {6, {1}, {"OK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    std::vector<std::int32_t> ids;
    std::vector<std::string> labels;
    for (const LiveMessages::Button& b : LiveMessages::ButtonsOf(c.style)) {
      ids.push_back(b.id);
      labels.push_back(b.label);
    }
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(labels, c.labels);
  }
}

TEST_F(Dialogs, ABoxWaitsForItsAnswerAndIsLoggedWithIt) {
  script_.push_back([&] {
    const LiveMessages::Dialog* open = messages_.Open();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->id, 1u);
    EXPECT_EQ(open->text, "Go on?");
    EXPECT_EQ(open->title, "Reset");
    EXPECT_EQ(open->style, 0x124);
    // For style 0x124 the default is the second button, No.
    EXPECT_EQ(open->default_button, 7);
    EXPECT_EQ(changes_, 1);
    EXPECT_FALSE(messages_.Answer(2, 6));  // another box
    EXPECT_FALSE(messages_.Answer(1, 1));  // no OK on it
  });
  script_.push_back([&] { EXPECT_TRUE(messages_.Answer(1, 6)); });
  EXPECT_EQ(messages_.MessageBox("Go on?", 0x124, "Reset"), 6);
  EXPECT_EQ(messages_.Open(), nullptr);
  EXPECT_EQ(changes_, 2);
  // A title gives "[box: Title]"; an empty one, as in the later tests, gives "[box]".
  EXPECT_EQ(log_.str(), "[box: Reset] Go on? -> Yes\n");
  EXPECT_FALSE(messages_.Answer(1, 6));  // answered already
}

// A file dialog waits as a box does; its OK comes with the name, and only
// a name given counts.
TEST_F(Dialogs, AFileDialogGivesTheNameOrNothing) {
  struct Case {
    const char* name;
    std::function<void(std::uint64_t)> answer;
    std::optional<std::string> given;
    std::string logged;
  };
  // Only a non-empty name given through AnswerFile is returned. Cancel, an empty name or CloseAll
  // all give nullopt and are logged as Cancel.
  const Case cases[] = {
      {"Named", [&](std::uint64_t id) { EXPECT_TRUE(messages_.AnswerFile(id, "/tmp/p.log")); }, "/tmp/p.log",
       "[file] Save to: -> /tmp/p.log\n"},
      {"Cancelled", [&](std::uint64_t id) { EXPECT_TRUE(messages_.Answer(id, 2)); }, std::nullopt,
       "[file] Save to: -> Cancel\n"},
      {"NoName", [&](std::uint64_t id) { EXPECT_TRUE(messages_.AnswerFile(id, "")); }, std::nullopt,
       "[file] Save to: -> Cancel\n"},
      {"FrameGoing", [&](std::uint64_t) { messages_.CloseAll(); }, std::nullopt, "[file] Save to: -> Cancel\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is emptied before each case, so each case compares only its own line.
    log_.str("");
    script_.push_back([&] {
      const LiveMessages::Dialog* open = messages_.Open();
      ASSERT_NE(open, nullptr);
      EXPECT_EQ(open->text, "Save to:");
      EXPECT_EQ(open->file, std::optional<std::string>("old.log"));
      std::vector<std::int32_t> ids;
      for (const LiveMessages::Button& b : open->buttons) ids.push_back(b.id);
      EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2}));
      // OK cannot be given by Answer on a file dialog; it comes only with a name, through
      // AnswerFile.
      EXPECT_FALSE(messages_.Answer(open->id, 1));  // OK without a name
      EXPECT_FALSE(messages_.AnswerFile(open->id + 1, "x.log"));  // another dialog
      c.answer(open->id);
    });
    EXPECT_EQ(messages_.AskFile("Save to:", "", "old.log"), c.given);
    EXPECT_EQ(messages_.Open(), nullptr);
    EXPECT_EQ(log_.str(), c.logged);
  }
}

TEST_F(Dialogs, AMessageBoxTakesNoFileName) {
  script_.push_back([&] {
    const LiveMessages::Dialog* open = messages_.Open();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->file, std::nullopt);
    EXPECT_FALSE(messages_.AnswerFile(open->id, "x.log"));
    EXPECT_TRUE(messages_.Answer(open->id, 1));
  });
  EXPECT_EQ(messages_.MessageBox("Saved.", 0x40, ""), 1);
}

// The inner MessageBox is asked from the outer box's wait, and its step pushed to the front runs
// next. While the inner box is open only the newest box can be answered, so the inner one finishes
// and is logged first.
TEST_F(Dialogs, ABoxAskedInsideAWaitIsAnsweredFirst) {
  script_.push_back([&] {
    script_.push_front([&] {
      EXPECT_EQ(messages_.Open()->id, 2u);
      EXPECT_FALSE(messages_.Answer(1, 1));  // the outer box waits below the newest
      EXPECT_TRUE(messages_.Answer(2, 1));
    });
    EXPECT_EQ(messages_.MessageBox("Inner", 0, ""), 1);
    EXPECT_EQ(messages_.Open()->id, 1u);
    EXPECT_TRUE(messages_.Answer(1, 2));
  });
  EXPECT_EQ(messages_.MessageBox("Outer", 1, ""), 2);
  EXPECT_EQ(log_.str(), "[box] Inner -> OK\n[box] Outer -> Cancel\n");
}

TEST_F(Dialogs, ClosingAnswersTheOpenBoxAndEveryLaterOneAtOnce) {
  script_.push_back([&] { messages_.CloseAll(); });
  // Style 3 has Cancel (2). 0x124 has none and gets its default, No (7), and it is answered
  // without a wait, so waits_ stays 1.
  EXPECT_EQ(messages_.MessageBox("Save?", 3, ""), 2);   // Cancel where it has one
  EXPECT_EQ(messages_.MessageBox("Go on?", 0x124, ""), 7);  // else its default
  EXPECT_EQ(waits_, 1);
  EXPECT_EQ(log_.str(), "[box] Save? -> Cancel\n[box] Go on? -> No\n");
}

// ShowError opens a box of style 16 with OK and waits for it. Report only adds a notice, without a
// wait. Reports() holds both texts in the order given.
TEST_F(Dialogs, ErrorsAreBoxesWithOkAndReportsOnlyNotices) {
  script_.push_back([&] {
    EXPECT_EQ(messages_.Open()->text, "Lost.");
    EXPECT_EQ(messages_.Open()->style, 16);
    EXPECT_TRUE(messages_.Answer(messages_.Open()->id, 1));
  });
  messages_.ShowError("Lost.");
  messages_.Report("Done.");
  EXPECT_EQ(waits_, 1);
  EXPECT_EQ(messages_.Reports(), (std::vector<std::string>{"Lost.", "Done."}));
  EXPECT_EQ(log_.str(), "[error] Lost.\n[report] Done.\n");
}

}  // namespace
}  // namespace dtm::live
