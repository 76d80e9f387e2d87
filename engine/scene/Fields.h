#pragma once

// Field codecs: how each kind of field value is read from data, copied and written back.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace engine {

using Json = nlohmann::json;
struct FieldInfo;
class GameObject;
class Transform;
class Component;
class Assets;

// One problem found in a data file: the file, the JSON path inside it and what is wrong.
struct DataError {
  std::string file;
  std::string path;
  std::string message;
  std::string ToString() const;
};

// State of reading one data file (a scene, a template, an asset): where we are, what went wrong,
// and the object ids for references, resolved once every object of the file exists.
class ReadContext {
 public:
  ReadContext(std::string file, std::vector<DataError>& errors, Assets* assets = nullptr)
      : file_(std::move(file)), errors_(&errors), assets_(assets) {}

  // The key must stay alive until its Pop (PathScope keeps it for its scope): the path is noted step by
  // step and spelled out only when it is asked for (an error, a reference read).
  void Push(std::string_view key) { steps_.push_back({key, 0, false}); }
  void Push(size_t index) { steps_.push_back({{}, index, true}); }
  void Pop() { steps_.pop_back(); }
  std::string Path() const;
  const std::string& File() const { return file_; }
  void Error(std::string message);
  size_t ErrorCount() const { return errors_->size(); }
  std::vector<DataError>& Errors() { return *errors_; }
  Assets* GetAssets() const { return assets_; }

  // Object ids of the current file scope. Templates instanced inside a scene get their own scope.
  using Scope = std::unordered_map<std::string, GameObject*>;
  void SetScope(Scope* scope) { scope_ = scope; }
  Scope* GetScope() const { return scope_; }
  // Runs after every object of the file exists (references are resolved there).
  void Defer(std::function<void()> fixup) { fixups_.push_back(std::move(fixup)); }
  void RunFixups();
  GameObject* FindObject(const std::string& id) const;

  // Dry runs check data without building the live scene (no references are resolved then).
  bool dryRun = false;
  // How many objects deep the reader is (it refuses trees deeper than it can build).
  int nesting = 0;

 private:
  std::string file_;
  struct Step {
    std::string_view key;
    size_t index;
    bool isIndex;
  };
  std::vector<Step> steps_;  // the JSON path so far below "$"
  std::vector<DataError>* errors_;
  Assets* assets_;
  Scope* scope_ = nullptr;
  std::vector<std::function<void()>> fixups_;
};

// RAII: ctx.Push(key) now, Pop at scope end (the key, a document's or a literal, outlives the scope).
class PathScope {
 public:
  PathScope(ReadContext& ctx, std::string_view key) : ctx_(ctx) { ctx_.Push(key); }
  PathScope(ReadContext& ctx, size_t index) : ctx_(ctx) { ctx_.Push(index); }
  ~PathScope() { ctx_.Pop(); }
  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;

 private:
  ReadContext& ctx_;
};

// Maps objects of a copied tree onto their copies, so references inside a copy point into the copy.
class CopyContext {
 public:
  std::unordered_map<const Object*, Object*> map;
  Object* Remap(Object* original) const {
    auto it = map.find(original);
    return it == map.end() ? original : it->second;
  }
};

// Helpers that need the scene types, kept out of the templates.
namespace fields_detail {
Transform* TransformOf(GameObject* go);
GameObject* ObjectOf(Object* o);  // a GameObject, or the object of a component
Component* FindComponent(GameObject* go, const std::function<bool(Component*)>& match);
std::string ObjectIdName(Object* o);
}  // namespace fields_detail

// ---- codecs ------------------------------------------------------------------------------------

template <class V, class Enable = void>
struct Codec;  // Read(const Json&, V&, ReadContext&), Copy(const V&, V&, CopyContext&), Write, Name

template <class T, class = void>
struct HasDescribe : std::false_type {};
template <class T>
struct HasDescribe<T, std::void_t<decltype(&T::template Describe<int>)>> : std::true_type {};

