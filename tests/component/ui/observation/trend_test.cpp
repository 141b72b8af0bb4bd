// The trend page under the virtual clock: its set-up and texts, the
// samples and gaps each read appends to the four curves, the cycle's
// timing, the chart's own controls, navigation and release.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "component/ui/observation/ctl_trend.h"
#include "platform/controls/collection.h"
#include "platform/controls/navigation.h"
#include "tests/component/ui/observation/observation_pages_fixture.h"

namespace dtm::testing {
namespace {

using namespace std::chrono_literals;

// A curve's samples as "seconds after the first sample:value" or ":gap".
using Trace = std::vector<std::string>;

// Opens trend pages on the fixture's simulated positioner and reads back their chart state, timer
// and check box. It also counts the device's requests by command, so the tests can check what each
// read cycle drew and sent.
class TrendPage : public ObservationPages {
 protected:
  // Runs after the fixture's constructor, so the device already holds these values before any page
  // opens. Every read in these tests returns 40 and 39.5 for the first two curves. The status bit
  // set here is why the loop-fault curve reads 1.
  TrendPage() {
    device::DynamicValues values;
    values.w_digit = 40.0f;
    values.position = 39.5f;
    values.w_analog = 10.4f;
    device_.SetDynamicValues(values);
    device_.SetStatusByte(0, 0x20);  // control loop fault
  }

  // Uses EXPECT rather than ASSERT, so a failed Init is reported but the page is still returned
  // and the test goes on with it.
  std::shared_ptr<ctlTrend> Open() {
    auto page = std::make_shared<ctlTrend>(services_);
    EXPECT_TRUE(page->IDtmActiveXControl_Init("trend", "", dtm_));
    return page;
  }

  // The curve's samples relative to the page's set-up time.
  static Trace Samples(const ctlTrend& page, std::size_t curve, double origin) {
    Trace out;
    // Each sample's x is shifted by the origin, so a sample taken 6 s after set-up prints as "6".
    // A gap sample prints "gap" in place of its value.
    for (const auto& sample : page.Trend1().GetState().curves[curve].samples) {
      out.push_back(controls::LogNumber(sample.x - origin) + ":" +
                    (sample.gap ? std::string("gap") : controls::LogNumber(sample.value)));
    }
    return out;
  }
  // The set-up test shows that view_min equals the set-up time, so every trace is measured from
  // the moment the page opened.
  static double Origin(const ctlTrend& page) { return page.Trend1().GetState().axis.view_min; }

