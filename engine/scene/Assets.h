#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/scene/Fields.h"

namespace engine {

// Documents parsed elsewhere (see JsonPrefetch) that LoadJson asks for before it reads a file itself.
class JsonSource {
 public:
  virtual ~JsonSource() = default;
  // The clean document of file, handed over once; null when the caller is to read the file itself.
  virtual std::shared_ptr<const Json> Take(const std::string& file) = 0;
};

// Loads asset files from the assets folder by kind and name, once, and keeps them.
//
// A typed asset A provides `static constexpr const char* kFolder` (its folder under assets/) and
// `static std::shared_ptr<A> Load(const std::string& name, const Json& doc, ReadContext& ctx)` for a
// JSON file <name>.json. An asset stored in another format declares its file extension instead,
// `static constexpr const char* kExtension = ".wav";`, and reads the file itself with
// `static std::shared_ptr<A> LoadFile(const std::string& name, const std::filesystem::path& file,
// ReadContext& ctx)` (reporting a missing or unreadable file through ctx as well).
class Assets {
 public:
  explicit Assets(std::filesystem::path root = {}) : root_(std::move(root)) {}

  const std::filesystem::path& Root() const { return root_; }
  bool HasRoot() const { return !root_.empty(); }
  std::filesystem::path PathOf(std::string_view folder, std::string_view name,
                               std::string_view ext = ".json") const {
    return PathIn(root_, folder, name, ext);
  }
  // The file of an asset under an assets folder (what PathOf gives for an Assets on that folder).
  static std::filesystem::path PathIn(const std::filesystem::path& root, std::string_view folder,
                                      std::string_view name, std::string_view ext = ".json");
  // Asset names of a folder (file names without extension), sorted.
  std::vector<std::string> List(std::string_view folder, std::string_view ext = ".json") const;

  // Parses a JSON file once; null (and an error naming the file) when it is missing or malformed.
  const Json* LoadJson(const std::filesystem::path& file, std::vector<DataError>& errors);
  // Takes a document parsed elsewhere (see JsonPrefetch) as what LoadJson gives for file, unless the file
  // has a document already; true when it was taken.
  bool Adopt(const std::string& file, std::shared_ptr<const Json> doc) {
    return doc && json_.emplace(file, std::move(doc)).second;
  }
  // Where LoadJson first asks for a file it has no document for (null: nowhere).
  void SetJsonSource(std::shared_ptr<JsonSource> source) { source_ = std::move(source); }
  // The document of a file LoadJson has parsed (null when it has not), for an asset that keeps it.
  std::shared_ptr<const Json> ParsedJson(const std::string& file) const {
    const auto it = json_.find(file);
    return it == json_.end() ? nullptr : it->second;
  }

  template <class A>
  std::shared_ptr<const A> Get(std::string_view name, std::vector<DataError>* errors = nullptr);

  // The asset if it is loaded already (or registered with Put), else null; loads nothing.
  template <class A>
  std::shared_ptr<const A> Loaded(std::string_view name) const {
    const auto it = cache_.find({std::type_index(typeid(A)), std::string(name)});
    return it == cache_.end() ? nullptr : std::static_pointer_cast<const A>(it->second);
  }

  // Kinds of asset that declare `static constexpr bool kLoadOnUse = true` (templates, materials) are read
  // from a reference's field only when the reference is first used: a level names every tier look and effect
  // it may ever need, and most are never shown. A missing file is still reported where it is named;
  // problems inside the file are logged when it is first used. The validator switches this off so that
  // it reports every problem at the file that names the asset.
  bool LoadOnUse() const { return loadOnUse_; }
  void SetLoadOnUse(bool on) { loadOnUse_ = on; }

  // What keeps the file of an asset read on use from being read ("" when nothing does; see
  // CheckAssetFile). A file found readable is remembered, so a name used by many fields is looked up on
  // the disk once.
  std::string CheckOnUseFile(std::string_view folder, std::string_view name);

  // Registers an asset made in code (tests, generated assets) under a name.
  template <class A>
  void Put(std::string name, std::shared_ptr<const A> asset) {
    cache_[{std::type_index(typeid(A)), std::move(name)}] = std::move(asset);
  }

  // True when the asset was asked for before and could not be loaded.
  template <class A>
  bool HasFailed(std::string_view name) const {
    return failed_.count({std::type_index(typeid(A)), std::string(name)}) > 0;
  }

  // Marks an asset as unusable (its data had problems that only showed when it was used).
  template <class A>
  void MarkFailed(std::string_view name) {
    auto key = std::make_pair(std::type_index(typeid(A)), std::string(name));
    cache_.erase(key);
    failed_.insert(std::move(key));
  }

  void Clear() {
    cache_.clear();
    failed_.clear();
    json_.clear();
    readable_.clear();
    source_.reset();
  }

