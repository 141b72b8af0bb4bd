// The editor of the user-defined characteristic as a user meets it: the
// step buttons through the eleven points, the checks of each entry in the
// user's number format, the write of all points, the texts after a
// language change (also after a refused step) and the curve on the chart.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "component/ui/parameters/characteristic_editor.h"
#include "platform/com/locale.h"
#include "tests/component/ui/parameters/offline_params_fixture.h"

namespace dtm::testing {
namespace {

// Drives the characteristic editor through the page's buttons and text boxes as a user would, on a
// data set seeded with eleven points at x = 10 n, y = n * n. The Editor fixture writes these
// seeds, opens the page and selects the characteristic tab. Its helpers give a control focus
// before clicking it or typing into it. GoTo reaches a point by clicking cmdNext from the idle
// state, accepting each seeded point on the way. Tables of cases check the state after one click,
// while single tests cover writing, dropping edits, language changes and the chart, with a
// NoticeListener counting change notices.
constexpr forms::OleColor kRed = 255;
// The fore colour of a box that is not marked; in the tables, each accepted step leaves both boxes
// in it.
constexpr forms::OleColor kButtonText = static_cast<forms::OleColor>(0x80000012u);

// The 22 point elements, x before y for each point.
const std::vector<std::string> kPointPaths = {
    "SC128Tr4/Par2", "SC128Tr7/Par1", "SC128Tr4/Par3", "SC128Tr7/Par2", "SC128Tr4/Par4",
    "SC128Tr7/Par3", "SC128Tr5/Par1", "SC128Tr7/Par4", "SC128Tr5/Par2", "SC128Tr8/Par1",
    "SC128Tr5/Par3", "SC128Tr8/Par2", "SC128Tr5/Par4", "SC128Tr8/Par3", "SC128Tr6/Par1",
    "SC128Tr8/Par4", "SC128Tr6/Par2", "SC128Tr9/Par1", "SC128Tr6/Par3", "SC128Tr9/Par2",
    "SC128Tr6/Par4", "SC128Tr9/Par3"};

// English texts.
constexpr const char* kTipXOk = "Setpoint of the point in % (0 to 100)";
constexpr const char* kTipYOk = "Travel or angle of the point in % (0 to 100)";
// Tips that replace the ok tip on a refused box. The type tip covers any entry the user's format
// does not parse, the empty entry included. The range tip covers values outside 0 to 100, and both
// limits are allowed. The ascending tip covers an x below the previous point's x.
constexpr const char* kTipType = "The entry is not a number.";
constexpr const char* kTipRange = "The value must lie between 0 and 100.";
constexpr const char* kTipAsc = "The x value must not be smaller than that of the previous point.";

// The notices of point elements among those heard; the data set's own
// state element is told of the first change as well.
std::vector<std::string> PointNotices(const std::vector<std::string>& heard) {
  // Keeps the order in which names were heard and keeps duplicates, so a whole sequence can be
  // compared with kPointPaths.
  std::vector<std::string> points;
  for (const std::string& name : heard) {
    if (std::find(kPointPaths.begin(), kPointPaths.end(), name) != kPointPaths.end()) points.push_back(name);
  }
  return points;
}

// Points 0 to 10 map in order onto kPointPaths, x before y, and the indices -1, 11 and 12 on
// either side give an empty path.
TEST(PointPaths, NameTheElementsOfEachPointAndNoneOutside) {
  std::vector<std::string> paths;
  for (std::int32_t n = 0; n <= 10; ++n) {
    paths.push_back(GetPointPathX(n));
    paths.push_back(GetPointPathY(n));
  }
  EXPECT_EQ(paths, kPointPaths);
  for (const std::int32_t outside : {-1, 11, 12}) {
    EXPECT_EQ(GetPointPathX(outside), "") << outside;
    EXPECT_EQ(GetPointPathY(outside), "") << outside;
  }
}

// The page open on a data set whose points are x = 10 n, y = n * n; the
// characteristic tab shown.
class Editor : public OfflineParamsFixture {
 protected:
  // The seeds are set before Open so the page loads them; for example point 3 is x = 30, y = 9 and
  // point 10 is x = 100, y = 100.
  Editor() {
    for (std::int32_t n = 0; n <= 10; ++n) {
      SetValue(GetPointPathX(n), com::Variant(static_cast<float>(10 * n)));
      SetValue(GetPointPathY(n), com::Variant(static_cast<float>(n * n)));
    }
    page_ = Open();
    page_->Tabs().SetTabSelected(2, true);
  }