// Enum names for data files: specialise with `static constexpr std::array<const char*, N> names`
// (index = value) to allow names besides numbers.
template <class E>
struct EnumNames {
  static constexpr std::array<const char*, 0> names{};
};

// Collects the fields of type T.
template <class T>
class Fields {
 public:
  explicit Fields(std::vector<FieldInfo>& out) : out_(out) {}

  template <class C, class V>
  Fields& Field(std::string name, V C::*member);

 private:
  std::vector<FieldInfo>& out_;
};

std::string JsonTypeName(const Json& j);

template <>
struct Codec<bool> {
  static std::string Name() { return "bool"; }
  static void Read(const Json& j, bool& v, ReadContext& ctx) {
    if (j.is_boolean())
      v = j.get<bool>();
    else if (j.is_number_integer() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1))
      v = j.get<int64_t>() == 1;
    else
      ctx.Error("expected a bool, found " + JsonTypeName(j));
  }
  static void Copy(const bool& s, bool& d, CopyContext&) { d = s; }
  static Json Write(const bool& v) { return v; }
};

template <class V>
struct Codec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
  static std::string Name() { return "int"; }
  static void Read(const Json& j, V& v, ReadContext& ctx) {
    constexpr auto lo = static_cast<double>(std::numeric_limits<V>::lowest());
    constexpr auto hi = static_cast<double>(std::numeric_limits<V>::max());
    if (j.is_number_unsigned()) {
      if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<V>::max()))
        ctx.Error("integer " + j.dump() + " out of range");
      else
        v = static_cast<V>(j.get<uint64_t>());
    } else if (j.is_number_integer()) {
      const int64_t n = j.get<int64_t>();
      if (static_cast<double>(n) < lo || static_cast<double>(n) > hi || (std::is_unsigned_v<V> && n < 0))
        ctx.Error("integer " + j.dump() + " out of range");
      else
        v = static_cast<V>(n);
    } else if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>()) {
      const double d = j.get<double>();
      if (!(d >= lo && d < hi + 1.0))
        ctx.Error("integer " + j.dump() + " out of range");
      else
        v = static_cast<V>(d);
    } else {
      ctx.Error("expected an integer, found " + JsonTypeName(j));
    }
  }
  static void Copy(const V& s, V& d, CopyContext&) { d = s; }
  static Json Write(const V& v) { return v; }
};

template <class V>
struct Codec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
  static std::string Name() { return "float"; }
  static void Read(const Json& j, V& v, ReadContext& ctx) {
    if (!j.is_number())
      ctx.Error("expected a number, found " + JsonTypeName(j));
    else if (const double d = j.get<double>(); !(std::fabs(d) <= std::numeric_limits<V>::max()))
      ctx.Error("number " + j.dump() + " out of range");
    else
      v = static_cast<V>(d);
  }
  static void Copy(const V& s, V& d, CopyContext&) { d = s; }
  static Json Write(const V& v) { return v; }
};

template <>
struct Codec<std::string> {
  static std::string Name() { return "string"; }
  static void Read(const Json& j, std::string& v, ReadContext& ctx) {
    if (j.is_string())
      v = j.get<std::string>();
    else
      ctx.Error("expected a string, found " + JsonTypeName(j));
  }
  static void Copy(const std::string& s, std::string& d, CopyContext&) { d = s; }
  static Json Write(const std::string& v) { return v; }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string Name() { return "enum"; }
  static void Read(const Json& j, E& v, ReadContext& ctx) {
    const auto& names = EnumNames<E>::names;
    if (j.is_number_integer()) {
      const int64_t n = j.get<int64_t>();
      if (!names.empty() && (n < 0 || n >= static_cast<int64_t>(names.size())))
        ctx.Error("enum value " + std::to_string(n) + " out of range");
      else
        v = static_cast<E>(n);
      return;
    }
    if (j.is_string()) {
      const std::string s = j.get<std::string>();
      for (size_t i = 0; i < names.size(); ++i)
        if (s == names[i]) {
          v = static_cast<E>(i);
          return;
        }
      std::string known;
      for (const char* n : names) known += std::string(known.empty() ? "" : ", ") + n;
      ctx.Error("unknown enum name \"" + s + "\"" + (known.empty() ? "" : " (known: " + known + ")"));
      return;
    }
    ctx.Error("expected an enum name or number, found " + JsonTypeName(j));
  }
  static void Copy(const E& s, E& d, CopyContext&) { d = s; }
  static Json Write(const E& v) {
    const auto& names = EnumNames<E>::names;
    const auto n = static_cast<size_t>(v);
    if (n < names.size()) return names[n];
    return static_cast<int64_t>(v);
  }
};

