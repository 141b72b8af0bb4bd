// vd4625 as a user meets it: each command and its error cases, each run
// judged by its exit status, its standard output and its standard error.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "host/session/exit_status.h"
#include "tests/host/cli/cli_driver.h"
#include "tests/testing/surroundings.h"
#include "tests/testing/temp_folder.h"

namespace dtm::testing {
namespace {

namespace status = host::exit_status;

// Runs the vd4625 command-line program through RunCli against a simulated device and judges each
// run by exit status, stdout and stderr. The Vd4625 fixture builds suite-wide files once,
// including a data set saved by a real upload, and gives every test its own fresh folder. Run
// expands placeholders such as {set} or {folder} in arguments and environment values before each
// run. Most cases are rows of tables (kCases, kRepeatedReads, kEditedSets) fed to parameterized
// tests, and a few standalone tests cover saving, links, the registry and indentation.
constexpr const char* kTsvHeader = "path\tlabel\tvalue\tunit\tstatus";

// Files the cases name: {folder} the test's own folder, {set} a data set
// saved from the default device, {protected} a write-protected device,
// {foreign} a device of another manufacturer, {damaged} a profile with a
// bad tag, {code40} a device whose first answer to command 13 is code 40
// without data.
class Vd4625 : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite; every later test reads these files through
  // shared_, so they must exist before any Run call.
  static void SetUpTestSuite() {
    shared_ = new TempFolder;
    // A profile needs only the elements that differ from the default device, so each of these
    // files holds a single setting or fault.
    WriteText(shared_->Path() / "protected.xml",
              "<DeviceProfile version=\"1\">\n  <WriteProtect>1</WriteProtect>\n</DeviceProfile>\n");
    WriteText(shared_->Path() / "foreign.xml",
              "<DeviceProfile version=\"1\">\n"
              "  <Identity manufacturerCode=\"38\" deviceTypeCode=\"12\"/>\n</DeviceProfile>\n");
    WriteText(shared_->Path() / "damaged.xml",
              "<DeviceProfile version=\"1\">\n  <Tag>abc</Tag>\n</DeviceProfile>\n");
    WriteText(shared_->Path() / "code40.xml",
              "<DeviceProfile version=\"1\">\n  <Script><Fault at=\"0s\" kind=\"responseCode\" "
              "command=\"13\" code=\"40\" replies=\"1\"/></Script>\n</DeviceProfile>\n");
    // The upload runs in the shared folder with no hook, so set.xml is what the default device
    // yields; {set} names it and later tests compare saved files against its text.
    const CliRun saved =
        RunCli({"upload", "--save", (shared_->Path() / "set.xml").string()}, *shared_);
    ASSERT_EQ(saved.status, status::kOk) << saved.err;
  }
  // Runs after the last test of the suite; nulling the pointer keeps a later use from reaching
  // freed memory.
  static void TearDownTestSuite() {
    delete shared_;
    shared_ = nullptr;
  }

  // Replaces every occurrence of each placeholder with its path, in the order of the array;
  // {folder} is this test's own folder, the others lie in the shared folder or the source tree.
  // For example "{folder}/up.xml" becomes the test folder's path followed by "/up.xml". The text
  // is taken by value, so the caller's string is not changed.
  std::string Expand(std::string text) const {
    const std::pair<const char*, std::string> names[] = {
        {"{folder}", folder_.Path().string()},
        {"{set}", (shared_->Path() / "set.xml").string()},
        {"{protected}", (shared_->Path() / "protected.xml").string()},
        {"{foreign}", (shared_->Path() / "foreign.xml").string()},
        {"{damaged}", (shared_->Path() / "damaged.xml").string()},
        {"{code40}", (shared_->Path() / "code40.xml").string()},
        {"{source}", SourceDir().string()}};
    for (const auto& [name, value] : names) {
      // Each pass searches again from the start of the text, so every occurrence is replaced,
      // including ones that sit next to each other.
      for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name)) {
        text.replace(at, std::string(name).size(), value);
      }
    }
    return text;
  }

  // Runs the program in the test's own folder with an optional device hook and environment; values
  // left empty are passed on without expansion.
  CliRun Run(const std::vector<std::string>& args, DeviceHook hook = {},
             std::map<std::string, std::optional<std::string>> environment = {}) {
    std::vector<std::string> expanded;
    for (const std::string& arg : args) expanded.push_back(Expand(arg));
    for (auto& [name, value] : environment) {
      if (value) value = Expand(*value);
    }
    return RunCli(expanded, folder_, std::move(hook), std::move(environment));
  }

  // Created in SetUpTestSuite and deleted in TearDownTestSuite; null outside the suite's lifetime.
  static TempFolder* shared_;
  // gtest builds a new fixture object for each test, so every test starts with a new, empty
  // folder.
  TempFolder folder_;
};

