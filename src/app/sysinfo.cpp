/*
 * Registers the memory and OS modules with the class factory from a static initialiser, so the
 * program can make them by name without calling the registration itself.
 */
#include "app/sysinfo.h"

#include "app/sysinfo.memory.h"
#include "app/sysinfo.os.h"

namespace qm {

namespace {
// The modules are there from the program's start.
const bool cSysInfoRegistered = (RegisterSystemInfoModules(), true);
}  // namespace

void RegisterSystemInfoModules() {
  (void)cSysInfoRegistered;
  TSystemInfoFactory::RegisterClass(QStringLiteral("memory"), TSystemInfoFactory::ClassOf<TSysInfoMemory>());
  TSystemInfoFactory::RegisterClass(QStringLiteral("os"), TSystemInfoFactory::ClassOf<TSysInfoOS>());
}

void UnregisterSystemInfoModules() {
  // Each entry is removed only while it is registered, so a repeated call does nothing.
  if (TSystemInfoFactory::Registered(QStringLiteral("memory")))
    TSystemInfoFactory::UnRegisterClass(QStringLiteral("memory"));
  if (TSystemInfoFactory::Registered(TSystemInfoFactory::ClassOf<TSysInfoOS>()))
    TSystemInfoFactory::UnRegisterClass(TSystemInfoFactory::ClassOf<TSysInfoOS>());
}

}  // namespace qm
