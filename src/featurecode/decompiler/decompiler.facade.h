#pragma once
// The one entry through which a feature set, or one lookup, becomes
// feature-file or VOLT text.
#include <QString>

#include "featurecode/decompiler/decompiler.base.h"
#include "featurecode/otlf.compiler.h"
#include "layout/featureset.h"

namespace qm {

class IUIService;
class TAbstractFeatureSetLookup;
class TOpenTypeFeatureSet;

class TOpenTypeDecompiler {
 public:
  // The writer's warnings (what it dropped or renamed) are shown through
  // aUIService on the main thread; from another thread, or without a
  // service, they are only returned in aWarnings. aClock gives the time the
  // header names (the local time now without one).
  static QString DecompileFeatureSet(TOpenTypeCompilerType aLanguage, TOpenTypeFeatureSet* aFeatureSet,
                                     const QString& aFontName, const QString& aCopyright,
                                     IUIService* aUIService = nullptr, QString* aWarnings = nullptr,
                                     const TDecompilerClock& aClock = nullptr);
  static QString DecompileLookup(TOpenTypeCompilerType aLanguage, TAbstractFeatureSetLookup* aLookup,
                                 QString* aWarnings = nullptr);
};

}  // namespace qm
