#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

using engine::Event;
using engine::Subscription;

namespace {

TEST(SubscriptionTest, DroppingOrResettingTheHandleUnsubscribes) {
  Event<int> e;
  std::vector<int> seen;
  Subscription kept = e.Subscribe([&](int v) { seen.push_back(v); });
  {
    Subscription scoped = e.Subscribe([&](int v) { seen.push_back(v * 10); });
    e.Invoke(1);
  }
  e.Invoke(2);
  kept.Reset();
  EXPECT_FALSE(kept);
  e.Invoke(3);
  EXPECT_EQ(seen, (std::vector<int>{1, 10, 2}));
  EXPECT_EQ(e.Count(), 0u);
}

TEST(SubscriptionTest, EventDestroyedFirstLeavesAHarmlessHandle) {
  auto e = std::make_unique<Event<>>();
  int calls = 0;
  Subscription s = e->Subscribe([&] { ++calls; });
  EXPECT_TRUE(s.Active());
  e->Invoke();
  e.reset();
  EXPECT_FALSE(s.Active());
  s.Reset();  // and the destructor after it: nothing to reach, nothing touched
  EXPECT_EQ(calls, 1);
}

TEST(SubscriptionTest, ClearedEventEndsHandlesAndKeepsNewSubscriptionsApart) {
  Event<> e;
  int old = 0, fresh = 0;
  Subscription a = e.Subscribe([&] { ++old; });
  e.Clear();
  Subscription b = e.Subscribe([&] { ++fresh; });
  a.Reset();  // must not remove the newer subscription
  e.Invoke();
  EXPECT_EQ(old, 0);
  EXPECT_EQ(fresh, 1);
  EXPECT_EQ(e.Count(), 1u);
}

TEST(SubscriptionTest, ChangesFromInsideAnInvocation) {
  // each callback may reset its own handle, a later one's, or subscribe a new one while the event runs
  Event<int> e;
  std::vector<std::string> log;
  Subscription first, second, third, added;
  first = e.Subscribe([&](int v) {
    log.push_back("first " + std::to_string(v));
    first.Reset();  // the running callback drops its own handle
  });
  second = e.Subscribe([&](int v) {
    log.push_back("second " + std::to_string(v));
    third.Reset();  // removed before its turn: not called any more
    if (!added) added = e.Subscribe([&](int w) { log.push_back("added " + std::to_string(w)); });
  });
  third = e.Subscribe([&](int v) { log.push_back("third " + std::to_string(v)); });
  e.Invoke(1);
  e.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"first 1", "second 1", "second 2", "added 2"}));
  EXPECT_EQ(e.Count(), 2u);
}

TEST(SubscriptionTest, EventDestroyedDuringItsOwnInvocationCallsNobodyElse) {
  auto e = std::make_unique<Event<>>();
  int later = 0;
  Subscription killer = e->Subscribe([&] { e.reset(); });
  Subscription next = e->Subscribe([&] { ++later; });
  e->Invoke();
  EXPECT_EQ(e, nullptr);
  EXPECT_EQ(later, 0);
  EXPECT_FALSE(next.Active());
}

TEST(SubscriptionTest, MovingCarriesTheSubscription) {
  Event<> e;
  int a = 0, b = 0;
  Subscription first = e.Subscribe([&] { ++a; });
  Subscription moved(std::move(first));
  EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved-from handle is empty
  first.Reset();        // and resetting it leaves the moved subscription alone
  e.Invoke();
  EXPECT_EQ(a, 1);

  Subscription other = e.Subscribe([&] { ++b; });
  other = std::move(moved);  // the subscription it held ends; it now holds the first one
  e.Invoke();
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(e.Count(), 1u);
  std::vector<Subscription> many;
  for (int i = 0; i < 40; ++i) many.push_back(e.Subscribe([&] { ++b; }));  // handles move on growth
  e.Invoke();
  EXPECT_EQ(b, 40);
  many.clear();
  other = Subscription{};
  EXPECT_EQ(e.Count(), 0u);
}

TEST(SubscriptionTest, InvokingDoesNotCopyTheCallbacks) {
  struct Counted {
    int* copies;
    int* calls;
    Counted(int* c, int* n) : copies(c), calls(n) {}
    Counted(const Counted& o) : copies(o.copies), calls(o.calls) { ++*copies; }
    void operator()(int) const { ++*calls; }
  };
  Event<int> e;
  int copies = 0, calls = 0;
  Subscription s = e.Subscribe(Counted{&copies, &calls});
  const int afterSubscribe = copies;
  for (int i = 0; i < 5; ++i) e.Invoke(i);
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(copies, afterSubscribe);
}

}  // namespace
