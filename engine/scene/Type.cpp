/*
 * Stores the component types that data files can name: Insert owns each one and indexes it by name
 * and by C++ type, and both Find overloads return null for an unknown key.
 */
#include "engine/scene/Type.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  // Base fields come first, so a base field wins over a derived one of the same name.
  for (const auto& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

TypeRegistry& TypeRegistry::Get() {
  static TypeRegistry registry;
  return registry;
}

// Register calls this before Insert, so a throw leaves the registry unchanged.
void TypeRegistry::CheckFieldNames(const TypeInfo& info) {
  for (const auto& f : info.fields)
    if (f.name == "type" || f.name == "enabled")
      throw std::logic_error("component " + info.name + " declares a field named \"" + f.name +
                             "\", which data files use for every component");
}

TypeInfo& TypeRegistry::Insert(std::unique_ptr<TypeInfo> info) {
  // Stays valid in both maps: growing types_ moves the owning pointers, not the TypeInfo.
  TypeInfo* raw = info.get();
  byName_[raw->name] = raw;
  byType_[raw->cppType] = raw;
  types_.push_back(std::move(info));
  return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_) out.push_back(t.get());
  // types_ is in registration order; sorting hides that from callers.
  std::sort(out.begin(), out.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
  return out;
}

}  // namespace engine
