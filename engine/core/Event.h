#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

namespace event_detail {

// The part of an event that a subscription handle reaches: it outlives the event while a handle or a
// running invocation still holds it.
class Core {
 public:
  virtual ~Core() = default;
  virtual void Remove(uint64_t id) = 0;
  virtual bool Contains(uint64_t id) const = 0;
};

}  // namespace event_detail

// A subscription to an event: a move-only handle that unsubscribes when it is destroyed, reset or
// assigned over. It is safe to let the event die first (the handle then does nothing) and to drop the
// handle from inside the event's own invocation.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<event_detail::Core> core, uint64_t id) : core_(std::move(core)), id_(id) {}
  Subscription(Subscription&& other) noexcept
      : core_(std::move(other.core_)), id_(std::exchange(other.id_, 0)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Reset();
      core_ = std::move(other.core_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }

  // Unsubscribes now (nothing happens when already done or when the event is gone).
  void Reset() {
    if (id_ == 0) return;
    if (auto core = core_.lock()) core->Remove(id_);
    core_.reset();
    id_ = 0;
  }
  // True while the callback is subscribed (false once reset, or the event was cleared or destroyed).
  bool Active() const {
    if (id_ == 0) return false;
    const auto core = core_.lock();
    return core && core->Contains(id_);
  }
  explicit operator bool() const { return id_ != 0; }

 private:
  std::weak_ptr<event_detail::Core> core_;
  uint64_t id_ = 0;
};

// A list of callbacks invoked in subscription order. Subscribing or unsubscribing from inside a
// callback is safe: a callback removed during an invocation is not called after its removal, and one
// added during an invocation is first called on the next one. Invoking does not copy the callbacks.
// Destroying the event ends every subscription (their handles then do nothing).
template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() {
    if (core_) core_->Clear();  // an invocation that is still running calls nobody else
  }

  // Keep the handle for as long as the callback should be called.
  [[nodiscard]] Subscription Subscribe(Callback cb) {
    if (!core_) core_ = std::make_shared<Core>();
    const uint64_t id = ++core_->nextId;
    core_->entries.push_back({id, true, std::move(cb)});
    return {core_, id};
  }

  void Unsubscribe(Subscription& s) { s.Reset(); }

  void Invoke(Args... args) {
    if (!core_ || core_->entries.empty()) return;
    // the core stays alive while its callbacks run, even if one of them destroys this event
    const std::shared_ptr<Core> core = core_;
    ++core->depth;
    const size_t count = core->entries.size();
    for (size_t i = 0; i < count; ++i) {
      // entries live in a deque: a subscription added by a callback does not move the running one
      auto& e = core->entries[i];
      if (e.live) e.cb(args...);
    }
    if (--core->depth == 0 && core->dirty) core->Compact();
  }

  size_t Count() const {
    if (!core_) return 0;
    return static_cast<size_t>(
        std::count_if(core_->entries.begin(), core_->entries.end(), [](const Entry& e) { return e.live; }));
  }
  // Ends every subscription.
  void Clear() {
    if (core_) core_->Clear();
  }

 private:
  struct Entry {
    uint64_t id;  // ids grow in subscription order, so the entries stay sorted by id
    bool live;
    Callback cb;
  };
  struct Core final : event_detail::Core {
    std::deque<Entry> entries;
    uint64_t nextId = 0;
    int depth = 0;
    bool dirty = false;

    auto Find(uint64_t id) const {
      auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                 [](const Entry& e, uint64_t v) { return e.id < v; });
      return it != entries.end() && it->id == id && it->live ? it : entries.end();
    }
    bool Contains(uint64_t id) const override { return Find(id) != entries.end(); }
    void Remove(uint64_t id) override {
      auto found = Find(id);
      if (found == entries.end()) return;
      auto it = entries.begin() + (found - entries.cbegin());
      if (depth == 0) {
        entries.erase(it);
        return;
      }
      it->live = false;
      dirty = true;
    }
    void Clear() {
      for (auto& e : entries) e.live = false;
      dirty = true;
      if (depth == 0) Compact();
    }
    // A removed callback is destroyed only when no invocation runs, so none is freed while it runs.
    void Compact() {
      std::erase_if(entries, [](const Entry& e) { return !e.live; });
      dirty = false;
    }
  };
  std::shared_ptr<Core> core_;
};

}  // namespace engine
