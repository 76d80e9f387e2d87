#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::json;

class Component;
class ReadContext;
class CopyContext;

// One field of a component or data struct: read from data, copied between instances, written out.
struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<void(const Json&, void* obj, ReadContext&)> read;
  std::function<void(const void* src, void* dst, CopyContext&)> copy;
  std::function<Json(const void* obj)> write;
};

// A registered component type: its name in data files, a factory and its fields (base fields first).
struct TypeInfo {
  std::string name;
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  // The address that the fields' accessors expect for a component of this type.
  std::function<void*(Component*)> raw;
  std::vector<FieldInfo> fields;

  const FieldInfo* FindField(std::string_view fieldName) const;
};

// All component types that data files may name. Types are class-wide facts, so the registry is one
// per process; it is filled by explicit registration functions (RegisterEngineTypes and the game's).
class TypeRegistry {
 public:
  static TypeRegistry& Get();

  // Registers T under name (once; a second call returns the first registration). T may declare its
  // fields with a static member `template <class F> static void Describe(F& f)`.
  template <class T>
  TypeInfo& Register(std::string name);

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Of() const {
    return Find(std::type_index(typeid(T)));
  }
  std::vector<const TypeInfo*> All() const;

 private:
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  TypeInfo& Insert(std::unique_ptr<TypeInfo> info);
  // "type" and "enabled" are keys of every component entry in data; a field may not take them.
  static void CheckFieldNames(const TypeInfo& info);
};

// Registers every component type of the engine (idempotent).
void RegisterEngineTypes();

}  // namespace engine

#include "engine/scene/Fields.h"

namespace engine {

template <class T>
TypeInfo& TypeRegistry::Register(std::string name) {
  if (const TypeInfo* existing = Find(std::type_index(typeid(T)))) return const_cast<TypeInfo&>(*existing);
  auto info = std::make_unique<TypeInfo>();
  info->name = std::move(name);
  info->cppType = std::type_index(typeid(T));
  info->create = [] { return std::unique_ptr<Component>(new T()); };
  info->raw = [](Component* c) -> void* { return static_cast<T*>(c); };
  if constexpr (HasDescribe<T>::value) {
    Fields<T> f(info->fields);
    T::Describe(f);
  }
  CheckFieldNames(*info);
  return Insert(std::move(info));
}

}  // namespace engine
