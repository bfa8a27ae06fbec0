// Group sends on simulated devices with real reader and writer threads: the lead
// on its own path, every other member through its own writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "core/group_send.h"
#include "core/senders.h"
#include "protocol/commands.h"
#include "sim/sim_hid_api.h"
#include "tests/engine/engine_sim_fixture.h"

namespace zek::enginetest {
namespace {

// Frame number i is a CmdSetStep frame whose two steps spell i (steps 8 … 127).
constexpr int kStepBase = 8;
constexpr int kStepRadix = 100;

TFrame NumberedFrame(int i) {
  return BuildSetStepFrame(kStepBase + i % kStepRadix, kStepBase + i / kStepRadix);
}

// The numbers of the numbered frames a device received, in order of arrival.
std::vector<int> NumbersReceived(const sim::SimDevice& device) {
  std::vector<int> numbers;
  for (const THIDreport& frame : device.ReceivedFrames()) {
    if (frame[kFrameCodeOffset] != kCmdSetStep) continue;
    numbers.push_back((frame[kFramePayloadOffset] - kStepBase) +
                      (frame[kFramePayloadOffset + 1] - kStepBase) * kStepRadix);
  }
  return numbers;
}

std::vector<int> Numbers(int count) {
  std::vector<int> numbers(static_cast<std::size_t>(count));
  std::iota(numbers.begin(), numbers.end(), 0);
  return numbers;
}

class GroupSendTest : public EngineSimTest {
 protected:
  // Plugs `count` devices, serves them and forgets the start-up's frames.
  void StartServed(int count) {
    for (int i = 1; i <= count; ++i) devices_.push_back(PlugDevice(i));
    StartEngine();
    ASSERT_TRUE(PumpUntilServed(devices_));
    for (const auto& device : devices_) device->ClearReceivedFrames();
    for (const auto& device : devices_) members_.push_back(EntryOf(*device));
  }
  void SendNumbered(TDevPara* lead, int count) {
    for (int i = 0; i < count; ++i) SendFrameToGroup(lead, members_, NumberedFrame(i));
  }
  bool WaitForAll(std::initializer_list<int> which, int count) {
    return WaitWithoutPumping([&] {
      return std::all_of(which.begin(), which.end(), [&](int d) {
        return NumbersReceived(*devices_[static_cast<std::size_t>(d)]).size() >=
               static_cast<std::size_t>(count);
      });
    });
  }

  std::vector<std::shared_ptr<sim::SimDevice>> devices_;
  std::vector<std::shared_ptr<TDevPara>> members_;
};

TEST_F(GroupSendTest, EveryMemberGetsEveryFrameInOrder) {
  constexpr int kFrames = 150;
  ASSERT_NO_FATAL_FAILURE(StartServed(3));
  // Writes take time, so the writers' queues really fill.
  for (const auto& device : devices_)
    device->SetFaults({.frameTime = std::chrono::microseconds(200)});
  SendNumbered(members_[0].get(), kFrames);
  ASSERT_TRUE(WaitForAll({0, 1, 2}, kFrames));
  for (const auto& device : devices_) {
    EXPECT_EQ(NumbersReceived(*device), Numbers(kFrames)) << device->Identity().serialNumber;
  }
  // The lead wrote on its own path: nothing went through its writer's queue.
  EXPECT_EQ(members_[0]->writer->Queued(), 0u);
  EXPECT_EQ(members_[1]->writer->Queued(), static_cast<std::size_t>(kFrames));
}

TEST_F(GroupSendTest, AStalledMemberDelaysNoOtherAndDropsOnlyItsOwnFrames) {
  // A stalled frame takes three timed-out writes: the stalled member is busy for
  // seconds after the healthy ones have everything.
  constexpr int kFrames = 200;
  ASSERT_NO_FATAL_FAILURE(StartServed(3));
  devices_[1]->SetFaults({.stallWrites = true});
  SendNumbered(nullptr, kFrames);
  ASSERT_TRUE(WaitForAll({0, 2}, kFrames));
  EXPECT_GT(members_[1]->writer->Pending(), 0u);
  EXPECT_TRUE(NumbersReceived(*devices_[1]).empty());
  for (const int d : {0, 2}) {
    EXPECT_EQ(NumbersReceived(*devices_[static_cast<std::size_t>(d)]), Numbers(kFrames));
  }

  // Healthy again once it has given up on two frames: those stay lost, what it
  // still holds arrives in order.
  const std::size_t given_up_on_two = kFrames - 2;
  ASSERT_TRUE(WaitWithoutPumping([&] { return members_[1]->writer->Pending() < given_up_on_two; }));
  devices_[1]->SetFaults({});
  ASSERT_TRUE(WaitWithoutPumping([&] {
    const std::vector<int> got = NumbersReceived(*devices_[1]);
    return !got.empty() && got.back() == kFrames - 1;
  }));
  const std::vector<int> got = NumbersReceived(*devices_[1]);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "a frame came twice";
  EXPECT_LT(got.size(), static_cast<std::size_t>(kFrames));
}

TEST_F(GroupSendTest, AFullQueueDropsTheNewFrames) {
  ASSERT_NO_FATAL_FAILURE(StartServed(2));
  devices_[1]->SetFaults({.stallWrites = true});
  const int frames = static_cast<int>(kWriterQueueLimit) + 50;
  SendNumbered(nullptr, frames);
  EXPECT_GE(members_[1]->writer->Dropped(), 49u);
  EXPECT_LE(members_[1]->writer->Pending(), kWriterQueueLimit + 1);
}

TEST_F(GroupSendTest, AMemberPulledOutMidSendStopsAloneAndItsWriterIsJoined) {
  constexpr int kFrames = 100;
  ASSERT_NO_FATAL_FAILURE(StartServed(2));
  devices_[0]->SetFaults({.frameTime = std::chrono::milliseconds(2)});
  SendNumbered(nullptr, kFrames);
  ASSERT_TRUE(WaitWithoutPumping([&] { return NumbersReceived(*devices_[0]).size() >= 5; }));
  sim::TheSimBus().Unplug(devices_[0]);
  ASSERT_TRUE(PumpUntil([&] { return engine_->Count() == 1; }));

  // Stopped with the reader: writer joined, nothing more is queued to the entry.
  EXPECT_EQ(members_[0]->writer, nullptr);
  EXPECT_FALSE(PostFrame(members_[0].get(), NumberedFrame(0)));
  const std::vector<int> got = NumbersReceived(*devices_[0]);
  EXPECT_LT(got.size(), static_cast<std::size_t>(kFrames));
  EXPECT_EQ(got, Numbers(static_cast<int>(got.size())));
  ASSERT_TRUE(WaitForAll({1}, kFrames));
  EXPECT_EQ(NumbersReceived(*devices_[1]), Numbers(kFrames));
}

TEST_F(GroupSendTest, AnUnadmittedMemberGetsNothing) {
  devices_.push_back(PlugDevice(1));
  devices_.push_back(PlugDevice(2, {.auth = sim::AuthFault::Counterfeit}));
  StartEngine();
  ASSERT_TRUE(PumpUntilServed({devices_[0]}));
  members_ = {EntryOf(*devices_[0]), EntryOf(*devices_[1])};
  ASSERT_TRUE(PumpUntil([&] { return !members_[1]->thread; }));
  EXPECT_FALSE(PostFrame(members_[1].get(), NumberedFrame(0)));
  SendNumbered(nullptr, 3);
  ASSERT_TRUE(WaitForAll({0}, 3));
  EXPECT_TRUE(NumbersReceived(*devices_[1]).empty());
}

}  // namespace
}  // namespace zek::enginetest
