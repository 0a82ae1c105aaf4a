#pragma once
// The sink to which table readers report problems in font data that they can
// live with (a 'name' table whose format is not 0, a record pointing past the
// end). Warnings are not kept: Warnings stays empty. A listener, when one is
// set, sees every warning as it arrives (tests, diagnostics); it runs on the
// reporting thread and must not raise.
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

#include "foundation/utils.format.h"

namespace qm {

class TWarningCollector {
 public:
  using TListener = std::function<void(const QString&)>;

  static void Add(const QString& aMsg);
  static void AddFmt(const QString& aMsg, std::initializer_list<TFormatArg> aArgs);
  static QStringList Warnings();
  static void Clear();

  // Answers the listener it replaces; an empty function removes it.
  static TListener SetListener(TListener aListener);
};

}  // namespace qm
