// Faults the device can be made to show, and the refusals it answers by
// itself.

#include <gtest/gtest.h>

#include <chrono>

#include "tests/host/device/device_fixture.h"

namespace dtm::device {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using test::Bytes;
using test::Concat;
using test::kPackedNewText24;

// Expected data of command 0 under the fixture's default profile. Several tests compare against it
// to show that the device answers normally again once a fault has passed.
const Bytes kIdentity = {0xFE, 0xA5, 0x46, 0x05, 0x05, 0x01, 0x03, 0x01, 0x00, 0x01, 0xE2, 0x40};
// A request for command 129: the record index byte followed by four value bytes. When the write
// succeeds, the device echoes these same five bytes back as its data.
const Bytes kWrite10To12p5 = {10, 0x41, 0x48, 0x00, 0x00};
// The default reply to reading record 10 with command 128. Tests read it after a refused or
// swallowed write to prove that the stored value did not change.
const Bytes kRecord10Is15 = {0x0A, 0x41, 0x70, 0x00, 0x00};

class BusyDevice : public test::DeviceFixture {};

// Two busy replies are armed and two writes use them up. Each answers code 32 with no data and a
// zero status byte, and neither is carried out. So the later read still sees the old record, and
// the next write goes through and echoes its bytes.
TEST_F(BusyDevice, AnswersBusyForTheNumberOfReplies) {
  device_.InjectBusy(2);
  for (int i = 0; i < 2; ++i) {
    const runtime::HartResponse response = Send(129, kWrite10To12p5);
    EXPECT_EQ(response.response_code, 32);
    EXPECT_TRUE(response.data.empty());
    EXPECT_EQ(response.device_status, 0x00);
  }
  EXPECT_EQ(Data(128, {10}), kRecord10Is15);  // the busy writes were not carried out
  EXPECT_EQ(Data(129, kWrite10To12p5), (Bytes{0x0A, 0x41, 0x48, 0x00, 0x00}));
}

// The second argument replaces the busy code. The one counted reply answers 0xA0, and because the
// count then runs out, the next reply is 0 again.
TEST_F(BusyDevice, CanSetTheHighBit) {
  device_.InjectBusy(1, 0xA0);
  EXPECT_EQ(Code(0), 0xA0);
  EXPECT_EQ(Code(0), 0);
}

// Busy by clock time rather than by count. At 2999 ms the device is still busy, and once the full
// 3 s have passed it answers normally. So the device is busy only while less than the span has
// elapsed.
TEST_F(BusyDevice, StaysBusyForASpellOfClockTime) {
  device_.InjectBusyFor(seconds(3));
  EXPECT_EQ(Code(0), 32);
  clock_.Advance(milliseconds(2999));
  EXPECT_EQ(Code(0), 32);
  clock_.Advance(milliseconds(1));
  EXPECT_EQ(Data(0), kIdentity);
}

// kUntilCleared arms the fault without a count. Five replies stay busy, and only ClearFaults ends
// it.
TEST_F(BusyDevice, UntilClearedAndThenNoMore) {
  device_.InjectBusy(SimDevice::kUntilCleared);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Code(0), 32);
  device_.ClearFaults();
  EXPECT_EQ(Code(0), 0);
}

class WriteProtection : public test::DeviceFixture {};

struct WriteCase {
  const char* name;
  std::uint8_t command;
  Bytes request;
};

// Every write command the protection must block, each with a request of the length the device
// accepts. A refusal here can therefore only come from the protection and not from a short
// request.
const WriteCase kWrites[] = {
    {"PollingAddress", 6, {1}},
    {"Message", 17, kPackedNewText24},
    {"TagDescriptorDate", 18, Concat({Bytes(18, 0x82), {0x01, 0x01, 0x64}})},
    {"FinalAssemblyNumber", 19, {0, 0, 1}},
    {"ResetConfigurationChanged", 38, {}},
    {"FloatParameter", 129, kWrite10To12p5},
    {"ByteParameter", 131, {72, 1}},
    {"Action", 132, {7}},
    {"Abort", 133, {0}},
    {"Text", 139, Concat({{0x00}, kPackedNewText24})},
};

class ProtectedWrite : public test::DeviceFixture,
                       public ::testing::WithParamInterface<WriteCase> {};