TempFolder* Vd4625::shared_ = nullptr;

// The kind of device misbehaviour a case asks for; HookFor turns it into the hook that Run passes
// to RunCli.
enum class Fault {
  kNone,
  kFloatsSilent,   // the float table (command 128) is never answered
  kSilent,         // nothing is answered
  kBusy,           // every answer is busy; each takes a while on the line
  kForeignCodes,   // the connection reports another manufacturer and device type
};

// Maps each fault to a hook that sets up the simulated device or the channel; kNone gives an empty
// hook, so the device behaves as its profile says.
DeviceHook HookFor(Fault fault) {
  switch (fault) {
    case Fault::kNone: return {};
    case Fault::kFloatsSilent:
      return [](device::SimDevice& d, frame::ChannelStandIn&) {
        // Only command 128 goes unanswered, so values read by other commands still arrive; the
        // read case expects ManuId "ok" beside Par1 "not answered".
        d.InjectNoResponse(device::SimDevice::kUntilCleared, 128);
      };
    case Fault::kSilent:
      return [](device::SimDevice& d, frame::ChannelStandIn&) {
        d.InjectNoResponse(device::SimDevice::kUntilCleared);
      };
    case Fault::kBusy:
      return [](device::SimDevice& d, frame::ChannelStandIn& c) {
        // With the latency, each busy answer costs 200 ms, so the span of clock time passes after
        // a few transactions; the read case then expects the "answered No" message and the row
        // marked busy.
        d.InjectBusy(device::SimDevice::kUntilCleared);
        // Busy retries run until a span of clock time has passed.
        c.SetTransactionLatency(std::chrono::milliseconds(200));
      };
    case Fault::kForeignCodes:
      // These codes are the ones the foreign-device cases expect in the question text.
      return [](device::SimDevice&, frame::ChannelStandIn& c) { c.SetDeviceIdentity(38, 12); };
  }
  // Reached only for a value outside the enumerators, and then gives the empty hook.
  return {};
}

// One row of the command table; the strings in args, out_lines, err_parts and environment may hold
// placeholders, which Run and the test expand.
struct Case {
  const char* name;
  std::vector<std::string> args;
  Fault fault;
  int status;
  std::vector<std::string> out_lines;     // each a whole line of stdout
  std::vector<std::string> err_parts;     // each a part of stderr
  std::vector<std::string> absent = {};   // in neither stream
  std::map<std::string, std::optional<std::string>> environment = {};
};

