/*
 * Sorts a frame's draws by packing their properties into integers instead of comparing whole
 * items. A frame runs Clear, then Add for each item, then one Sort, which rewrites the transparent
 * keys in place. Add gives each material a slot by first appearance and either counts the item
 * into an opaque group or makes it a transparent key. Sort replaces slots by ranks, lays out the
 * groups and appends the transparent items. When a value outgrows its bits, Sort compares the
 * items with Before instead.
 */
#include "engine/render/DrawOrder.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace {

// What a key's last word holds, from the top: submesh, not casting, not receiving, material rank,
// item index.
constexpr int kIndexBits = 30;
constexpr int kRankBits = 16;
constexpr int kSubmeshBits = 16;
constexpr uint64_t kIndexLimit = uint64_t{1} << kIndexBits;
constexpr uint64_t kRankLimit = uint64_t{1} << kRankBits;
constexpr uint64_t kSubmeshLimit = uint64_t{1} << kSubmeshBits;
constexpr int kRankShift = kIndexBits;
constexpr int kReceiveShift = kRankShift + kRankBits;
constexpr int kCastShift = kReceiveShift + 1;
constexpr int kSubmeshShift = kCastShift + 1;
// The fields fill the word exactly: 30 index bits, 16 for rank, one for each flag at 46 and 47,
// and submesh from 48. Widening one means narrowing another.
static_assert(kSubmeshShift + kSubmeshBits == 64);

// Materials in draw order: lit first, then by texture name, then by address.
bool MaterialBefore(const Material* a, const Material* b) {
  if (a->lit != b->lit) return a->lit;
  if (a->texture != b->texture) return a->texture < b->texture;
  // std::less gives a total order even for unrelated pointers, which the plain operator does not
  // promise.
  return std::less<const Material*>()(a, b);
}

// Far to near as a rising number (squared distances are never negative; -0 counts as 0).
uint64_t FarFirst(float depth) {
  // Not a no-op: it replaces -0 by +0, which compare equal but have different bits and would get
  // different keys.
  if (depth == 0.0f) depth = 0.0f;
  uint32_t bits = std::bit_cast<uint32_t>(depth);
  bits = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;  // ordered like the floats
  // Bit 32 lifts the key above 0, and the subtraction turns the order round: depth 4 gives
  // 0x13F7FFFFF and depth 1 gives 0x1407FFFFF, so the farther one sorts first.
  return (uint64_t{1} << 32) | (0xFFFFFFFFu - bits);
}

// Masking works as a remainder only while the table size is a power of two, which 64 and doubling
// ensure.
size_t GroupSlotOf(uint64_t mesh, uint64_t rest, size_t mask) {
  uint64_t h = (mesh * 0x9E3779B97F4A7C15ull) ^ rest;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return static_cast<size_t>(h >> 32) & mask;
}

size_t SlotOf(const Material* material, size_t mask) {
  auto h = reinterpret_cast<uintptr_t>(material);
  h ^= h >> 17;
  h *= 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h >> 32) & mask;
}

}  // namespace

bool DrawOrder::Before(const Item& a, uint32_t aIndex, const Item& b, uint32_t bIndex) {
  if (a.transparent != b.transparent) return !a.transparent;
  if (a.transparent && a.depth != b.depth) return a.depth > b.depth;  // far to near
  if (a.mesh->id != b.mesh->id) return a.mesh->id < b.mesh->id;
  if (a.submesh != b.submesh) return a.submesh < b.submesh;
  // materials that differ only in colour go side by side (a renderer may draw them in one call)
  if (a.castShadows != b.castShadows) return a.castShadows;
  if (a.receiveShadows != b.receiveShadows) return a.receiveShadows;
  if (a.material != b.material) return MaterialBefore(a.material, b.material);
  // The index settles ties, so equal items keep the order they came in although std::sort is not
  // stable.
  return aIndex < bIndex;
}

// Must run before the first Add, because the tables get their starting size here. Later calls keep
// the grown size and only empty the slots.
void DrawOrder::Clear() {
  keys_.clear();
  items_.clear();
  itemGroups_.clear();
  materials_.clear();
  if (table_.empty()) table_.resize(64);
  std::fill(table_.begin(), table_.end(), Slot{nullptr, 0});
  groups_.clear();
  if (groupTable_.empty()) groupTable_.resize(64);
  std::fill(groupTable_.begin(), groupTable_.end(), 0u);
  keysFit_ = true;
}

void DrawOrder::GrowGroups() {
  groupTable_.assign(groupTable_.size() * 2, 0u);
  const size_t mask = groupTable_.size() - 1;
  for (uint32_t i = 0; i < groups_.size(); ++i) {
    // Every group is placed anew because the wider mask changes its slot; indices into groups_
    // stay as they were.
    size_t at = GroupSlotOf(groups_[i].mesh, groups_[i].rest, mask);
    while (groupTable_[at]) at = (at + 1) & mask;
    groupTable_[at] = i + 1;
  }
}

