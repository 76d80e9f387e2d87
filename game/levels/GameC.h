#pragma once

#include "engine/core/ClassState.h"
#include "engine/core/Event.h"
#include "engine/render/Camera.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Behaviour.h"
#include "game/persistence/StoredValue.h"

// The generic level loop of a persistent main scene: keeps the level counter in the save document
// and announces level start, unload and end to its listeners.
class GameC : public engine::Behaviour {
 public:
  static inline engine::Event<> OnInitComplite;
  static inline engine::Event<int> OnLevelStart;
  static inline engine::Event<bool> OnLevelEnd;
  static inline engine::Event<> OnLevelUnload;

  engine::Ref<engine::Camera> MainCamera;

  template <class F>
  static void Describe(F&) {}

  static GameC* Instance() { return _instance.Get(); }
  static void ResetClassState();
  ENGINE_CLASS_STATE(GameC, &GameC::ResetClassState, &GameC::ResetClassState);

  // The level counter (0 on a fresh install), kept in the save document.
  static int Level();
  static void SetLevel(int level);

  void Awake() override;
  void Start() override;

  void LoadLevel();
  void UnloadLevel(bool nextLvl);
  void NextLevel();
  void RestartLevel();
  // Declared for the screens; the loop never ends a level by itself.
  void LevelEnd(bool playerWin);

 private:
  static StoredValue<int>& LevelValue();
  engine::Routine InitAfterFrame();

  static inline engine::Ref<GameC> _instance;
  // the counter while no save system is there (logged once)
  static inline StoredValue<int> _unsavedLevel{0};
  static inline bool _warnedNoSave = false;
};
