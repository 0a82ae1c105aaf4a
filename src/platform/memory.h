#pragma once
// The process's heap as the operating system sees it.

namespace qm::platform {

// Gives the pages of freed heap memory back to the system. The heap keeps
// them resident until asked, also where a thread that freed them allocates
// no more (a worker's heap of its own). For the end of a large step whose
// working memory is gone before the next one starts; it takes a few
// milliseconds for a heap of hundreds of megabytes.
void ReturnFreeHeapPages() noexcept;

// Holds the size from which the heap maps a block on its own at the heap's
// starting value. Left alone, the heap raises that size to the largest
// mapped block freed so far: after the start frees one of most of a
// megabyte, every later buffer below it (a font file, its tables) is carved
// from the heap and leaves resident pages behind when it goes. Called once,
// before the reference data is read.
void KeepLargeBlocksMapped() noexcept;

}  // namespace qm::platform
