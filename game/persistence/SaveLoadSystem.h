#pragma once

#include <memory>
#include <string_view>
#include "engine/core/ClassState.h"

#include "engine/routines/Routine.h"
#include "engine/scene/Behaviour.h"
#include "game/persistence/SaveLoadData.h"

// Keeps the save document in memory for the whole run and writes it under the stored key "Data".
// The first change after a quiet spell is written at once and opens a save window of saveDelay
// seconds; changes inside the window are written together once at its end. A change still waiting
// for its window is written when the system is disabled or destroyed (a quit, the end of the world).
class SaveLoadSystem : public engine::Behaviour {
 public:
  static constexpr std::string_view DataKey = "Data";
  // Where a stored value that cannot be read is kept, so that starting from defaults loses nothing.
  static constexpr std::string_view BadDataKey = "Data.bad";

  float saveDelay = 1.0f;
  float delay = 0.0f;
  bool needSave = false;
  std::unique_ptr<SaveLoadData> Data;

  template <class F>
  static void Describe(F& f) {
    f.Field("saveDelay", &SaveLoadSystem::saveDelay);
  }

  // The system that registered first; null when it is gone.
  static SaveLoadSystem* Instance() { return _instance.Get(); }
  static void ResetClassState() { _instance = nullptr; }
  ENGINE_CLASS_STATE(SaveLoadSystem, &SaveLoadSystem::ResetClassState, &SaveLoadSystem::ResetClassState);

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Debounced save request.
  void Save();
  // Writes the document at once and opens a new save window.
  void SaveData();
  // Number of writes of the document so far (for tools and tests).
  int WriteCount() const { return writeCount_; }

 private:
  void Load();
  void Write();
  void Flush();
  engine::Routine SaveTimer();

  static inline engine::Ref<SaveLoadSystem> _instance;
  int writeCount_ = 0;
};

// The static front of the live save system.
class SLS {
 public:
  // The live document; null without a save system.
  static SaveLoadData* Data();
  // An immediate write that bypasses the save window (after changing a list in place).
  static void Save();
};
