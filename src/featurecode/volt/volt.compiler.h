#pragma once
// The compiler of VOLT project sources: the VOLT tokenizer and parser under
// the layout compiler base, and the maker through which the font import
// (TSIV sources) and the facade reach it.
#include "featurecode/otlf/otlf.compiler.base.h"
#include "featurecode/otlf/otlf.documentchanges.h"
#include "featurecode/volt/volt.tokenizer.h"
#include "tables/voltcompiler.interface.h"

namespace qm {

class TVOLTCompiler : public TOTLFCompiler<TVOLTToken> {
 public:
  using TOTLFCompiler<TVOLTToken>::TOTLFCompiler;

  TVOLTParserOptions VOLTOptions() const { return fVOLTOptions; }
  void SetVOLTOptions(TVOLTParserOptions aOptions) { fVOLTOptions = aOptions; }
  // The document edits the last run recorded (the project's glyph names,
  // types and component counts); the caller applies them only after a
  // successful compile.
  TDocumentChangeList& DocumentChanges() { return fDocumentChanges; }

 protected:
  std::unique_ptr<TAbstractTokenizer> CreateTokenizer() override;
  std::unique_ptr<TAbstractOTLFParserBase> CreateParser() override;

 private:
  TVOLTParserOptions fVOLTOptions;
  TDocumentChangeList fDocumentChanges;
};

// Installs the VOLT compiler's maker in the font import's compiler
// interface; called once at start-up.
void InstallVOLTCompiler();

}  // namespace qm
