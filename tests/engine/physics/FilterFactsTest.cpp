/*
 * Checks a table that stores filter flags and a body pointer for each broadphase proxy. Entries
 * are found by the proxy's unique id and not by its address, so the tests can pass short-lived
 * proxies with only that id set. Ids share a limited number of slots, and the table grows with the
 * count given to Set.
 */
#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>

#include <vector>

#include "engine/physics/FilterFacts.h"

using namespace engine::physics_detail;

namespace {

btBroadphaseProxy Proxy(int id) {
  btBroadphaseProxy p;
  p.m_uniqueId = id;
  return p;
}

TEST(FilterFacts, FindsWhatWasSetUntilCleared) {
  FilterFacts facts;
  const int body = 0;
  const btBroadphaseProxy a = Proxy(3), b = Proxy(4), never = Proxy(5);
  EXPECT_EQ(facts.Find(a), nullptr);
  facts.Set(a, kFactBody | kFactDynamic, &body, 2);
  facts.Set(b, kFactTrigger, nullptr, 2);
  ASSERT_NE(facts.Find(a), nullptr);
  EXPECT_EQ(facts.Find(a)->facts, kFactBody | kFactDynamic);
  EXPECT_EQ(facts.Find(a)->body, &body);
  ASSERT_NE(facts.Find(b), nullptr);
  EXPECT_EQ(facts.Find(b)->facts, kFactTrigger);
  EXPECT_EQ(facts.Find(never), nullptr);
  // Setting an id again replaces its flags instead of adding to them.
  facts.Set(a, kFactBody, &body, 2);  // the body turned kinematic
  EXPECT_EQ(facts.Find(a)->facts, kFactBody);
  facts.Clear(a);
  EXPECT_EQ(facts.Find(a), nullptr);
  EXPECT_NE(facts.Find(b), nullptr);
}

TEST(FilterFacts, AnIdWhoseSlotAnotherTookIsNotFound) {
  FilterFacts facts;
  facts.Set(Proxy(1), kFactBody, nullptr, 1);
  const int slots = static_cast<int>(facts.Slots());
  facts.Set(Proxy(1 + slots), kFactTrigger, nullptr, 1);  // the same slot
  // The newer id has taken the slot, so Find must compare the stored id rather than trust the
  // position.
  EXPECT_EQ(facts.Find(Proxy(1)), nullptr);
  ASSERT_NE(facts.Find(Proxy(1 + slots)), nullptr);
  facts.Clear(Proxy(1));  // not there: leaves the other alone
  EXPECT_NE(facts.Find(Proxy(1 + slots)), nullptr);
  EXPECT_EQ(facts.Find(Proxy(-1)), nullptr);  // a free slot's id
}

TEST(FilterFacts, GrowsWithTheWorldAndKeepsItsEntries) {
  FilterFacts facts;
  std::vector<btBroadphaseProxy> proxies;
  for (int i = 0; i < 1000; ++i) proxies.push_back(Proxy(i + 1));
  for (size_t i = 0; i < proxies.size(); ++i)
    facts.Set(proxies[i], static_cast<unsigned char>(i % 8), nullptr, i + 1);
  // At least two slots for each proxy counted: 1000 proxies need 2000.
  EXPECT_GE(facts.Slots(), 2000u);
  for (size_t i = 0; i < proxies.size(); ++i) {
    const FilterFacts::Entry* e = facts.Find(proxies[i]);
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(e->facts, i % 8) << i;
  }
}

}  // namespace
