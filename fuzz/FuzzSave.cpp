// The save document under "Data": any stored text is read or set aside with the defaults in use,
// never crashes, and a document that was read writes back to text that reads to the same document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/StoredSettings.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/persistence/SaveLoadData.h"
#include "game/persistence/SaveLoadSystem.h"

namespace {

void CheckDocument(std::string_view text) {
  SaveLoadData doc;  // values other than the defaults: a refused text must leave them as they are
  doc.Game.Level.Load(7);
  doc.Game.Coins.Load(-3);
  doc.Settings.SoundEnabled.Load(false);
  doc.TutorialData.Passed.Load({4, 2});
  const std::string before = doc.ToJson();
  std::string error;
  if (!doc.FromJson(text, &error)) {
    if (error.empty() || doc.ToJson() != before) __builtin_trap();
    return;
  }
  const std::string written = doc.ToJson();
  SaveLoadData again;
  if (!again.FromJson(written, &error) || again.ToJson() != written) __builtin_trap();
}

void CheckSystem(engine::World& world, std::string_view text) {
  engine::StoredSettings& settings = world.Settings();
  settings.DeleteAll();
  settings.SetString(SaveLoadSystem::DataKey, std::string(text));
  engine::GameObject* go = world.CreateObject("save");
  go->AddComponent<SaveLoadSystem>();
  SaveLoadData probe;
  const bool readable = text.empty() || probe.FromJson(text, nullptr);
  if (!SLS::Data()) __builtin_trap();
  // an unreadable document is kept aside unchanged; a readable one is not
  const bool keptAside = settings.HasKey(SaveLoadSystem::BadDataKey);
  if (keptAside == readable) __builtin_trap();
  if (keptAside && settings.GetString(SaveLoadSystem::BadDataKey) != text) __builtin_trap();
  if (readable && SLS::Data()->ToJson() != (text.empty() ? SaveLoadData().ToJson() : probe.ToJson()))
    __builtin_trap();
  world.DestroyImmediate(go);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::LogCapture quiet;
  static engine::World* world = new engine::World(engine::WorldConfig{});
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckDocument(text);
  CheckSystem(*world, text);
  return 0;
}
