/*
 * Turns mesh JSON into finished triangle geometry and resolves mesh names found in data. Load
 * reads flat number lists, checks them against the vertex count, and hands the result to Finish,
 * which derives the missing parts and stamps an id. A mesh name is looked up among the primitives
 * first, then among the world's asset files. Problems go to the read context with the path of the
 * offending field.
 */
#include "engine/render/Mesh.h"

#include <atomic>

#include "engine/render/Primitives.h"
#include "engine/scene/Assets.h"

namespace engine {

namespace {
// Ids start at 1, so the 0 a mesh is born with means not finished yet. The counter is atomic, so
// meshes finished on different threads still get different ids.
uint64_t NextMeshId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

// A flat list of numbers whose length is a multiple of width; false (with an error) otherwise.
bool ReadFlat(const Json& doc, const char* key, size_t width, std::vector<float>& out, ReadContext& ctx) {
  out.clear();
  // A missing key is no error: out stays empty, and Load decides which lists are required.
  if (!doc.contains(key)) return true;
  PathScope p(ctx, key);
  const Json& j = doc[key];
  if (!j.is_array()) {
    ctx.Error("expected a list of numbers, found " + JsonTypeName(j));
    return false;
  }
  if (j.size() % width != 0) {
    ctx.Error("expected a multiple of " + std::to_string(width) + " numbers, found " +
              std::to_string(j.size()));
    return false;
  }
  out.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      PathScope pi(ctx, i);
      ctx.Error("expected a number, found " + JsonTypeName(j[i]));
      return false;
    }
    out.push_back(j[i].get<float>());
  }
  return true;
}
}  // namespace

// Needs positions and indices in place. Running it again after a change gives a new id, so
// anything cached under the old one no longer matches.
void Mesh::Finish() {
  const size_t n = positions.size();
  // Normals that do not match the vertex count are discarded and rebuilt, never padded.
  if (normals.size() != n) {
    normals.assign(n, Vec3(0.0f));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
      // Load rejects such indices, but a mesh filled in by code reaches this point unchecked.
      if (a >= n || b >= n || c >= n) continue;
      // the face normal points against cross(b - a, c - a) with the engine's winding
      const Vec3 face = -glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
      // The face vector is left unnormalized: its length is twice the triangle's area, so larger
      // faces pull the shared normal harder.
      normals[a] += face;
      normals[b] += face;
      normals[c] += face;
    }
    for (auto& nrm : normals) {
      // A vertex that no triangle uses, or whose faces cancel out, has no direction and gets
      // straight up.
      const Vec3 unit = math::SafeNormalize(nrm);
      nrm = unit == Vec3(0.0f) ? Vec3(0, 1, 0) : unit;
    }
  }
  if (uvs.size() != n) uvs.assign(n, Vec2(0.0f));
  if (submeshes.empty()) submeshes.push_back({0, static_cast<uint32_t>(indices.size())});
  bounds = {};
  for (const auto& p : positions) bounds.Encapsulate(p);
  id = NextMeshId();
}

std::shared_ptr<Mesh> Mesh::Load(const std::string& name, const Json& doc, ReadContext& ctx) {
  if (!doc.is_object()) {
    ctx.Error("a mesh is a JSON object with \"positions\" and \"indices\"");
    return nullptr;
  }
  // Unknown keys are reported but do not stop the load, so one pass can show several mistakes.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "positions" && it.key() != "normals" && it.key() != "uvs" && it.key() != "indices") {
      PathScope p(ctx, it.key());
      ctx.Error("unknown field \"" + it.key() + "\" (known: positions, normals, uvs, indices)");
    }
  if (!doc.contains("positions") || !doc.contains("indices")) {
    ctx.Error("a mesh needs \"positions\" and \"indices\"");
    return nullptr;
  }
  std::vector<float> pos, nrm, uv;
  if (!ReadFlat(doc, "positions", 3, pos, ctx) || !ReadFlat(doc, "normals", 3, nrm, ctx) ||
      !ReadFlat(doc, "uvs", 2, uv, ctx))
    return nullptr;
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  const size_t n = pos.size() / 3;
  for (size_t i = 0; i < n; ++i) mesh->positions.emplace_back(pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]);
  if (!nrm.empty()) {
    if (nrm.size() != pos.size()) {
      PathScope p(ctx, "normals");
      ctx.Error("expected one normal per position (" + std::to_string(n) + "), found " +
                std::to_string(nrm.size() / 3));
      return nullptr;
    }
    for (size_t i = 0; i < n; ++i)
      mesh->normals.push_back(math::SafeNormalize(Vec3(nrm[3 * i], nrm[3 * i + 1], nrm[3 * i + 2])));
  }
  if (!uv.empty()) {
    // ReadFlat has already ensured an even count, so the division loses nothing.
    if (uv.size() / 2 != n) {
      PathScope p(ctx, "uvs");
      ctx.Error("expected one uv per position (" + std::to_string(n) + "), found " +
                std::to_string(uv.size() / 2));
      return nullptr;
    }
    for (size_t i = 0; i < n; ++i) mesh->uvs.emplace_back(uv[2 * i], uv[2 * i + 1]);
  }
  PathScope p(ctx, "indices");
  const Json& idx = doc["indices"];
  if (!idx.is_array() || idx.size() % 3 != 0) {
    ctx.Error("expected a list of vertex indices, three per triangle");
    return nullptr;
  }
  mesh->indices.reserve(idx.size());
  for (size_t i = 0; i < idx.size(); ++i) {
    const Json& v = idx[i];
    // The sign is tested before the cast to unsigned, which would turn -1 into a huge number. With
    // 4 vertices, 0 to 3 pass, while 4, -1 and 1.5 are errors.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || static_cast<uint64_t>(v.get<int64_t>()) >= n) {
      PathScope pi(ctx, i);
      ctx.Error("index " + v.dump() + " is not a vertex (0 to " + std::to_string(n) + " - 1)");
      return nullptr;
    }
    mesh->indices.push_back(static_cast<uint32_t>(v.get<int64_t>()));
  }
  mesh->Finish();
  return mesh;
}

// Null or an empty string clears the reference; a value of another type is reported and leaves it
// as it was.
void Codec<MeshRef>::Read(const Json& j, MeshRef& v, ReadContext& ctx) {
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
    v = {};
    return;
  }
  if (!j.is_string()) {
    ctx.Error("expected a mesh name (a primitive or a mesh asset), found " + JsonTypeName(j));
    return;
  }
  v.name = j.get<std::string>();
  // Primitives come first, so a mesh file with a primitive's name is not reached from here.
  v.mesh = Primitives::Find(v.name);
  // Without assets the name is kept with a null mesh and no error.
  if (v.mesh || !ctx.GetAssets()) return;
  std::error_code ec;
  if (!ctx.GetAssets()->HasRoot() ||
      !std::filesystem::exists(ctx.GetAssets()->PathOf(Mesh::kFolder, v.name), ec)) {
    ctx.Error("unknown mesh \"" + v.name + "\" (a primitive: " + Primitives::NameList() +
              ", or a file meshes/" + v.name + ".json)");
    return;
  }
  // The count taken before loading shows whether the loader explained its failure; the general
  // message is added only if it did not.
  const size_t before = ctx.ErrorCount();
  v.mesh = ctx.GetAssets()->Get<Mesh>(v.name, &ctx.Errors());
  if (!v.mesh && ctx.ErrorCount() == before) ctx.Error("cannot load mesh \"" + v.name + "\"");
}

}  // namespace engine
