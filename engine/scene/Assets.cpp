/*
 * Finds asset files, parses JSON documents once and shares them. A document comes from the cache,
 * else from the JSON source if one is set, else from the disk. The cache owns it, so the raw
 * pointer LoadJson returns lasts until Clear unless someone else shares the document.
 */
#include "engine/scene/Assets.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/JsonFile.h"

namespace engine {

std::filesystem::path Assets::PathIn(const std::filesystem::path& root, std::string_view folder,
                                     std::string_view name, std::string_view ext) {
  // Joined as text, so a dot in the name survives: "boss.v2" becomes "boss.v2.json".
  return root / folder / (std::string(name) + std::string(ext));
}

// A missing folder gives an empty list, not an error; subfolders are not entered.
std::vector<std::string> Assets::List(std::string_view folder, std::string_view ext) const {
  std::vector<std::string> names;
  std::error_code ec;
  const auto dir = root_ / folder;
  if (!std::filesystem::is_directory(dir, ec)) return names;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ext)
      names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A failed read is not remembered: the next call tries the file again and reports again.
const Json* Assets::LoadJson(const std::filesystem::path& file, std::vector<DataError>& errors) {
  const std::string key = file.string();
  if (auto it = json_.find(key); it != json_.end()) return it->second.get();
  if (source_) {
    if (std::shared_ptr<const Json> given = source_->Take(key)) {
      const Json* raw = given.get();
      json_.emplace(key, std::move(given));
      return raw;
    }
  }
  auto doc = std::make_shared<Json>();
  if (!json_file::Load(file, *doc, errors)) return nullptr;
  const Json* raw = doc.get();
  json_[key] = std::move(doc);
  return raw;
}

std::string CheckAssetFile(const std::filesystem::path& file) {
  return json_file::CheckPath(file);
}

// Remembers success alone, so a file that was missing is looked for again next time.
std::string Assets::CheckOnUseFile(std::string_view folder, std::string_view name) {
  std::string key;
  key.reserve(folder.size() + 1 + name.size());
  key.append(folder).append(1, '/').append(name);
  if (readable_.count(key)) return {};
  std::string why = CheckAssetFile(PathOf(folder, name));
  if (why.empty()) readable_.insert(std::move(key));
  return why;
}

void LogLateAssetErrors(const std::vector<DataError>& errors) {
  for (const DataError& e : errors) Log::Error(e.ToString());
}

std::shared_ptr<Template> Template::Load(const std::string& name, const Json& doc, ReadContext& ctx) {
  if (!doc.is_object()) {
    ctx.Error("a template is one object: expected a JSON object");
    return nullptr;
  }
  auto t = std::make_shared<Template>();
  t->name = name;
  t->file = ctx.File();
  std::shared_ptr<const Json> parsed = ctx.GetAssets() ? ctx.GetAssets()->ParsedJson(ctx.File()) : nullptr;
  // Shares the cached document when doc is that very object; a document from elsewhere is copied,
  // as the template must own what it keeps.
  t->json = parsed.get() == &doc ? std::move(parsed) : std::make_shared<const Json>(doc);
  return t;
}

const Json& Template::Root() const {
  static const Json kNone;
  return json ? *json : kNone;
}

}  // namespace engine
