/*
 * Loads the optional economy table, checks it and copies it into the static values of Economy. Use
 * does this once per class state: it asks the assets for the table, whose Load reports bad values
 * as errors, and applies the result only if one comes back. ResetClassState restores the defaults
 * and lets the next Use read again.
 */
#include "game/core/Economy.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Assets.h"
#include "engine/scene/World.h"

namespace {

void AtLeast(int value, int min, const char* key, const char* what, engine::ReadContext& ctx) {
  if (value >= min) return;
  // The scope adds the key to the error's path, so the message points at the entry.
  engine::PathScope p(ctx, key);
  ctx.Error(std::string(what) + " cannot be below " + std::to_string(min) + ", not " + std::to_string(value));
}

void CheckTable(const std::vector<int>& table, int min, const char* key, const char* what,
                engine::ReadContext& ctx) {
  engine::PathScope p(ctx, key);
  // A table of the wrong length gets this one error, and its entries are not checked.
  if (table.size() != EconomyTable::kTiers) {
    ctx.Error("holds one " + std::string(what) + " per tier 0 to 12 (13 entries), not " +
              std::to_string(table.size()));
    return;
  }
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] < min) {
      // Each low entry is reported under its own index, and the loop goes on to the rest.
      engine::PathScope at(ctx, i);
      ctx.Error("the " + std::string(what) + " of tier " + std::to_string(i) + " cannot be below " +
                std::to_string(min) + ", not " + std::to_string(table[i]));
    }
}

}  // namespace

std::shared_ptr<EconomyTable> EconomyTable::Load(const std::string&, const engine::Json& doc,
                                                 engine::ReadContext& ctx) {
  auto t = std::make_shared<EconomyTable>();
  engine::ReadStruct(doc, t.get(), engine::Codec<EconomyTable>::Info(), ctx, "an economy table");
  // Pairs each amount with its key and wording, so one loop applies the same lower limit of 0.
  const struct {
    int value;
    const char* key;
    const char* what;
  } amounts[] = {
      {t->COST_Buy1, "COST_Buy1", "a price"},
      {t->COST_BuyK, "COST_BuyK", "a price step"},
      {t->COST_Weapon1, "COST_Weapon1", "a price"},
      {t->COST_WeaponK, "COST_WeaponK", "a price step"},
      {t->COST_Gold1, "COST_Gold1", "a price"},
      {t->COST_GoldK, "COST_GoldK", "a price step"},
      {t->REWARD_Kill1, "REWARD_Kill1", "a reward"},
      {t->REWARD_KillK, "REWARD_KillK", "a reward step"},
      {t->REWARD_Win1, "REWARD_Win1", "a reward"},
      {t->REWARD_WinK, "REWARD_WinK", "a reward step"},
      {t->REWARD_Pickup1, "REWARD_Pickup1", "a reward"},
      {t->REWARD_PickupK, "REWARD_PickupK", "a reward step"},
      {t->MaxLevelUpgradeGold, "MaxLevelUpgradeGold", "a top level"},
      {t->MaxLevelUpgradeWeapon, "MaxLevelUpgradeWeapon", "a top level"},
  };
  for (const auto& a : amounts) AtLeast(a.value, 0, a.key, a.what, ctx);
  // Health starts at 1 while damage may be 0.
  CheckTable(t->HEALTH_byTier, 1, "HEALTH_byTier", "health", ctx);
  CheckTable(t->DAMAGE_byTier, 0, "DAMAGE_byTier", "damage", ctx);
  return t;
}

void Economy::Apply(const EconomyTable& t) {
  COST_Buy1 = t.COST_Buy1;
  COST_BuyK = t.COST_BuyK;
  COST_Weapon1 = t.COST_Weapon1;
  COST_WeaponK = t.COST_WeaponK;
  COST_Gold1 = t.COST_Gold1;
  COST_GoldK = t.COST_GoldK;
  REWARD_Kill1 = t.REWARD_Kill1;
  REWARD_KillK = t.REWARD_KillK;
  REWARD_Win1 = t.REWARD_Win1;
  REWARD_WinK = t.REWARD_WinK;
  REWARD_Pickup1 = t.REWARD_Pickup1;
  REWARD_PickupK = t.REWARD_PickupK;
  // The copy writes as many values as the table holds, so a longer one would run past the target;
  // on a mismatch the present values stay.
  if (t.HEALTH_byTier.size() == HEALTH_byTier.size())
    std::copy(t.HEALTH_byTier.begin(), t.HEALTH_byTier.end(), HEALTH_byTier.begin());
  if (t.DAMAGE_byTier.size() == DAMAGE_byTier.size())
    std::copy(t.DAMAGE_byTier.begin(), t.DAMAGE_byTier.end(), DAMAGE_byTier.begin());
  MaxLevelUpgradeGold = t.MaxLevelUpgradeGold;
  MaxLevelUpgradeWeapon = t.MaxLevelUpgradeWeapon;
}

void Economy::Use(engine::World& world) {
  if (_used) return;
  // Set before the work, so a missing or faulty table is not tried again until ResetClassState.
  _used = true;
  engine::Assets& assets = world.GetAssets();
  // the table is optional as a whole, like each of its keys
  std::error_code ec;
  // With the error code, exists returns false on a file system failure instead of throwing; a
  // missing file keeps the defaults without a log line.
  if (!assets.HasRoot() || !std::filesystem::exists(assets.PathOf(EconomyTable::kFolder, kTableName), ec))
    return;
  std::vector<engine::DataError> errors;
  // Values are applied only from a table that was returned, so a failed load never leaves a mix of
  // old and new ones.
  if (auto table = assets.Get<EconomyTable>(kTableName, &errors)) {
    Apply(*table);
    return;
  }
  for (const auto& e : errors) engine::Log::Error("Economy: " + e.ToString());
  engine::Log::Error(std::string("Economy: economy/") + kTableName + ".json has errors; the defaults stay");
}

void Economy::ResetClassState() {
  // A default-made table carries the built-in values, so they need no second list here.
  Apply(EconomyTable{});
  _used = false;
}