bool ReadFloats(const Json& j, float* out, size_t n, ReadContext& ctx, const char* what);

template <>
struct Codec<Vec2> {
  static std::string Name() { return "vec2"; }
  static void Read(const Json& j, Vec2& v, ReadContext& ctx) { ReadFloats(j, &v.x, 2, ctx, "[x, y]"); }
  static void Copy(const Vec2& s, Vec2& d, CopyContext&) { d = s; }
  static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
};
template <>
struct Codec<Vec3> {
  static std::string Name() { return "vec3"; }
  static void Read(const Json& j, Vec3& v, ReadContext& ctx) { ReadFloats(j, &v.x, 3, ctx, "[x, y, z]"); }
  static void Copy(const Vec3& s, Vec3& d, CopyContext&) { d = s; }
  static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct Codec<Vec4> {
  static std::string Name() { return "vec4"; }
  static void Read(const Json& j, Vec4& v, ReadContext& ctx) { ReadFloats(j, &v.x, 4, ctx, "[x, y, z, w]"); }
  static void Copy(const Vec4& s, Vec4& d, CopyContext&) { d = s; }
  static Json Write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations are written as Euler angles in degrees.
template <>
struct Codec<Quat> {
  static std::string Name() { return "rotation"; }
  static void Read(const Json& j, Quat& v, ReadContext& ctx) {
    Vec3 e(0);
    if (ReadFloats(j, &e.x, 3, ctx, "Euler angles [x, y, z]")) v = math::EulerToQuat(e);
  }
  static void Copy(const Quat& s, Quat& d, CopyContext&) { d = s; }
  static Json Write(const Quat& v) { return Codec<Vec3>::Write(math::QuatToEuler(v)); }
};
// Colours: "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a] in 0..1.
template <>
struct Codec<Color> {
  static std::string Name() { return "colour"; }
  static void Read(const Json& j, Color& v, ReadContext& ctx);
  static void Copy(const Color& s, Color& d, CopyContext&) { d = s; }
  static Json Write(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
};

template <class V>
struct Codec<std::vector<V>> {
  static std::string Name() { return "list of " + Codec<V>::Name(); }
  static void Read(const Json& j, std::vector<V>& v, ReadContext& ctx) {
    if (!j.is_array()) {
      ctx.Error("expected a list, found " + JsonTypeName(j));
      return;
    }
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      PathScope p(ctx, i);
      Codec<V>::Read(j[i], v[i], ctx);
    }
  }
  static void Copy(const std::vector<V>& s, std::vector<V>& d, CopyContext& ctx) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) Codec<V>::Copy(s[i], d[i], ctx);
  }
  static Json Write(const std::vector<V>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(Codec<V>::Write(e));
    return a;
  }
};

