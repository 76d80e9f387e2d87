#pragma once

// Blocks of one size handed out from chunks of contiguous memory, for the Bullet objects a step walks
// one after another (bodies, contact manifolds, collision algorithms): made in a row, they lie side
// by side, as plain Bullet's up-front pools put them, instead of wherever the heap has a gap between
// the game's objects. A chunk is reserved when the last one is used up (each twice the last, up to a
// limit) and its pages are touched only as blocks are handed out, so a small world pays for little.
// Freed blocks are handed out again, the last freed first. Only engine/physics/*.cpp and the physics
// tests include this.

#include <cstddef>
#include <memory>
#include <vector>

namespace engine::physics_detail {

class BlockPool {
 public:
  // blockSize is rounded up to 16 bytes, the alignment Bullet's objects ask for.
  BlockPool(size_t blockSize, size_t firstChunkBlocks, size_t largestChunkBlocks);
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  size_t BlockSize() const { return blockSize_; }
  void* Allocate();
  // p must come from Allocate of this pool.
  void Free(void* p);
  // Whether p lies in one of the pool's chunks.
  bool Owns(const void* p) const;
  // Blocks handed out and not freed.
  size_t InUse() const { return inUse_; }
  size_t Chunks() const { return chunks_.size(); }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  struct ChunkDelete {
    void operator()(std::byte* p) const;
  };
  struct Chunk {
    std::unique_ptr<std::byte, ChunkDelete> memory;
    size_t bytes = 0;
  };

  size_t blockSize_;
  size_t nextChunkBlocks_;
  size_t largestChunkBlocks_;
  std::vector<Chunk> chunks_;
  FreeBlock* free_ = nullptr;
  std::byte* fresh_ = nullptr;  // the newest chunk's blocks never handed out, from here
  std::byte* freshEnd_ = nullptr;
  size_t inUse_ = 0;
};

// Destroys an object made in a pool's block and gives the block back.
template <class T>
struct PoolDelete {
  BlockPool* pool = nullptr;
  void operator()(T* p) const {
    p->~T();
    pool->Free(p);
  }
};

template <class T>
using PoolPtr = std::unique_ptr<T, PoolDelete<T>>;

}  // namespace engine::physics_detail
