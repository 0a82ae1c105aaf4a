#pragma once
// The layout side of a compile: tokenize the whole source, have the
// language's parser build a new feature set (or one new lookup in the given
// feature set), time the run, report it and end with a status. The language
// compilers only say which tokenizer and parser to use.
#include <memory>

#include "featurecode/framework/compiler.h"
#include "featurecode/otlf/otlf.parser.base.h"

namespace qm {

QM_DECLARE_EXCEPTION(EAbstractCompilerError, Exception)

class TAbstractOTLFCompiler : public TAbstractCompiler {
  QM_OBJECTEX(TAbstractOTLFCompiler, EAbstractCompilerError)

 public:
  // The target is not owned; its font is the font of a compiled feature set.
  TAbstractOTLFCompiler(TOpenTypeFeatureSet* aFeatureSet, std::unique_ptr<TLinkedList> aTokens);
  ~TAbstractOTLFCompiler() override;

  TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }
  TOTLFCompilerOptions Options() const { return fOptions; }
  void SetOptions(TOTLFCompilerOptions aOptions) { fOptions = aOptions; }
  void SetOnCheckAbort(TOnCheckAbort aHandler) { fOnCheckAbort = std::move(aHandler); }
  void SetOnUpdateProgress(TOnParserProgress aHandler) { fOnUpdateProgress = std::move(aHandler); }
  TLinkedList& TokenList() const { return *fTokens; }

  // Appends the source's tokens; a tokenizer error reaches the caller.
  void TokenizeSource(const QString& aSource);
  // aResult is a new feature set when the status is succeeded, else null;
  // it is untouched when the tokenizer raised.
  void CompileFeatureSet(const QString& aSource, std::unique_ptr<TOpenTypeFeatureSet>& aResult);
  // On success the new lookup sits in the feature set beside the replaced
  // one, which the call does not touch.
  void CompileLookup(const QString& aSource, TAbstractFeatureSetLookup*& aLookup, TAbstractFeatureSetLookup* aReplaced);

 protected:
  virtual std::unique_ptr<TAbstractTokenizer> CreateTokenizer() = 0;
  virtual std::unique_ptr<TAbstractOTLFParserBase> CreateParser() = 0;
  virtual void DoCompileFeatureSet(std::unique_ptr<TOpenTypeFeatureSet>& aResult);
  virtual void DoCompileLookup(TAbstractFeatureSetLookup*& aLookup);

  TOpenTypeFeatureSet* fFeatureSet;
  std::unique_ptr<TLinkedList> fTokens;
  TOTLFCompilerOptions fOptions;
  TOnCheckAbort fOnCheckAbort;
  TOnParserProgress fOnUpdateProgress;
};

// The typed face a language compiler derives from.
template <class T>
class TOTLFCompiler : public TAbstractOTLFCompiler {
 public:
  explicit TOTLFCompiler(TOpenTypeFeatureSet* aFeatureSet)
      : TAbstractOTLFCompiler(aFeatureSet, std::make_unique<TTokenList<T>>()) {}
  TTokenList<T>& Tokens() const { return static_cast<TTokenList<T>&>(*fTokens); }
};

}  // namespace qm
