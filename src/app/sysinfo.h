#pragma once
// Facts about the running system, one module per area ("memory", "os"),
// each able to write them into an INI file; a factory makes them by name.
#include <QSettings>
#include <QString>

#include <memory>

#include "app/oop.patterns.classfactory.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TSystemInfoModule : public TObjectEx {
 public:
  ~TSystemInfoModule() override = default;
  virtual void ToIni(QSettings& aIniFile) const = 0;
  virtual void Update() {}
};

class TSystemInfoFactory : public TClassFactory<TSystemInfoModule> {
 public:
  template <class T>
  static TClass ClassOf() {
    return TClass{T::ClassName(), [] { return std::unique_ptr<TSystemInfoModule>(new T()); }};
  }
};

// Registers "memory" and "os" (the program does so when its units start).
void RegisterSystemInfoModules();
void UnregisterSystemInfoModules();

}  // namespace qm