// Finds the group or appends it, probing slot by slot. Growth past half full guarantees a free
// slot, which is what ends the search for a new group.
uint32_t DrawOrder::GroupOf(uint64_t mesh, uint64_t rest) {
  const size_t mask = groupTable_.size() - 1;
  for (size_t at = GroupSlotOf(mesh, rest, mask);; at = (at + 1) & mask) {
    const uint32_t g = groupTable_[at];
    if (!g) {
      const auto index = static_cast<uint32_t>(groups_.size());
      groups_.push_back({mesh, rest, 0});
      groupTable_[at] = index + 1;
      if (2 * groups_.size() > groupTable_.size()) GrowGroups();
      return index;
    }
    if (groups_[g - 1].mesh == mesh && groups_[g - 1].rest == rest) return g - 1;
  }
}

void DrawOrder::GrowSlots() {
  table_.assign(table_.size() * 2, Slot{nullptr, 0});
  const size_t mask = table_.size() - 1;
  for (uint32_t i = 0; i < materials_.size(); ++i) {
    size_t at = SlotOf(materials_[i], mask);
    while (table_[at].material) at = (at + 1) & mask;
    table_[at] = {materials_[i], i};
  }
}

uint32_t DrawOrder::MaterialSlot(const Material* material) {
  const size_t mask = table_.size() - 1;
  for (size_t at = SlotOf(material, mask);; at = (at + 1) & mask) {
    if (table_[at].material == material) return table_[at].index;
    if (!table_[at].material) {
      const auto index = static_cast<uint32_t>(materials_.size());
      materials_.push_back(material);
      table_[at] = {material, index};
      if (2 * materials_.size() > table_.size()) GrowSlots();
      return index;
    }
  }
}

void DrawOrder::Add(const Item& item) {
  const uint64_t index = items_.size();
  items_.push_back(item);
  const uint32_t slot = MaterialSlot(item.material);
  // Once false, this stays so until Clear. Later items are still stored in items_ but get no key
  // or group, so Sort must not use those lists.
  if (item.submesh >= kSubmeshLimit || index >= kIndexLimit || slot >= kRankLimit) keysFit_ = false;
  if (!keysFit_) return;
  // the material's slot stands where its rank goes until the materials are ranked
  const uint64_t rest = uint64_t{item.submesh} << kSubmeshShift | uint64_t{!item.castShadows} << kCastShift |
                        uint64_t{!item.receiveShadows} << kReceiveShift | uint64_t{slot} << kRankShift;
  if (item.transparent) {
    keys_.push_back({FarFirst(item.depth), item.mesh->id, rest | index});
    itemGroups_.push_back(kTransparent);
    return;
  }
  const uint32_t group = GroupOf(item.mesh->id, rest);
  ++groups_[group].count;
  itemGroups_.push_back(group);
}

const std::vector<uint32_t>& DrawOrder::Sort() {
  order_.resize(items_.size());
  if (!keysFit_) {
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(),
              [&](uint32_t a, uint32_t b) { return Before(items_[a], a, items_[b], b); });
    return order_;
  }
  ranked_.resize(materials_.size());
  for (uint32_t i = 0; i < ranked_.size(); ++i) ranked_[i] = i;
  std::sort(ranked_.begin(), ranked_.end(),
            [&](uint32_t a, uint32_t b) { return MaterialBefore(materials_[a], materials_[b]); });
  ranks_.resize(materials_.size());
  // Inverts the sorted list: if ranked_ is {2, 0, 1}, slot 2 gets rank 0, slot 0 rank 1 and slot 1
  // rank 2.
  for (uint32_t r = 0; r < ranked_.size(); ++r) ranks_[ranked_[r]] = r;
  constexpr uint64_t rankMask = (kRankLimit - 1) << kRankShift;
  const auto ranked = [&](uint64_t rest) {
    const uint64_t slot = (rest & rankMask) >> kRankShift;
    return (rest & ~rankMask) | uint64_t{ranks_[slot]} << kRankShift;
  };
  // the opaque items first, group by group in key order, each group's items in the order they came
  groupOrder_.resize(groups_.size());
  for (uint32_t i = 0; i < groupOrder_.size(); ++i) groupOrder_[i] = i;
  std::sort(groupOrder_.begin(), groupOrder_.end(), [&](uint32_t a, uint32_t b) {
    if (groups_[a].mesh != groups_[b].mesh) return groups_[a].mesh < groups_[b].mesh;
    return ranked(groups_[a].rest) < ranked(groups_[b].rest);
  });
  groupStart_.resize(groups_.size());
  uint32_t at = 0;
  for (const uint32_t g : groupOrder_) {
    // A running total: groups of 3 and 2 items start at 0 and 3, leaving at as 5, where the
    // transparent items begin.
    groupStart_[g] = at;
    at += groups_[g].count;
  }
  // Walking the items by index and advancing the group's start after each keeps them in the order
  // added.
  for (uint32_t i = 0; i < itemGroups_.size(); ++i)
    if (itemGroups_[i] != kTransparent) order_[groupStart_[itemGroups_[i]]++] = i;
  // then the transparent ones (every key of theirs lies above the opaque items' depth of 0)
  for (Key& k : keys_) k.rest = ranked(k.rest);
  // The index in the low bits of rest makes every key distinct, so the result is fully determined.
  std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) {
    if (a.depth != b.depth) return a.depth < b.depth;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.rest < b.rest;
  });
  for (size_t i = 0; i < keys_.size(); ++i)
    order_[at + i] = static_cast<uint32_t>(keys_[i].rest & (kIndexLimit - 1));
  return order_;
}

}  // namespace engine
