/*
 * Hands out freed blocks first, then the untouched tail of the newest chunk, and reserves another
 * chunk when that tail is used up.
 */
#include "engine/physics/BlockPool.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace engine::physics_detail {

namespace {
constexpr size_t kBlockAlign = 16;
constexpr std::align_val_t kChunkAlign{64};  // a chunk starts on a cache line
}  // namespace

// Memory from the aligned operator new must be released with the same alignment.
void BlockPool::ChunkDelete::operator()(std::byte* p) const {
  ::operator delete(p, kChunkAlign);
}

// A block must at least hold the free-list link. A blockSize of 40 becomes (40 + 15) / 16 * 16 =
// 48.
BlockPool::BlockPool(size_t blockSize, size_t firstChunkBlocks, size_t largestChunkBlocks)
    : blockSize_((std::max(blockSize, sizeof(FreeBlock)) + kBlockAlign - 1) / kBlockAlign * kBlockAlign),
      nextChunkBlocks_(std::max<size_t>(firstChunkBlocks, 1)),
      largestChunkBlocks_(std::max(largestChunkBlocks, nextChunkBlocks_)) {}

void* BlockPool::Allocate() {
  if (FreeBlock* b = free_) {
    free_ = b->next;
    ++inUse_;
    return b;
  }
  if (fresh_ == freshEnd_) {
    Chunk& chunk = chunks_.emplace_back();
    chunk.bytes = nextChunkBlocks_ * blockSize_;
    chunk.memory.reset(static_cast<std::byte*>(::operator new(chunk.bytes, kChunkAlign)));
    fresh_ = chunk.memory.get();
    freshEnd_ = fresh_ + chunk.bytes;
    nextChunkBlocks_ = std::min(nextChunkBlocks_ * 2, largestChunkBlocks_);
  }
  void* p = fresh_;
  fresh_ += blockSize_;
  ++inUse_;
  return p;
}

void BlockPool::Free(void* p) {
  // The link is written into the freed block itself, so the object there must already be
  // destroyed.
  free_ = new (p) FreeBlock{free_};
  --inUse_;
}

bool BlockPool::Owns(const void* p) const {
  const auto at = reinterpret_cast<uintptr_t>(p);
  for (const Chunk& c : chunks_) {
    const auto start = reinterpret_cast<uintptr_t>(c.memory.get());
    // Testing at >= start first keeps the unsigned subtraction from wrapping.
    if (at >= start && at - start < c.bytes) return true;
  }
  return false;
}

}  // namespace engine::physics_detail
