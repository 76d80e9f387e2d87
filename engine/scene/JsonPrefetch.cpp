#include "engine/scene/JsonPrefetch.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "engine/scene/Assets.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {

// The names of the templates a document instances ({"template": "Name", ...} anywhere in it).
void CollectTemplates(const Json& j, std::vector<std::string>& names) {
  if (j.is_object()) {
    if (const auto it = j.find("template"); it != j.end() && it->is_string()) {
      const std::string& name = it->get_ref<const std::string&>();
      if (!name.empty() && !json_file::HoldsNul(name)) names.push_back(name);
    }
    for (const Json& v : j) CollectTemplates(v, names);
  } else if (j.is_array()) {
    for (const Json& v : j) CollectTemplates(v, names);
  }
}

}  // namespace

struct JsonPrefetch::Work {
  std::filesystem::path root;
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::string> queue;  // files still to read
  std::set<std::string> seen;      // every file queued once
  size_t busy = 0;                 // files being read
  std::vector<std::pair<std::string, std::shared_ptr<Json>>> parsed;

  // with the lock held
  void Add(std::string file) {
    if (!seen.insert(file).second) return;
    queue.push_back(std::move(file));
    wake.notify_one();
  }

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return !queue.empty() || busy == 0; });
      if (queue.empty()) return;  // nothing queued and nobody reading: nothing more will come
      std::string file = std::move(queue.back());
      queue.pop_back();
      ++busy;
      lock.unlock();
      auto doc = std::make_shared<Json>();
      std::vector<std::string> names;
      bool ok = false;
      try {
        std::vector<DataError> errors;  // the loader reports them when it reads the file itself
        ok = json_file::Load(file, *doc, errors);
        if (ok) CollectTemplates(*doc, names);
      } catch (const std::exception&) {
        ok = false;
      }
      lock.lock();
      --busy;
      if (ok) {
        for (const std::string& name : names) Add(Assets::PathIn(root, Template::kFolder, name).string());
        parsed.emplace_back(std::move(file), std::move(doc));
      }
      if (queue.empty() && busy == 0) wake.notify_all();
    }
  }
};

JsonPrefetch::JsonPrefetch(std::filesystem::path assetsRoot, std::string_view scene, int threads)
    : work_(std::make_unique<Work>()) {
  // a scene's name never reaches outside the scenes folder (the loader refuses such a name anyway)
  if (assetsRoot.empty() || !SceneManager::IsPlainSceneName(scene)) return;
  work_->root = std::move(assetsRoot);
  work_->Add(Assets::PathIn(work_->root, "scenes", scene).string());
  for (int i = 0; i < threads; ++i) workers_.emplace_back([w = work_.get()] { w->Run(); });
}

JsonPrefetch::~JsonPrefetch() {
  Join();
}

void JsonPrefetch::Join() {
  for (std::thread& t : workers_) t.join();
  workers_.clear();
}

size_t JsonPrefetch::HandTo(Assets& assets) {
  Join();
  size_t given = 0;
  for (auto& [file, doc] : work_->parsed)
    if (assets.Adopt(file, std::move(doc))) ++given;
  work_->parsed.clear();
  return given;
}

}  // namespace engine
