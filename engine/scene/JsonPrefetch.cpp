#include "engine/scene/JsonPrefetch.h"

#include <array>
#include <condition_variable>
#include <iterator>
#include <map>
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

struct JsonPrefetch::Work final : JsonSource {
  // A file's way through the prefetch; each is read by one thread, once.
  enum class State { kQueued, kReading, kParsed, kTaken };
  struct File {
    State state = State::kQueued;
    std::shared_ptr<Json> doc;  // when parsed cleanly, until it is taken
  };

  std::filesystem::path root;
  std::mutex mutex;
  std::condition_variable wake;                    // workers: a file was queued, or all is done
  std::condition_variable parsed;                  // the loader: a file was read
  std::map<std::string, File, std::less<>> files;  // every file queued once (or asked for first)
  std::vector<std::string> queue;                  // files to read; those read by then are skipped
  size_t busy = 0;                                 // files being read
  std::once_flag listed;
  Names names;  // the named folders' files, listed by the first thread to read a file

  // with the lock held
  void Add(std::string file) {
    const auto [it, added] = files.try_emplace(std::move(file));
    if (!added) return;
    queue.push_back(it->first);
    wake.notify_one();
  }

  // Reads one file (marked as being read, with the lock held, which it lets go meanwhile) and queues the
  // files it names; the document when it parsed cleanly.
  std::shared_ptr<Json> Read(std::unique_lock<std::mutex>& lock, const std::string& file) {
    ++busy;
    lock.unlock();
    std::call_once(listed, [this] { names = ListNames(root); });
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
    if (!ok) return nullptr;
    for (const auto& [folder, name] : named)
      Add(Assets::PathIn(root, kNamedFolders[folder].folder, name).string());
    return doc;
  }

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return !queue.empty() || busy == 0; });
      if (queue.empty()) return;  // nothing queued and nobody reading: nothing more will come
      const std::string file = std::move(queue.back());
      queue.pop_back();
      File& f = files.find(file)->second;       // entries are never erased, so f stays valid
      if (f.state != State::kQueued) continue;  // the loader read it first
      f.state = State::kReading;
      f.doc = Read(lock, file);
      f.state = State::kParsed;
      parsed.notify_all();
      if (queue.empty() && busy == 0) wake.notify_all();
    }
  }

  std::shared_ptr<const Json> Take(const std::string& file) override {
    std::unique_lock lock(mutex);
    const auto [it, added] = files.try_emplace(file);
    File& f = it->second;
    if (added) {
      f.state = State::kTaken;  // not named by what was read so far: the loader reads it, and no worker later
      return nullptr;
    }
    if (f.state == State::kQueued) {
      // no worker has started it: read here rather than wait for the queue
      f.state = State::kReading;
      std::shared_ptr<Json> doc = Read(lock, file);
      f.state = State::kTaken;
      if (queue.empty() && busy == 0) wake.notify_all();
      return doc;
    }
    parsed.wait(lock, [&f] { return f.state != State::kReading; });
    f.state = State::kTaken;
    return std::move(f.doc);
  }
};

JsonPrefetch::JsonPrefetch(std::filesystem::path assetsRoot, std::string_view scene,
                           const std::vector<std::pair<std::string, std::string>>& alsoRead, int threads)
    : work_(std::make_shared<Work>()) {
  // a scene's name never reaches outside the scenes folder (the loader refuses such a name anyway)
  if (assetsRoot.empty() || !SceneManager::IsPlainSceneName(scene)) return;
  work_->root = std::move(assetsRoot);
  work_->Add(Assets::PathIn(work_->root, "scenes", scene).string());
  for (const auto& [folder, name] : alsoRead) work_->Add(Assets::PathIn(work_->root, folder, name).string());
  if (threads <= 0) return;  // everything is read where it is asked for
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
  for (auto& [file, f] : work_->files)
    if (f.state == Work::State::kParsed && assets.Adopt(file, std::move(f.doc))) ++given;
  return given;
}

void JsonPrefetch::ServeTo(Assets& assets) {
  assets.SetJsonSource(work_);
}

}  // namespace engine
