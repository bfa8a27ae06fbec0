// Fault modes of the simulated device and the port's behaviour under them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/bytes.h"
#include "core/hid_port.h"
#include "protocol/xxtea.h"
#include "sim/tests/sim_test_util.h"
#include "zek/auth_text.h"

namespace zek::sim {
namespace {

using testing::Frame;
using testing::Raw;
using testing::SimDeviceTest;

const THIDreport kQueryAuth = Raw({0x00, 0x34, 0x00, 0x34});
const THIDreport kQueryStatus = Raw({0x00, 0x30, 0x00, 0x30});

Bytes DecryptedCipher(const THIDbuffer& auth, const SimDeviceIdentity& identity) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Bytes key;
  for (const std::uint8_t b : identity.systemId) {
    key.push_back(static_cast<std::uint8_t>(kHex[b >> 4]));
    key.push_back(static_cast<std::uint8_t>(kHex[b & 0x0F]));
  }
  return XXTEA::DecryptBytes(std::span(auth).subspan(32, 16), key);
}

TEST_F(SimDeviceTest, CounterfeitCipherDoesNotDecryptToTheAuthText) {
  device_->SetFaults({.auth = AuthFault::Counterfeit});
  ASSERT_EQ(Write(kQueryAuth), 61);
  const auto auth = Next();
  ASSERT_TRUE(auth);
  EXPECT_EQ((*auth)[1], 46);  // a whole answer
  const Bytes plain = DecryptedCipher(*auth, device_->Identity());
  ASSERT_EQ(plain.size(), 16u);
  EXPECT_NE(plain, Bytes(AuthExpectedText.begin(), AuthExpectedText.end()));
}

TEST_F(SimDeviceTest, ShortAuthStopsOneByteBeforeTheEndOfTheCipher) {
  const THIDbuffer whole = device_->AuthMessage();
  device_->SetFaults({.auth = AuthFault::Short});
  ASSERT_EQ(Write(kQueryAuth), 61);
  const auto auth = Next();
  ASSERT_TRUE(auth);
  EXPECT_EQ((*auth)[1], 45);
  EXPECT_TRUE(std::equal(auth->begin() + 2, auth->begin() + 47, whole.begin() + 2));
  EXPECT_EQ((*auth)[47], XorOf(std::span(*auth).first(47)));
}

TEST_F(SimDeviceTest, SilentDeviceAnswersNothingButStillAppliesCommands) {
  device_->SetFaults({.silent = true});
  ASSERT_EQ(Write(kQueryAuth), 61);
  ASSERT_EQ(Write(kQueryStatus), 61);
  ASSERT_EQ(Write(Raw({0x00, 0x41, 0x01, 0x01, 0x41})), 61);
  device_->SendStatus();
  EXPECT_TRUE(NothingSent());
  EXPECT_TRUE(device_->ScriptRunning());
}

TEST_F(SimDeviceTest, BadCheckBytesAreOffByOneBit) {
  device_->SetFaults({.badCheckBytes = true});
  ASSERT_EQ(Write(kQueryStatus), 61);
  const auto status = Next();
  ASSERT_TRUE(status);
  const THIDbuffer good = device_->StatusMessage();
  const std::size_t check_at = 2 + good[1];
  EXPECT_EQ((*status)[check_at], good[check_at] ^ 0x01);
  EXPECT_TRUE(std::equal(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(check_at),
                         status->begin()));
}

struct WriteFaultCase {
  const char* name;
  SimFaults faults;
  std::int32_t result;
};

const WriteFaultCase kWriteFaultCases[] = {
    {"stalled write times out", {.stallWrites = true}, kWriteTimedOut},
    {"failing write transfers nothing", {.failWrites = true}, kWriteFailed},
    {"frame slower than the limit times out",
     {.frameTime = std::chrono::milliseconds{50}},
     kWriteTimedOut},
};

TEST_F(SimDeviceTest, WriteFaultsDeliverNothing) {
  for (const WriteFaultCase& c : kWriteFaultCases) {
    SCOPED_TRACE(c.name);
    device_->SetFaults(c.faults);
    EXPECT_EQ(port_.Write(kQueryAuth, std::chrono::milliseconds{2}), c.result);
    EXPECT_TRUE(device_->ReceivedFrames().empty());
    EXPECT_TRUE(NothingSent());
    device_->SetFaults({});
    EXPECT_EQ(Write(kQueryAuth), 61) << "the device works again once the fault is cleared";
    EXPECT_TRUE(Next());
    device_->ClearReceivedFrames();
  }
}

TEST_F(SimDeviceTest, PacedFramesAreAcceptedWithinTheLimit) {
  device_->SetFaults({.frameTime = std::chrono::milliseconds{1}});
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Write(kQueryStatus), 61);
  EXPECT_EQ(device_->ReceivedFrames().size(), 5u);
}

