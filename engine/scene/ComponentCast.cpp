#include "engine/scene/ComponentCast.h"

#include <memory>
#include <utility>
#include <vector>

namespace engine::component_cast_detail {

namespace {

constinit thread_local bool memosGone = false;

// The memos one thread made. When the thread ends they are freed and its pointers to them cleared, so a
// cast after that (a static object's destructor at the process's end) goes through dynamic_cast.
struct Memos {
  std::vector<std::pair<Memo**, std::unique_ptr<Memo>>> made;
  ~Memos() {
    for (auto& [slot, memo] : made) *slot = nullptr;
    memosGone = true;
  }
};

}  // namespace

Memo* NewMemo(Memo** slot) {
  if (memosGone) return nullptr;
  thread_local Memos memos;
  *slot = memos.made.emplace_back(slot, std::make_unique<Memo>()).second.get();
  return *slot;
}

}  // namespace engine::component_cast_detail
