/*
 * Combines the canvas groups on an object and its ancestors, and lets animation set a group's
 * alpha. ForEachGroup walks up the parents, and the two static queries fold what it visits:
 * interaction by logical and, alpha by product.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// Calls fn for every enabled group on go and above it, nearest first, until one ignores its parents.
template <class Fn>
void ForEachGroup(const GameObject& go, Fn&& fn) {
  for (const Transform* t = &go.GetTransform(); t; t = t->Parent()) {
    bool stop = false;
    for (const auto& c : t->GetGameObject().Components()) {
      if (!c->HasUiRole(Component::kUiCanvasGroup)) continue;
      const auto* g = ComponentCast<CanvasGroup>(static_cast<const Component*>(c.get()));
      if (!g || !g->IsAlive() || !g->Enabled()) continue;
      fn(*g);
      // Other groups on the same object still count; only the climb to the parent stops.
      stop = stop || g->IgnoreParentGroups();
    }
    if (stop) return;
  }
}

}  // namespace

bool CanvasGroup::AllowsInteraction(const GameObject& go) {
  bool allowed = true;
  ForEachGroup(go, [&](const CanvasGroup& g) { allowed = allowed && g.Interactable(); });
  return allowed;
}

float CanvasGroup::CombinedAlpha(const GameObject& go) {
  // Two groups of 0.5 give 0.25; with no group the result is 1.
  float a = 1.0f;
  ForEachGroup(go, [&](const CanvasGroup& g) { a *= g.Alpha(); });
  return a;
}

bool CanvasGroup::ApplyAnimated(std::string_view property, const float* values, int count) {
  if ((property == "opacity" || property == "alpha") && count == 1) {
    SetAlpha(values[0]);
    return true;
  }
  return false;
}

}  // namespace engine
