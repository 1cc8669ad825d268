#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
long gAllocations = 0;
}

long AllocationCount() { return gAllocations; }

void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
