/*
 * Picks the writer for the requested language, runs it once and hands back its text together with
 * its warnings. A writer lives for a single call, so no names, output or warnings carry over to
 * the next one. A language without a writer yields a comment line as the text, and aWarnings is
 * then left untouched.
 */
#include "featurecode/decompiler/decompiler.facade.h"

#include "layout/featureset.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

#include "featurecode/decompiler/decompiler.fea.h"
#include "featurecode/decompiler/decompiler.volt.h"
#include "foundation/utils.uiservice.h"
#include "layout/featureset.lookup.h"

namespace qm {

namespace {

std::unique_ptr<TAbstractOpenTypeDecompiler> MakeWriter(TOpenTypeCompilerType aLanguage,
                                                        TOpenTypeFeatureSet* aFeatureSet, const QString& aFontName,
                                                        const QString& aCopyright) {
  // A value outside the two cases falls through to the null return, which both callers test before
  // they use the writer.
  switch (aLanguage) {
    case TOpenTypeCompilerType::dcFEA: return std::make_unique<TFEADecompiler>(aFeatureSet, aFontName, aCopyright);
    case TOpenTypeCompilerType::dcVOLT: return std::make_unique<TVOLTDecompiler>(aFeatureSet, aFontName, aCopyright);
  }
  return nullptr;
}

const QString kNotSupported = QStringLiteral("# Decompiling not supported");

// Without an application object this is false, so a run without one shows no message.
bool OnMainThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

QString TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType aLanguage, TOpenTypeFeatureSet* aFeatureSet,
                                                 const QString& aFontName, const QString& aCopyright,
                                                 IUIService* aUIService, QString* aWarnings,
                                                 const TDecompilerClock& aClock) {
  std::unique_ptr<TAbstractOpenTypeDecompiler> writer = MakeWriter(aLanguage, aFeatureSet, aFontName, aCopyright);
  if (!writer) return kNotSupported;
  writer->SetClock(aClock);
  const QString result = writer->DecompileAll();
  if (aWarnings) *aWarnings = writer->Warnings();
  if (!writer->Warnings().isEmpty() && aUIService && OnMainThread())
    aUIService->ShowMessage(writer->Warnings(), TMsgDlgType::mtWarning);
  return result;
}

QString TOpenTypeDecompiler::DecompileLookup(TOpenTypeCompilerType aLanguage, TAbstractFeatureSetLookup* aLookup,
                                             QString* aWarnings) {
  std::unique_ptr<TAbstractOpenTypeDecompiler> writer =
      MakeWriter(aLanguage, aLookup->FeatureSet(), QString(), QString());
  if (!writer) return kNotSupported;
  const QString result = writer->DecompileLookup(aLookup);
  if (aWarnings) *aWarnings = writer->Warnings();
  return result;
}

}  // namespace qm
