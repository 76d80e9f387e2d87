/*
 * Holds the project's settings and fills them from JSON laid over built-in defaults. Load parses
 * the file and passes the document to FromJson, which starts from a default Project and replaces
 * the settings the document gives. Problems are added to the caller's error list and the reading
 * goes on, so both return a Project even when the document is unusable. Layer numbers are cut to
 * their low five bits wherever they index the names or the collision matrix.
 */
#include "engine/scene/Project.h"

#include <cstdio>

#include "engine/scene/JsonFile.h"

namespace engine {

namespace {
// %g drops trailing zeros, so the limits in the error message read 0.001 and 0.1 rather than
// 0.001000 and 0.100000.
std::string FormatSeconds(float s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(s));
  return buf;
}
// The position is the layer number: the empty entry holds place 3, so that "Water" stays 4 and
// "UI" stays 5.
const char* const kDefaultLayers[] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
}  // namespace

Project::Project() {
  for (size_t i = 0; i < std::size(kDefaultLayers); ++i) layers_[i] = kDefaultLayers[i];
  // These take layers 8 to 17; 6, 7 and 18 to 31 stay unnamed.
  const char* const gameLayers[] = {"Player", "Enemy", "Ground", "GroundBorder", "Obstacle",
                                    "Trash",  "Grid",  "Bonus",  "MouseCatcher", "Detector"};
  for (size_t i = 0; i < std::size(gameLayers); ++i) layers_[8 + i] = gameLayers[i];
  // One row per layer with one bit per other layer; all bits set means it collides with all 32.
  collision_.fill(0xFFFFFFFFu);
  tags_ = {"Untagged",       "Respawn",           "Finish",       "EditorOnly", "MainCamera", "Player",
           "GameController", "ActivatorDetector", "PlayerOnGrid", "Custle",     "CoinUI"};
}

int Project::LayerFromName(std::string_view name) const {
  // Unused layers hold an empty name, so without this check an empty name would match the first of
  // them, layer 3 by default.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (layers_[static_cast<size_t>(i)] == name) return i;
  return -1;
}

const std::string& Project::LayerName(int layer) const {
  // The mask wraps a number out of range instead of reading past the array: 32 gives layer 0 and
  // -1 gives layer 31.
  return layers_[static_cast<size_t>(layer & 31)];
}

bool Project::LayersCollide(int a, int b) const {
  return (collision_[static_cast<size_t>(a & 31)] >> (b & 31)) & 1u;
}

void Project::SetLayersCollide(int a, int b, bool collide) {
  auto set = [&](int x, int y) {
    uint32_t& m = collision_[static_cast<size_t>(x & 31)];
    if (collide)
      m |= 1u << (y & 31);
    else
      m &= ~(1u << (y & 31));
  };
  set(a, b);
  set(b, a);
}

bool Project::HasTag(std::string_view tag) const {
  for (const auto& t : tags_)
    if (t == tag) return true;
  return false;
}

int Project::BuildIndex(std::string_view sceneName) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i] == sceneName) return static_cast<int>(i);
  return -1;
}

std::unique_ptr<Project> Project::Load(const std::filesystem::path& file, std::vector<DataError>& errors) {
  Json doc;
  if (!json_file::Load(file, doc, errors)) return std::make_unique<Project>();
  return FromJson(doc, file.string(), errors);
}

std::unique_ptr<Project> Project::FromJson(const Json& doc, const std::string& fileName,
                                           std::vector<DataError>& errors) {
  auto p = std::make_unique<Project>();
  ReadContext ctx(fileName, errors);
  if (!doc.is_object()) {
    ctx.Error("expected an object");
    return p;
  }
  // layers first: the collision pairs name them
  if (doc.contains("layers")) {
    const Json& v = doc["layers"];
    PathScope scope(ctx, "layers");
    if (!v.is_array() || v.size() > kLayerCount) {
      ctx.Error("expected a list of at most 32 layer names (index = layer number)");
    } else {
      // A given list replaces the default names as a whole: three names leave layers 3 to 31
      // unnamed.
      p->layers_.fill("");
      for (size_t i = 0; i < v.size(); ++i) {
        PathScope s(ctx, i);
        Codec<std::string>::Read(v[i], p->layers_[i], ctx);
      }
    }
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    PathScope scope(ctx, key);
    if (key == "layers") {
      continue;
    } else if (key == "tags") {
      Codec<std::vector<std::string>>::Read(v, p->tags_, ctx);
    } else if (key == "scenes") {
      Codec<std::vector<std::string>>::Read(v, p->scenes_, ctx);
    } else if (key == "fixedStep") {
      // Read into a copy, so that a refused step such as 0.0005 leaves the default 0.02 in place.
      float step = p->fixedStep_;
      Codec<float>::Read(v, step, ctx);
      // a tiny step never lets a frame end; a huge one tunnels everything through everything
      if (!(step >= kMinFixedStep && step <= kMaxFixedStep))
        ctx.Error("fixed step must be between " + FormatSeconds(kMinFixedStep) + " and " +
                  FormatSeconds(kMaxFixedStep) + " seconds");
      else
        p->fixedStep_ = step;
    } else if (key == "referenceResolution") {
      Codec<Vec2>::Read(v, p->referenceResolution_, ctx);
    } else if (key == "ignoreCollisions") {
      // pairs of layer names that do not collide; every other pair does
      if (!v.is_array()) {
        ctx.Error("expected a list of [layer, layer] pairs");
        continue;
      }
      for (size_t i = 0; i < v.size(); ++i) {
        PathScope s(ctx, i);
        if (!v[i].is_array() || v[i].size() != 2 || !v[i][0].is_string() || !v[i][1].is_string()) {
          ctx.Error("expected a pair of layer names");
          continue;
        }
        const int a = p->LayerFromName(v[i][0].get<std::string>());
        const int b = p->LayerFromName(v[i][1].get<std::string>());
        if (a < 0 || b < 0) {
          // When both names are unknown, the first is the one reported.
          ctx.Error("unknown layer \"" + v[i][a < 0 ? 0 : 1].get<std::string>() + "\"");
          continue;
        }
        p->SetLayersCollide(a, b, false);
      }
    } else {
      ctx.Error("unknown key \"" + key + "\"");
    }
  }
  // The file's tags may leave "Untagged" out; it is put back at the front so that HasTag finds it
  // in a loaded project.
  if (!p->HasTag("Untagged")) p->tags_.insert(p->tags_.begin(), "Untagged");
  return p;
}

}  // namespace engine
