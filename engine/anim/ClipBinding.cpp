/*
 * Turns a clip's curve paths into handles on the objects they animate. Resolve rebuilds the whole
 * list, noting a failed lookup in missing and going on with the next curve. Stale then checks
 * those handles for objects destroyed since.
 */
#include "engine/anim/ClipBinding.h"

#include "engine/anim/AnimationTarget.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace engine {

void ClipBinding::Resolve(GameObject& root) {
  ++generation;
  missing = false;
  parts.clear();
  targets.clear();
  // Cleared first, so every part starts from its defaults; the check after the component search
  // relies on custom being -1.
  parts.resize(clip->curves.size());
  for (size_t i = 0; i < clip->curves.size(); ++i) {
    const AnimationClip::Curve& curve = clip->curves[i];
    Part& part = parts[i];
    part.curve = &curve;
    Transform* t = curve.path.empty() ? &root.GetTransform() : root.GetTransform().Find(curve.path);
    if (!t) {
      missing = true;
      if (!warned)
        Log::Warning("clip \"" + clip->name + "\" on \"" + root.Name() + "\": no part at path \"" +
                     curve.path + "\" (its \"" + curve.property + "\" curve is skipped)");
      continue;
    }
    part.transform = t;
    if (curve.kind != AnimatedProperty::Custom) continue;
    for (const auto& c : t->GetGameObject().Components()) {
      if (!c->IsAlive()) continue;
      auto* target = dynamic_cast<AnimationTarget*>(c.get());
      if (target && target->ApplyAnimated(curve.property, curve.values.data(), curve.width)) {
        // An index is stored because the elements of targets can move as it grows.
        part.custom = static_cast<int>(targets.size());
        targets.push_back({c.get(), target});
        break;
      }
    }
    if (part.custom < 0) {
      missing = true;
      if (!warned)
        Log::Warning("clip \"" + clip->name + "\" on \"" + root.Name() + "\": no component of \"" +
                     t->GetGameObject().Name() + "\" takes the property \"" + curve.property + "\"");
    }
  }
  // Set only after the loop, so the first pass with gaps logs each of them and later passes log
  // none.
  warned = warned || missing;
}

bool ClipBinding::Stale() const {
  for (const Part& p : parts)
    if (p.transform.IsDestroyed()) return true;
  for (const Target& t : targets)
    if (t.component.IsDestroyed()) return true;
  return false;
}

}  // namespace engine
