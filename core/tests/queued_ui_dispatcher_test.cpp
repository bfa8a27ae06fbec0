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

// One wake-up for the posts, and one asked for by the drain before its first task
// (for a nested loop that task might run), however many tasks there are.
TEST(QueuedUiDispatcherTest, AFloodCostsOneWakeUpToPostAndOneToDrain) {
  Recorder r;
  for (int i = 0; i < 1000; ++i) r.Post(i);
  EXPECT_EQ(r.wakes, 1);
  EXPECT_TRUE(r.ran.empty());  // posting runs nothing

  EXPECT_EQ(r.dispatcher.RunPending(), 1000u);
  EXPECT_EQ(r.ran.size(), 1000u);
  EXPECT_EQ(r.wakes, 2);

  r.Post(1000);  // the drain's wake-up is still to come and covers it
  EXPECT_EQ(r.wakes, 2);
  EXPECT_EQ(r.dispatcher.RunPending(), 1u);
  EXPECT_EQ(r.wakes, 2) << "nothing waited behind the one task";

  r.Post(1001);  // drained, and no wake-up outstanding: the post wakes again
  EXPECT_EQ(r.wakes, 3);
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

// Recorded when a nested loop ends: the operator answered the box.
constexpr int kBoxClosed = -1;

// The UI thread's message queue, holding wake-up messages only; Dispatch takes
// them one by one as a message loop does, the window's or a modal box's.
struct MessageLoop {
  int wakeMessages = 0;
  QueuedUiDispatcher dispatcher{[this] { ++wakeMessages; }};
  std::vector<int> ran;

  void Post(int id) {
    dispatcher.Post([this, id] { ran.push_back(id); });
  }
  // Dispatches one wake-up message if there is one.
  bool DispatchOne() {
    if (wakeMessages == 0) return false;
    --wakeMessages;
    dispatcher.RunPending();
    return true;
  }
  // Dispatches until the queue is idle.
  void DispatchAll() {
    while (DispatchOne()) {
    }
  }
};

// A device message opens a modal box: the box's loop must apply the message queued
// behind it and one that arrives while the box is open, in order, before the
// operator's answer ends the loop.
TEST(QueuedUiDispatcherTest, ANestedLoopRunsTheTasksBehindTheOneThatOpenedIt) {
  MessageLoop loop;
  loop.dispatcher.Post([&loop] {
    loop.ran.push_back(0);
    EXPECT_TRUE(loop.DispatchOne()) << "no wake-up for the task queued behind";
    loop.Post(2);  // a reader posts while the box is open
    loop.DispatchAll();
    loop.ran.push_back(kBoxClosed);
  });
  loop.Post(1);

  loop.DispatchAll();
  EXPECT_EQ(loop.ran, (std::vector<int>{0, 1, 2, kBoxClosed}));
  EXPECT_EQ(loop.dispatcher.PendingCount(), 0u);
}

// Boxes inside boxes: each level finds a wake-up for what waits behind it.
TEST(QueuedUiDispatcherTest, EveryLevelOfNestedLoopsDrainsInOrder) {
  MessageLoop loop;
  const auto box = [&loop](int id) {
    return [&loop, id] {
      loop.ran.push_back(id);
      loop.DispatchAll();
      loop.ran.push_back(kBoxClosed);
    };
  };
  loop.dispatcher.Post(box(0));
  loop.Post(1);
  loop.dispatcher.Post(box(2));
  loop.Post(3);

  loop.DispatchAll();
  EXPECT_EQ(loop.ran, (std::vector<int>{0, 1, 2, 3, kBoxClosed, kBoxClosed}));
}

TEST(QueuedUiDispatcherTest, DrainingAnEmptyQueueRunsAndWakesNothing) {
  Recorder r;
  EXPECT_EQ(r.dispatcher.RunPending(), 0u);
  EXPECT_EQ(r.wakes, 0);
}

}  // namespace
}  // namespace zek
