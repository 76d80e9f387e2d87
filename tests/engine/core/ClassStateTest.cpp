/*
 * Checks when class-wide state is reset over the life of a world: creating one restores values,
 * destroying one clears event listeners. The class below registers a function for each of these
 * two moments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/core/ClassState.h"
#include "engine/core/Event.h"
#include "engine/scene/World.h"

namespace {

// A class with class-wide state, registered the way game classes do it.
class Tally {
 public:
  static inline int count = 3;
  static inline engine::Event<int> Counted;
  static void ResetClassState() { count = 3; }
  static void ClearClassEvents() { Counted.Clear(); }
  ENGINE_CLASS_STATE(Tally, &Tally::ResetClassState, &Tally::ClearClassEvents);
};

TEST(ClassStateTest, ANewWorldResetsAndAnEndingWorldClearsEvents) {
  const auto names = engine::ClassStateRegistry::Get().Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "Tally"), 1);

  // Dirties the value before there is a world, so the 3 seen afterwards can only come from the
  // reset. The listener is added this early too, which shows that creating a world does not drop
  // it.
  Tally::count = 10;
  int heard = 0;
  engine::Subscription listener = Tally::Counted.Subscribe([&](int n) { heard += n; });
  auto world = std::make_unique<engine::World>();
  EXPECT_EQ(Tally::count, 3) << "a value of the last world is not read by a fresh one";
  Tally::count = 7;
  Tally::Counted.Invoke(1);
  EXPECT_EQ(heard, 1) << "events keep their listeners while the world runs";
  world.reset();
  EXPECT_EQ(Tally::Counted.Count(), 0u);
  Tally::Counted.Invoke(1);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(Tally::count, 7) << "ending a world resets nothing: the next one does";
  listener.Reset();  // the handle of a cleared event is harmless
}

}  // namespace
