#pragma once
// The compiler of the feature-file syntax: the feature-file tokenizer and
// parser under the layout compiler base.
#include <QString>

#include "featurecode/fea/fea.tokenizer.h"
#include "featurecode/otlf/otlf.compiler.base.h"
#include "featurecode/otlf/otlf.documentchanges.h"

namespace qm {

class TFontContainer;

class TFEACompiler : public TOTLFCompiler<TFEAToken> {
 public:
  using TOTLFCompiler<TFEAToken>::TOTLFCompiler;

  // The main file, or its folder: include statements resolve against it.
  QString FEAPath() const { return fFEAPath; }
  void SetFEAPath(const QString& aPath) { fFEAPath = aPath; }
  TFontContainer* FontContainer() const { return fFontContainer; }
  void SetFontContainer(TFontContainer* aFont) { fFontContainer = aFont; }
  // The document edits the last run recorded; the caller applies them only
  // after a successful compile.
  TDocumentChangeList& DocumentChanges() { return fDocumentChanges; }

 protected:
  std::unique_ptr<TAbstractTokenizer> CreateTokenizer() override;
  std::unique_ptr<TAbstractOTLFParserBase> CreateParser() override;

 private:
  QString fFEAPath;
  TFontContainer* fFontContainer = nullptr;
  TDocumentChangeList fDocumentChanges;
};

}  // namespace qm
