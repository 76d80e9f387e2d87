/*
 * Runs the crowd for two seconds into a finish trigger at z 3 and checks that one finish event is
 * raised and the state becomes Fight.
 */
#include <gtest/gtest.h>
#include "tests/game/combat/CrowdScene.h"
namespace {
class Scratch : public CrowdScene {};
TEST_F(Scratch, FinishCount) {
  Load(R"({"name": "Finish", "tag": "Finish", "position": [0, 1, 3], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [8, 2, 0.4]}]})");
  int n = 0;
  auto s = CharacterBase::PlayerFinished.Subscribe([&](CharacterBase*) { ++n; });
  StartRun();
  InputAdapter::InputZ = 1;
  tw.Seconds(2);
  CharacterBase::PlayerFinished.Unsubscribe(s);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(GameController::GameState(), GameState::Fight);
}
}
