#pragma once

#include <vector>

#include "engine/scene/Assets.h"
#include "engine/scene/Fields.h"

namespace engine {

class GameObject;
class Transform;
class World;
struct TypeInfo;

// Builds scene objects from data. An object entry:
//   {"id": "door", "name": "Door", "tag": "Untagged", "layer": "Default", "active": true,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//    "components": [{"type": "Camera", "enabled": true, "<field>": value, ...}],
//    "children": [ ...entries... ]}
// An instance of a template: {"template": "Unit", ...the same keys as overrides..., "overrides": [
//   {"path": "Body/Weapon", ...keys applied to that descendant...}]}. Components listed on an instance
// change the fields of the object's component of that type, or add one when it has none.
// References {"ref": "id"} name ids of the same file; a template's ids are its own.
// Built objects are staged (no hooks ran); World::Wake brings them to life.
class SceneLoader {
 public:
  static std::vector<GameObject*> BuildScene(World& world, const Json& doc, ReadContext& ctx);
  static GameObject* BuildObject(World& world, const Json& desc, Transform* parent, ReadContext& ctx);
  // Builds a template with its own id scope and resolves its references.
  static GameObject* BuildTemplate(World& world, const Template& tmpl, Transform* parent,
                                   std::vector<DataError>& errors);
  // Reads the fields of one component entry into c.
  static void ReadComponent(const Json& desc, Component& c, const TypeInfo& type, ReadContext& ctx);

 private:
  static GameObject* BuildPlain(World& world, const Json& desc, Transform* parent, ReadContext& ctx,
                                int depth);
  static GameObject* BuildAny(World& world, const Json& desc, Transform* parent, ReadContext& ctx, int depth);
  static GameObject* BuildInstance(World& world, const Json& desc, Transform* parent, ReadContext& ctx,
                                   int depth);
  // overrideEntry: desc is an entry of "overrides", whose "path" and "childrenMode" were read already
  static void ApplyCommonKeys(World& world, const Json& desc, GameObject& go, ReadContext& ctx, bool instance,
                              int depth, bool overrideEntry = false);
};

}  // namespace engine
