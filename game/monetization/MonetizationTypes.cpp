/*
 * Fills two engine registries with string names: one maps a name to a component type, the other
 * maps a name to a method of such a type. Each string stands apart from the C++ symbol beside it,
 * so renaming a class or method leaves its registered name as it was.
 */
#include "game/monetization/MonetizationTypes.h"

#include "engine/scene/Type.h"
#include "engine/ui/UiActions.h"
#include "game/monetization/AdsHelper.h"
#include "game/monetization/AdsHelperPelmora.h"
#include "game/monetization/AdsTimeControll.h"
#include "game/monetization/AttributionControll.h"
#include "game/monetization/LevelLoadAnalytics.h"
#include "game/monetization/TestRawarded.h"

namespace game {

void RegisterMonetizationTypes() {
  auto& types = engine::TypeRegistry::Get();
  types.Register<AdsHelper>("AdsHelper");
  types.Register<AdsHelperPelmora>("AdsHelperPelmora");
  types.Register<TestRawarded>("TestRawarded");
  types.Register<Pelmora::AdsTimeControll>("AdsTimeControll");
  types.Register<LevelLoadAnalytics>("LevelLoadAnalytics");
  types.Register<Pelmora::AttributionControll>("AttributionControll");
  // Scene data binds by these exact strings; a changed spelling would no longer match it.
  auto& actions = engine::UiActions::Get();
  actions.Register<Pelmora::AttributionControll>("SendSesions", &Pelmora::AttributionControll::SendSesions);
  actions.Register<Pelmora::AttributionControll>("SendAttributionID",
                                                 &Pelmora::AttributionControll::SendAttributionID);
}

}  // namespace game
