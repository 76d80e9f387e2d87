/*
 * Turns JSON descriptions of scenes and templates into game objects in a world. Every entry passes
 * through BuildAny, which checks the nesting and hands it to BuildPlain or, if it has a "template"
 * key, to BuildInstance; both finish in ApplyCommonKeys, which calls BuildAny again for children.
 * Problems are added to the ReadContext and the build goes on with what is left. BuildTemplate and
 * BuildInstance give a template its own id scope and run its fixups once its tree is built;
 * BuildScene and BuildObject work in the caller's context and run none themselves.
 */
#include "engine/scene/SceneLoader.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/Project.h"
#include "engine/scene/Type.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
// Counts templates within templates, not children: from depth 0, instances at depths 0 to 15 are
// built and one at depth 16 is refused. This is what ends a template that contains itself.
constexpr int kMaxTemplateDepth = 16;
// objects inside objects, counted through template instances too
constexpr int kMaxObjectDepth = 100;

// Integers become their decimal text, so 7 and "7" are the same id. On failure id is left
// unchanged.
bool IdOf(const Json& v, std::string& id, ReadContext& ctx) {
  if (v.is_string())
    id = v.get<std::string>();
  else if (v.is_number_integer())
    id = std::to_string(v.get<int64_t>());
  else {
    ctx.Error("an id is a string or an integer, found " + JsonTypeName(v));
    return false;
  }
  return true;
}
}  // namespace

std::vector<GameObject*> SceneLoader::BuildScene(World& world, const Json& doc, ReadContext& ctx) {
  std::vector<GameObject*> roots;
  if (!doc.is_object()) {
    ctx.Error("a scene is a JSON object with \"objects\"");
    return roots;
  }
  // An unknown key is reported but does not stop the objects from being built.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects" && it.key() != "comment") {
      PathScope p(ctx, it.key());
      ctx.Error("unknown key \"" + it.key() + "\"");
    }
  // A scene without "objects" is an empty scene, not an error.
  if (!doc.contains("objects")) return roots;
  const Json& objects = doc["objects"];
  PathScope p(ctx, "objects");
  if (!objects.is_array()) {
    ctx.Error("expected a list of objects");
    return roots;
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    PathScope pi(ctx, i);
    // An entry that could not be built has reported its error already; it is left out, so the list
    // holds no nulls and the entries after it are still built.
    if (GameObject* go = BuildAny(world, objects[i], nullptr, ctx, 0)) roots.push_back(go);
  }
  return roots;
}

GameObject* SceneLoader::BuildObject(World& world, const Json& desc, Transform* parent, ReadContext& ctx) {
  return BuildAny(world, desc, parent, ctx, 0);
}