  // Switches the locale service that the entry checks and the shown values read; tests call it
  // before the first click.
  void UseGermanNumbers() { services_.locale->Set(com::Locale::German()); }

  // Each accessor looks its control up by name on the page at every call.
  forms::CommandButton& Next() { return Get<forms::CommandButton>(*page_, "cmdNext"); }
  forms::CommandButton& Prev() { return Get<forms::CommandButton>(*page_, "cmdPrev"); }
  forms::TextBox& X() { return Get<forms::TextBox>(*page_, "txtParX"); }
  forms::TextBox& Y() { return Get<forms::TextBox>(*page_, "txtParY"); }
  std::string LabelX() { return Get<forms::Label>(*page_, "lblParX").Caption(); }
  std::string LabelY() { return Get<forms::Label>(*page_, "lblParY").Caption(); }

  // What a user does: the focus goes to the control first.
  void Click(forms::CommandButton& button) {
    button.SetFocus();
    // An ASSERT in a void helper fails the test but only returns from this helper, so the caller's
    // following lines still run.
    ASSERT_TRUE(button.UserClick());
  }
  void Type(forms::TextBox& box, const std::string& text) {
    box.SetFocus();
    // Focus comes first because focusing a box clears its red mark, as
    // AMarkGoesWhenTheUserReturnsToTheEntry shows.
    box.SetText(text);
  }
  // Nothing is checked or stored here; the next click checks both entries and stores what it
  // accepts.
  void Enter(const std::string& x, const std::string& y) {
    Type(X(), x);
    Type(Y(), y);
  }
  // From no point in edit to `point`, taking the entries as shown.
  void GoTo(std::int16_t point) {
    // Starting from -1, it clicks point + 1 times, so GoTo(3) clicks four times and accepts the
    // seeded points 0, 1 and 2. It assumes the editor is idle when called.
    for (std::int16_t n = -1; n < point; ++n) Click(Next());
    ASSERT_EQ(page_->Editor().CurrentPoint(), point);
  }