  // Counts only the requests the device recorded with this command byte. The fixture calls
  // RecordReceived on the device before it attaches it to the channel.
  std::size_t Transactions(std::uint8_t command) const {
    std::size_t count = 0;
    for (const auto& request : device_.Received()) count += request.command == command;
    return count;
  }
};

TEST_F(TrendPage, SetUpGivesTheWindowScalesLegendsAndTexts) {
  auto page = Open();
  const controls::Trend::State& chart = page->Trend1().GetState();
  // The window starts at set-up time and spans 120 after it. The outer range reaches 31536000 on
  // either side of that time.
  const double now = chart.axis.view_min;
  EXPECT_EQ(chart.axis.view_max - now, 120);
  EXPECT_EQ(chart.axis.range_min, now - 31536000);
  EXPECT_EQ(chart.axis.range_max, now + 31536000);
  EXPECT_EQ(chart.axis.title, "Time");
  EXPECT_TRUE(chart.axis.grid);
  EXPECT_FALSE(chart.axis.auto_range);  // switched on and at once off
  EXPECT_TRUE(chart.legend);
  struct Expected {
    const char* legend;
    double view_min, view_max;
  };
  // The first two curves share one scale. Each curve's range and its initial view are expected to
  // be equal.
  const Expected expected[4] = {{"Setpoint w [%]", -10, 120},
                                {"Actual position x [%]", -10, 120},
                                {"Zero point error", -1.5, 7.5},
                                {"Control loop fault", 0, 9}};
  for (std::size_t c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(chart.curves[c].name, expected[c].legend);
    EXPECT_EQ(chart.curves[c].range_min, expected[c].view_min);
    EXPECT_EQ(chart.curves[c].range_max, expected[c].view_max);
    EXPECT_EQ(chart.curves[c].view_min, expected[c].view_min);
    EXPECT_EQ(chart.curves[c].view_max, expected[c].view_max);
    EXPECT_TRUE(chart.curves[c].scale);
    EXPECT_TRUE(chart.curves[c].samples.empty());
  }
  EXPECT_EQ(page->Headline()->Title(), "Trend");
  EXPECT_EQ(page->chkCycle().Caption(), "Cyclic refresh");
  EXPECT_EQ(page->frmTrendValues().Caption(), "Trend values");
  // A freshly opened page is idle: the box is clear, the timer stopped and follow mode off, with
  // no message boxes shown.
  EXPECT_EQ(page->chkCycle().Value().ToInteger(), 0);
  EXPECT_FALSE(page->tmrCycle().Running());
  EXPECT_FALSE(page->Trend1().GetState().follow_mode);
  EXPECT_TRUE(Boxes().empty());
}

// After a switch to language 1031, curve 2's legend is taken from the CC048/F24 prompt. Curve 0's
// legend is the SC136/wDigit prompt with " [%]" appended, while the headline stays "Trend".
TEST_F(TrendPage, ALanguageChangeRenewsLegendsAxisAndCaptions) {
  auto page = Open();
  ASSERT_TRUE(dtm_->IDtm_SetLanguage(1031));
  const controls::Trend::State& chart = page->Trend1().GetState();
  EXPECT_EQ(chart.axis.title, "Zeit");
  EXPECT_EQ(chart.curves[2].name, Element("CC048/F24")->Prompt);
  EXPECT_EQ(chart.curves[0].name, Element("SC136/wDigit")->Prompt + " [%]");
  EXPECT_EQ(page->chkCycle().Caption(), "Zyklische Aktualisierung");
  EXPECT_EQ(page->frmTrendValues().Caption(), "Trendwerte");
  EXPECT_EQ(page->Headline()->Title(), "Trend");
}

TEST_F(TrendPage, EachReadAppendsOneSampleToEveryCurveAfterAStartGap) {
  OpenConnection();
  channel_->SetTransactionLatency(1s);
  auto page = Open();
  // Ticking the box starts a read at once and turns on follow mode, before the timer's first tick.
  page->chkCycle().SetValue(com::Variant(std::int16_t{1}));
  EXPECT_TRUE(page->Trend1().GetState().follow_mode);
  // With 1 s latency each read takes 2 s. The box's read runs 0..2, and the timer's reads at 4 and
  // 8 end at 6 and 10. The read due at 12 lies outside the 11 s run.
  loop_.RunFor(11s);
  const double origin = Origin(*page);
  // Two transactions of 1 s each; the timer starts a read every 4 s.
  const Trace expected[4] = {
      {"0:gap", "2:40", "6:40", "10:40"},
      {"0:gap", "2:39.5", "6:39.5", "10:39.5"},
      {"0:gap", "2:0", "6:0", "10:0"},
      {"0:gap", "2:1", "6:1", "10:1"},
  };
  for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(Samples(*page, c, origin), expected[c]) << c;
  for (const char* path : {"SC136/wDigit", "SC136/x", "CC048/F15", "CC048/F24"}) {
    // Each of the four elements the curves draw must end with flags exactly 0x3 after successful
    // reads.
    EXPECT_EQ(Flags(path), 0x3) << path;
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(TrendPage, AFailedStatusReadGapsItsCurvesAndTheRecordingGoesOn) {
  OpenConnection();
  channel_->SetTransactionLatency(1s);
  auto page = Open();
  page->chkCycle().SetValue(com::Variant(std::int16_t{1}));
  loop_.RunFor(3s);  // the first read is recorded
  // Withholds one answer to command 48. Only the second read's status request goes unanswered.
  device_.InjectNoResponse(1, 48);
  loop_.RunFor(4s);  // the second read's status goes unanswered
  loop_.RunFor(4s);  // the third is whole again
  const double origin = Origin(*page);
  // The dynamic values of that pass arrived and are drawn; only the two
  // status curves have a gap.
  const Trace expected[4] = {
      {"0:gap", "2:40", "6:40", "10:40"},
      {"0:gap", "2:39.5", "6:39.5", "10:39.5"},
      {"0:gap", "2:0", "6:gap", "10:0"},
      {"0:gap", "2:1", "6:gap", "10:1"},
  };
  // The box stays ticked, so a single failed status request does not stop the cycle.
  for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(Samples(*page, c, origin), expected[c]) << c;
  EXPECT_EQ(page->chkCycle().Value().ToInteger(), 1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(TrendPage, ALostConnectionGapsEveryCurveAndMarksTheFields) {
  OpenConnection();
  channel_->SetTransactionLatency(1s);
  auto page = Open();
  page->chkCycle().SetValue(com::Variant(std::int16_t{1}));
  loop_.RunFor(3s);
  // From this point the line breaks when command 48 is sent. The read started at 4 s loses it,
  // giving a gap at 6 s on every curve.
  device_.InjectLineBreak(48);
  loop_.RunFor(3s);  // the read of 4 s loses the line at its status
  const double origin = Origin(*page);
  for (std::size_t c = 0; c < 4; ++c) {
    const Trace trace = Samples(*page, c, origin);
    // Three samples: the start gap, the sample at 2 s and the gap at 6 s. No later read adds a
    // fourth within the 6 s run.
    ASSERT_EQ(trace.size(), 3u) << c;
    EXPECT_EQ(trace.back(), "6:gap") << c;
  }
  for (const char* path : {"SC136/wDigit", "SC136/x", "CC048/F15", "CC048/F24"}) {
    // Only the 0xF0000 bits are checked. All four fields must carry them after the lost
    // connection.
    EXPECT_EQ(Flags(path) & 0xF0000, 0xF0000) << path;
  }
}

TEST_F(TrendPage, ARefusedDynamicReadGapsItsCurvesInsteadOfDrawingOldValues) {
  OpenConnection();
  channel_->SetTransactionLatency(1s);
  auto page = Open();
  page->chkCycle().SetValue(com::Variant(std::int16_t{1}));
  loop_.RunFor(3s);  // the first read is recorded
  // Command 136 answers with response code 2 from here on. Curves 0 and 1 gap at 6 s, while the
  // status curves still draw 0 and 1.
  device_.ForceResponseCode(136, 2);
  loop_.RunFor(4s);  // the second read's dynamic values are refused
  const double origin = Origin(*page);
  const Trace expected[4] = {
      {"0:gap", "2:40", "6:gap"},
      {"0:gap", "2:39.5", "6:gap"},
      {"0:gap", "2:0", "6:0"},
      {"0:gap", "2:1", "6:1"},
  };
  for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(Samples(*page, c, origin), expected[c]) << c;
  // The refused read leaves SC136/x with 0x4F0000 in its upper flag bits. CC048/F15, read
  // successfully, keeps 0x3.
  EXPECT_EQ(Flags("SC136/x") & 0xFF0000, 0x4F0000);
  EXPECT_EQ(Flags("CC048/F15"), 0x3);
}

// The line breaks at the 4 s read. After 13 s the request count is frozen, and 20 s more must add
// none. Exactly one message box is shown, with style 0.
TEST_F(TrendPage, ALostLineStopsTheCycleWithItsMessage) {
  OpenConnection();
  channel_->SetTransactionLatency(1s);
  auto page = Open();
  page->chkCycle().SetValue(com::Variant(std::int16_t{1}));
  loop_.RunFor(3s);
  device_.InjectLineBreak(48);
  loop_.RunFor(10s);
  const std::size_t sent = device_.Received().size();
  loop_.RunFor(20s);
  EXPECT_EQ(device_.Received().size(), sent);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "The cyclic refresh is not possible: there is no connection to the device. (0)"}));
  EXPECT_EQ(page->chkCycle().Value().ToInteger(), 0);
  EXPECT_FALSE(page->Trend1().GetState().follow_mode);
}

TEST_F(TrendPage, AReadThatOutlastsATickStartsTheNextReadWhenItEnds) {
  OpenConnection();
  channel_->SetTransactionLatency(3s);
  auto page = Open();
  page->chkCycle().SetValue(com::Variant(std::int16_t{1}));
  // Each read takes 6 s here, two transactions of 3 s. Samples land at 6, 14, 20 and 26, so the
  // gaps between them are 8, 6 and 6 s.
  loop_.RunFor(27s);
  const double origin = Origin(*page);
  // The first read (0..6 s) is the check box's: the tick at 4 s tries a
  // start, which the running read refuses, and retries at 8 s. The timer's
  // reads (8..14, 14..20, 20..26 s) each outlast a tick, so the next read
  // starts when the last one is recorded.
  EXPECT_EQ(Samples(*page, 0, origin), (Trace{"0:gap", "6:40", "14:40", "20:40", "26:40"}));
  // The device meets each request when its answer is due: the read started
  // at 26 s reaches it at 29 s.
  EXPECT_EQ(Transactions(136), 4u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(TrendPage, ClearingTheBoxStopsTheRecording) {
  OpenConnection();
  auto page = Open();
  page->chkCycle().SetValue(com::Variant(std::int16_t{1}));
  loop_.RunFor(5s);
  page->chkCycle().SetValue(com::Variant(std::int16_t{0}));
  EXPECT_FALSE(page->tmrCycle().Running());
  EXPECT_FALSE(page->CycleProcess()->IsBusy());
  EXPECT_FALSE(page->Trend1().GetState().follow_mode);
  // Counts taken right after clearing. The 20 s that follow must change neither the request count
  // nor the sample count.
  const std::size_t reads = Transactions(136);
  const std::size_t samples = page->Trend1().GetState().curves[0].samples.size();
  loop_.RunFor(20s);
  EXPECT_EQ(Transactions(136), reads);
  EXPECT_EQ(page->Trend1().GetState().curves[0].samples.size(), samples);
}

TEST_F(TrendPage, ARestartMarksAStartGapAgain) {
  OpenConnection();
  auto page = Open();
  page->chkCycle().SetValue(com::Variant(std::int16_t{1}));
  loop_.RunFor(1s);
  page->chkCycle().SetValue(com::Variant(std::int16_t{0}));
  // Clear and re-tick happen at the same instant. With no latency set, each read is recorded at
  // once, giving samples at 0 and 1.
  page->chkCycle().SetValue(com::Variant(std::int16_t{1}));
  loop_.RunFor(1s);
  // The restart empties the process first, so it adds its elements and
  // marks a gap again.
  const Trace trace = Samples(*page, 0, Origin(*page));
  // The second start gap at 1 s sits before the restart's own sample at 1 s, so a restart is never
  // drawn joined to the earlier samples.
  EXPECT_EQ(trace, (Trace{"0:gap", "0:40", "1:gap", "1:40"}));
}

// OpenConnection is not called, so ticking the box fails. The box is reset to 0, and the timer and
// follow mode stay off.
TEST_F(TrendPage, AStartWithoutCommunicationIsToldAndMarksTheFields) {
  // No channel: the process cannot start.
  auto page = Open();
  page->chkCycle().SetValue(com::Variant(std::int16_t{1}));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"No device is connected: the connection to the device could not be established. (0)"}));
  EXPECT_EQ(page->chkCycle().Value().ToInteger(), 0);
  EXPECT_FALSE(page->tmrCycle().Running());
  EXPECT_FALSE(page->Trend1().GetState().follow_mode);
  for (const char* path : {"SC136/wDigit", "SC136/x", "CC048/F15", "CC048/F24"}) {
    EXPECT_EQ(Flags(path) & 0xF0000, 0xF0000) << path;
  }
}

TEST_F(TrendPage, TickingTheBoxWhileRecordingStartsNothing) {
  OpenConnection();
  auto page = Open();
  page->chkCycle().SetValue(com::Variant(std::int16_t{1}));
  loop_.RunFor(1s);
  // Follow mode is switched off without the user path, so the box stays ticked while recording
  // goes on.
  page->Trend1().SetFollowMode(false);
  // The box's click while it is ticked and the recording runs.
  page->chkCycle().Raise("Click");
  EXPECT_FALSE(page->Trend1().GetState().follow_mode);
  EXPECT_TRUE(page->CycleProcess()->IsBusy());
}

// One row per combination of the two flag curves' visibility. left0..left2 give the expected left
// positions of dummy boxes 0..2.
struct ChangeCase {
  const char* name;
  bool zero_point_shown;
  bool loop_fault_shown;
  bool dummies_0_2_visible;
  std::int32_t left0, left1, left2;
};

class TrendChartChange : public TrendPage, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(TrendChartChange, PlacesTheDummyBoxesByTheFlagCurvesShown) {
  const ChangeCase& c = GetParam();
  auto page = Open();
  page->Trend1().SetCurveViewMin(2, 0);
  page->Trend1().SetCurveViewMax(3, 50);
  page->Trend1().SetCurveViewMax(0, 70);
  // Loop fault visibility is set before zero point visibility. In the table, the left positions
  // 7180/7180/7200 appear only in the ZeroPointOnly row. Every other row gives 6550/6550/6570,
  // which is 630 less.
  page->Trend1().UserSetCurveVisible(3, c.loop_fault_shown);
  page->Trend1().UserSetCurveVisible(2, c.zero_point_shown);
  // Dummies 0..2 are visible exactly when the zero point curve is shown. Dummy 3 follows the loop
  // fault curve.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(page->picDummy(i).Visible(), c.dummies_0_2_visible) << i;
  EXPECT_EQ(page->picDummy(3).Visible(), c.loop_fault_shown);
  EXPECT_EQ(page->DummyLeft(0), c.left0);
  EXPECT_EQ(page->DummyLeft(1), c.left1);
  EXPECT_EQ(page->DummyLeft(2), c.left2);
  // Dummy 3 sits at 7180 in every row.
  EXPECT_EQ(page->DummyLeft(3), 7180);
  const controls::Trend::State& chart = page->Trend1().GetState();
  EXPECT_EQ(chart.curves[2].view_min, -1.5);
  EXPECT_EQ(chart.curves[2].view_max, 7.5);
  EXPECT_EQ(chart.curves[3].view_min, 0);
  EXPECT_EQ(chart.curves[3].view_max, 9);
  // The narrowed views of curves 2 and 3 from above are back at their set-up ranges after the
  // change. Curve 0 keeps the 70 set on it.
  EXPECT_EQ(chart.curves[0].view_max, 70);  // the value curves keep theirs
  EXPECT_EQ(page->chkCycle().Value().ToInteger(), 0);
}

// The test names come from each row's name field.
INSTANTIATE_TEST_SUITE_P(
    Table, TrendChartChange,
    ::testing::Values(ChangeCase{"ZeroPointOnly", true, false, true, 7180, 7180, 7200},
                      ChangeCase{"Both", true, true, true, 6550, 6550, 6570},
                      ChangeCase{"LoopFaultOnly", false, true, false, 6550, 6550, 6570},
                      ChangeCase{"Neither", false, false, false, 6550, 6550, 6570}),
    [](const ::testing::TestParamInfo<ChangeCase>& row) { return std::string(row.param.name); });

// Follow mode set by the user drives the box, the process and the timer together, both on and off,
// with no connection latency involved.
TEST_F(TrendPage, TheChartsFollowModeStartsAndStopsTheRecording) {
  OpenConnection();
  auto page = Open();
  page->Trend1().UserSetFollowMode(true);
  EXPECT_EQ(page->chkCycle().Value().ToInteger(), 1);
  EXPECT_TRUE(page->CycleProcess()->IsBusy());
  EXPECT_TRUE(page->tmrCycle().Running());
  page->Trend1().UserSetFollowMode(false);
  EXPECT_EQ(page->chkCycle().Value().ToInteger(), 0);
  EXPECT_FALSE(page->CycleProcess()->IsBusy());
  EXPECT_FALSE(page->tmrCycle().Running());
}

TEST_F(TrendPage, AChangedElementRenewsOnlyTheLegendOfItsCurve) {
  auto page = Open();
  Element("SC136/x")->Prompt = "Position";
  Element("CC048/F24")->Prompt = "Zero";
  Context().Parameters().NotifyChanged(Context().Parameters().Item("SC136/x"), "");
  const controls::Trend::State& chart = page->Trend1().GetState();
  EXPECT_EQ(chart.curves[1].name, "Position [%]");
  EXPECT_EQ(chart.curves[2].name, "Zero point error");
  // A change to SC136/e leaves curve 2's legend untouched. CC048/F24, whose prompt was changed,
  // was never notified, so its curve keeps the old legend.
  Context().Parameters().NotifyChanged(Context().Parameters().Item("SC136/e"), "");
  EXPECT_EQ(chart.curves[2].name, "Zero point error");
}

TEST_F(TrendPage, NavigationToTheChartHighlightsItInstead) {
  auto page = Open();
  // The call returns false for Trend1 in both directions, and the chart's back color switches
  // between two values instead.
  EXPECT_FALSE(page->IPrivateNavigation_ShowControl("Trend1", true, ""));
  EXPECT_EQ(page->Trend1().BackColor(), static_cast<std::int32_t>(0x8000000Cu));
  EXPECT_FALSE(page->IPrivateNavigation_ShowControl("Trend1", false, ""));
  EXPECT_EQ(page->Trend1().BackColor(), static_cast<std::int32_t>(0x8000000Fu));
}

TEST_F(TrendPage, TheDictionaryKeysNameTheTimeAxisCaption) {
  auto page = Open();
  auto navigation =
      com::QueryInterface<controls::Navigation>(Context().DTMState()->GetProperty("Navigation"));
  ASSERT_NE(navigation, nullptr);
  auto keys = page->IPrivateNavigation_GetDictKeys(*navigation, "");
  // The entry is looked up by the chart's control path and must carry the Trend category and the
  // scaleX key.
  auto entry = keys->Find<controls::DictKeyList>("ctlTrend.Trend1");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Category(), "Trend");
  EXPECT_EQ(entry->DictKey(), "ctlTrend_scaleX");
  EXPECT_EQ(entry->ControlPath(), "ctlTrend.Trend1");
}

TEST_F(TrendPage, ReleaseStopsARecordingAndALateEndRecordsNothing) {
  OpenConnection();
  channel_->SetTransactionLatency(1s);
  auto page = Open();
  page->chkCycle().SetValue(com::Variant(std::int16_t{1}));
  loop_.RunFor(3s);
  const std::size_t samples = page->Trend1().GetState().curves[0].samples.size();
  // Release clears the box and stops the timer while a read is still pending.
  EXPECT_TRUE(page->IDtmActiveXControl_PrepareToRelease());
  EXPECT_EQ(page->chkCycle().Value().ToInteger(), 0);
  EXPECT_FALSE(page->tmrCycle().Running());
  // Simulates a process end arriving after release. Neither it nor the 20 s that follow may add a
  // sample.
  page->IPrivateProcess_OnProcessFinished("", std::nullopt);
  loop_.RunFor(20s);
  EXPECT_EQ(page->Trend1().GetState().curves[0].samples.size(), samples);
}

}  // namespace
}  // namespace dtm::testing
