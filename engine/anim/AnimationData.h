#pragma once

#include <initializer_list>
#include <string>

#include "engine/scene/Fields.h"

namespace engine::anim_data {

// Reports every key of an object that is not one of known (a typo would otherwise go unnoticed).
inline void CheckKnownKeys(const Json& obj, std::initializer_list<const char*> known, ReadContext& ctx) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool found = false;
    for (const char* k : known) found = found || it.key() == k;
    if (found) continue;
    std::string list;
    for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
    PathScope p(ctx, it.key());
    ctx.Error("unknown key \"" + it.key() + "\" (known: " + list + ")");
  }
}

}  // namespace engine::anim_data
