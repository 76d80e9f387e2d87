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
// A frame has thousands of items but a few dozen materials and batches: each material is ranked once
// per frame, the opaque items fall into groups (one per mesh, submesh, shadow flags and material) that
// are sorted alone and then filled in the order the items came (no item is compared with another), and
// the transparent ones get one integer key each and are sorted by it. The result is exactly that of
// sorting with DrawOrder::Before.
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
  // an opaque item's group: its key but for the index
  struct Group {
    uint64_t mesh;
    uint64_t rest;
    uint32_t count;
  };
  static constexpr uint32_t kTransparent = ~uint32_t{0};
  uint32_t MaterialSlot(const Material* material);
  void GrowSlots();
  uint32_t GroupOf(uint64_t mesh, uint64_t rest);
  void GrowGroups();

  std::vector<Key> keys_;  // the transparent items'
  std::vector<Item> items_;
  std::vector<uint32_t> itemGroups_;  // by item: its group, or kTransparent
  std::vector<Group> groups_;
  std::vector<uint32_t> groupTable_;  // open addressing: a group's index + 1, 0 for a free slot
  std::vector<uint32_t> groupOrder_;
  std::vector<uint32_t> groupStart_;  // by group: where its next item goes in order_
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
