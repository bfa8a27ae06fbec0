#include "core/reconcile_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "core/queued_ui_dispatcher.h"

namespace zek {
namespace {

struct Counted {
  std::shared_ptr<QueuedUiDispatcher> dispatcher = std::make_shared<QueuedUiDispatcher>([] {});
  int reconciles = 0;
};

TEST(ReconcileRequestTest, ABurstBeforeTheUiThreadRunsCostsOneReconciliation) {
  Counted c;
  ReconcileRequest request(c.dispatcher, [&c] { ++c.reconciles; });
  std::vector<std::thread> notifiers;
  for (int t = 0; t < 4; ++t) {
    notifiers.emplace_back([&request] {
      for (int i = 0; i < 50; ++i) request.Request();
    });
  }
  for (std::thread& n : notifiers) n.join();
  EXPECT_EQ(c.reconciles, 0);  // requesting runs nothing
  c.dispatcher->RunPending();
  EXPECT_EQ(c.reconciles, 1);
}

TEST(ReconcileRequestTest, ARequestAfterTheRunAsksForAnother) {
  Counted c;
  ReconcileRequest request(c.dispatcher, [&c] { ++c.reconciles; });
  request.Request();
  c.dispatcher->RunPending();
  request.Request();
  request.Request();
  c.dispatcher->RunPending();
  EXPECT_EQ(c.reconciles, 2);
}

// A change noticed while the enumeration runs may not be in its result.
TEST(ReconcileRequestTest, ARequestDuringTheRunQueuesOneMore) {
  Counted c;
  std::unique_ptr<ReconcileRequest> request;
  request = std::make_unique<ReconcileRequest>(c.dispatcher, [&] {
    if (++c.reconciles == 1) request->Request();
  });
  request->Request();
  c.dispatcher->RunPending();
  c.dispatcher->RunPending();
  EXPECT_EQ(c.reconciles, 2);
}

TEST(ReconcileRequestTest, NothingRunsOnceTheRequestIsGone) {
  Counted c;
  auto request = std::make_unique<ReconcileRequest>(c.dispatcher, [&c] { ++c.reconciles; });
  request->Request();
  request.reset();
  EXPECT_EQ(c.dispatcher->RunPending(), 1u);
  EXPECT_EQ(c.reconciles, 0);
}

}  // namespace
}  // namespace zek
