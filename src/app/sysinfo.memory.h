#pragma once
// The machine's memory: physical, the commit space (memory and swap) and the
// address space a process may use, from /proc/meminfo and the process limits.
#include "app/sysinfo.h"

#include <cstdint>

namespace qm {

QM_DECLARE_EXCEPTION(ESysInfoException, Exception)

struct TMemoryInfo {
  uint64_t Free = 0;
  uint64_t Total = 0;
  uint64_t Used = 0;
  float Percent = 0;
};

class TSysInfoMemory : public TSystemInfoModule {
  QM_OBJECTEX(TSysInfoMemory, ESysInfoException)

 public:
  // Gathers the facts at once.
  TSysInfoMemory();
  // From the given /proc/meminfo text (tests); the virtual figures stay 0.
  explicit TSysInfoMemory(const QString& aMemInfoText);

  // Raises "TSysInfoMemory.Update: Failed to retrieve memory info".
  void Update() override;
  void ToIni(QSettings& aIniFile) const override;

  const TMemoryInfo& Paged() const { return fPaged; }
  const TMemoryInfo& Physical() const { return fPhysical; }
  const TMemoryInfo& Virtual() const { return fVirtual; }

  // Byte counts with prefixes of 1024 and two decimals, "B" appended: "512 B",
  // "16.00 GiB"; empty from 1024^6 on.
  static QString SizeText(uint64_t aBytes);

 private:
  bool ParseMemInfo(const QString& aText);
  TMemoryInfo fPaged;
  TMemoryInfo fPhysical;
  TMemoryInfo fVirtual;
};

}  // namespace qm