GameObject* SceneLoader::BuildAny(World& world, const Json& desc, Transform* parent, ReadContext& ctx,
                                  int depth) {
  if (!desc.is_object()) {
    ctx.Error("expected an object entry, found " + JsonTypeName(desc));
    return nullptr;
  }
  // The count is 0 at the outermost entry, so 100 levels pass and the 101st is refused. A template
  // instance takes two levels, one for its entry and one for the template's root.
  if (ctx.nesting >= kMaxObjectDepth) {
    ctx.Error("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    return nullptr;
  }
  // Restores the count on every way out, so siblings start from the same level.
  struct Nest {
    int& n;
    explicit Nest(int& v) : n(v) { ++n; }
    ~Nest() { --n; }
  } nest(ctx.nesting);
  // The key's presence decides, whatever its value; BuildInstance reports one that is not a
  // string.
  if (desc.contains("template")) return BuildInstance(world, desc, parent, ctx, depth);
  return BuildPlain(world, desc, parent, ctx, depth);
}

GameObject* SceneLoader::BuildTemplate(World& world, const Template& tmpl, Transform* parent,
                                       std::vector<DataError>& errors) {
  ReadContext ctx(tmpl.file, errors, &world.GetAssets());
  ReadContext::Scope scope;
  ctx.SetScope(&scope);
  // Depth starts at 1 because this template is itself the first level.
  GameObject* go = BuildAny(world, tmpl.Root(), parent, ctx, 1);
  // Only now has the whole tree put its ids into the scope, so a reference may name an object that
  // comes later in the file.
  ctx.RunFixups();
  return go;
}

// Builds the template's tree under parent first, then applies the entry's own keys to its root, so
// the entry wins over the template. Returns null, with the error reported, when the template
// cannot be had.
GameObject* SceneLoader::BuildInstance(World& world, const Json& desc, Transform* parent, ReadContext& ctx,
                                       int depth) {
  const Json& nameJson = desc["template"];
  std::string name;
  {
    PathScope p(ctx, "template");
    if (!nameJson.is_string()) {
      ctx.Error("expected a template name");
      return nullptr;
    }
    name = nameJson.get<std::string>();
    if (json_file::HoldsNul(name)) {
      ctx.Error("a template name cannot hold a NUL character");
      return nullptr;
    }
    if (depth >= kMaxTemplateDepth) {
      ctx.Error("templates nested too deep at \"" + name + "\" (does a template contain itself?)");
      return nullptr;
    }
  }
  // Get may add the loading errors itself; the count tells whether it did, so that a message is
  // added below only when it stayed silent.
  const size_t before = ctx.ErrorCount();
  auto tmpl = world.GetAssets().Get<Template>(name, &ctx.Errors());
  if (!tmpl) {
    if (ctx.ErrorCount() == before) {
      PathScope p(ctx, "template");
      if (world.GetAssets().HasFailed<Template>(name))
        ctx.Error("cannot load templates asset \"" + name + "\" (see its first error)");
      else
        ctx.Error("unknown template \"" + name + "\"");
    }
    return nullptr;
  }
  // the template's own ids and references live in their own scope
  ReadContext tctx(tmpl->file, ctx.Errors(), ctx.GetAssets());
  ReadContext::Scope tscope;
  tctx.SetScope(&tscope);
  // The new context has a count of its own; carrying the level over keeps the object limit in
  // force across templates.
  tctx.nesting = ctx.nesting;
  // Both contexts write to one error list, so the difference also covers the fixups and any
  // templates nested in this one: a bad inner template marks the outer one as failed too. The
  // object built this time is still used.
  const size_t beforeBuild = ctx.ErrorCount();
  GameObject* go = BuildAny(world, tmpl->Root(), parent, tctx, depth + 1);
  tctx.RunFixups();
  // a template whose data is bad is reported once; later uses only say that it cannot be loaded
  if (ctx.ErrorCount() > beforeBuild) world.GetAssets().MarkFailed<Template>(name);
  if (!go) return nullptr;
  // Uses the outer context: an "id" here goes into the scope of the file that holds the entry, so
  // that file can refer to the instance, and errors name that file.
  ApplyCommonKeys(world, desc, *go, ctx, true, depth);
  return go;
}

GameObject* SceneLoader::BuildPlain(World& world, const Json& desc, Transform* parent, ReadContext& ctx,
                                    int depth) {
  std::string name = "GameObject";
  // The name is only looked up here because the object is created with it; ApplyCommonKeys reads
  // the key again and puts a value of the wrong type through the codec.
  if (desc.contains("name") && desc["name"].is_string()) name = desc["name"].get<std::string>();
  GameObject* go = world.CreateStagedObject(std::move(name), parent);
  ApplyCommonKeys(world, desc, *go, ctx, false, depth);
  return go;
}

// Only the keys present are read, so an instance's entry changes the fields it names and leaves
// the others as the template set them.
void SceneLoader::ReadComponent(const Json& desc, Component& c, const TypeInfo& type, ReadContext& ctx) {
  void* raw = type.raw(&c);
  for (auto it = desc.begin(); it != desc.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type") continue;
    PathScope p(ctx, key);
    if (key == "enabled") {
      bool enabled = true;
      Codec<bool>::Read(it.value(), enabled, ctx);
      // The flag belongs to Behaviour; for a component of another kind the key is an error.
      if (auto* b = dynamic_cast<Behaviour*>(&c))
        b->SetEnabled(enabled);
      else
        ctx.Error("component " + type.name + " has no enabled flag");
      continue;
    }
    const FieldInfo* f = type.FindField(key);
    if (!f) {
      ctx.Error("unknown field \"" + key + "\" of component " + type.name);
      continue;
    }
    f->read(it.value(), raw, ctx);
  }
}

// Serves three kinds of entry: a plain object (instance false), a template instance (instance
// true) and one item of an instance's "overrides" (overrideEntry true as well), whose own "path"
// and "childrenMode" were handled by the caller.
void SceneLoader::ApplyCommonKeys(World& world, const Json& desc, GameObject& go, ReadContext& ctx,
                                  bool instance, int depth, bool overrideEntry) {
  Project& project = world.GetProject();
  Transform& t = go.GetTransform();
  for (auto it = desc.begin(); it != desc.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    if (key == "template" && instance) continue;
    if (key == "comment") continue;
    if (overrideEntry && (key == "path" || key == "childrenMode")) continue;
    PathScope p(ctx, key);
    if (key == "id") {
      std::string id;
      if (!IdOf(v, id, ctx)) continue;
      // Without a scope the id is checked for its type but not kept. With a duplicate, the first
      // object keeps the id.
      if (auto* scope = ctx.GetScope()) {
        if (scope->count(id))
          ctx.Error("duplicate id \"" + id + "\"");
        else
          (*scope)[id] = &go;
      }
    } else if (key == "name") {
      std::string name;
      Codec<std::string>::Read(v, name, ctx);
      go.SetName(name);
    } else if (key == "tag") {
      std::string tag;
      Codec<std::string>::Read(v, tag, ctx);
      if (!project.HasTag(tag))
        ctx.Error("unknown tag \"" + tag + "\" (add it to project.json)");
      else
        go.SetTag(tag);
    } else if (key == "layer") {
      // Stays -1 when the value is refused, and the object then keeps the layer it had.
      int layer = -1;
      if (v.is_string()) {
        layer = project.LayerFromName(v.get<std::string>());
        if (layer < 0) ctx.Error("unknown layer \"" + v.get<std::string>() + "\"");
      } else if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() < 32) {
        // The range was checked on the 64-bit value; narrowing first would let 4294967296 pass as
        // layer 0.
        layer = static_cast<int>(v.get<int64_t>());
      } else {
        ctx.Error("expected a layer name or a number 0 to 31");
      }
      if (layer >= 0) go.SetLayer(layer);
    } else if (key == "active") {
      bool active = true;
      Codec<bool>::Read(v, active, ctx);
      go.SetActive(active);
    } else if (key == "position") {
      // Reading starts from the current value, here and for rotation and scale, so whatever the
      // codec does not write stays as it was.
      Vec3 pos = t.LocalPosition();
      Codec<Vec3>::Read(v, pos, ctx);
      t.SetLocalPosition(pos);
    } else if (key == "rotation") {
      Quat q = t.LocalRotation();
      Codec<Quat>::Read(v, q, ctx);
      t.SetLocalRotation(q);
    } else if (key == "scale") {
      Vec3 s = t.LocalScale();
      Codec<Vec3>::Read(v, s, ctx);
      t.SetLocalScale(s);
    } else if (key == "components") {
      if (!v.is_array()) {
        ctx.Error("expected a list of components");
        continue;
      }
      for (size_t i = 0; i < v.size(); ++i) {
        PathScope pi(ctx, i);
        const Json& cdesc = v[i];
        if (!cdesc.is_object() || !cdesc.contains("type") || !cdesc["type"].is_string()) {
          ctx.Error("a component is an object with a \"type\"");
          continue;
        }
        const std::string typeName = cdesc["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::Get().Find(typeName);
        if (!type) {
          PathScope pt(ctx, "type");
          ctx.Error("unknown component type \"" + typeName + "\"");
          continue;
        }
        Component* c = nullptr;
        // On an instance or override, an entry changes the first component of exactly this type
        // and adds one only when there is none. On a plain object each entry adds a component.
        if (instance)
          for (const auto& existing : go.Components())
            if (existing->Type() == type) {
              c = existing.get();
              break;
            }
        if (!c) c = go.AddComponent(*type);
        ReadComponent(cdesc, *c, *type, ctx);
      }
    } else if (key == "children") {
      if (!v.is_array()) {
        ctx.Error("expected a list of children");
        continue;
      }
      for (size_t i = 0; i < v.size(); ++i) {
        PathScope pi(ctx, i);
        // The depth is passed on unchanged, since a child is not a further template level. The
        // result is not needed: the child is attached through its parent, and a failure has been
        // reported.
        BuildAny(world, v[i], &t, ctx, depth);
      }
    } else if (key == "overrides" && instance) {
      if (!v.is_array()) {
        ctx.Error("expected a list of overrides");
        continue;
      }
      for (size_t i = 0; i < v.size(); ++i) {
        PathScope pi(ctx, i);
        const Json& o = v[i];
        if (!o.is_object() || !o.contains("path") || !o["path"].is_string()) {
          ctx.Error("an override is an object with a \"path\" to a descendant");
          continue;
        }
        const std::string path = o["path"].get<std::string>();
        // An empty path means the object that carries the overrides, the instance's root.
        Transform* target = path.empty() ? &t : t.Find(path);
        if (!target) {
          PathScope pp(ctx, "path");
          ctx.Error("the template has no object at \"" + path + "\"");
          continue;
        }
        // "childrenMode" says what the override's children do to the template's own: "add" (beside
        // them, the default) or "replace" (the template's children go first)
        if (const auto m = o.find("childrenMode"); m != o.end()) {
          PathScope pm(ctx, "childrenMode");
          const Json& mode = *m;
          if (!mode.is_string() || (mode != "add" && mode != "replace")) {
            ctx.Error("expected \"add\" or \"replace\"");
          } else if (mode == "replace") {
            // A copy, so that destroying children cannot disturb the loop. It must run before the
            // override's keys are applied below, or the children they add would be destroyed as
            // well.
            const std::vector<Transform*> old = target->Children();
            for (Transform* child : old) world.DestroyImmediate(&child->GetGameObject());
          }
        }
        // the override's other keys apply to the target ("path" and "childrenMode" are skipped there)
        ApplyCommonKeys(world, o, target->GetGameObject(), ctx, true, depth, true);
      }
    } else {
      // "overrides" on a plain object ends up here too, since it is accepted only with a template.
      ctx.Error("unknown key \"" + key + "\"");
    }
  }
}

}  // namespace engine
