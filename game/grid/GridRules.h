#pragma once

// The merge grid's plain rules over tiers (-1: an empty cell).
namespace GridRules {

// What letting go of a carried unit does.
enum class DropAction {
  Return,  // off the grid: the unit goes back to the cell it was lifted from
  Move,    // onto an empty cell
  Swap,    // onto another unit: that one takes the carried unit's old cell
  Merge,   // onto a unit of the same tier below the top: one unit of the next tier
};

// Two units merge when they have the same tier and it is below the top tier.
bool CanMerge(int carriedTier, int standingTier, int maxTier);

// The drop of a unit of `carriedTier` over a cell (`overCell`) that holds `standingTier`.
DropAction DecideDrop(bool overCell, int carriedTier, int standingTier, int maxTier);

}  // namespace GridRules