TEST_F(SimDeviceTest, ClosingThePortEndsAReadAndAStalledWriteInProgress) {
  device_->SetFaults({.stallWrites = true});
  std::atomic<bool> read_result{true};
  std::atomic<std::int32_t> write_result{0};
  std::thread reader([&] {
    THIDreport report{};
    read_result = port_.Read(report, kReportSize, std::chrono::hours{1});
  });
  std::thread writer([&] { write_result = port_.Write(kQueryAuth, std::chrono::hours{1}); });
  // Give both threads time to block; if they have not, Close still ends them.
  std::this_thread::sleep_for(std::chrono::milliseconds{20});
  port_.Close();
  reader.join();
  writer.join();
  EXPECT_FALSE(read_result);
  EXPECT_EQ(write_result, kWriteClosed);
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_EQ(port_.Write(kQueryAuth, kLimit), kWriteClosed);
}

TEST_F(SimDeviceTest, FloodArrivesCompleteAndInOrder) {
  constexpr std::uint32_t kCount = 5000;
  device_->StartStatusStream({.count = kCount});
  for (std::uint32_t i = 0; i < kCount; ++i) {
    const auto status = Next();
    ASSERT_TRUE(status) << i;
    ASSERT_EQ((*status)[0], 0x30);
    ASSERT_EQ(GetLe16(&(*status)[4]), static_cast<std::uint16_t>(i)) << "loop-count field";
  }
  device_->WaitStatusStreamDone();
  EXPECT_TRUE(NothingSent());
}

TEST_F(SimDeviceTest, StreamReportsTheirQueueingAndStopsWhenAsked) {
  std::atomic<std::uint32_t> announced{0};
  device_->StartStatusStream(
      {.interval = std::chrono::microseconds{500}, .onQueue = [&](std::uint32_t sequence, auto) {
         EXPECT_EQ(sequence, announced.load());
         ++announced;
       }});
  for (std::uint32_t i = 0; i < 20; ++i) ASSERT_TRUE(Next()) << i;
  device_->StopStatusStream();
  const std::uint32_t sent = announced;
  EXPECT_GE(sent, 20u);
  // Whatever was queued before the stop is still there, and no more.
  std::uint32_t left = 0;
  while (Next(std::chrono::milliseconds{0})) ++left;
  EXPECT_EQ(20 + left, sent);
}

TEST_F(SimDeviceTest, UnplugDuringAScriptWrite) {
  int changes = 0;
  bus_.SetChangeListener([&] { ++changes; });
  device_->SetFaults({.unplugAtScriptFrame = 3});
  const std::vector<std::uint8_t> full(57 - 1, 0x10);
  auto frame = [&](std::uint8_t index) {
    std::vector<std::uint8_t> payload{index};
    payload.insert(payload.end(), full.begin(), full.end());
    return Frame(0x45, payload);
  };
  EXPECT_EQ(Write(frame(0)), 61);
  EXPECT_EQ(Write(frame(1)), 61);
  EXPECT_EQ(Write(frame(2)), kWriteFailed);  // the device leaves with this frame
  EXPECT_EQ(Write(frame(3)), kWriteFailed);
  EXPECT_EQ(Write(kQueryAuth), kWriteFailed);

  EXPECT_FALSE(device_->IsPlugged());
  EXPECT_EQ(bus_.Find(device_->Identity().path), nullptr);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(port_.IsOpen()) << "the handle stays until its owner closes it";
  EXPECT_FALSE(port_.GetInputReport(kQueryAuth));
  EXPECT_TRUE(NothingSent());
  EXPECT_EQ(device_->ReceivedFrames().size(), 2u);
  EXPECT_TRUE(device_->HasDefaultScript());

  SimHidPort another(bus_);
  another.Open(device_->Identity().path);
  EXPECT_FALSE(another.IsOpen());
}

TEST_F(SimDeviceTest, UnpluggedDeviceCanBePluggedInAgain) {
  bus_.Unplug(device_);
  EXPECT_EQ(Write(kQueryAuth), kWriteFailed);
  ASSERT_TRUE(bus_.Plug(device_));
  EXPECT_EQ(Write(kQueryAuth), kWriteFailed) << "the old handle stays dead";
  port_.Open(device_->Identity().path);
  EXPECT_EQ(Write(kQueryAuth), 61);
  EXPECT_TRUE(Next());
}

}  // namespace
}  // namespace zek::sim
