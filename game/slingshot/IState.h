#pragma once

#include <memory>
#include <vector>

namespace Pelmora::Slingshot {

// Base of every state of a slingshot unit or enemy; T is the owning movement component.
template <class T>
class IState {
 public:
  explicit IState(T& owner) : movementSystem(&owner) {}
  virtual ~IState() = default;
  virtual void Enter() {}
  virtual void Exit() {}
  virtual void UpdateLogic() {}
  virtual void InputHandler() {}

 protected:
  T* movementSystem;  // owns the state
};

// The current state of a movement component. A state may switch to another from inside its own
// Enter or UpdateLogic: the state left stays alive until the next Tick.
template <class T>
class StateHolder {
 public:
  IState<T>* Current() const { return current_.get(); }
  // Without Enter: the state a component starts in.
  void Init(std::unique_ptr<IState<T>> state) { current_ = std::move(state); }
  void Set(std::unique_ptr<IState<T>> state) {
    std::unique_ptr<IState<T>> old = std::move(current_);
    if (old) old->Exit();
    current_ = std::move(state);
    IState<T>* entered = current_.get();
    if (old) retired_.push_back(std::move(old));
    if (entered) entered->Enter();
  }
  void Tick() {
    retired_.clear();
    if (current_) current_->UpdateLogic();
  }

 private:
  std::unique_ptr<IState<T>> current_;
  std::vector<std::unique_ptr<IState<T>>> retired_;
};

}  // namespace Pelmora::Slingshot
