/*
 * Holds one process-wide list of class hooks and runs them in registration order, skipping null
 * ones.
 */
#include "engine/core/ClassState.h"

namespace engine {

ClassStateRegistry& ClassStateRegistry::Get() {
  // Built on first use, so registrations that run during static initialisation find it ready
  // whatever their order.
  static ClassStateRegistry registry;
  return registry;
}

void ClassStateRegistry::Add(const char* name, Hook reset, Hook clearEvents) {
  // Only the name pointer is kept, so the string must outlive the registry.
  entries_.push_back({name, reset, clearEvents});
}

void ClassStateRegistry::ResetAll() const {
  for (const Entry& e : entries_)
    if (e.reset) e.reset();
}

void ClassStateRegistry::ClearAllEvents() const {
  for (const Entry& e : entries_)
    if (e.clearEvents) e.clearEvents();
}

std::vector<std::string> ClassStateRegistry::Names() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) out.emplace_back(e.name);
  return out;
}

}  // namespace engine
