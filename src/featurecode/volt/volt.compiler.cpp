/*
 * Connects the VOLT tokenizer and parser to the general compiler and offers the result to the font
 * import as an IVOLTCompiler. Each import compile uses a fresh TVOLTCompiler, and the document
 * changes gathered by the parser outlive it in the import object until they are applied to a font.
 */
#include "featurecode/volt/volt.compiler.h"

#include "featurecode/volt/volt.parser.h"
#include "layout/featureset.h"

namespace qm {

std::unique_ptr<TAbstractTokenizer> TVOLTCompiler::CreateTokenizer() { return std::make_unique<TVOLTTokenizer>(); }

std::unique_ptr<TAbstractOTLFParserBase> TVOLTCompiler::CreateParser() {
  auto parser = std::make_unique<TVOLTParser>(&Tokens(), &Output());
  parser->SetVOLTOptions(fVOLTOptions);
  // Emptied for each new parser, which then writes into this list through a plain pointer; the
  // compiler must outlive the parser.
  fDocumentChanges.Clear();
  parser->SetDocumentChanges(&fDocumentChanges);
  return parser;
}

namespace {

// What the font import sees: one compile per call, its messages dropped.
class TImportVOLTCompiler : public IVOLTCompiler {
 public:
  explicit TImportVOLTCompiler(TOpenTypeFeatureSet& aTarget) : fTarget(aTarget) {}

  std::unique_ptr<TOpenTypeFeatureSet> CompileFeatureSet(const QString& aSource) override {
    TVOLTCompiler compiler(&fTarget);
    compiler.SetVOLTOptions(fVOLTOptions);
    compiler.SetOptions(TOTLFCompilerOptions{TOTLFCompilerOption::loMissingGlyphIsWarning,
                                             TOTLFCompilerOption::loUnreferencedItemIsWarning,
                                             TOTLFCompilerOption::loKeepUnreferencedLookups,
                                             TOTLFCompilerOption::loKeepUnreferencedFeatures,
                                             TOTLFCompilerOption::loKeepUnreferencedGroups});
    std::unique_ptr<TOpenTypeFeatureSet> result;
    // Cleared first, so a failed compile leaves no changes from an earlier one.
    fChanges.Clear();
    try {
      compiler.CompileFeatureSet(aSource, result);
      fStatus = compiler.CompileStatus();
    } catch (const Exception&) {
      fStatus = TCompileStatus::csFailed;
      result.reset();
    }
    // A partial feature set is never handed out; callers get null instead.
    if (fStatus != TCompileStatus::csSucceeded) {
      result.reset();
      return result;
    }
    // Taken over before the local compiler is destroyed.
    fChanges = std::move(compiler.DocumentChanges());
    return result;
  }
  TCompileStatus Status() const override { return fStatus; }
  void ApplyDocumentChanges(TFontContainer& aFont) override {
    fChanges.Apply(aFont);
    // A second call then applies nothing twice.
    fChanges.Clear();
  }

 private:
  TOpenTypeFeatureSet& fTarget;
  TCompileStatus fStatus = TCompileStatus::csInit;
  TDocumentChangeList fChanges;
};

}  // namespace

void InstallVOLTCompiler() {
  SetVOLTCompilerMaker([](TOpenTypeFeatureSet& aTarget) -> std::unique_ptr<IVOLTCompiler> {
    return std::make_unique<TImportVOLTCompiler>(aTarget);
  });
}

}  // namespace qm
