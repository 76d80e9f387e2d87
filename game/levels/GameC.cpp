/*
 * Drives the level loop purely through events: it loads no content itself, and listeners act on
 * the level number they are given. Start waits a frame, announces initialisation and starts the
 * first level. NextLevel and RestartLevel unload, then load again.
 */
#include "game/levels/GameC.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "game/core/SaturatingInt.h"
#include "game/persistence/SaveLoadSystem.h"

void GameC::ResetClassState() {
  _instance = nullptr;
  OnInitComplite.Clear();
  OnLevelStart.Clear();
  OnLevelEnd.Clear();
  OnLevelUnload.Clear();
  _unsavedLevel.Load(0);
  _warnedNoSave = false;
}

StoredValue<int>& GameC::LevelValue() {
  if (SaveLoadData* data = SLS::Data()) return data->Game.Level;
  if (!_warnedNoSave) {
    _warnedNoSave = true;
    engine::Log::Error("GameC: there is no SaveLoadSystem in the scene; the level counter is not saved");
  }
  return _unsavedLevel;
}

int GameC::Level() {
  return LevelValue().Value();
}

void GameC::SetLevel(int level) {
  LevelValue().SetValue(level);
}

void GameC::Awake() {
  if (!_instance) _instance = this;
  MainCamera = engine::Camera::Main(GetWorld());
}

void GameC::Start() {
  GetWorld().GetTime().targetFrameRate = 60;
  StartRoutine(InitAfterFrame());
}

engine::Routine GameC::InitAfterFrame() {
  // The wait lets other objects of the scene subscribe in their own Start before the first events
  // go out.
  co_await engine::NextFrame{};
  OnInitComplite.Invoke();
  LoadLevel();
}

void GameC::LoadLevel() {
  OnLevelStart.Invoke(Level());
}

void GameC::UnloadLevel(bool nextLvl) {
  // The counter rises before OnLevelUnload, so its listeners already read the new number: leaving
  // level 4, they see 5.
  if (nextLvl) SetLevel(saturating::Add(Level(), 1));
  OnLevelUnload.Invoke();
}

void GameC::NextLevel() {
  UnloadLevel(true);
  LoadLevel();
}

void GameC::RestartLevel() {
  UnloadLevel(false);
  LoadLevel();
}

void GameC::LevelEnd(bool) {}