 private:
  std::filesystem::path root_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache_;
  std::map<std::string, std::shared_ptr<const Json>> json_;
  std::set<std::pair<std::type_index, std::string>> failed_;
  std::set<std::string> readable_;  // "folder/name" of files CheckOnUseFile found readable
  std::shared_ptr<JsonSource> source_;
  bool loadOnUse_ = true;
};

// Logs the problems of an asset that was loaded on first use, one line each.
void LogLateAssetErrors(const std::vector<DataError>& errors);

// A reference from a field to an asset by name: "name" in data, the loaded asset in memory. A kind
// loaded on use (see Assets::LoadOnUse) keeps where to load it from until it is first asked for.
template <class A>
struct AssetRef {
  std::string name;
  mutable std::shared_ptr<const A> asset;
  mutable Assets* source = nullptr;  // set while the asset waits to be loaded on first use

  const A* Get() const {
    if (source) Resolve();
    return asset.get();
  }
  const A* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  void Resolve() const {
    Assets* from = source;
    source = nullptr;
    std::vector<DataError> errors;
    asset = from->template Get<A>(name, &errors);
    LogLateAssetErrors(errors);
  }
};

// What keeps a file from being read as an asset ("" when nothing does); see json_file::CheckPath.
std::string CheckAssetFile(const std::filesystem::path& file);

template <class A>
std::shared_ptr<const A> Assets::Get(std::string_view name, std::vector<DataError>* errors) {
  auto key = std::make_pair(std::type_index(typeid(A)), std::string(name));
  if (auto it = cache_.find(key); it != cache_.end()) return std::static_pointer_cast<const A>(it->second);
  if (failed_.count(key)) return nullptr;  // its problems were reported when it was first loaded
  std::vector<DataError> local;
  std::vector<DataError>& errs = errors ? *errors : local;
  std::shared_ptr<A> asset;
  const size_t before = errs.size();
  if constexpr (requires { A::kExtension; }) {
    const auto file = PathOf(A::kFolder, name, A::kExtension);
    ReadContext ctx(file.string(), errs, this);
    asset = A::LoadFile(std::string(name), file, ctx);
  } else {
    const auto file = PathOf(A::kFolder, name);
    const Json* doc = LoadJson(file, errs);
    if (doc) {
      ReadContext ctx(file.string(), errs, this);
      asset = A::Load(std::string(name), *doc, ctx);
    }
  }
  if (!asset || errs.size() > before) {
    failed_.insert(key);
    return nullptr;
  }
  cache_[key] = asset;
  return asset;
}

template <class A>
struct Codec<AssetRef<A>> {
  static std::string Name() { return "asset name"; }
  static void Read(const Json& j, AssetRef<A>& v, ReadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
      v = {};
      return;
    }
    if (!j.is_string()) {
      ctx.Error("expected an asset name, found " + JsonTypeName(j));
      return;
    }
    v.name = j.get<std::string>();
    if (v.name.find('\0') != std::string::npos) {
      ctx.Error("an asset name cannot hold a NUL character");
      v.name.clear();
      return;
    }
    if (!ctx.GetAssets()) return;
    if constexpr (requires { A::kLoadOnUse; }) {
      Assets& assets = *ctx.GetAssets();
      if (assets.LoadOnUse() && !assets.template HasFailed<A>(v.name)) {
        v.asset = assets.template Loaded<A>(v.name);
        if (v.asset) return;
        const std::string why = assets.CheckOnUseFile(A::kFolder, v.name);
        if (why.empty()) {
          v.source = &assets;
          return;
        }
        if (why != "file not found") {
          ctx.Error(std::string("cannot load ") + A::kFolder + " asset \"" + v.name + "\": " + why);
          return;
        }
        // not found: reported below, as when it is loaded at once
      }
    }
    const size_t before = ctx.ErrorCount();
    v.asset = ctx.GetAssets()->template Get<A>(v.name, &ctx.Errors());
    if (!v.asset && ctx.ErrorCount() == before && ctx.GetAssets()->template HasFailed<A>(v.name))
      ctx.Error(std::string("cannot load ") + A::kFolder + " asset \"" + v.name + "\" (see its first error)");
    else if (!v.asset && ctx.ErrorCount() == before)
      ctx.Error(std::string("unknown ") + A::kFolder + " asset \"" + v.name + "\"");
    else if (!v.asset)
      ctx.Error(std::string("cannot load ") + A::kFolder + " asset \"" + v.name + "\"");
  }
  static void Copy(const AssetRef<A>& s, AssetRef<A>& d, CopyContext&) { d = s; }
  static Json Write(const AssetRef<A>& v) { return v.name; }
};

// A template asset: the JSON tree of one object (with children and components), built on demand. The
// tree is the parsed file's own document, shared with the asset cache rather than copied. Read from a
// reference on its first use.
struct Template {
  static constexpr const char* kFolder = "templates";
  static constexpr bool kLoadOnUse = true;
  std::string name;
  std::string file;
  std::shared_ptr<const Json> json;
  const Json& Root() const;
  static std::shared_ptr<Template> Load(const std::string& name, const Json& doc, ReadContext& ctx);
};

}  // namespace engine
