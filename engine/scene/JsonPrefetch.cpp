#include "engine/scene/JsonPrefetch.h"

#include <array>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "engine/scene/Assets.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {

// Folders whose files a document names by their bare name, and whether a list of names is followed
// there: a controller lists its clips, but a list of templates (the tier looks) is a choice among
// them, each read when it is first used.
struct NamedFolder {
  const char* folder;
  bool inLists;
};
constexpr NamedFolder kNamedFolders[] = {{"templates", false}, {"controllers", true}, {"clips", true}};
constexpr size_t kTemplates = 0;

// The files of the named folders, by name.
using Names = std::array<std::set<std::string, std::less<>>, std::size(kNamedFolders)>;

Names ListNames(const std::filesystem::path& root) {
  Names names;
  for (size_t i = 0; i < std::size(kNamedFolders); ++i) {
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(root / kNamedFolders[i].folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
      if (it->path().extension() == ".json") names[i].insert(it->path().stem().string());
  }
  return names;
}

// The files a document names: every template named by a "template" key, and any other string (not an
// object's "name") that is the name of a template, controller or clip; (folder, name) pairs.
void CollectNamed(const Json& j, const Names& known, std::vector<std::pair<size_t, std::string>>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const Json& v = it.value();
      if (!v.is_string()) {
        CollectNamed(v, known, out);
        continue;
      }
      const std::string& key = it.key();
      const std::string& name = v.get_ref<const std::string&>();
      if (name.empty() || json_file::HoldsNul(name) || key == "name") continue;
      if (key == "template") {
        out.emplace_back(kTemplates, name);
        continue;
      }
      for (size_t i = 0; i < known.size(); ++i)
        if (known[i].count(name)) out.emplace_back(i, name);
    }
  } else if (j.is_array()) {
    for (const Json& v : j) {
      if (!v.is_string()) {
        CollectNamed(v, known, out);
        continue;
      }
      const std::string& name = v.get_ref<const std::string&>();
      for (size_t i = 0; i < known.size(); ++i)
        if (kNamedFolders[i].inLists && known[i].count(name)) out.emplace_back(i, name);
    }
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
  std::once_flag listed;
  Names names;  // the named folders' files, listed by the first worker

  // with the lock held
  void Add(std::string file) {
    if (!seen.insert(file).second) return;
    queue.push_back(std::move(file));
    wake.notify_one();
  }

  void Run() {
    std::call_once(listed, [this] { names = ListNames(root); });
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return !queue.empty() || busy == 0; });
      if (queue.empty()) return;  // nothing queued and nobody reading: nothing more will come
      std::string file = std::move(queue.back());
      queue.pop_back();
      ++busy;
      lock.unlock();
      auto doc = std::make_shared<Json>();
      std::vector<std::pair<size_t, std::string>> named;
      bool ok = false;
      try {
        std::vector<DataError> errors;  // the loader reports them when it reads the file itself
        ok = json_file::Load(file, *doc, errors);
        if (ok) CollectNamed(*doc, names, named);
      } catch (const std::exception&) {
        ok = false;
      }
      lock.lock();
      --busy;
      if (ok) {
        for (const auto& [folder, name] : named)
          Add(Assets::PathIn(root, kNamedFolders[folder].folder, name).string());
        parsed.emplace_back(std::move(file), std::move(doc));
      }
      if (queue.empty() && busy == 0) wake.notify_all();
    }
  }
};

JsonPrefetch::JsonPrefetch(std::filesystem::path assetsRoot, std::string_view scene,
                           const std::vector<std::pair<std::string, std::string>>& alsoRead, int threads)
    : work_(std::make_unique<Work>()) {
  // a scene's name never reaches outside the scenes folder (the loader refuses such a name anyway)
  if (assetsRoot.empty() || !SceneManager::IsPlainSceneName(scene)) return;
  work_->root = std::move(assetsRoot);
  work_->Add(Assets::PathIn(work_->root, "scenes", scene).string());
  for (const auto& [folder, name] : alsoRead) work_->Add(Assets::PathIn(work_->root, folder, name).string());
  // one thread starts the others: the caller pays for one thread's start, not for all of them
  lead_ = std::thread([w = work_.get(), threads] {
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i) helpers.emplace_back([w] { w->Run(); });
    w->Run();
    for (std::thread& t : helpers) t.join();
  });
}

JsonPrefetch::~JsonPrefetch() {
  Join();
}

void JsonPrefetch::Join() {
  if (lead_.joinable()) lead_.join();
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
