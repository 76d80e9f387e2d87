#include <gtest/gtest.h>

#include <thread>

#include "engine/scene/ComponentCast.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"

using namespace engine;

namespace {

struct Tagged {
  virtual ~Tagged() = default;
  int tag = 7;
};
struct Plain : Behaviour {};
struct Base : Behaviour {
  int base = 1;
};
// A second base in front moves the Component part away from the start of the object, so a wrong
// offset would show.
struct Derived final : Tagged, Base {
  int derived = 2;
};
struct Other : Component {};

// Each cast asked twice (the second answer comes from the memo) gives what dynamic_cast gives.
TEST(ComponentCast, AnswersAsDynamicCastDoesForEveryPairOfTypes) {
  TestWorld tw;
  GameObject* go = tw->CreateObject("o");
  Component* components[] = {go->AddComponent<Plain>(), go->AddComponent<Derived>(),
                             go->AddComponent<Other>(), go->AddComponent<Base>(), &go->GetTransform()};
  for (int round = 0; round < 2; ++round) {
    for (Component* c : components) {
      EXPECT_EQ(ComponentCast<Behaviour>(c), dynamic_cast<Behaviour*>(c));
      EXPECT_EQ(ComponentCast<Base>(c), dynamic_cast<Base*>(c));
      EXPECT_EQ(ComponentCast<Derived>(c), dynamic_cast<Derived*>(c));
      EXPECT_EQ(ComponentCast<Tagged>(c), dynamic_cast<Tagged*>(c));
      EXPECT_EQ(ComponentCast<Other>(c), dynamic_cast<Other*>(c));
      EXPECT_EQ(ComponentCast<Transform>(c), dynamic_cast<Transform*>(c));
      EXPECT_EQ(ComponentCast<Base>(static_cast<const Component*>(c)), dynamic_cast<const Base*>(c));
    }
  }
  EXPECT_EQ(ComponentCast<Tagged>(components[1])->tag, 7);
  EXPECT_EQ(ComponentCast<Derived>(components[1])->derived, 2);
  EXPECT_EQ(ComponentCast<Base>(static_cast<Component*>(nullptr)), nullptr);
}

// A thread makes its own memos on its first casts and frees them when it ends: its answers are those of
// dynamic_cast too, also for a kind the main thread has cast before.
TEST(ComponentCast, AThreadOfItsOwnAnswersAsDynamicCastDoes) {
  TestWorld tw;
  GameObject* go = tw->CreateObject("o");
  Component* components[] = {go->AddComponent<Derived>(), go->AddComponent<Other>(), &go->GetTransform()};
  EXPECT_EQ(ComponentCast<Base>(components[0]), dynamic_cast<Base*>(components[0]));
  std::thread([&components] {
    for (int round = 0; round < 2; ++round) {
      for (Component* c : components) {
        EXPECT_EQ(ComponentCast<Base>(c), dynamic_cast<Base*>(c));
        EXPECT_EQ(ComponentCast<Tagged>(c), dynamic_cast<Tagged*>(c));
        EXPECT_EQ(ComponentCast<Transform>(c), dynamic_cast<Transform*>(c));
      }
    }
  }).join();
  EXPECT_EQ(ComponentCast<Tagged>(components[0])->tag, 7);
}

// GetComponent finds the first component of a kind, through base classes and interfaces, and skips
// components whose destruction was asked for.
TEST(ComponentCast, GetComponentFindsTheFirstLiveOneOfAKind) {
  TestWorld tw;
  GameObject* go = tw->CreateObject("o");
  go->AddComponent<Plain>();
  auto* first = go->AddComponent<Derived>();
  auto* second = go->AddComponent<Base>();
  EXPECT_EQ(go->GetComponent<Base>(), first);
  EXPECT_EQ(go->GetComponent<Tagged>(), first);
  EXPECT_EQ(go->GetComponents<Base>().size(), 2u);
  tw->Destroy(first);
  EXPECT_EQ(go->GetComponent<Base>(), second);
  EXPECT_EQ(go->GetComponent<Tagged>(), nullptr);
  EXPECT_EQ(go->GetComponent<Other>(), nullptr);
}

}  // namespace
