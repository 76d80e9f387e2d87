#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "engine/core/ClassState.h"

// The physics layer and tag names that the game's own code refers to. Layer numbers come from the
// project's layer table, looked up on first use and cached for the running world.
class LayersAndTagsUtility {
 public:
  static constexpr std::string_view NAME_Default = "Default";
  static constexpr std::string_view NAME_TransparentFX = "TransparentFX";
  static constexpr std::string_view NAME_IgnoreRaycast = "Ignore Raycast";
  static constexpr std::string_view NAME_Water = "Water";
  static constexpr std::string_view NAME_UI = "UI";
  static constexpr std::string_view NAME_Player = "Player";
  static constexpr std::string_view NAME_Enemy = "Enemy";
  static constexpr std::string_view NAME_Ground = "Ground";
  static constexpr std::string_view NAME_GroundBorder = "GroundBorder";
  static constexpr std::string_view NAME_Obstacle = "Obstacle";
  static constexpr std::string_view NAME_Trash = "Trash";
  static constexpr std::string_view NAME_Grid = "Grid";
  static constexpr std::string_view NAME_Bonus = "Bonus";
  static constexpr std::string_view NAME_MouseCatcher = "MouseCatcher";
  static constexpr std::string_view NAME_Detector = "Detector";

  static constexpr std::string_view TAG_Untagged = "Untagged";
  static constexpr std::string_view TAG_Finish = "Finish";
  static constexpr std::string_view TAG_ActivatorDetector = "ActivatorDetector";

  static int Default() { return Resolve(_Default, NAME_Default); }
  static int TransparentFX() { return Resolve(_TransparentFX, NAME_TransparentFX); }
  static int IgnoreRaycast() { return Resolve(_IgnoreRaycast, NAME_IgnoreRaycast); }
  static int Water() { return Resolve(_Water, NAME_Water); }
  static int UI() { return Resolve(_UI, NAME_UI); }
  static int Player() { return Resolve(_Player, NAME_Player); }
  static int Enemy() { return Resolve(_Enemy, NAME_Enemy); }
  static int Ground() { return Resolve(_Ground, NAME_Ground); }
  static int GroundBorder() { return Resolve(_GroundBorder, NAME_GroundBorder); }
  static int Obstacle() { return Resolve(_Obstacle, NAME_Obstacle); }
  static int Trash() { return Resolve(_Trash, NAME_Trash); }
  static int Grid() { return Resolve(_Grid, NAME_Grid); }
  static int Bonus() { return Resolve(_Bonus, NAME_Bonus); }
  static int MouseCatcher() { return Resolve(_MouseCatcher, NAME_MouseCatcher); }
  static int Detector() { return Resolve(_Detector, NAME_Detector); }

  // True when bit (layer & 31) is set in the mask.
  static bool IsLayerInMask(int layer, int32_t mask) {
    const auto m = static_cast<uint32_t>(mask);
    return (m | (1u << (layer & 31))) == m;
  }

 private:
  // An unknown name stays -1 and is looked up again on the next read.
  static int Resolve(int& cache, std::string_view name);

  static inline int _Default = -1, _TransparentFX = -1, _IgnoreRaycast = -1, _Water = -1, _UI = -1;
  static inline int _Player = -1, _Enemy = -1, _Ground = -1, _GroundBorder = -1, _Obstacle = -1;
  static inline int _Trash = -1, _Grid = -1, _Bonus = -1, _MouseCatcher = -1, _Detector = -1;

 public:
  // A new world may have another layer table: the caches start empty in every world.
  static void ResetClassState() {
    for (int* cache :
         {&_Default, &_TransparentFX, &_IgnoreRaycast, &_Water, &_UI, &_Player, &_Enemy, &_Ground,
          &_GroundBorder, &_Obstacle, &_Trash, &_Grid, &_Bonus, &_MouseCatcher, &_Detector})
      *cache = -1;
  }
  ENGINE_CLASS_STATE(LayersAndTagsUtility, &LayersAndTagsUtility::ResetClassState, nullptr);
};
