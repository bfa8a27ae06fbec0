// Media keys: one press and one release of a Consumer-page usage, back to back,
// to the slot chosen in the tree.
#include <gtest/gtest.h>

#include <ostream>

#include "common/texts.h"
#include "ui/tests/panel_sim_fixture.h"

namespace zek::uitest {
namespace {

constexpr std::int32_t kWholeDevice = -1;

struct MediaKeyCase {
  const char* name;
  int button;         // Button1 is 0
  std::int32_t slot;  // clicked in the tree; -1: the device node
  Bytes press;
  Bytes release;
  std::uint16_t usage;
};

// The row in test names and failure messages.
void PrintTo(const MediaKeyCase& c, std::ostream* os) {
  *os << c.name;
}

class MediaKeyTest : public PanelSimTest, public ::testing::WithParamInterface<MediaKeyCase> {};

TEST_P(MediaKeyTest, SendsPressThenReleaseToTheChosenSlot) {
  const MediaKeyCase& c = GetParam();
  const auto device = Plug(1);
  CreateServed();
  Click(c.slot == kWholeDevice ? DeviceNode(0) : SlotNode(0, static_cast<std::size_t>(c.slot)));
  ASSERT_TRUE(Frames(*device).empty()) << "a click on the selected device sends nothing";

  panel_->MediaKeyClicked(c.button);

  EXPECT_EQ(Frames(*device), (std::vector<Bytes>{c.press, c.release}));
  for (int slot = 0; slot < sim::kSimSlotCount; ++slot) {
    const sim::VirtualHostState host = device->Host(slot);
    const bool addressed = c.slot == kWholeDevice || c.slot == slot;
    EXPECT_EQ(host.consumerPressed,
              addressed ? std::vector<std::uint16_t>{c.usage} : std::vector<std::uint16_t>{})
        << "slot " << slot;
    EXPECT_EQ(host.consumer, 0) << "released at slot " << slot;
    EXPECT_EQ(host.consumerReports, addressed ? 2 : 0) << "slot " << slot;
  }
  EXPECT_EQ(panel_->Hid().ConsumerValue(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, MediaKeyTest,
                         ::testing::Values(
                             //            code: 0x10 | slot bit, or 0x1F for every slot; n 3;
                             //            report ID 4; usage little-endian; check byte
                             MediaKeyCase{"VolumeUpSlot0",
                                          9,
                                          0,
                                          {0x00, 0x11, 0x03, 0x04, 0xE9, 0x00, 0xFF},
                                          {0x00, 0x11, 0x03, 0x04, 0x00, 0x00, 0x16},
                                          0xE9},
                             MediaKeyCase{"VolumeUpDevice",
                                          9,
                                          kWholeDevice,
                                          {0x00, 0x1F, 0x03, 0x04, 0xE9, 0x00, 0xF1},
                                          {0x00, 0x1F, 0x03, 0x04, 0x00, 0x00, 0x18},
                                          0xE9},
                             MediaKeyCase{"HomeSlot1",
                                          0,
                                          1,
                                          {0x00, 0x12, 0x03, 0x04, 0x23, 0x02, 0x34},
                                          {0x00, 0x12, 0x03, 0x04, 0x00, 0x00, 0x15},
                                          0x223}),
                         [](const auto& info) { return std::string(info.param.name); });

class MediaKeyPanelTest : public PanelSimTest {};

TEST_F(MediaKeyPanelTest, EveryButtonCarriesItsCaptionAndSendsItsUsage) {
  const auto device = Plug(1);
  CreateServed();
  for (int button = 0; button < kMediaKeyCount; ++button) {
    EXPECT_EQ(view_.mediaKeyCaptions[static_cast<std::size_t>(button)],
              texts::kMediaKeyCaptions[static_cast<std::size_t>(button)]);
    panel_->MediaKeyClicked(button);
  }
  EXPECT_EQ(device->Host(0).consumerPressed,
            (std::vector<std::uint16_t>{0x223, 0x224, 0x040, 0x19E, 0x221, 0x070, 0x06F, 0x0E2,
                                        0x0EA, 0x0E9, 0x0CD, 0x0B7, 0x0B4, 0x0B3}));
  EXPECT_EQ(Frames(*device).size(), 2u * kMediaKeyCount);
}

TEST_F(MediaKeyPanelTest, NoDeviceAttachedSendsNothingAndShowsNothing) {
  CreateServed();
  ASSERT_EQ(Engine().CurDevPara(), nullptr);
  panel_->MediaKeyClicked(9);
  EXPECT_TRUE(view_.boxes.empty());
  EXPECT_EQ(panel_->Hid().ConsumerValue(), 0);
}

TEST_F(MediaKeyPanelTest, UnknownButtonSendsNothing) {
  const auto device = Plug(1);
  CreateServed();
  panel_->MediaKeyClicked(kMediaKeyCount);
  panel_->MediaKeyClicked(-1);
  EXPECT_TRUE(Frames(*device).empty());
}

}  // namespace
}  // namespace zek::uitest
