/*
 * Decides the outcome of a drop from tiers alone, without touching the scene.
 */
#include "game/grid/GridRules.h"

namespace GridRules {

bool CanMerge(int carriedTier, int standingTier, int maxTier) {
  // The check for zero or above keeps two empty values, -1 and -1, from counting as a pair.
  return carriedTier >= 0 && standingTier == carriedTier && carriedTier != maxTier;
}

DropAction DecideDrop(bool overCell, int carriedTier, int standingTier, int maxTier) {
  if (!overCell) return DropAction::Return;
  // Merge is tested before Swap, so equal units at the top tier fall through and swap.
  if (CanMerge(carriedTier, standingTier, maxTier)) return DropAction::Merge;
  return standingTier >= 0 ? DropAction::Swap : DropAction::Move;
}

}  // namespace GridRules
