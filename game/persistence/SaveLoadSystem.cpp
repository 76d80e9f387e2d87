/*
 * Loads the save document when the object awakes and limits how often it is written back. A
 * changed StoredValue reaches Save through RequestSave; Save either writes or sets needSave,
 * depending on delay. SaveTimer counts delay down and writes once more if needSave was set
 * meanwhile.
 */
#include "game/persistence/SaveLoadSystem.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/platform/StoredSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

void persistence_detail::RequestSave() {
  if (SaveLoadSystem* s = SaveLoadSystem::Instance()) s->Save();
}

void SaveLoadSystem::Awake() {
  if (!_instance) _instance = this;
  Load();
  // Only a root object is kept across scenes from here; a child depends on its parent.
  if (!GetTransform().Parent()) GetWorld().DontDestroyOnLoad(GetGameObject());
}

void SaveLoadSystem::Load() {
  engine::StoredSettings& settings = GetWorld().Settings();
  auto data = std::make_unique<SaveLoadData>();
  const auto type = settings.TypeOf(DataKey);
  std::string bad;
  std::string reason;
  if (type && *type != engine::StoredSettings::Type::String) {
    bad = type == engine::StoredSettings::Type::Int
              ? std::to_string(settings.GetInt(DataKey))
              : engine::StoredSettings::FormatValue(settings.GetFloat(DataKey));
    reason = std::string("it is stored as ") + engine::StoredSettings::TypeName(*type) + ", not as text";
  } else if (type) {
    const std::string text = settings.GetString(DataKey);
    // Empty text counts as no save: defaults, without a warning.
    if (!text.empty() && !data->FromJson(text, &reason)) bad = text;
  }
  if (!reason.empty()) {
    // Kept under a second key because the next save overwrites DataKey.
    settings.SetString(BadDataKey, bad);
    engine::Log::Warning("The save document under \"" + std::string(DataKey) + "\" cannot be read (" +
                         reason + "); it was kept under \"" + std::string(BadDataKey) +
                         "\" and the defaults are used");
  }
  Data = std::move(data);
}

void SaveLoadSystem::Save() {
  if (delay > 0) {
    needSave = true;
    return;
  }
  SaveData();
}

void SaveLoadSystem::SaveData() {
  if (!Data) return;
  Write();
  StartRoutine(SaveTimer());
}

void SaveLoadSystem::Write() {
  GetWorld().Settings().SetString(DataKey, Data->ToJson());
  needSave = false;
  ++writeCount_;
}

// With saveDelay 1, changes at 0, 0.3 and 0.6 s give a write at 0 and one at about 1 s, which
// opens a new window.
engine::Routine SaveLoadSystem::SaveTimer() {
  delay = saveDelay;
  while (delay > 0) {
    co_await engine::NextFrame{};
    delay -= GetWorld().GetTime().deltaTime;
  }
  delay = 0;
  if (needSave) SaveData();
}

// Runs on disable and again on destroy; Write clears needSave, so the second call does not write
// again.
void SaveLoadSystem::Flush() {
  // the timer stops with the object: close its window, and write what waits for it
  delay = 0;
  if (needSave && Data) Write();
}

void SaveLoadSystem::OnDisable() {
  Flush();
}

void SaveLoadSystem::OnDestroy() {
  Flush();
}

SaveLoadData* SLS::Data() {
  SaveLoadSystem* s = SaveLoadSystem::Instance();
  return s ? s->Data.get() : nullptr;
}

void SLS::Save() {
  if (SaveLoadSystem* s = SaveLoadSystem::Instance())
    s->SaveData();
  else
    engine::Log::Error("SLS.Save: there is no SaveLoadSystem in the scene");
}
