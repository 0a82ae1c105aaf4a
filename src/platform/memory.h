#pragma once
// The process's heap as the operating system sees it.

namespace qm::platform {

// Gives the pages of freed heap memory back to the system. The heap keeps
// them resident until asked, also where a thread that freed them allocates
// no more (a worker's heap of its own). For the end of a large step whose
// working memory is gone before the next one starts; it takes a few
// milliseconds for a heap of hundreds of megabytes.
void ReturnFreeHeapPages() noexcept;

}  // namespace qm::platform