// References to scene objects or components: {"ref": "id"} (an id of the same file) or null.
// A component reference resolves to the first component of the field's type on that object.
template <class T>
struct Codec<Ref<T>> {
  static std::string Name() { return "reference"; }
  static void Read(const Json& j, Ref<T>& v, ReadContext& ctx) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
      ctx.Error("expected a reference {\"ref\": \"id\"} or null, found " + JsonTypeName(j));
      return;
    }
    const std::string id = j["ref"].get<std::string>();
    if (ctx.dryRun) {
      if (ctx.GetScope() && !ctx.GetScope()->count(id))
        ctx.Error("reference to unknown object id \"" + id + "\"");
      return;
    }
    ReadContext* c = &ctx;
    const std::string path = ctx.Path();
    Ref<T>* target = &v;
    ctx.Defer([c, id, path, target] {
      GameObject* go = c->FindObject(id);
      if (!go) {
        c->Errors().push_back({c->File(), path, "reference to unknown object id \"" + id + "\""});
        return;
      }
      if constexpr (std::is_same_v<T, GameObject>) {
        *target = go;
      } else if constexpr (std::is_same_v<T, Transform>) {
        *target = fields_detail::TransformOf(go);
      } else {
        Component* found =
            fields_detail::FindComponent(go, [](Component* cc) { return dynamic_cast<T*>(cc) != nullptr; });
        if (!found) {
          c->Errors().push_back(
              {c->File(), path, "object \"" + id + "\" has no component of the referenced type"});
          return;
        }
        *target = dynamic_cast<T*>(found);
      }
    });
  }
  static void Copy(const Ref<T>& s, Ref<T>& d, CopyContext& ctx) {
    T* original = s.Get();
    if (!original) {
      d = nullptr;
      return;
    }
    d = static_cast<T*>(ctx.Remap(original));
  }
  static Json Write(const Ref<T>& v) {
    if (!v) return nullptr;
    return Json{{"ref", fields_detail::ObjectIdName(v.Get())}};
  }
};

// Plain data structs with their own Describe (a camera pose, a curve key) are read as JSON objects.
std::vector<FieldInfo>& StructFieldsCache(std::type_index type,
                                          const std::function<void(std::vector<FieldInfo>&)>& fill);
void ReadStruct(const Json& j, void* obj, const std::vector<FieldInfo>& fields, ReadContext& ctx,
                const std::string& typeName);
void CopyStruct(const void* s, void* d, const std::vector<FieldInfo>& fields, CopyContext& ctx);
Json WriteStruct(const void* obj, const std::vector<FieldInfo>& fields);

template <class S>
struct Codec<S, std::enable_if_t<HasDescribe<S>::value && !std::is_base_of_v<Object, S>>> {
  static const std::vector<FieldInfo>& Info() {
    return StructFieldsCache(std::type_index(typeid(S)), [](std::vector<FieldInfo>& out) {
      Fields<S> f(out);
      S::Describe(f);
    });
  }
  static std::string Name() { return "object"; }
  static void Read(const Json& j, S& v, ReadContext& ctx) { ReadStruct(j, &v, Info(), ctx, "object"); }
  static void Copy(const S& s, S& d, CopyContext& ctx) {
    d = s;
    CopyStruct(&s, &d, Info(), ctx);
  }
  static Json Write(const S& v) { return WriteStruct(&v, Info()); }
};

}  // namespace engine

#include "engine/scene/Type.h"

namespace engine {

template <class T>
template <class C, class V>
Fields<T>& Fields<T>::Field(std::string name, V C::*member) {
  static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>, "member of another class");
  V T::*m = member;
  FieldInfo info;
  info.name = std::move(name);
  info.typeName = Codec<V>::Name();
  info.read = [m](const Json& j, void* obj, ReadContext& ctx) {
    Codec<V>::Read(j, static_cast<T*>(obj)->*m, ctx);
  };
  info.copy = [m](const void* s, void* d, CopyContext& ctx) {
    Codec<V>::Copy(static_cast<const T*>(s)->*m, static_cast<T*>(d)->*m, ctx);
  };
  info.write = [m](const void* obj) { return Codec<V>::Write(static_cast<const T*>(obj)->*m); };
  for (auto& existing : out_)
    if (existing.name == info.name) {
      existing = std::move(info);  // a subclass redeclares a base field
      return *this;
    }
  out_.push_back(std::move(info));
  return *this;
}

}  // namespace engine
