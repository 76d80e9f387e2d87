/*
 * Adds the slingshot components to the engine's type registry under text names, publishes two
 * SlowmoToggler methods as named interface actions, and passes a class-state reset on to four of
 * the systems. Both functions work on state reached through static accessors, so neither needs a
 * scene object.
 */
#include "game/slingshot/SlingshotTypes.h"

#include "engine/scene/Type.h"
#include "engine/ui/UiActions.h"
#include "game/slingshot/CharacterMovementSystem.h"
#include "game/slingshot/CharacterTrigger.h"
#include "game/slingshot/EnemyMovementSystem.h"
#include "game/slingshot/EnemyStatusSystem.h"
#include "game/slingshot/EnemyTrigger.h"
#include "game/slingshot/FordSystem.h"
#include "game/slingshot/RopeControl.h"
#include "game/slingshot/RopeShootSystem.h"
#include "game/slingshot/SlingUI.h"
#include "game/slingshot/SlowmoToggler.h"

namespace Pelmora::Slingshot {

void RegisterSlingshotTypes() {
  auto& types = engine::TypeRegistry::Get();
  types.Register<CharacterMovementSystem>("CharacterMovementSystem");
  types.Register<CharacterTrigger>("CharacterTrigger");
  types.Register<EnemyMovementSystem>("EnemyMovementSystem");
  types.Register<EnemyDiedState>("EnemyDiedState");
  types.Register<EnemyStatusSystem>("EnemyStatusSystem");
  types.Register<EnemyTrigger>("EnemyTrigger");
  types.Register<FordSystem>("FordSystem");
  types.Register<RopeControl>("RopeControl");
  types.Register<RopeShootSystem>("RopeShootSystem");
  types.Register<SlingUI>("SlingUI");
  types.Register<SlowmoToggler>("SlowmoToggler");
  // Slowmo takes a bool, so a control that carries an on/off value can set either speed; Toggle
  // takes no argument and works out the next state itself.
  engine::UiActions::Get().Register<SlowmoToggler>("Slowmo", &SlowmoToggler::Slowmo);
  engine::UiActions::Get().Register<SlowmoToggler>("Toggle", &SlowmoToggler::Toggle);
}

void ResetSlingshotClassState() {
  EnemyStatusSystem::ResetClassState();
  RopeControl::ResetClassState();
  RopeShootSystem::ResetClassState();
  FordSystem::ResetClassState();
}

}  // namespace Pelmora::Slingshot
