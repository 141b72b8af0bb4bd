// A device that answers busy, met from the command line on the virtual
// clock: it is asked at a paced rate (100 ms on the simulated channel, which
// has no line time), silently for the "BusyWait" window, and then the person
// is asked, or a whole transfer counts it; no run spins on the device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/session/exit_status.h"
#include "tests/host/cli/cli_driver.h"
#include "tests/testing/surroundings.h"

namespace dtm::testing {
namespace {

namespace status = host::exit_status;

class BusyDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // A window of 2 s.
    WriteText(folder_.Path() / "registry.reg",
              "[HKEY_LOCAL_MACHINE\\Software\\VELDAR AG\\DTM4625_FDT12]\n\"BusyWait\"=\"2\"\n");
  }

  // A device busy from its start for `span` (a profile time such as 8s).
  std::string BusyFor(const std::string& span) {
    const std::filesystem::path profile = folder_.Path() / ("busy" + span + ".xml");
    WriteText(profile, "<DeviceProfile version=\"1\">\n  <Script><Fault at=\"0s\" kind=\"busy\" span=\"" +
                           span + "\"/></Script>\n</DeviceProfile>\n");
    return profile.string();
  }

  TempFolder folder_;
};

TEST_F(BusyDevice, LongerThanTheWindowAsksAfterItAndNoEndsBusy) {
  const CliRun run = RunCli({"read", "UC013/", "--answer", "no", "--trace", "--format", "tsv",
                             "--device-profile", BusyFor("8s")},
                            folder_);
  EXPECT_EQ(run.status, status::kIncomplete);
  EXPECT_EQ(run.out,
            "path\tlabel\tvalue\tunit\tstatus\n"
            "UC013/Tag\tTag\t\t\tbusy: Device is busy\n"
            "UC013/Descr\tDescriptor\t\t\tbusy: Device is busy\n"
            "UC013/Date\tDate\t\t\tbusy: Device is busy\n");
  EXPECT_EQ(Occurrences(run.err, "[box] The device is busy. -> No\n"), 1u) << run.err;
  EXPECT_EQ(Occurrences(run.err, "[box]"), 1u) << run.err;
  // Asked at 0, 0.1, ... s: the question comes with the request at 2 s
  // (the 21st), give or take one pause.
  const std::size_t asked = Occurrences(run.err, "HART > cmd=13 ");
  EXPECT_GE(asked, 20u) << run.err;
  EXPECT_LE(asked, 22u) << run.err;
  EXPECT_NE(run.err.find("1 transaction, 0 values read, 0 refused, 0 not answered, 3 busy\n"),
            std::string::npos)
      << run.err;
}

TEST_F(BusyDevice, ShorterThanTheWindowEndsSilentlyWithTheValues) {
  const CliRun run = RunCli(
      {"read", "UC013/", "--trace", "--format", "tsv", "--device-profile", BusyFor("1s")}, folder_);
  EXPECT_EQ(run.status, status::kOk);
  EXPECT_EQ(run.out,
            "path\tlabel\tvalue\tunit\tstatus\n"
            "UC013/Tag\tTag\t4625_1\t\tok\n"
            "UC013/Descr\tDescriptor\t-/-\t\tok\n"
            "UC013/Date\tDate\t1/1/2000\t\tok\n");
  EXPECT_EQ(Occurrences(run.err, "[box]"), 0u) << run.err;
  // Busy until 1 s, answered with the request at 1 s.
  EXPECT_EQ(Occurrences(run.err, "HART > cmd=13 "), 11u) << run.err;
  EXPECT_NE(run.err.find("1 transaction, 3 values read, 0 refused, 0 not answered\n"),
            std::string::npos)
      << run.err;
}

TEST_F(BusyDevice, BusyFromTheConnectionIsAskedAtThePaceAndTheUploadEnds) {
  const CliRun run =
      RunCli({"upload", "--trace", "--format", "tsv", "--device-profile", BusyFor("60s")}, folder_);
  EXPECT_EQ(run.status, status::kIncomplete);
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "path\tlabel\tvalue\tunit\tstatus");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find("\tbusy: Device is busy"), std::string::npos) << lines[i];
  }
  // Command 0 silently for the window, then each command once, counted.
  const std::size_t first = Occurrences(run.err, "HART > cmd=0 ");
  EXPECT_GE(first, 20u) << run.err;
  EXPECT_LE(first, 22u) << run.err;
  EXPECT_LE(Occurrences(run.err, "HART > "), first + 36) << run.err;
  EXPECT_EQ(Occurrences(run.err, "[box] The device was busy 37 times during the upload. -> OK\n"), 1u)
      << run.err;
}

// "BusyWait" as the registry holds it, met by a device busy for 3 s: a
// setting that is no window from 1 to 59 s leaves the default 10 s, so the
// device is asked silently until it answers; a window of 2 s ends first.
struct WindowCase {
  const char* name;
  const char* setting;
  int status;
  std::size_t boxes;
  std::size_t asked;  // requests of command 13
  const char* summary;
};

const WindowCase kWindowCases[] = {
    {"Negative", "-5", status::kOk, 0, 31, "1 transaction, 3 values read, 0 refused, 0 not answered\n"},
    {"Zero", "0", status::kOk, 0, 31, "1 transaction, 3 values read, 0 refused, 0 not answered\n"},
    {"NoNumber", "abc", status::kOk, 0, 31, "1 transaction, 3 values read, 0 refused, 0 not answered\n"},
    {"Sixty", "60", status::kOk, 0, 31, "1 transaction, 3 values read, 0 refused, 0 not answered\n"},
    {"Thousand", "1000", status::kOk, 0, 31, "1 transaction, 3 values read, 0 refused, 0 not answered\n"},
    {"TwoEndsFirst", "2", status::kIncomplete, 1, 21,
     "1 transaction, 0 values read, 0 refused, 0 not answered, 3 busy\n"},
};

class BusyWaitSetting : public BusyDevice, public ::testing::WithParamInterface<WindowCase> {
 protected:
  void SetUp() override {
    WriteText(folder_.Path() / "registry.reg",
              std::string("[HKEY_LOCAL_MACHINE\\Software\\VELDAR AG\\DTM4625_FDT12]\n\"BusyWait\"=\"") +
                  GetParam().setting + "\"\n");
  }
};

TEST_P(BusyWaitSetting, AWindowOutsideOneToFiftyNineSecondsIsTheDefault) {
  const CliRun run = RunCli({"read", "UC013/", "--answer", "no", "--trace", "--format", "tsv",
                             "--device-profile", BusyFor("3s")},
                            folder_);
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_EQ(Occurrences(run.err, "[box] The device is busy. -> No\n"), GetParam().boxes) << run.err;
  EXPECT_EQ(Occurrences(run.err, "HART > cmd=13 "), GetParam().asked) << run.err;
  EXPECT_NE(run.err.find(GetParam().summary), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Table, BusyWaitSetting, ::testing::ValuesIn(kWindowCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace dtm::testing
