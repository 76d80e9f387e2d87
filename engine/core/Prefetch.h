#pragma once

namespace engine {

// Asks for the cache line that holds p ahead of a read (Prefetch) or a write (PrefetchForWrite), for the
// read-ahead of passes over many scattered objects. The empty volatile statement keeps the request: the
// optimiser treats a bare prefetch as free of effects and dropped whole read-ahead helpers made only of
// prefetches (a pass over the bodies lost every one of them).
inline void Prefetch(const void* p) {
  __builtin_prefetch(p, 0, 3);
  asm volatile("" : : "r"(p));
}

inline void PrefetchForWrite(const void* p) {
  __builtin_prefetch(p, 1, 3);
  asm volatile("" : : "r"(p));
}

}  // namespace engine
