/*
 * Makes the feature-file tokenizer and parser that the base compiler runs, handing the parser this
 * object's settings.
 */
#include "featurecode/fea/fea.compiler.h"

#include "featurecode/fea/fea.parser.h"

namespace qm {

std::unique_ptr<TAbstractTokenizer> TFEACompiler::CreateTokenizer() { return std::make_unique<TFEATokenizer>(); }

std::unique_ptr<TAbstractOTLFParserBase> TFEACompiler::CreateParser() {
  auto parser = std::make_unique<TFEAParser>(&Tokens(), &Output());
  parser->SetFEAPath(fFEAPath);
  parser->SetFontContainer(fFontContainer);
  // Edits of an earlier run must not mix with those this parser records.
  fDocumentChanges.Clear();
  parser->SetDocumentChanges(&fDocumentChanges);
  return parser;
}

}  // namespace qm
