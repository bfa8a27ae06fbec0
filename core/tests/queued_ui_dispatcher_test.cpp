#include "core/queued_ui_dispatcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace zek {
namespace {

struct Recorder {
  int wakes = 0;
  std::vector<int> ran;
  QueuedUiDispatcher dispatcher{[this] { ++wakes; }};
  void Post(int id) {
    dispatcher.Post([this, id] { ran.push_back(id); });
  }
};

TEST(QueuedUiDispatcherTest, WakesOnceForAnyNumberOfPostsBeforeADrain) {
  Recorder r;
  for (int i = 0; i < 1000; ++i) r.Post(i);
  EXPECT_EQ(r.wakes, 1);
  EXPECT_TRUE(r.ran.empty());  // posting runs nothing

  EXPECT_EQ(r.dispatcher.RunPending(), 1000u);
  EXPECT_EQ(r.ran.size(), 1000u);
  EXPECT_EQ(r.wakes, 1);

  r.Post(1000);  // the queue was drained, so the next post wakes again
  EXPECT_EQ(r.wakes, 2);
}

TEST(QueuedUiDispatcherTest, RunsTasksInPostOrder) {
  Recorder r;
  for (int i = 0; i < 5; ++i) r.Post(i);
  r.dispatcher.RunPending();
  EXPECT_EQ(r.ran, (std::vector<int>{0, 1, 2, 3, 4}));
}

// A task that pumps messages (a modal box) re-enters RunPending; the tasks behind
// it must still run in order, not be overtaken by later ones.
TEST(QueuedUiDispatcherTest, ReentrantDrainKeepsTheOrder) {
  Recorder r;
  r.dispatcher.Post([&r] {
    r.ran.push_back(0);
    r.Post(3);
    r.dispatcher.RunPending();
  });
  r.Post(1);
  r.Post(2);
  r.dispatcher.RunPending();
  EXPECT_EQ(r.ran, (std::vector<int>{0, 1, 2, 3}));
}

// Tasks posted while a drain runs are left for the next turn of the UI thread, and
// a wake-up is asked for them since no post saw an empty queue.
TEST(QueuedUiDispatcherTest, ADrainRunsOnlyWhatWasQueuedAndWakesForTheRest) {
  Recorder r;
  r.dispatcher.Post([&r] {
    r.ran.push_back(0);
    r.Post(2);
  });
  r.Post(1);
  EXPECT_EQ(r.wakes, 1);

  EXPECT_EQ(r.dispatcher.RunPending(), 2u);
  EXPECT_EQ(r.ran, (std::vector<int>{0, 1}));
  EXPECT_EQ(r.wakes, 2);
  EXPECT_EQ(r.dispatcher.PendingCount(), 1u);

  EXPECT_EQ(r.dispatcher.RunPending(), 1u);
  EXPECT_EQ(r.ran, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(r.wakes, 2);
}

TEST(QueuedUiDispatcherTest, DrainingAnEmptyQueueRunsAndWakesNothing) {
  Recorder r;
  EXPECT_EQ(r.dispatcher.RunPending(), 0u);
  EXPECT_EQ(r.wakes, 0);
}

}  // namespace
}  // namespace zek
