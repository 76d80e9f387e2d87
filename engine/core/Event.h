#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Identifies one subscription; pass it back to Unsubscribe.
struct Subscription {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// A list of callbacks invoked in subscription order. Subscribing or unsubscribing from inside a
// callback is safe: a callback removed during an invocation is not called after its removal, and one
// added during an invocation is first called on the next one.
template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  Subscription Subscribe(Callback cb) {
    const uint64_t id = ++nextId_;
    entries_.push_back({id, std::move(cb)});
    return {id};
  }

  void Unsubscribe(Subscription& s) {
    for (auto& e : entries_)
      if (e.id == s.id) {
        e.id = 0;
        dirty_ = true;
      }
    s.id = 0;
    if (depth_ == 0) Compact();
  }

  void Invoke(Args... args) {
    ++depth_;
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
      if (entries_[i].id == 0) continue;
      // copy: the callback may unsubscribe itself while it runs
      Callback cb = entries_[i].cb;
      cb(args...);
    }
    --depth_;
    if (depth_ == 0 && dirty_) Compact();
  }

  size_t Count() const {
    size_t n = 0;
    for (auto& e : entries_) n += e.id != 0;
    return n;
  }
  void Clear() {
    for (auto& e : entries_) e.id = 0;
    dirty_ = true;
    if (depth_ == 0) Compact();
  }

 private:
  struct Entry {
    uint64_t id;
    Callback cb;
  };
  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
    dirty_ = false;
  }
  std::vector<Entry> entries_;
  uint64_t nextId_ = 0;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
