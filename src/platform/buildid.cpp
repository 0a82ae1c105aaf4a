/*
 * Finds the loaded object that contains an address and reads the build id from its notes.
 * BuildIdOf passes a TSearch through dl_iterate_phdr, VisitObject matches the address against each
 * object's segments, and BuildIdInNotes parses the note data.
 */
#include "platform/buildid.h"

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>

namespace qm::platform {

namespace {

struct TSearch {
  uintptr_t Address = 0;
  QByteArray Id;
};

// The build-id note among the notes of one segment, read only within it.
QByteArray BuildIdInNotes(const unsigned char* aNotes, size_t aSize) {
  size_t at = 0;
  // Rounds up to a multiple of 4, the alignment of both note fields: 5 becomes 8, and 4 stays 4.
  const auto padded = [](size_t aLength) { return (aLength + 3) & ~size_t(3); };
  while (aSize - at >= sizeof(ElfW(Nhdr))) {
    ElfW(Nhdr) header;
    std::memcpy(&header, aNotes + at, sizeof header);
    at += sizeof header;
    const size_t name = padded(header.n_namesz);
    const size_t desc = padded(header.n_descsz);
    // The sizes are compared by subtraction, so a huge length can't wrap a sum. It also keeps at
    // within aSize, which the unsigned loop condition relies on.
    if (name > aSize - at || desc > aSize - at - name) break;
    // The length 4 counts the terminating zero of "GNU".
    if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 && std::memcmp(aNotes + at, "GNU", 4) == 0)
      return QByteArray(reinterpret_cast<const char*>(aNotes + at + name), qsizetype(header.n_descsz));
    at += name + desc;
  }
  return QByteArray();
}

int VisitObject(dl_phdr_info* aInfo, size_t, void* aSearch) {
  auto& search = *static_cast<TSearch*>(aSearch);
  bool holds = false;
  for (ElfW(Half) i = 0; i < aInfo->dlpi_phnum && !holds; ++i) {
    const ElfW(Phdr)& segment = aInfo->dlpi_phdr[i];
    const uintptr_t start = aInfo->dlpi_addr + segment.p_vaddr;
    holds = segment.p_type == PT_LOAD && search.Address >= start && search.Address - start < segment.p_memsz;
  }
  // Zero lets dl_iterate_phdr go on to the next object.
  if (!holds) return 0;
  for (ElfW(Half) i = 0; i < aInfo->dlpi_phnum && search.Id.isEmpty(); ++i) {
    const ElfW(Phdr)& segment = aInfo->dlpi_phdr[i];
    if (segment.p_type == PT_NOTE)
      search.Id = BuildIdInNotes(reinterpret_cast<const unsigned char*>(aInfo->dlpi_addr + segment.p_vaddr),
                                 size_t(segment.p_memsz));
  }
  // Stops the walk even if no id was found, as the object holding the address is already known.
  return 1;
}

}  // namespace

QByteArray BuildIdOf(const void* aAddress) {
  TSearch search;
  search.Address = reinterpret_cast<uintptr_t>(aAddress);
  dl_iterate_phdr(&VisitObject, &search);
  return search.Id;
}

}  // namespace qm::platform
