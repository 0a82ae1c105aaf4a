#include "platform/memory.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qm::platform {

void ReturnFreeHeapPages() noexcept {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void KeepLargeBlocksMapped() noexcept {
#if defined(__GLIBC__)
  // Setting it also stops the heap from moving it, and the trim threshold
  // with it.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace qm::platform
