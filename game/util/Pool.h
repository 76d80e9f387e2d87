#pragma once

#include <functional>
#include <vector>

// A stack of idle objects to reuse instead of making new ones. The last stored object is the first
// reused; T is a handle type (a pointer or a reference-like value).
template <class T>
class Pool {
 public:
  using CreationFunc = std::function<T()>;
  using Action = std::function<void(T)>;

  explicit Pool(int initialBufferSize = 0, CreationFunc customCreationFunc = {}, Action resetAction = {},
                Action onetimeInitAction = {})
      : _customCreationFunc(std::move(customCreationFunc)),
        _resetAction(std::move(resetAction)),
        _onetimeInitAction(std::move(onetimeInitAction)) {
    if (initialBufferSize > 0) _objectStack.reserve(static_cast<size_t>(initialBufferSize));
  }

  // The last stored object, or a new one (set up once) from the creation function; without a
  // creation function an empty pool gives a value-initialised T (null for pointers).
  T Create() {
    if (!_objectStack.empty()) {
      T obj = _objectStack.back();
      _objectStack.pop_back();
      return obj;
    }
    if (!_customCreationFunc) return T{};
    T obj = _customCreationFunc();
    if (_onetimeInitAction) _onetimeInitAction(obj);
    return obj;
  }

  void Store(T obj) {
    if (_resetAction) _resetAction(obj);
    _objectStack.push_back(obj);
  }

  int GetSize() const { return static_cast<int>(_objectStack.size()); }

 private:
  CreationFunc _customCreationFunc;
  std::vector<T> _objectStack;
  Action _resetAction;
  Action _onetimeInitAction;
};
