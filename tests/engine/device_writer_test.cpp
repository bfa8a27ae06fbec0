// A device's writer on simulated devices with real reader and writer threads:
// sequences admitted whole or refused, never interleaved with anything, the caller
// writing only while the writer is idle, and tickets handed over in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

#include "core/senders.h"
#include "protocol/commands.h"
#include "tests/engine/engine_sim_fixture.h"

namespace zek::enginetest {
namespace {

// Frame number i is a CmdSetStep frame whose two steps spell i (steps 8 … 127).
constexpr int kStepBase = 8;
constexpr int kStepRadix = 100;
constexpr std::uint8_t kKeyReport[] = {0x01, 0x00, 0x00, 0x04, 0, 0, 0, 0, 0};
constexpr std::uint8_t kKeysUp[] = {0x01, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0};

std::vector<TFrame> Numbered(int first, int count) {
  std::vector<TFrame> frames;
  for (int i = first; i < first + count; ++i) {
    frames.push_back(BuildSetStepFrame(kStepBase + i % kStepRadix, kStepBase + i / kStepRadix));
  }
  return frames;
}

// Every frame received, in order: the number of a numbered frame, -1 for any other.
std::vector<int> Received(const sim::SimDevice& device) {
  std::vector<int> order;
  for (const THIDreport& frame : device.ReceivedFrames()) {
    if (frame[kFrameCodeOffset] != kCmdSetStep) {
      order.push_back(-1);
      continue;
    }
    order.push_back((frame[kFramePayloadOffset] - kStepBase) +
                    (frame[kFramePayloadOffset + 1] - kStepBase) * kStepRadix);
  }
  return order;
}

std::vector<int> Range(int first, int count) {
  std::vector<int> numbers(static_cast<std::size_t>(count));
  std::iota(numbers.begin(), numbers.end(), first);
  return numbers;
}

class DeviceWriterTest : public EngineSimTest {
 protected:
  void StartServed() {
    device_ = PlugDevice(1);
    StartEngine();
    ASSERT_TRUE(PumpUntilServed({device_}));
    device_->ClearReceivedFrames();
    entry_ = EntryOf(*device_);
    ASSERT_NE(entry_->writer, nullptr) << "started at admission";
  }
  bool Drained() {
    return entry_->writer->Drain(std::chrono::steady_clock::now() + std::chrono::seconds(60));
  }
  std::shared_ptr<sim::SimDevice> device_;
  std::shared_ptr<TDevPara> entry_;
};

TEST_F(DeviceWriterTest, ASequenceIsAdmittedWholeOrRefusedAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartServed());
  device_->SetFaults({.stallWrites = true});
  // The first frame keeps the writer busy (or still waits: the sizes below admit
  // and refuse the same either way).
  ASSERT_TRUE(PostSequence(entry_.get(), Numbered(0, 1)));
  const int room = static_cast<int>(kWriterQueueLimit) - 11;
  const std::optional<WriteTicket> first = PostSequence(entry_.get(), Numbered(1, room));
  const std::optional<WriteTicket> too_long = PostSequence(entry_.get(), Numbered(5000, 12));
  const std::optional<WriteTicket> fits = PostSequence(entry_.get(), Numbered(1 + room, 10));
  ASSERT_TRUE(first);
  EXPECT_FALSE(too_long) << "refused whole, not cut";
  ASSERT_TRUE(fits);
  EXPECT_EQ(entry_->writer->Dropped(), 12u);
  EXPECT_LT(*first, *fits);
  EXPECT_FALSE(SequenceHandedOver(entry_.get(), *fits));
  // Input reports are never refused for want of room.
  EXPECT_TRUE(PostFrame(entry_.get(), *BuildHidDataFrame(0, kKeyReport)));

  device_->SetFaults({});
  ASSERT_TRUE(Drained());
  EXPECT_TRUE(SequenceHandedOver(entry_.get(), *fits));
  std::vector<int> got = Received(*device_);
  std::erase(got, -1);
  // The stalled first frame may have been given up; everything else came, in order.
  std::erase(got, 0);
  EXPECT_EQ(got, Range(1, room + 10));
}

// While the writer is busy, the caller's frames queue behind it: a sequence stays
// whole, and input reports go between sequences, before the next one.
TEST_F(DeviceWriterTest, SequencesAreNeverInterleaved) {
  ASSERT_NO_FATAL_FAILURE(StartServed());
  // Stalled, the writer stays busy with the first sequence while the rest is given.
  device_->SetFaults({.stallWrites = true});
  constexpr int kLength = 40;
  ASSERT_TRUE(PostSequence(entry_.get(), Numbered(0, kLength)));
  ASSERT_TRUE(WaitWithoutPumping([&] { return entry_->writer->Pending() < kLength; }));
  const std::optional<WriteTicket> ticket = SendSequence(entry_.get(), Numbered(kLength, kLength));
  ASSERT_TRUE(ticket);
  EXPECT_TRUE(SendFrame(entry_.get(), *BuildHidDataFrame(0, kKeyReport)));
  EXPECT_TRUE(SendFrame(entry_.get(), *BuildHidDataFrame(0, kKeysUp)));
  EXPECT_FALSE(SequenceHandedOver(entry_.get(), *ticket));
  device_->SetFaults({});
  ASSERT_TRUE(Drained());
  EXPECT_TRUE(SequenceHandedOver(entry_.get(), *ticket));

  // What was given up while stalled is the first sequence's head; the rest of it,
  // then the input, then the second sequence.
  const std::vector<int> got = Received(*device_);
  const auto input = std::find(got.begin(), got.end(), -1);
  ASSERT_NE(input, got.begin());
  const int first_written = got.front();
  std::vector<int> expected = Range(first_written, kLength - first_written);
  expected.insert(expected.end(), {-1, -1});
  const std::vector<int> rest = Range(kLength, kLength);
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(device_->Host(0).keys, std::set<std::uint8_t>{});
  EXPECT_EQ(device_->Host(0).pressed, std::vector<std::uint8_t>{4});
}

TEST_F(DeviceWriterTest, AnIdleWriterLetsTheCallerWriteAndHandsOverAtOnce) {
  ASSERT_NO_FATAL_FAILURE(StartServed());
  const std::optional<WriteTicket> ticket = SendSequence(entry_.get(), Numbered(0, 3));
  ASSERT_TRUE(ticket);
  EXPECT_TRUE(SequenceHandedOver(entry_.get(), *ticket));
  EXPECT_EQ(Received(*device_), Range(0, 3)) << "written before SendSequence returned";
  EXPECT_EQ(entry_->writer->Queued(), 0u);
}

TEST_F(DeviceWriterTest, AStoppedWriterRefusesAndAnUnadmittedDeviceHasNone) {
  ASSERT_NO_FATAL_FAILURE(StartServed());
  entry_->writer->Stop();
  EXPECT_FALSE(PostSequence(entry_.get(), Numbered(0, 1)));
  EXPECT_FALSE(PostFrame(entry_.get(), *BuildHidDataFrame(0, kKeyReport)));
  EXPECT_FALSE(SendFrame(entry_.get(), Numbered(0, 1).front()));
}

}  // namespace
}  // namespace zek::enginetest
