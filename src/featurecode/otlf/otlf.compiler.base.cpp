/*
 * Takes a layout source from text to a compile status. Both compile methods tokenize before their
 * try block, then run the parse between StartCompile and FinishCompile, and turn a parser
 * exception into a null result. A whole feature set is built in a new object, while a single
 * lookup is parsed straight into fFeatureSet, so its failure path has to take the lookup out
 * again. A parser is created for the run and reads the token list the tokenizer filled.
 */
#include "featurecode/otlf/otlf.compiler.base.h"

#include "featurecode/otlf/otlf.compiler.utils.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.optimizer.h"
#include "layout/otlf.lookuptypes.h"

namespace qm {

TAbstractOTLFCompiler::TAbstractOTLFCompiler(TOpenTypeFeatureSet* aFeatureSet, std::unique_ptr<TLinkedList> aTokens)
    : fFeatureSet(aFeatureSet), fTokens(std::move(aTokens)) {}

TAbstractOTLFCompiler::~TAbstractOTLFCompiler() = default;

void TAbstractOTLFCompiler::TokenizeSource(const QString& aSource) {
  std::unique_ptr<TAbstractTokenizer> tokenizer = CreateTokenizer();
  tokenizer->Tokenize(aSource, *fTokens);
}

void TAbstractOTLFCompiler::CompileFeatureSet(const QString& aSource, std::unique_ptr<TOpenTypeFeatureSet>& aResult) {
  // A tokenizer exception leaves from here, before StartCompile, so no FinishCompile is owed.
  TokenizeSource(aSource);
  try {
    StartCompile();
    try {
      DoCompileFeatureSet(aResult);
      fStatus.store(TCompileStatus::csSucceeded);
    } catch (...) {
      // Keeps StartCompile and FinishCompile paired when the parse raises. The rethrow lets the
      // outer handlers pick the outcome; an exception that is neither a parser error nor an abort
      // goes on to the caller.
      FinishCompile();
      throw;
    }
    FinishCompile();
  } catch (const EParserException&) {
    aResult.reset();  // the messages have gone out; the status stays failed
  } catch (const ECompilerAborted&) {
    aResult.reset();
    // By now the inner handler has already run FinishCompile, so the cancel comes after the
    // finish.
    CancelCompile();
  }
}

void TAbstractOTLFCompiler::DoCompileFeatureSet(std::unique_ptr<TOpenTypeFeatureSet>& aResult) {
  std::unique_ptr<TAbstractOTLFParserBase> parser = CreateParser();
  // The handlers are looked up when the parser calls, and an unset one is skipped.
  parser->SetOnCheckAbort([this] {
    if (fOnCheckAbort) fOnCheckAbort();
  });
  parser->SetOnUpdateProgress([this](TObjectEx* aSender, const QString& aTitle, int32_t aPercent) {
    if (fOnUpdateProgress) fOnUpdateProgress(aSender, aTitle, aPercent);
  });
  parser->SetOptions(fOptions);
  // The target supplies the font, masters and variation store; the parser is handed this new set
  // instead of the target.
  aResult = std::make_unique<TOpenTypeFeatureSet>(fFeatureSet->FontContainer());
  // Values and anchors are kept per master of the font the set belongs to.
  aResult->SetVariationModel(fFeatureSet->FontMasters(), fFeatureSet->ItemVariationStore());
  try {
    // False means the grammar gave up without raising, so an error is written here; otherwise the
    // run would fail with no message.
    if (!parser->ParseFeatureSet(fTokens.get(), aResult.get())) {
      fOutput->AddError(nullptr, QStringLiteral("Parser failed, but without an error message"));
      ClassRaiseErrorAs<EParserException>(ClassName(), QStringLiteral("Parser failed, but without error message."));
    }
    TOpenTypeFeatureSetOptimizer(aResult.get()).OptimizeAfterFontCompile();
  } catch (...) {
    // Drops the half-built set here, because CompileFeatureSet clears aResult for parser errors
    // and aborts but not for other exceptions.
    aResult.reset();
    throw;
  }
}

// Sets neither an abort nor a progress handler. CompileLookup judges the outcome by whether
// aLookup is set.
void TAbstractOTLFCompiler::DoCompileLookup(TAbstractFeatureSetLookup*& aLookup) {
  std::unique_ptr<TAbstractOTLFParserBase> parser = CreateParser();
  parser->SetOptions(fOptions);
  parser->ParseLookup(fTokens.get(), fFeatureSet, aLookup);
}

namespace {

bool IsEmptyBlock(const TAbstractFeatureSetLookup* aLookup) {
  // A lookup of a real type fails the cast, so it does not count as an empty block even if it has
  // no rules.
  const auto* placeholder = dynamic_cast<const TCompilerLookup*>(aLookup);
  return placeholder && placeholder->CompilerLookupType() == TCompilerLookupType::cltEmpty;
}

// A lookup may change its type only within one of these groups.
bool SameChangeGroup(int32_t aOld, int32_t aNew) {
  const auto group = [](int32_t aType) {
    switch (aType) {
      case 3:
      case 4:
        return 1;  // MarkToBase, MarkToMark
      case 11:
      case 12:
      case 13:
      case 14:
        return 2;  // single, multiple, alternate, ligature
      default:
        return 0;
    }
  };
  // From 11 to 14 both are group 2 and the change is allowed; from 3 to 11 the groups are 1 and 2
  // and it is refused. The test against 0 matters for types such as 1 and 2, which share group 0
  // without being interchangeable.
  return group(aOld) != 0 && group(aOld) == group(aNew);
}

}  // namespace

void TAbstractOTLFCompiler::CompileLookup(const QString& aSource, TAbstractFeatureSetLookup*& aLookup,
                                          TAbstractFeatureSetLookup* aReplaced) {
  // Cleared before tokenizing, so the caller holds no stale pointer even if the tokenizer raises.
  aLookup = nullptr;
  TokenizeSource(aSource);
  try {
    StartCompile();
    try {
      DoCompileLookup(aLookup);
      if (!aLookup) {
        fOutput->AddError(nullptr, QStringLiteral("Parser failed, but without an error message"));
        ClassRaiseErrorAs<EParserException>(ClassName(), QStringLiteral("Parser failed, but without error message."));
      }
      // An empty block says nothing of its kind: it empties the lookup it
      // replaces, which keeps its kind (and one subtable to edit later).
      if (aReplaced && IsEmptyBlock(aLookup)) {
        // The placeholder has to live until its name, flags and filter class are copied. Taking
        // the type from aReplaced also means the type comparison below finds no change.
        TAbstractFeatureSetLookup* emptied = fFeatureSet->AddLookup(aReplaced->GetInternalLookupType());
        emptied->SetName(aLookup->Name());
        emptied->SetFlags(aLookup->Flags());
        emptied->SetFilterClass(aLookup->FilterClass());
        emptied->AddSubTable();
        fFeatureSet->DeleteLookup(aLookup);
        aLookup = emptied;
      }
      if (aReplaced) {
        const int32_t oldType = aReplaced->GetInternalLookupType();
        const int32_t newType = aLookup->GetInternalLookupType();
        if (oldType != newType) {
          if (SameChangeGroup(oldType, newType)) {
            fOutput->AddWarning(nullptr, QStringLiteral("Lookuptype has changed from \"%s\" to \"%s\""),
                                {LookupTypeName(oldType), LookupTypeName(newType)});
          } else {
            fOutput->AddError(nullptr, QStringLiteral("Cannot change lookuptype from \"%s\" to \"%s\""),
                              {LookupTypeName(oldType), LookupTypeName(newType)});
            // The text has already gone to fOutput, so the exception is empty and serves to reach
            // the cleanup below.
            ClassRaiseErrorAs<EParserException>(ClassName(), QString());
          }
        }
        // Both lookups sit in the set at this point, so one that keeps the replaced name is bound
        // to share it; uniqueness is asked of a changed name.
        if (aLookup->Name() != aReplaced->Name() && !fFeatureSet->Lookups().HasUniqueName(aLookup)) {
          fOutput->AddError(nullptr, QStringLiteral("Lookup name \"%s\" is not unique"), {aLookup->Name()});
          ClassRaiseErrorAs<EParserException>(ClassName(), QString());
        }
      }
      fStatus.store(TCompileStatus::csSucceeded);
    } catch (...) {
      FinishCompile();
      throw;
    }
    FinishCompile();
  } catch (const EParserException&) {
    // The parser fills aLookup by reference, so it may be set when an error is raised. The
    // Contains test limits the deletion to a lookup the set really holds.
    if (aLookup && fFeatureSet->Lookups().Contains(aLookup)) fFeatureSet->DeleteLookup(aLookup);
    aLookup = nullptr;
  }
}

}  // namespace qm