  // The page under test, opened in the constructor and shared with every helper.
  std::shared_ptr<ctlOfflineParams> page_;
};

// ---- The state table ----------------------------------------------------------------------------

struct StepCase {
  // One row per click: the point before and after the click, then what the page shows afterwards.
  const char* name;
  std::int16_t from;  // the point in edit before the click; -1 none
  bool next;          // cmdNext, else cmdPrev
  std::int16_t to;
  const char* caption;  // of cmdNext afterwards
  bool prev_enabled;
  const char* x;
  const char* y;
  // True when idle, where both boxes are locked and empty.
  bool locked;
  const char* label_x;
  const char* label_y;
  std::size_t writes;  // change notices of point elements
};
// gtest uses this overload to print a failing row by its name instead of its raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// gtest builds a fresh fixture, and so a fresh page, for each row.
class StepTable : public Editor, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTable, MovesThePointAndShowsIt) {
  const StepCase& c = GetParam();
  GoTo(c.from);
  // Registered after GoTo, so only the notices caused by the one click under test are heard.
  auto listener = std::make_shared<NoticeListener>();
  Context().GUIMan().RegisterGUI("listener", listener, false);
  Click(c.next ? Next() : Prev());
  EXPECT_EQ(page_->Editor().CurrentPoint(), c.to);
  EXPECT_EQ(page_->Editor().RequestedPoint(), c.to);
  EXPECT_EQ(Next().Caption(), c.caption);
  EXPECT_EQ(Prev().Enabled(), c.prev_enabled);
  EXPECT_EQ(X().Text(), c.x);
  EXPECT_EQ(Y().Text(), c.y);
  EXPECT_EQ(X().Locked(), c.locked);
  EXPECT_EQ(Y().Locked(), c.locked);
  EXPECT_EQ(LabelX(), c.label_x);
  EXPECT_EQ(LabelY(), c.label_y);
  // Only point elements are counted, because the data set's state element is also told of the
  // first change.
  EXPECT_EQ(PointNotices(listener->heard).size(), c.writes);
  // Every row is an accepted step, so neither box ends up marked.
  EXPECT_EQ(X().ForeColor(), kButtonText);
  EXPECT_EQ(Y().ForeColor(), kButtonText);
  // Still reached when an EXPECT above fails, since EXPECT does not return.
  Context().GUIMan().UnregisterGUI("listener");
}

// Worked rows from the seeds: a step from 5 to 6 shows 60 and 36. Next on point 10 writes all 22
// elements and returns to idle with the caption Set. Prev on point 10 also writes all 22 and shows
// point 9 as 90 and 81. Prev on point 0 ends without writing. Reaching point 10 changes the
// caption to Done.
INSTANTIATE_TEST_SUITE_P(
    Table, StepTable,
    ::testing::Values(
        StepCase{"NextStartsAtPointZero", -1, true, 0, "Next  >", true, "0", "0", false, "x0", "y0", 0},
        StepCase{"NextGoesOn", 5, true, 6, "Next  >", true, "60", "36", false, "x6", "y6", 0},
        StepCase{"NextReachesTheLastPoint", 9, true, 10, "Done", true, "100", "100", false, "x10", "y10", 0},
        StepCase{"NextOnTheLastPointWritesAndEnds", 10, true, -1, "Set", false, "", "", true, "x", "y", 22},
        StepCase{"PrevGoesBack", 5, false, 4, "Next  >", true, "40", "16", false, "x4", "y4", 0},
        StepCase{"PrevOnTheLastPointWritesAndGoesBack", 10, false, 9, "Next  >", true, "90", "81", false, "x9", "y9", 22},
        StepCase{"PrevOnTheFirstPointEndsWithoutWriting", 0, false, -1, "Set", false, "", "", true, "x", "y", 0}),
    [](const auto& i) { return std::string(i.param.name); });

// This idle state is also where StepTable's two ending rows leave the page: -1, Set, Prev off,
// locked empty boxes and unnumbered labels.
TEST_F(Editor, IdleHasNothingToEditAndPrevIsOff) {
  EXPECT_EQ(page_->Editor().CurrentPoint(), -1);
  EXPECT_EQ(Next().Caption(), "Set");
  EXPECT_EQ(Next().ToolTipText(), "Set the points of the user-defined characteristic one by one");
  EXPECT_FALSE(Prev().Enabled());
  EXPECT_TRUE(X().Locked());
  EXPECT_EQ(X().Text(), "");
  EXPECT_EQ(LabelX(), "x");
}

// ---- The entries --------------------------------------------------------------------------------

// Entries on point 3 (x of point 2 is 20), then a step.
struct EntryCase {
  const char* name;
  // When true, the locale is switched to German before any point is shown.
  bool german_numbers;
  const char* x;
  const char* y;
  bool next;
  std::int16_t point;  // in edit afterwards
  // kRed for a refused box and kButtonText otherwise; each tip belongs to the same box as the
  // colour before it.
  forms::OleColor x_color;
  const char* x_tip;
  forms::OleColor y_color;
  const char* y_tip;
  float stored_x;  // the working copy of point 3 afterwards
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class EntryCheck : public Editor, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryCheck, AcceptsOrMarksTheEntries) {
  const EntryCase& c = GetParam();
  if (c.german_numbers) UseGermanNumbers();
  // Points 0 to 2 are accepted on their seeded values, so the x of point 2, which is 20, bounds
  // point 3's x from below.
  GoTo(3);
  Enter(c.x, c.y);
  Click(c.next ? Next() : Prev());
  EXPECT_EQ(page_->Editor().CurrentPoint(), c.point);
  EXPECT_EQ(X().ForeColor(), c.x_color);
  EXPECT_EQ(X().ToolTipText(), c.x_tip);
  EXPECT_EQ(Y().ForeColor(), c.y_color);
  EXPECT_EQ(Y().ToolTipText(), c.y_tip);
  // PointX reads the working copy, not the data set. The seeded 30 stays when an entry is refused
  // for type or range, but an x below the previous point's x is stored even though the step is
  // refused.
  EXPECT_EQ(page_->Editor().PointX(3), c.stored_x);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EntryCheck,
    ::testing::Values(
        EntryCase{"GermanDecimalComma", true, "25,5", "40", true, 4, kButtonText, kTipXOk, kButtonText, kTipYOk, 25.5F},
        EntryCase{"EnglishDecimalPoint", false, "25.5", "40", true, 4, kButtonText, kTipXOk, kButtonText, kTipYOk, 25.5F},
        EntryCase{"UpperLimitIncluded", false, "100", "100", true, 4, kButtonText, kTipXOk, kButtonText, kTipYOk, 100.0F},
        EntryCase{"LowerLimitIncluded", false, "30", "0", true, 4, kButtonText, kTipXOk, kButtonText, kTipYOk, 30.0F},
        EntryCase{"BelowTheRange", false, "-0.1", "9", true, 3, kRed, kTipRange, kButtonText, kTipYOk, 30.0F},
        EntryCase{"AboveTheRange", false, "100.1", "9", true, 3, kRed, kTipRange, kButtonText, kTipYOk, 30.0F},
        EntryCase{"YAboveTheRange", false, "30", "100.1", true, 3, kButtonText, kTipXOk, kRed, kTipRange, 30.0F},
        EntryCase{"NotANumber", false, "abc", "9", true, 3, kRed, kTipType, kButtonText, kTipYOk, 30.0F},
        // A number only as the locale writes it: no grouping, no other mark.
        EntryCase{"EnglishCommaIsNoMark", false, "2,5", "9", true, 3, kRed, kTipType, kButtonText, kTipYOk, 30.0F},
        EntryCase{"EnglishCommaInY", false, "30", "0,7", true, 3, kButtonText, kTipXOk, kRed, kTipType, 30.0F},
        EntryCase{"GermanPointIsNoMark", true, "2.5", "9", true, 3, kRed, kTipType, kButtonText, kTipYOk, 30.0F},
        EntryCase{"GermanGroupedThousands", true, "2.000", "9", true, 3, kRed, kTipType, kButtonText, kTipYOk, 30.0F},
        EntryCase{"NothingEntered", false, "", "9", true, 3, kRed, kTipType, kButtonText, kTipYOk, 30.0F},
        EntryCase{"BothMarkedAtOnce", false, "abc", "-1", true, 3, kRed, kTipType, kRed, kTipRange, 30.0F},
        EntryCase{"EqualXAccepted", false, "20", "9", true, 4, kButtonText, kTipXOk, kButtonText, kTipYOk, 20.0F},
        EntryCase{"SmallerXRefusedButKept", false, "19.5", "9", true, 3, kRed, kTipAsc, kButtonText, kTipYOk, 19.5F},
        EntryCase{"SmallerXMayGoBack", false, "19.5", "9", false, 2, kButtonText, kTipXOk, kButtonText, kTipYOk, 19.5F},
        EntryCase{"BackNeedsANumber", false, "abc", "9", false, 3, kRed, kTipType, kButtonText, kTipYOk, 30.0F},
        EntryCase{"BackNeedsTheRange", false, "30", "101", false, 3, kButtonText, kTipXOk, kRed, kTipRange, 30.0F}),
    [](const auto& i) { return std::string(i.param.name); });

// A refused click marks both boxes. Focusing one box clears only its own mark and restores its ok
// tip, and the other box stays red until it gets focus.
TEST_F(Editor, AMarkGoesWhenTheUserReturnsToTheEntry) {
  GoTo(3);
  Enter("abc", "-1");
  Click(Next());
  ASSERT_EQ(X().ForeColor(), kRed);
  ASSERT_EQ(Y().ForeColor(), kRed);
  X().SetFocus();
  EXPECT_EQ(X().ForeColor(), kButtonText);
  EXPECT_EQ(X().ToolTipText(), kTipXOk);
  EXPECT_EQ(Y().ForeColor(), kRed);
  Y().SetFocus();
  EXPECT_EQ(Y().ForeColor(), kButtonText);
  EXPECT_EQ(Y().ToolTipText(), kTipYOk);
}

// The shown values follow the user's number format.
struct ShownCase {
  const char* name;
  bool german_numbers;
  float x0;
  const char* shown;
};
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class ShownValue : public Editor, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ShownValue, FollowsTheUsersNumberFormat) {
  if (GetParam().german_numbers) UseGermanNumbers();
  // The value changes after Open, yet the first Next shows it, so point 0 is read from the data
  // set when editing starts.
  SetValue(GetPointPathX(0), com::Variant(GetParam().x0));
  Click(Next());
  EXPECT_EQ(X().Text(), GetParam().shown);
}