// An empty out_lines means stdout must be empty, as in every usage error. Counts in the summaries
// follow from the default device; for example the silent upload reports 143 not answered, which is
// 142 values plus command 1's group. In the write-protect download, 89 refused matches the 65
// written plus 24 read of the good download.
const Case kCases[] = {
    // ---- read ----
    {"read lists each value of elements and groups",
     {"read", "UC000/", "SC128Tr1/Par1", "--format", "tsv"},
     Fault::kNone,
     status::kOk,
     {kTsvHeader, "UC000/ManuId\tManufacturer\t165 (VELDAR)\t\tok",
      "UC000/DevId\tPositioner type no.\t70 (4625)\t\tok",
      "UC000/SerNum\tSerial number\t123456\t\tok", "SC128Tr1/Par1\tRated angle\t90.0\t°\tok"},
     {"2 transactions, 4 values read, 0 refused, 0 not answered\n"}},
    {"read in German: dates and decimal marks of the language",
     {"read", "UC013/Date", "SC128Tr2/Par2", "--lang", "de", "--format", "tsv"},
     Fault::kNone,
     status::kOk,
     {"Pfad\tBezeichnung\tWert\tEinheit\tStatus", "UC013/Date\tDatum\t12.05.2025\t\tok",
      "SC128Tr2/Par2\tNennhub\t15,0\tmm\tok"},
     {"2 Transaktionen, 2 Werte gelesen, 0 abgelehnt, 0 keine Antwort\n"}},
    {"read as a table ends with the summary",
     {"read", "SC128Tr2/Par2"},
     Fault::kNone,
     status::kOk,
     {"1 transaction, 1 value read, 0 refused, 0 not answered"},
     {}},
    {"read's trace goes to stderr",
     {"read", "SC128Tr1/", "--trace", "--format", "tsv"},
     Fault::kNone,
     status::kOk,
     {"SC128Tr1/Par1\tRated angle\t90.0\t°\tok"},
     {"HART > cmd=128 data=3D 3E 3F 3F\nHART < cmd=128 rc=00 ds=00 data=3D 42 B4 00 00"}},
    {"read marks the values the device never answered",
     {"read", "UC000/ManuId", "SC128Tr1/Par1", "--format", "tsv"},
     Fault::kFloatsSilent,
     status::kIncomplete,
     {"UC000/ManuId\tManufacturer\t165 (VELDAR)\t\tok",
      "SC128Tr1/Par1\tRated angle\t\t°\tnot answered"},
     {"2 transactions, 1 value read, 0 refused, 1 not answered\n"}},
    {"read of a group answered without its data",
     {"read", "UC013/", "--device-profile", "{code40}", "--format", "tsv"},
     Fault::kNone,
     status::kIncomplete,
     {"UC013/Tag\tTag\t\t\trefused: Too few data bytes received",
      "UC013/Descr\tDescriptor\t\t\trefused: Too few data bytes received",
      "UC013/Date\tDate\t\t\trefused: Too few data bytes received"},
     {"1 transaction, 0 values read, 3 refused, 0 not answered\n"}},
    {"read of an unknown element is a usage error",
     {"read", "NoSuchPath"},
     Fault::kNone,
     status::kUsage,
     {},
     {"vd4625 read: no element 'NoSuchPath'"}},
    {"a question that keeps coming back gets No",
     {"read", "SC128Tr2/Par2", "--format", "tsv"},
     Fault::kBusy,
     status::kIncomplete,
     {"SC128Tr2/Par2\tRated travel\t\tmm\tbusy: Device is busy"},
     {"came back more than 3 times in a row and was answered No from then on"}},

    // ---- upload ----
    {"upload lists every value read, clean TSV beside the trace",
     {"upload", "--format", "tsv", "--trace"},
     Fault::kNone,
     status::kOk,
     {kTsvHeader, "UC013/Tag\tTag\t4625_1\t\tok"},
     {"HART > cmd=0 data=", "37 transactions, 142 values read, 0 refused, 0 not answered\n"},
     {"HART <\tHART"}},
    {"upload from a device that stops answering",
     {"upload", "--format", "tsv"},
     Fault::kSilent,
     status::kIncomplete,
     {"UC013/Tag\tTag\t\t\tnot answered", "UC001/\t\t\t\tnot answered"},
     // 142 values and command 1's group, which holds none.
     {"37 transactions, 0 values read, 0 refused, 143 not answered\n"}},
    {"upload into a missing folder says so once",
     {"upload", "--save", "{folder}/missing/set.xml"},
     Fault::kNone,
     status::kError,
     {"37 transactions, 142 values read, 0 refused, 0 not answered"},
     {"vd4625: cannot write {folder}/missing/set.xml: No such file or directory\n"},
     {"error 75"}},
    {"upload answered once without data saves nothing",
     {"upload", "--save", "{folder}/up.xml", "--device-profile", "{code40}", "--format", "tsv"},
     Fault::kNone,
     status::kIncomplete,
     {"UC013/Tag\tTag\t\t\trefused: Too few data bytes received",
      "UC013/Descr\tDescriptor\t\t\trefused: Too few data bytes received",
      "UC013/Date\tDate\t\t\trefused: Too few data bytes received"},
     {"37 transactions, 139 values read, 3 refused, 0 not answered\n",
      "vd4625: the upload did not succeed; {folder}/up.xml was not written (--save-anyway writes "
      "it all the same)\n"},
     {"data set saved"}},
    {"--verbose shows the error's number and source",
     {"upload", "--save", "{folder}/missing/set.xml", "--verbose"},
     Fault::kNone,
     status::kError,
     {"37 transactions, 142 values read, 0 refused, 0 not answered"},
     {"vd4625: error 75 ("}},

    // ---- download ----
    {"download of a saved set",
     {"download", "--load", "{set}"},
     Fault::kNone,
     status::kOk,
     {"64 transactions, 65 values written, 24 values read, 0 refused, 0 not answered"},
     {"DownloadFinished(download-1, true)"}},
    {"download into a write-protected device",
     {"download", "--load", "{set}", "--device-profile", "{protected}", "--format", "tsv"},
     Fault::kNone,
     status::kIncomplete,
     // The first write the device refused, and one never sent after it:
     // both with the device's reason.
     {"SC130Tr1/Par2\tValve type\t0 (Linear actuator)\t\trefused: Device is write-protected",
      "SC128Tr7/Par2\tCharacteristic point y1\t10.5\t%\trefused: Device is write-protected"},
     // One box: the writes after the device's refusal are not sent.
     {"[box] The device is write-protected: the parameter was not written. -> OK\n",
      // One transaction went out: the device refused it, and the rest was not sent.
      "1 transaction, 0 values written, 0 values read, 89 refused, 0 not answered\n"}},
    {"download of a file that is no data set",
     {"download", "--load", "{source}/README.md"},
     Fault::kNone,
     status::kError,
     {},
     {"{source}/README.md"}},

    // ---- session and set-up ----
    {"a damaged device profile names the file and line",
     {"read", "UC000/", "--device-profile", "{damaged}"},
     Fault::kNone,
     status::kError,
     {},
     {"{damaged}: line 2: <Tag> 'abc'"}},
    {"an installation without XMLData/",
     {"info"},
     Fault::kNone,
     status::kError,
     {},
     {"vd4625: the installation folder {folder} has no XMLData/ folder"},
     {},
     {{"VD4625_INSTALL", "{folder}"}}},
    {"a registry file in a folder that does not exist",
     {"info"},
     Fault::kNone,
     status::kError,
     {},
     {"the folder {folder}/none does not exist"},
     {},
     {{"VD4625_REGISTRY", "{folder}/none/registry.reg"}}},
    {"a device of another type, declined",
     {"read", "UC000/", "--answer", "no"},
     Fault::kForeignCodes,
     status::kDeclined,
     {},
     {"manufacturer code 38 and device type code 12; it is no 4625 positioner. Continue anyway? -> No",
      "vd4625: the connected device is of another type; declined\n"}},
    {"a device of another type, accepted",
     {"read", "UC000/ManuId", "--answer", "yes", "--format", "tsv"},
     Fault::kForeignCodes,
     status::kOk,
     {"UC000/ManuId\tManufacturer\t165 (VELDAR)\t\tok"},
     {"manufacturer code 38 and device type code 12; it is no 4625 positioner. Continue anyway? -> Yes"}},
    {"document of a listed function",
     {"document", "--function", "7"},
     Fault::kNone,
     status::kOk,
     {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
     {}},
    {"document without elements",
     {"document", "--function", "501"},
     Fault::kNone,
     status::kOk,
     {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
     {}},
    {"document of an unknown function",
     {"document", "--function", "99"},
     Fault::kNone,
     status::kUsage,
     {},
     {"vd4625 document: the DTM has no function 99"}},

    // ---- option parsing ----
    {"help of one command", {"upload", "--help"}, Fault::kNone, status::kOk,
     {"Usage: vd4625 upload [OPTIONS]", "  3  some values were refused, not answered or left busy by the device, or never sent"},
     {}, {"Subcommands:"}},
    {"help anywhere on the line", {"read", "UC000/", "--trace", "--help"}, Fault::kNone,
     status::kOk, {"Usage: vd4625 read [OPTIONS] [path...]"}, {}},
    {"an unknown option", {"upload", "--x"}, Fault::kNone, status::kUsage, {},
     {"vd4625 upload: unknown option --x\nUsage: vd4625 upload [OPTIONS]\n"}, {"download"}},
    {"an option of another command", {"info", "--save", "x.xml"}, Fault::kNone, status::kUsage,
     {}, {"vd4625 info: unknown option --save\n"}},
    {"an option without its value", {"upload", "--save"}, Fault::kNone, status::kUsage, {},
     {"vd4625 upload: --save"}},
    {"a language the component has no texts for", {"params", "--lang", "fr"}, Fault::kNone,
     status::kUsage, {}, {"vd4625 params: --lang"}},
    {"no command", {}, Fault::kNone, status::kUsage, {}, {"Usage: vd4625 [OPTIONS] SUBCOMMAND"}},
    {"an unknown command", {"--lang", "de", "bogus"}, Fault::kNone, status::kUsage, {},
     {"vd4625: unknown command 'bogus'\nUsage: vd4625 [OPTIONS] SUBCOMMAND\n"}},
    {"download without its data set", {"download"}, Fault::kNone, status::kUsage, {},
     {"vd4625 download: --load is required\n"}},
    {"read without a path", {"read", "--trace"}, Fault::kNone, status::kUsage, {},
     {"vd4625 read: path is required\nUsage: vd4625 read [OPTIONS] [path...]\n"}},
};

// gtest prints a parameter with this in failure messages, so a failing case shows its name instead
// of the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Runs each row of kCases with the Vd4625 fixture and its folders.
class Commands : public Vd4625, public ::testing::WithParamInterface<Case> {};

TEST_P(Commands, ExitStatusOutputAndErrors) {
  const Case& c = GetParam();
  // The hook and environment come from the row; placeholders in args are expanded inside Run.
  const CliRun run = Run(c.args, HookFor(c.fault), c.environment);
  EXPECT_EQ(run.status, c.status) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  for (const std::string& expected : c.out_lines) {
    // Each expected line is expanded and must equal a whole stdout line; the order and any other
    // lines are not checked.
    EXPECT_NE(std::find(lines.begin(), lines.end(), Expand(expected)), lines.end())
        << "stdout lacks the line: " << expected << "\n--- stdout:\n" << run.out;
  }
  // Without expected lines, stdout must be empty, not merely free of the listed ones.
  if (c.out_lines.empty()) {
    EXPECT_EQ(run.out, "");
  }
  // Standard output carries the result alone.
  for (const std::string& line : lines) {
    // Trace lines, message boxes, frame events, error reports and the program's own messages all
    // belong on stderr; no stdout line may begin with any of these.
    for (const char* foreign : {"HART ", "[box", "[frame]", "[error]", "[report]", "vd4625"}) {
      EXPECT_FALSE(line.starts_with(foreign)) << "on stdout: " << line;
    }
  }
  for (const std::string& part : c.err_parts) {
    // Exactly once, not at least once: a message printed twice fails, which is what "says so once"
    // checks.
    EXPECT_EQ(Occurrences(run.err, Expand(part)), 1u)
        << "stderr should hold once: " << part << "\n--- stderr:\n" << run.err;
  }
  for (const std::string& part : c.absent) {
    // These parts are not expanded, so they must be given as literal text.
    EXPECT_EQ(run.out.find(part), std::string::npos) << part;
    EXPECT_EQ(run.err.find(part), std::string::npos) << part;
  }
}

// Test names may hold only letters, digits and underscores, so every other character of the case
// name is dropped; "read's trace goes to stderr" becomes "readstracegoestostderr".
INSTANTIATE_TEST_SUITE_P(Vd4625, Commands, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           std::string name;
                           for (const char* p = param.param.name; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// The device's own profile names another type: the connection reports the
// attached device's codes, and the question must come.
TEST_F(Vd4625, AForeignProfileAsksAndNoEndsTheSession) {
  // Here the foreign identity comes from the profile file rather than from a hook on the channel;
  // "no" must end the session with the declined status and empty stdout.
  const CliRun declined = Run({"read", "UC000/", "--answer", "no", "--device-profile", "{foreign}"});
  EXPECT_EQ(declined.status, status::kDeclined);
  EXPECT_EQ(declined.out, "");
  EXPECT_EQ(Occurrences(declined.err,
                        "[box] The connected device has manufacturer code 38 and device type code "
                        "12; it is no 4625 positioner. Continue anyway? -> No\n"),
            1u)
      << declined.err;
  EXPECT_EQ(Occurrences(declined.err, "vd4625: the connected device is of another type; declined\n"),
            1u)
      << declined.err;

  // The same profile with "yes" must go on and read the group.
  const CliRun accepted = Run({"read", "UC000/", "--answer", "yes", "--device-profile", "{foreign}"});
  EXPECT_EQ(accepted.status, status::kOk) << accepted.err;
  EXPECT_NE(accepted.out.find("UC000/ManuId"), std::string::npos);
  EXPECT_EQ(Occurrences(accepted.err, "it is no 4625 positioner. Continue anyway? -> Yes\n"), 1u)
      << accepted.err;
}

// One read of a group and of its member: each Tag row tells the reason of
// its own transaction, whatever the later one did to the element.
struct RepeatedReadCase {
  // Used as the test name, so it must be unique and hold only letters, digits and underscores.
  const char* name;
  // Pasted between <Script> and </Script> of a profile the test writes into its own folder.
  const char* faults;  // <Fault> rows of the device's script, for command 13
  int status;
  // The whole of stdout after the header, in order.
  std::vector<std::string> rows;
  // Must appear exactly once in stderr.
  const char* summary;
};

// Each run reads the group UC013/ and then UC013/Tag, so command 13 goes out twice. replies="1"
// refuses only the first answer, so the group's three rows are refused and the later Tag read is
// ok; replies="2" refuses both. Two faults of one reply each give the first transaction code 40
// and the second code 16, so each Tag row keeps its own reason.
const RepeatedReadCase kRepeatedReads[] = {
    {"RefusedThenRead",
     R"(<Fault at="0s" kind="responseCode" command="13" code="40" replies="1"/>)",
     status::kIncomplete,
     {"UC013/Tag\tTag\t\t\trefused: Too few data bytes received",
      "UC013/Descr\tDescriptor\t\t\trefused: Too few data bytes received",
      "UC013/Date\tDate\t\t\trefused: Too few data bytes received",
      "UC013/Tag\tTag\t4625_1\t\tok"},
     "2 transactions, 1 value read, 3 refused, 0 not answered\n"},
    {"RefusedTwice",
     R"(<Fault at="0s" kind="responseCode" command="13" code="40" replies="2"/>)",
     status::kIncomplete,
     {"UC013/Tag\tTag\t\t\trefused: Too few data bytes received",
      "UC013/Descr\tDescriptor\t\t\trefused: Too few data bytes received",
      "UC013/Date\tDate\t\t\trefused: Too few data bytes received",
      "UC013/Tag\tTag\t\t\trefused: Too few data bytes received"},
     "2 transactions, 0 values read, 4 refused, 0 not answered\n"},
    {"RefusedTwiceForTwoReasons",
     R"(<Fault at="0s" kind="responseCode" command="13" code="40" replies="1"/>)"
     R"(<Fault at="0s" kind="responseCode" command="13" code="16" replies="1"/>)",
     status::kIncomplete,
     {"UC013/Tag\tTag\t\t\trefused: Too few data bytes received",
      "UC013/Descr\tDescriptor\t\t\trefused: Too few data bytes received",
      "UC013/Date\tDate\t\t\trefused: Too few data bytes received",
      "UC013/Tag\tTag\t\t\trefused: Access restricted"},
     "2 transactions, 0 values read, 4 refused, 0 not answered\n"},
};

class RepeatedRead : public Vd4625, public ::testing::WithParamInterface<RepeatedReadCase> {};

// Checks that a later transaction on the same element does not overwrite the reason recorded for
// an earlier row.
TEST_P(RepeatedRead, EachRowKeepsTheReasonOfItsOwnTransaction) {
  const RepeatedReadCase& c = GetParam();
  const std::filesystem::path profile = folder_.Path() / "profile.xml";
  WriteText(profile, std::string("<DeviceProfile version=\"1\">\n  <Script>") + c.faults +
                         "</Script>\n</DeviceProfile>\n");
  const CliRun run = Run(
      {"read", "UC013/", "UC013/Tag", "--device-profile", profile.string(), "--format", "tsv"});
  EXPECT_EQ(run.status, c.status) << run.err;
  std::vector<std::string> expected{kTsvHeader};
  expected.insert(expected.end(), c.rows.begin(), c.rows.end());
  // Compares the whole stdout line by line, so extra, missing or reordered rows fail.
  EXPECT_EQ(Lines(run.out), expected);
  EXPECT_EQ(Occurrences(run.err, c.summary), 1u) << run.err;
  // Refusals show only in rows and the summary; no "vd4625:" message may appear.
  EXPECT_EQ(run.err.find("vd4625:"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Table, RepeatedRead, ::testing::ValuesIn(kRepeatedReads),
                         [](const auto& i) { return std::string(i.param.name); });

// A failed upload never replaces a good data set; --save-anyway does.
TEST_F(Vd4625, SaveAfterAFailedUploadOnlyWhenAsked) {
  const std::filesystem::path file = folder_.Path() / "mine.xml";
  // Starts from a copy of the good shared set, so any write by the upload can be detected.
  const std::string before = ReadText(shared_->Path() / "set.xml");
  WriteText(file, before);

  // With command 128 silent the upload is incomplete, and without --save-anyway the file must keep
  // its bytes.
  const CliRun refused = Run({"upload", "--save", file.string()}, HookFor(Fault::kFloatsSilent));
  EXPECT_EQ(refused.status, status::kIncomplete);
  EXPECT_EQ(ReadText(file), before);
  EXPECT_NE(refused.err.find("the upload did not succeed; " + file.string() + " was not written"),
            std::string::npos)
      << refused.err;
  // No success message may appear when nothing was written.
  EXPECT_EQ(refused.err.find("saved to"), std::string::npos);

  const CliRun anyway =
      Run({"upload", "--save", file.string(), "--save-anyway"}, HookFor(Fault::kFloatsSilent));
  EXPECT_EQ(anyway.status, status::kIncomplete);
  EXPECT_NE(ReadText(file), before);
  EXPECT_NE(anyway.err.find("data set saved to " + file.string()), std::string::npos);

  // And a whole upload writes a set the download takes.
  const CliRun whole = Run({"upload", "--save", file.string()});
  EXPECT_EQ(whole.status, status::kOk);
  EXPECT_EQ(ReadText(file), before);
}

// Another user's link planted in a shared folder does not turn the save
// onto the file it names; the person's own link there still leads to its
// file. Only root can give the link to another user.
TEST_F(Vd4625, SaveFollowsOnlyTheLinksTheKernelWouldInASharedFolder) {
  // Giving a link to another owner needs root, so other users skip the test.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  // As used here: link is the planted link path, notes a file whose text must stay "notes", and
  // shared the folder where the user's own link is made.
  const PlantedLink plant = PlantLink(folder_.Path(), "planted.xml");
  ASSERT_FALSE(plant.link.empty());
  const std::filesystem::path& notes = plant.notes;
  const std::filesystem::path& planted = plant.link;
  const std::filesystem::path mine = plant.shared / "mine.xml";
  // The relative target resolves against the link's folder; the test later reads mine-real.xml in
  // its own folder, so shared lies directly inside it.
  ASSERT_EQ(::symlink("../mine-real.xml", mine.c_str()), 0);

  const CliRun refused = Run({"upload", "--save", planted.string()});
  EXPECT_EQ(refused.status, status::kError);
  // The upload itself is complete and its summary is on stdout; only the write is refused, which
  // gives the error status.
  EXPECT_NE(refused.out.find("37 transactions, 142 values read, 0 refused, 0 not answered"), std::string::npos)
      << refused.out;
  EXPECT_EQ(Occurrences(refused.err, "vd4625: " + planted.string() +
                                         ": a link another user put in a folder anyone may write; not followed\n"),
            1u)
      << refused.err;
  EXPECT_EQ(refused.err.find("saved to"), std::string::npos) << refused.err;
  // The file the planted link names keeps its text.
  EXPECT_EQ(ReadText(notes), "notes");

  const CliRun saved = Run({"upload", "--save", mine.string()});
  EXPECT_EQ(saved.status, status::kOk) << saved.err;
  EXPECT_NE(saved.err.find("data set saved to " + mine.string() + "\n"), std::string::npos) << saved.err;
  // The user's own link is followed, so its target holds the same set as the shared one.
  EXPECT_EQ(ReadText(folder_.Path() / "mine-real.xml"), ReadText(shared_->Path() / "set.xml"));
}

// A data set edited by hand: a text its element refuses is marked on load
// as a typed one is, and the download is refused before any request, naming
// the values; a text too long is refused with the file. The good set still
// goes out with the same bytes.
struct EditedSetCase {
  const char* name;
  const char* saved;   // an entry as the saved set holds it
  const char* edited;  // and as the hand put it
  int status;
  // When err holds {file}, it is the whole of stderr; otherwise the test wraps it between
  // kRefusedDownloadStart and kRefusedDownloadEnd.
  const char* err;  // the whole of stderr; {file} is the edited set
};

// First line of stderr when a download is refused for an inconsistent set.
constexpr const char* kRefusedDownloadStart =
    "[box] The parameter download cannot be started: the data set is inconsistent. -> OK\n";
// Last lines of stderr after such a refusal: the message and the release events of the frame.
constexpr const char* kRefusedDownloadEnd =
    "vd4625: the download did not start\n"
    "[frame] CommunicationReleased(VD4625)\n"
    "[frame] PreparedToRelease(VD4625)\n";

// The first three rows hold texts the element does not take; the instance tag also feeds
// UC013/Tag, so both are named. The split literal "\xC3\x89" "1" keeps the hex escape from taking
// the digit 1 as part of it. The 17-character descriptor is refused on load with the file name,
// more than the 16 the element holds.
const EditedSetCase kEditedSets[] = {
    {"LowerCaseInstanceTag", R"(name="~/Tag" type="String" value="4625_1")",
     R"(name="~/Tag" type="String" value="valve_a1")", status::kError,
     "vd4625: ~/Tag (Instance tag) = \"valve_a1\": a character the element does not take\n"
     "vd4625: UC013/Tag (Tag) = \"valve_a1\": a character the element does not take\n"},
    {"InstanceTagBeyondThePackedCharacters", R"(name="~/Tag" type="String" value="4625_1")",
     "name=\"~/Tag\" type=\"String\" value=\"VALVE~\xC3\x89" "1\"", status::kError,
     "vd4625: ~/Tag (Instance tag) = \"VALVE~\xC3\x89" "1\": a character the element does not take\n"
     "vd4625: UC013/Tag (Tag) = \"VALVE~\xC3\x89" "1\": a character the element does not take\n"},
    {"LowerCaseMessage", R"(name="UC012" type="String" value="SIMULATED POSITIONER 4625")",
     R"(name="UC012" type="String" value="hello world")", status::kError,
     "vd4625: UC012 (Message) = \"hello world\": a character the element does not take\n"},
    {"DescriptorOf17Characters", R"(name="UC013/Descr" type="String" value="LINEAR VALVE")",
     R"(name="UC013/Descr" type="String" value="ABCDEFGHIJKLMNOPQ")", status::kError,
     "vd4625: {file}: entry UC013/Descr: String \"ABCDEFGHIJKLMNOPQ\" has 17 characters, more "
     "than the 16 of the element\n"},
};

class EditedSet : public Vd4625, public ::testing::WithParamInterface<EditedSetCase> {};

// Edits one entry of the good set, downloads it with the trace on and requires the exact stderr.
TEST_P(EditedSet, IsRefusedBeforeAnyRequestNamingTheValue) {
  const EditedSetCase& c = GetParam();
  std::string text = ReadText(shared_->Path() / "set.xml");
  // The saved form must be found verbatim in the shared set; if the saved format changes, the
  // ASSERT stops the test instead of testing an unedited file.
  const std::size_t at = text.find(c.saved);
  ASSERT_NE(at, std::string::npos) << c.saved;
  // Only the first occurrence is replaced.
  text.replace(at, std::string(c.saved).size(), c.edited);
  const std::filesystem::path file = folder_.Path() / "edited.xml";
  WriteText(file, text);

  const CliRun run = Run({"download", "--load", file.string(), "--trace", "--format", "tsv"});
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, "");
  std::string err = c.err;
  // 6 is the length of "{file}"; only its first occurrence is replaced.
  if (const std::size_t f = err.find("{file}"); f != std::string::npos) {
    err.replace(f, 6, file.string());
  } else {
    err = kRefusedDownloadStart + err + kRefusedDownloadEnd;
  }
  // With --trace on, any request sent would add a "HART >" line, so equality proves nothing went
  // out.
  EXPECT_EQ(run.err, err);  // no "HART >": nothing was sent
}

INSTANTIATE_TEST_SUITE_P(Table, EditedSet, ::testing::ValuesIn(kEditedSets),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(Vd4625, AGoodSetDownloadsTheTextsAsSaved) {
  const CliRun run = Run({"download", "--load", "{set}", "--trace", "--format", "tsv"});
  EXPECT_EQ(run.status, status::kOk) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // 89 rows plus the header: 65 values written and 24 read.
  ASSERT_EQ(lines.size(), 90u) << run.out;
  EXPECT_EQ(lines[0], kTsvHeader);
  // Every row must be ok; the loop starts at 1 to skip the header.
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(lines[i].ends_with("\tok")) << lines[i];
  EXPECT_NE(std::find(lines.begin(), lines.end(), "UC012\tMessage\tSIMULATED POSITIONER 4625\t\tok"),
            lines.end());
  // "SIMULATED POSITIONER 4625" by command 17; "4625_1", "LINEAR VALVE" and
  // 12.05.2025 by command 18.
  EXPECT_EQ(Occurrences(run.err, "HART > cmd=17 data=4C 93 55 30 15 05 12 04 0F 4C 95 09 3C E1 52 "
                                 "83 4D B2 D6 08 20 82 08 20\n"),
            1u)
      << run.err;
  // Requires the cmd 18 request exactly once, with the bytes the saved texts give.
  EXPECT_EQ(Occurrences(run.err, "HART > cmd=18 data=D3 6C B5 7F 18 20 30 93 85 05 28 16 04 C5 85 "
                                 "82 08 20 0C 05 7D\n"),
            1u)
      << run.err;
  // The summary appears once in stderr, matching the 89 rows on stdout.
  EXPECT_EQ(Occurrences(run.err, "64 transactions, 65 values written, 24 values read, 0 refused, 0 not answered\n"),
            1u);
  // A good set brings no "vd4625:" message.
  EXPECT_EQ(run.err.find("vd4625:"), std::string::npos) << run.err;
}

// Once the library is registered, a command leaves the registry file alone,
// so it runs also when the user may only read the file.
TEST_F(Vd4625, ARegisteredLibraryDoesNotRewriteTheRegistry) {
  // The first command registers the library, which writes registry.reg into the test folder.
  ASSERT_EQ(Run({"info"}).status, status::kOk);
  const std::filesystem::path registry = folder_.Path() / "registry.reg";
  const std::string first = ReadText(registry);
  ASSERT_NE(first, "");
  // Leaves only the owner's read bit, so a rewrite would fail for any user but root.
  std::filesystem::permissions(registry, std::filesystem::perms::owner_read);
  // The write time is recorded so that even an unchanged rewrite is caught.
  const auto written = std::filesystem::last_write_time(registry);
  for (const char* command : {"info", "functions"}) {
    const CliRun run = Run({command});
    EXPECT_EQ(run.status, status::kOk) << command << run.err;
  }
  // Both commands ran; neither the write time nor the text may change.
  EXPECT_EQ(std::filesystem::last_write_time(registry), written);
  EXPECT_EQ(ReadText(registry), first);
}

// XML documents are indented on request.
TEST_F(Vd4625, PrettyIndentsTheDocuments) {
  // Each command runs once plain and once with --pretty, and both must succeed.
  for (const char* command : {"info", "functions", "document"}) {
    const CliRun plain = Run({command});
    const CliRun pretty = Run({command, "--pretty"});
    ASSERT_EQ(plain.status, status::kOk) << command;
    ASSERT_EQ(pretty.status, status::kOk) << command;
    // Plain output is the XML declaration and the whole document on a single line.
    EXPECT_EQ(Lines(plain.out).size(), 2u) << command;  // declaration and the document
    const std::vector<std::string> lines = Lines(pretty.out);
    // At least four lines, so lines[2] exists and the document has at least one child element.
    ASSERT_GT(lines.size(), 3u) << command;
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // lines[1] is the root element; its first child must be indented by two spaces.
    EXPECT_TRUE(lines[2].starts_with("  <")) << command << ": " << lines[2];
  }
}

}  // namespace
}  // namespace dtm::testing
