/*
 * Does the non-template work of reading, copying and writing described fields as JSON. Readers
 * push a step for each key or index they enter, and a problem is recorded with that path in the
 * shared error list while reading goes on, so one pass can report several. Struct values go
 * through field tables built once per type, whose entries call back into the codecs. References
 * wait as fixups until RunFixups, which needs the scope filled and the target fields still at
 * their addresses.
 */
#include "engine/scene/Fields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "engine/scene/GameObject.h"
#include "engine/scene/Type.h"

namespace engine {

std::string DataError::ToString() const {
  return file + ": " + path + ": " + message;
}

std::string ReadContext::Path() const {
  // Keys become .key and indexes [n]: the steps objects, 2, name give $.objects[2].name.
  std::string path = "$";
  for (const Step& step : steps_) {
    if (!step.isIndex) {
      path.append(1, '.').append(step.key);
      continue;
    }
    // Room for the 20 digits of the largest 64-bit index; to_chars writes no terminator, so the
    // end pointer bounds the append.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, step.index).ptr;
    path.append(1, '[').append(digits, end).append(1, ']');
  }
  return path;
}

void ReadContext::Error(std::string message) {
  errors_->push_back({file_, Path(), std::move(message)});
}

void ReadContext::RunFixups() {
  // fixups may add fixups (nested templates)
  for (size_t i = 0; i < fixups_.size(); ++i) {
    // Moved out first, because a fixup that calls Defer can reallocate fixups_ while it is
    // running.
    auto fn = std::move(fixups_[i]);
    fn();
  }
  fixups_.clear();
}

GameObject* ReadContext::FindObject(const std::string& id) const {
  if (!scope_) return nullptr;
  auto it = scope_->find(id);
  return it == scope_->end() ? nullptr : it->second;
}

std::string JsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

// Checks all n elements before writing any, so on failure out keeps its old values.
bool ReadFloats(const Json& j, float* out, size_t n, ReadContext& ctx, const char* what) {
  if (!j.is_array() || j.size() != n) {
    ctx.Error(std::string("expected ") + what + ", found " +
              (j.is_array() ? "a list of " + std::to_string(j.size()) : JsonTypeName(j)));
    return false;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) {
      ctx.Error(std::string("expected ") + what + " of numbers");
      return false;
    }
    // Compared as double, before the cast: 1e39 is a valid double but exceeds the float maximum of
    // about 3.4e38.
    if (!(std::fabs(j[i].get<double>()) <= std::numeric_limits<float>::max())) {
      PathScope p(ctx, i);
      ctx.Error("number " + j[i].dump() + " out of range");
      return false;
    }
  }
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(j[i].get<double>());
  return true;
}

void Codec<Color>::Read(const Json& j, Color& v, ReadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if (s.size() == 7 || s.size() == 9) {
      if (s[0] == '#') {
        float c[4] = {1, 1, 1, 1};
        bool ok = true;
        // Each pass takes one pair of digits: "#ff8000" gives 255, 128 and 0, so (1, 0.502, 0),
        // and alpha keeps its preset 1.
        for (size_t i = 0; i + 1 < s.size(); i += 2) {
          const int hi = hex(s[i + 1]), lo = i + 2 < s.size() ? hex(s[i + 2]) : -1;
          if (hi < 0 || lo < 0)
            ok = false;
          else
            c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (ok) {
          v = {c[0], c[1], c[2], c[3]};
          return;
        }
      }
    }
    ctx.Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
    return;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float c[4] = {1, 1, 1, 1};
    if (ReadFloats(j, c, j.size(), ctx, "a colour [r, g, b(, a)]")) v = {c[0], c[1], c[2], c[3]};
    return;
  }
  ctx.Error("expected a colour \"#rrggbb\" or [r, g, b, a], found " + JsonTypeName(j));
}

// Stores a list only once it is filled; map nodes never move, so references returned earlier stay
// valid as other types are added.
std::vector<FieldInfo>& StructFieldsCache(std::type_index type,
                                          const std::function<void(std::vector<FieldInfo>&)>& fill) {
  static std::map<std::type_index, std::vector<FieldInfo>> cache;
  auto it = cache.find(type);
  if (it != cache.end()) return it->second;
  std::vector<FieldInfo> fields;
  fill(fields);
  return cache.emplace(type, std::move(fields)).first->second;
}

// Fields missing from the JSON keep the value obj already has; an unknown key is an error, but the
// remaining keys are still read.
void ReadStruct(const Json& j, void* obj, const std::vector<FieldInfo>& fields, ReadContext& ctx,
                const std::string& typeName) {
  if (!j.is_object()) {
    ctx.Error("expected " + typeName + " (a JSON object), found " + JsonTypeName(j));
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* f = nullptr;
    for (const auto& fi : fields)
      if (fi.name == it.key()) f = &fi;
    PathScope p(ctx, it.key());
    if (!f) {
      ctx.Error("unknown field \"" + it.key() + "\"");
      continue;
    }
    f->read(it.value(), obj, ctx);
  }
}

// Both pointers must address the type the table was built for, since each entry casts them back
// from void.
void CopyStruct(const void* s, void* d, const std::vector<FieldInfo>& fields, CopyContext& ctx) {
  for (const auto& f : fields) f.copy(s, d, ctx);
}

Json WriteStruct(const void* obj, const std::vector<FieldInfo>& fields) {
  Json out = Json::object();
  for (const auto& f : fields) out[f.name] = f.write(obj);
  return out;
}

namespace fields_detail {
Transform* TransformOf(GameObject* go) {
  return &go->GetTransform();
}
GameObject* ObjectOf(Object* o) {
  if (auto* go = dynamic_cast<GameObject*>(o)) return go;
  if (auto* c = dynamic_cast<Component*>(o)) return &c->GetGameObject();
  return nullptr;
}
// Components already marked for destruction are passed over, so a reference can resolve to a later
// match in the list.
Component* FindComponent(GameObject* go, const std::function<bool(Component*)>& match) {
  for (const auto& c : go->Components())
    if (c->IsAlive() && match(c.get())) return c.get();
  return nullptr;
}
std::string ObjectIdName(Object* o) {
  GameObject* go = ObjectOf(o);
  return go ? go->Name() : std::string();
}
}  // namespace fields_detail

}  // namespace engine