// 12.3 shows with the locale's decimal mark, and a whole 40 shows without decimals even in the
// German format.
INSTANTIATE_TEST_SUITE_P(
    Table, ShownValue,
    ::testing::Values(ShownCase{"English", false, 12.3F, "12.3"}, ShownCase{"German", true, 12.3F, "12,3"},
                      ShownCase{"Whole", true, 40.0F, "40"}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- Writing the points ---------------------------------------------------------------------------

TEST_F(Editor, TheLastPointWritesAllPointsInOrderEachWithItsNotice) {
  // Point n gets x = 5 n + 1 and y = 2 n. Point 10 is entered but not clicked yet, so the click
  // below is the one that writes.
  GoTo(0);
  for (std::int16_t n = 0; n <= 10; ++n) {
    Enter(std::to_string(5 * n + 1), std::to_string(2 * n));
    if (n < 10) Click(Next());
  }
  auto listener = std::make_shared<NoticeListener>();
  Context().GUIMan().RegisterGUI("listener", listener, false);
  // Recording starts just before the writing click, so only the redraws of that step are counted.
  page_->Chart().RecordCalls();
  Click(Next());
  EXPECT_EQ(PointNotices(listener->heard), kPointPaths);
  // Interleaved x and y in path order; for example point 3 gives 16 and 6.
  const std::vector<float> expected = {1, 0, 6, 2, 11, 4, 16, 6, 21, 8, 26, 10,
                                       31, 12, 36, 14, 41, 16, 46, 18, 51, 20};
  for (std::size_t i = 0; i < kPointPaths.size(); ++i) {
    EXPECT_EQ(ValueOf(kPointPaths[i]), com::Variant(expected[i])) << kPointPaths[i];
  }
  // Each notice redraws the curve, and so does the end of the step.
  std::size_t redraws = 0;
  // A redraw is recognised by this exact recorded call string.
  for (const std::string& call : page_->Chart().Calls()) redraws += call == "SetX(0,0,11)";
  // Every notice heard redraws the curve, point notices and any other notice alike, and the end of
  // the step adds one more redraw.
  EXPECT_EQ(redraws, listener->heard.size() + 1);
  EXPECT_EQ(page_->Chart().GetState().curves[0].x,
            (std::vector<double>{1, 6, 11, 16, 21, 26, 31, 36, 41, 46, 51}));
  Context().GUIMan().UnregisterGUI("listener");
}

TEST_F(Editor, BackFromTheFirstPointDropsTheEditsAndTheNextStartReloads) {
  GoTo(2);
  Enter("25", "4");
  Click(Next());
  ASSERT_EQ(page_->Editor().PointX(2), 25.0F);
  // Four Prev clicks take the editor from point 3 through 2, 1 and 0 back to idle. The data set
  // keeps 20, and the restart shows 20 again, so the edited working copy is not kept.
  for (int i = 0; i < 4; ++i) Click(Prev());
  ASSERT_EQ(page_->Editor().CurrentPoint(), -1);
  EXPECT_EQ(ValueOf(GetPointPathX(2)), com::Variant(20.0F));
  GoTo(2);
  EXPECT_EQ(X().Text(), "20");
}

TEST_F(Editor, BackOnTheLastPointOutOfOrderStoresButDoesNotWrite) {
  GoTo(10);
  auto listener = std::make_shared<NoticeListener>();
  Context().GUIMan().RegisterGUI("listener", listener, false);
  // 80 is below point 9's x of 90, so the write on the last point is withheld. Prev still moves to
  // point 9, and the working copy keeps 80.
  Enter("80", "100");
  Click(Prev());
  EXPECT_EQ(page_->Editor().CurrentPoint(), 9);
  EXPECT_EQ(page_->Editor().PointX(10), 80.0F);
  EXPECT_EQ(PointNotices(listener->heard), std::vector<std::string>{});
  EXPECT_EQ(ValueOf(GetPointPathX(10)), com::Variant(100.0F));
  Context().GUIMan().UnregisterGUI("listener");
}

// ---- A language change ------------------------------------------------------------------------

TEST_F(Editor, ALanguageChangeGivesTheTextsOfThePointInEdit) {
  GoTo(3);
  Enter("abc", "9");
  Click(Next());
  ASSERT_EQ(X().ForeColor(), kRed);
  // 1031 brings the German texts the assertions below expect; the change also clears the red mark
  // on x and gives the ok tip in the new language.
  dtm_->IDtm_SetLanguage(1031);
  EXPECT_EQ(Next().Caption(), "Weiter  >");
  EXPECT_EQ(Next().ToolTipText(), "Den Punkt übernehmen und den nächsten Punkt zeigen");
  EXPECT_EQ(Prev().ToolTipText(), "Den Punkt übernehmen und zum vorigen Punkt zurückgehen");
  EXPECT_EQ(X().ForeColor(), kButtonText);
  EXPECT_EQ(X().ToolTipText(), "Führungsgröße des Punktes in % (0 bis 100)");
  EXPECT_EQ(Y().ToolTipText(), "Hub oder Drehwinkel des Punktes in % (0 bis 100)");
}

// A step refused, then the language changes: the point in edit is shown
// again, and the next step stores into that point and goes on.
struct RefusedCase {
  const char* name;
  // The point on which the step is refused, and where the editor must stay.
  std::int16_t point;
  const char* x;
  const char* y;
  bool next;
  const char* shown_x;  // after the language change
  const char* caption;
  const char* fixed_x;  // entered afterwards, then cmdNext
  const char* fixed_y;
  float fixed_value;   // the number the fix stores: x, or y on the last point
  std::int16_t after;  // in edit after that step
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedThenLanguage : public Editor, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedThenLanguage, ShowsThePointInEditAndStoresIntoIt) {
  const RefusedCase& c = GetParam();
  GoTo(c.point);
  // The next point's x is read before the entry, to show later that fixing the point did not
  // overwrite it. On point 10 there is no next point, and the 0 is never compared.
  const float next_x = c.point < 10 ? page_->Editor().PointX(static_cast<std::size_t>(c.point + 1)) : 0.0F;
  Enter(c.x, c.y);
  Click(c.next ? Next() : Prev());
  // The step is refused, so the editor stays on its point.
  ASSERT_EQ(page_->Editor().CurrentPoint(), c.point);

  dtm_->IDtm_SetLanguage(1031);
  const std::string number = std::to_string(c.point);
  // The requested point still equals the point in edit after the language change, so the next step
  // starts from it.
  EXPECT_EQ(page_->Editor().RequestedPoint(), c.point);
  EXPECT_EQ(LabelX(), "x" + number);
  EXPECT_EQ(LabelY(), "y" + number);
  // A refused non-number is replaced by the stored value, such as "0" for abc on point 0, while an
  // out-of-order x that was kept shows again, such as 19.
  EXPECT_EQ(X().Text(), c.shown_x);
  EXPECT_FALSE(X().Locked());
  EXPECT_TRUE(Prev().Enabled());
  EXPECT_EQ(Next().Caption(), c.caption);

  Enter(c.fixed_x, c.fixed_y);
  Click(Next());
  EXPECT_EQ(page_->Editor().CurrentPoint(), c.after);
  // On point 10 the fix writes and ends at -1, so the data set is checked instead of the working
  // copy; there y of point 10 becomes 99.
  if (c.after >= 0) {
    EXPECT_EQ(page_->Editor().PointX(static_cast<std::size_t>(c.point)), c.fixed_value);
    EXPECT_EQ(page_->Editor().PointX(static_cast<std::size_t>(c.point + 1)), next_x);
  } else {
    EXPECT_EQ(ValueOf(GetPointPathY(c.point)), com::Variant(c.fixed_value));
  }
}

// On point 3 an x of 19 is below 20 and refused. On point 0, Prev with abc is refused, and the fix
// then moves on to point 1. On point 10, the entry abc in y is refused; Fertig is the last point's
// caption, and 100 and 99 are then written.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedThenLanguage,
    ::testing::Values(
        // The smaller x stays stored: it is what the point shows again.
        RefusedCase{"OutOfOrderOnThree", 3, "19", "9", true, "19", "Weiter  >", "25", "9", 25.0F, 4},
        RefusedCase{"NoNumberBackFromZero", 0, "abc", "0", false, "0", "Weiter  >", "0", "0", 0.0F, 1},
        RefusedCase{"OutOfRangeOnTen", 10, "100", "abc", true, "100", "Fertig", "100", "99", 99.0F, -1}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- The chart --------------------------------------------------------------------------------

TEST_F(Editor, TheCurveShowsTheWorkingCopyWhileEditingAndTheDataSetWhenIdle) {
  // The seeded x values, 10 n, shown while the editor is idle.
  const std::vector<double> stored = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  EXPECT_EQ(page_->Chart().GetState().curves[0].x, stored);
  GoTo(3);
  Enter("35", "9");
  Click(Next());
  std::vector<double> edited = stored;
  edited[3] = 35;
  // While editing, the curve shows the working copy, with point 3 at 35.
  EXPECT_EQ(page_->Chart().GetState().curves[0].x, edited);
  // Five Prev clicks run from point 4 back through 3, 2, 1 and 0 to idle, which drops the edit.
  for (int i = 0; i < 5; ++i) Click(Prev());
  ASSERT_EQ(page_->Editor().CurrentPoint(), -1);
  EXPECT_EQ(page_->Chart().GetState().curves[0].x, stored);
  EXPECT_EQ(page_->Chart().GetState().curves[0].y,
            (std::vector<double>{0, 1, 4, 9, 16, 25, 36, 49, 64, 81, 100}));
}

// ---- Without a DTM --------------------------------------------------------------------------------

TEST_F(OfflineParamsFixture, AnEditorWithoutItsDtmDoesNothing) {
  // Built without Init, so the page has no DTM and no language has been applied.
  ctlOfflineParams page(&services_);
  auto& next = Get<forms::CommandButton>(page, "cmdNext");
  // Raise fires the event directly, without the focus step that Click uses.
  next.Raise("Click");
  EXPECT_EQ(page.Editor().CurrentPoint(), -1);
  // With no point in edit, CheckPoint reports false.
  EXPECT_FALSE(page.Editor().CheckPoint());
  EXPECT_EQ(next.Caption(), "Einstellen");
  // With no data set read, the curve has no points.
  EXPECT_EQ(page.Chart().GetState().curves[0].x, std::vector<double>{});
}

}  // namespace
}  // namespace dtm::testing
