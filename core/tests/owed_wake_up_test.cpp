// A wake-up that could not be posted is not lost with the tasks behind it: the
// next post to the queue or the UI thread's next timer tick posts it again.
#include "core/owed_wake_up.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/queued_ui_dispatcher.h"

namespace zek {
namespace {

// A queue whose wake-up posts through a fake that fails while postFails is set.
struct FailingPost {
  bool postFails = false;
  int posts = 0;     // successful posts: wake-ups the UI thread will get
  int attempts = 0;  // posts tried
  std::vector<int> ran;
  OwedWakeUp wake{[this] {
    ++attempts;
    if (postFails) return false;
    ++posts;
    return true;
  }};
  QueuedUiDispatcher queue{[this] { wake.Wake(); }};

  void Post(int id) {
    queue.Post([this, id] { ran.push_back(id); });
    wake.PayOwed();
  }
  // The UI thread's timer tick.
  void Tick() { wake.PayOwed(); }
  // The UI thread handles every wake-up posted so far.
  void Deliver() {
    for (; posts > 0; --posts) queue.RunPending();
  }
};

TEST(OwedWakeUpTest, AFailedPostIsRetriedByTheNextTick) {
  FailingPost f;
  f.postFails = true;
  f.Post(1);
  ASSERT_EQ(f.posts, 0);
  EXPECT_TRUE(f.wake.Owed());

  f.postFails = false;
  f.Tick();
  EXPECT_EQ(f.posts, 1) << "the tick posts the owed wake-up";
  EXPECT_FALSE(f.wake.Owed());
  f.Deliver();
  EXPECT_EQ(f.ran, std::vector<int>{1});
}

TEST(OwedWakeUpTest, ATickStaysOwedWhileThePostKeepsFailing) {
  FailingPost f;
  f.postFails = true;
  f.Post(1);
  const int tried = f.attempts;
  for (int tick = 0; tick < 3; ++tick) f.Tick();
  EXPECT_EQ(f.attempts, tried + 3) << "one try per tick";
  EXPECT_TRUE(f.wake.Owed());
  f.postFails = false;
  f.Tick();
  f.Deliver();
  EXPECT_EQ(f.ran, std::vector<int>{1});
}

TEST(OwedWakeUpTest, ATickPostsNothingWhenNothingIsOwed) {
  FailingPost f;
  f.Post(1);
  ASSERT_EQ(f.posts, 1);
  f.Tick();
  f.Tick();
  EXPECT_EQ(f.attempts, 1);
  f.Deliver();
  f.Tick();
  EXPECT_EQ(f.attempts, 1);
  EXPECT_EQ(f.ran, std::vector<int>{1});
}

// Without a tick, the next post to the queue pays the owed wake-up.
TEST(OwedWakeUpTest, TheNextPostPaysAnOwedWakeUpOnce) {
  FailingPost f;
  f.postFails = true;
  f.Post(1);
  f.postFails = false;
  f.Post(2);
  EXPECT_EQ(f.posts, 1) << "the queue asks no second wake-up while one is outstanding";
  f.Deliver();
  EXPECT_EQ(f.ran, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace zek