// Memory is copied before the send and compared after. A write that answered 7 but changed memory
// anyway would fail the last check.
TEST_P(ProtectedWrite, IsRefusedWithCode7AndChangesNothing) {
  device_.SetWriteProtected(true);
  const Profile before = device_.Memory();
  const runtime::HartResponse response = Send(GetParam().command, GetParam().request);
  EXPECT_EQ(response.response_code, 7);
  EXPECT_TRUE(response.data.empty());
  EXPECT_EQ(device_.Memory(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, ProtectedWrite, ::testing::ValuesIn(kWrites),
                         [](const auto& i) { return std::string(i.param.name); });

// Protection blocks only writes. Identity, record reads and the status commands 48 and 134 answer
// as usual.
TEST_F(WriteProtection, ReadsAndStatusQueriesStillWork) {
  device_.SetWriteProtected(true);
  EXPECT_EQ(Data(0), kIdentity);
  EXPECT_EQ(Data(128, {10}), kRecord10Is15);
  EXPECT_EQ(Data(48, {0}), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(Data(134, {0}), (Bytes{254}));
}

// The profile's write_protect flag arms the protection on Load, and the reply of command 15
// reports it as 0x01. SetWriteProtected(false) lifts it again for the very next write.
TEST_F(WriteProtection, ComesFromTheProfile) {
  Profile profile = test::DefaultProfile();
  profile.write_protect = true;
  device_.Load(profile);
  EXPECT_EQ(Slice(15, 15, 1), (Bytes{0x01}));
  EXPECT_EQ(Code(129, kWrite10To12p5), 7);
  device_.SetWriteProtected(false);
  EXPECT_EQ(Code(129, kWrite10To12p5), 0);
}

struct CodeCase {
  const char* name;
  std::uint8_t command;
  Bytes request;
  std::uint8_t code;
};

// Commands the device does not implement answer 64. Known commands whose request is missing a
// field, or is one byte short of the accepted length, answer 5.
const CodeCase kRefusals[] = {
    {"Command2", 2, {}, 64},
    {"Command3", 3, {}, 64},
    {"Command14", 14, {}, 64},
    {"Command40", 40, {}, 64},
    {"Command137", 137, {}, 64},
    {"Command255", 255, {}, 64},
    {"AddressMissing", 6, {}, 5},
    {"MessageOneByteShort", 17, Bytes(23, 0x82), 5},
    {"TagDescriptorDateOneByteShort", 18, Bytes(20, 0x82), 5},
    {"FinalAssemblyNumberTwoBytes", 19, {0, 1}, 5},
    {"FloatReadWithoutIndex", 128, {}, 5},
    {"FloatWriteWithoutValue", 129, {10}, 5},
    {"ByteReadWithoutIndex", 130, {}, 5},
    {"ByteWriteWithoutValue", 131, {72}, 5},
    {"ActionMissing", 132, {}, 5},
    {"AbortMissing", 133, {}, 5},
    {"StateIndexMissing", 134, {}, 5},
    {"TextNumberMissing", 138, {}, 5},
    {"TextOneByteShort", 139, Concat({{0x00}, Bytes(23, 0x82)}), 5},
};

class Refusal : public test::DeviceFixture, public ::testing::WithParamInterface<CodeCase> {};

// Besides the code, the reply must echo the command number and carry no data, even for a command
// the device does not know.
TEST_P(Refusal, AnswersTheCodeWithoutData) {
  const runtime::HartResponse response = Send(GetParam().command, GetParam().request);
  EXPECT_EQ(response.command, GetParam().command);
  EXPECT_EQ(response.response_code, GetParam().code);
  EXPECT_TRUE(response.data.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Refusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& i) { return std::string(i.param.name); });

class ForcedCode : public test::DeviceFixture {};

// The forced code applies to one command only. Command 0 passes untouched, the first request of
// 128 answers 6 without data, and the second request of 128 reads normally.
TEST_F(ForcedCode, ReplacesTheAnswerOfOneCommandOnce) {
  device_.ForceResponseCode(128, 6);
  EXPECT_EQ(Data(0), kIdentity);  // other commands answer as ever
  const runtime::HartResponse forced = Send(128, {10});
  EXPECT_EQ(forced.response_code, 6);
  EXPECT_TRUE(forced.data.empty());
  EXPECT_EQ(Data(128, {10}), kRecord10Is15);
}

// Without the execute flag, the forced code stands in for the whole handling, so the write never
// reaches memory.
TEST_F(ForcedCode, WithoutExecuteTheRequestIsNotCarriedOut) {
  device_.ForceResponseCode(129, 16);
  EXPECT_EQ(Code(129, kWrite10To12p5), 16);
  EXPECT_EQ(Data(128, {10}), kRecord10Is15);
}

// The third argument is the reply count, and true as the fourth also runs the request. So the
// write is stored, and its echo comes back together with code 8.
TEST_F(ForcedCode, WithExecuteTheDataComeWithTheCode) {
  device_.ForceResponseCode(129, 8, 1, true);  // a warning
  const runtime::HartResponse response = Send(129, kWrite10To12p5);
  EXPECT_EQ(response.response_code, 8);
  EXPECT_EQ(response.data, (Bytes{0x0A, 0x41, 0x48, 0x00, 0x00}));
  EXPECT_EQ(Data(128, {10}), (Bytes{0x0A, 0x41, 0x48, 0x00, 0x00}));
}

// With a count of 3, the three replies answer 16 and the fourth answers 0 again.
TEST_F(ForcedCode, CountsItsReplies) {
  device_.ForceResponseCode(13, 16, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Code(13), 16);
  EXPECT_EQ(Code(13), 0);
}

class NoResponse : public test::DeviceFixture {};

// A swallowed request yields a reply that keeps the command number but has an empty response_code
// and no data. The write is not executed.
TEST_F(NoResponse, AnswerHasNoResponseCode) {
  device_.InjectNoResponse(1);
  const runtime::HartResponse response = Send(129, kWrite10To12p5);
  EXPECT_EQ(response.command, 129);
  EXPECT_EQ(response.response_code, std::nullopt);
  EXPECT_TRUE(response.data.empty());
  EXPECT_EQ(Data(128, {10}), kRecord10Is15);  // the device never got the write
}

// With a command given, the silence hits only that command. Command 0 in between answers normally
// and does not use up the fault.
TEST_F(NoResponse, CanBeLimitedToOneCommand) {
  device_.InjectNoResponse(SimDevice::kUntilCleared, 136);
  EXPECT_EQ(Code(136), std::nullopt);
  EXPECT_EQ(Code(0), 0);
  EXPECT_EQ(Code(136), std::nullopt);
}

// Command 132 with 254 is sent first. The swallowed request that follows must not consume the
// status it set, so the next real reply still carries 0x60.
TEST_F(NoResponse, KeepsTheColdStartForTheNextAnswer) {
  ASSERT_EQ(Data(132, {254}), (Bytes{254}));
  device_.InjectNoResponse(1);
  EXPECT_EQ(Code(0), std::nullopt);
  EXPECT_EQ(Send(0).device_status, 0x60);
}

class ShortResponse : public test::DeviceFixture {};

// Four bytes are dropped from the end of command 136's reply while the code stays 0. That leaves
// 25 of the 29 data bytes. The next request is answered whole again, as its last eight bytes show.
TEST_F(ShortResponse, DropsTheLastBytes) {
  device_.InjectShortResponse(136, 4);
  const runtime::HartResponse response = Send(136);
  EXPECT_EQ(response.response_code, 0);
  EXPECT_EQ(response.data.size(), 25u);
  EXPECT_EQ(Slice(136, 21, 8), (Bytes{0x00, 0x00, 0x00, 0x00, 0x47, 0x3C, 0x52, 0x00}));
}

TEST_F(ShortResponse, OfARecordRead) {
  device_.InjectShortResponse(128, 1);
  EXPECT_EQ(Data(128, {10}), (Bytes{0x0A, 0x41, 0x70, 0x00}));
}

// A cut longer than the data leaves an empty data field rather than failing, and it affects only
// one reply.
TEST_F(ShortResponse, MoreThanTheDataLeavesNone) {
  device_.InjectShortResponse(0, 40);
  EXPECT_EQ(Data(0), Bytes{});
  EXPECT_EQ(Data(0), kIdentity);
}

class LineBreak : public test::DeviceFixture {};

// A line break armed for 128 waits through other commands. The first request of 128 gets no code,
// TakeLineBreak reports the break once, and later requests of 128 work again.
TEST_F(LineBreak, HitsTheNextRequestOfItsCommand) {
  device_.InjectLineBreak(128);
  EXPECT_EQ(Data(0), kIdentity);
  EXPECT_FALSE(device_.TakeLineBreak());
  EXPECT_EQ(Code(128, {10}), std::nullopt);
  EXPECT_TRUE(device_.TakeLineBreak());
  EXPECT_FALSE(device_.TakeLineBreak());  // reported once
  EXPECT_EQ(Data(128, {10}), kRecord10Is15);
}

TEST_F(LineBreak, WithoutCommandHitsTheNextRequest) {
  device_.InjectLineBreak();
  EXPECT_EQ(Code(0), std::nullopt);
  EXPECT_TRUE(device_.TakeLineBreak());
}

class FaultOrder : public test::DeviceFixture {};

// With busy and a forced code both armed, busy answers first. The forced code is kept, not spent,
// and is used on the following reply.
TEST_F(FaultOrder, BusyComesBeforeAForcedCodeAndKeepsIt) {
  device_.InjectBusy(1);
  device_.ForceResponseCode(0, 6);
  EXPECT_EQ(Code(0), 32);
  EXPECT_EQ(Code(0), 6);
  EXPECT_EQ(Code(0), 0);
}

// No-response is checked before busy, and the silent reply does not consume the busy fault.
TEST_F(FaultOrder, NoResponseComesBeforeBusy) {
  device_.InjectNoResponse(1);
  device_.InjectBusy(1);
  EXPECT_EQ(Code(0), std::nullopt);
  EXPECT_EQ(Code(0), 32);
}

// Requests are recorded only after RecordReceived, and a swallowed request is recorded too.
// HandledCount counts all three requests, including the one sent before recording began.
TEST_F(FaultOrder, DeviceKeepsEveryRequestItGotWhenAsked) {
  Send(0);
  EXPECT_TRUE(device_.Received().empty());
  device_.RecordReceived();
  device_.InjectNoResponse(1);
  Send(0);
  Send(128, {10, 11});
  EXPECT_EQ(device_.Received(), (std::vector<runtime::HartRequest>{{0, {}}, {128, {10, 11}}}));
  EXPECT_EQ(device_.HandledCount(), 3u);
}

}  // namespace
}  // namespace dtm::device
