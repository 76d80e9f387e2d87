#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct Material;
struct Mesh;

// The order of a frame's mesh draws: opaque before transparent, transparent far to near, then by mesh,
// submesh, shadow flags (casting, then receiving first), lit before unlit, texture name, material and
// the order in which the items were added, so that draws that can share a call lie side by side.
//
// A frame has thousands of items but a few dozen materials: each material is ranked once per frame,
// every item gets one integer key, and the sort compares the keys alone (no material or mesh is read
// while sorting). The result is exactly that of sorting with DrawOrder::Before.
class DrawOrder {
 public:
  struct Item {
    const Mesh* mesh;
    const Material* material;
    uint32_t submesh;
    float depth;  // squared distance to the camera; only transparent items use it
    bool transparent;
    bool castShadows;
    bool receiveShadows;
  };

  // The order itself, item by item (a the one added first): true when a draws before b.
  static bool Before(const Item& a, uint32_t aIndex, const Item& b, uint32_t bIndex);

  void Clear();
  // Adds the next item; its index is the number of items added before it.
  void Add(const Item& item);
  size_t Size() const { return items_.size(); }
  const Item& operator[](size_t index) const { return items_[index]; }
  // The items' indices in draw order (valid until the next Clear or Add).
  const std::vector<uint32_t>& Sort();

 private:
  struct Key {
    uint64_t depth;  // 0 for opaque items; transparent: above every opaque key, far first
    uint64_t mesh;
    uint64_t rest;  // submesh, shadow flags, material rank, index
  };
  uint32_t MaterialSlot(const Material* material);
  void GrowSlots();

  std::vector<Key> keys_;
  std::vector<Item> items_;
  std::vector<uint32_t> order_;
  // the frame's materials: an open-addressed table from material to its slot in materials_
  struct Slot {
    const Material* material;
    uint32_t index;
  };
  std::vector<Slot> table_;
  std::vector<const Material*> materials_;
  std::vector<uint32_t> ranks_;  // by slot
  std::vector<uint32_t> ranked_;
  bool keysFit_ = true;
};

}  // namespace engine
