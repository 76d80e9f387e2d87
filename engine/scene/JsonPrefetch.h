#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

class Assets;

// Reads and parses ahead, on worker threads, the data files a scene needs as soon as it is built or
// when its first effects and bubbles appear: the scene's own file, every template named by a
// "template" key in it or in those files, all the way down, and every template, animator controller
// and clip they name elsewhere by its file's name (in a field, or in a list for controllers and clips;
// an object's "name" is not followed), plus any other files the caller names. Start it before the slow set-up
// that comes ahead of the scene (types, profile, services) and serve the world's assets from it just
// before the scene loads: the loader takes each document as soon as it is parsed, waits only for a file a
// worker is still reading, and reads a file no worker has started yet itself (ahead of the queue). Only
// documents that read and parsed cleanly are handed over: a file that is missing or bad is left to the
// loader, which reads it again and reports it exactly where and as it always did. The documents are the
// same whichever thread parsed them, so the scene comes out the same. Workers only parse; the assets are
// touched on the caller's thread alone.
class JsonPrefetch {
 public:
  // assetsRoot is the folder the world's assets read from; alsoRead lists further (folder, name) files.
  JsonPrefetch(std::filesystem::path assetsRoot, std::string_view scene,
               const std::vector<std::pair<std::string, std::string>>& alsoRead = {}, int threads = 3);
  ~JsonPrefetch();  // waits for the workers (assets it serves keep what is left)
  JsonPrefetch(const JsonPrefetch&) = delete;
  JsonPrefetch& operator=(const JsonPrefetch&) = delete;

  // Waits for the workers and gives every document parsed cleanly to assets (files it has parsed
  // already keep their own document). Returns how many it gave.
  size_t HandTo(Assets& assets);
  // Lets assets take each document when its loader first asks for the file, without waiting for the
  // rest. Call it on the thread that uses assets; the documents outlive the prefetch.
  void ServeTo(Assets& assets);

 private:
  struct Work;
  void Join();

  std::shared_ptr<Work> work_;  // shared with the assets it serves
  std::thread lead_;            // the first worker, which starts and joins the others
};

}  // namespace engine
