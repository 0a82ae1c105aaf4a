/*
 * Runs layout source through a language compiler made afresh for each run and decides how much of
 * the result stays. A script run fills a new feature set, which is dropped unless the run
 * succeeded. A lookup run writes straight into the given set, so a snapshot taken beforehand lets
 * a failed run or a mere check be taken back. Settings are handed over when the language compiler
 * is made and so must be in place before a run starts. The thread class wraps these runs, passing
 * on settings, progress, messages and aborts.
 */
#include "featurecode/otlf.compiler.h"

#include <unordered_map>
#include <unordered_set>

#include "featurecode/fea/fea.compiler.h"
#include "featurecode/volt/volt.compiler.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"

namespace qm {

namespace {

// Walks from the end, because deleting entry i shifts only the entries after it, which have
// already been visited.
void RemoveClasses(TOpenTypeFeatureSet& aSet, const std::unordered_set<const TGlyphClass*>& aClasses) {
  TGlyphClassList& classes = aSet.GlyphClasses();
  for (int32_t i = classes.Count() - 1; i >= 0; --i) {
    TGlyphClass* glyphClass = classes.Items(i);
    if (!aClasses.count(glyphClass)) continue;
    if (glyphClass->IsSingleClass())
      classes.Delete(i);
    else
      aSet.RemoveClass(glyphClass);
  }
}

// The lookups and classes of a feature set before a lookup run: a run whose
// lookup is not kept takes what it made with it.
class TSetSnapshot {
 public:
  // Items are remembered by address, which is enough to tell new ones from old. Names and anchors
  // are copied by value, since a run can change them in place and the old state would be lost.
  explicit TSetSnapshot(TOpenTypeFeatureSet& aSet) : fSet(aSet) {
    for (TAbstractFeatureSetLookup* lookup : aSet.Lookups()) fLookups.insert(lookup);
    for (TGlyphClass* glyphClass : aSet.GlyphClasses()) {
      fClasses.insert(glyphClass);
      fClassNames.emplace(glyphClass, glyphClass->Name());
    }
    for (TAnchorClass* anchorClass : aSet.AnchorClasses()) fAnchorClasses.insert(anchorClass);
    auto anchors = std::make_shared<TGlyphAnchors>(&aSet, &aSet.AnchorClasses());
    anchors->Assign(aSet.Anchors());
    fAnchors = std::move(anchors);
  }
  // What the run added, but aLookup.
  TLookupCompileAdditions Added(const TAbstractFeatureSetLookup* aLookup) const {
    // To be called after the run, as it compares the set as it now stands with the remembered one.
    // With a null aLookup no new lookup is left out, so a failed run's leftovers are all listed.
    TLookupCompileAdditions added;
    for (TAbstractFeatureSetLookup* lookup : fSet.Lookups())
      if (lookup != aLookup && !fLookups.count(lookup)) added.Lookups.push_back(lookup);
    for (TGlyphClass* glyphClass : fSet.GlyphClasses()) {
      if (!fClasses.count(glyphClass)) {
        added.Classes.push_back(glyphClass);
        continue;
      }
      // An old class counts as renamed when its name differs now; the name kept is the earlier
      // one, so a class that went from "A" to "B" is stored with "A".
      const auto name = fClassNames.find(glyphClass);
      if (name != fClassNames.end() && name->second != glyphClass->Name())
        added.RenamedClasses.emplace_back(glyphClass, name->second);
    }
    for (TAnchorClass* anchorClass : fSet.AnchorClasses())
      if (!fAnchorClasses.count(anchorClass)) added.AnchorClasses.push_back(anchorClass);
    // The copy is shared, not duplicated, so it stays alive in the additions after this snapshot
    // is gone.
    added.AnchorsBefore = fAnchors;
    return added;
  }

 private:
  // Held by reference: the set must outlive the snapshot.
  TOpenTypeFeatureSet& fSet;
  std::unordered_set<const TAbstractFeatureSetLookup*> fLookups;
  std::unordered_set<const TGlyphClass*> fClasses;
  std::unordered_map<const TGlyphClass*, QString> fClassNames;
  std::unordered_set<const TAnchorClass*> fAnchorClasses;
  std::shared_ptr<const TGlyphAnchors> fAnchors;
};

}  // namespace

// Each item is looked up in the set before it is deleted, so one that has already gone is skipped.
// Default-made additions with a null lookup change nothing.
void TLookupCompileAdditions::Discard(TOpenTypeFeatureSet& aSet, TAbstractFeatureSetLookup* aLookup) const {
  // The calling lookup first, then what it calls, the last made first.
  if (aLookup && aSet.Lookups().Contains(aLookup)) aSet.DeleteLookup(aLookup);
  for (auto it = Lookups.rbegin(); it != Lookups.rend(); ++it)
    if (aSet.Lookups().Contains(*it)) aSet.DeleteLookup(*it);
  // The old anchors come back before the new anchor classes are deleted; being older than those
  // classes, they don't refer to them.
  if (AnchorsBefore) aSet.Anchors().Assign(*AnchorsBefore);
  for (TAnchorClass* anchorClass : AnchorClasses)
    if (aSet.AnchorClasses().IndexOf(anchorClass) >= 0) aSet.DeleteAnchorClass(anchorClass);
  RemoveClasses(aSet, std::unordered_set<const TGlyphClass*>(Classes.begin(), Classes.end()));
  // The classes the run renamed get their names back, once the classes that
  // took them are gone.
  for (const auto& [glyphClass, name] : RenamedClasses)
    if (aSet.GlyphClasses().IndexOf(glyphClass) >= 0) glyphClass->SetName(name);
}

TOpenTypeCompiler::TOpenTypeCompiler(TOpenTypeFeatureSet* aFeatureSet)
    : fFeatureSet(aFeatureSet),
      fBaseOptions{TBaseCompilerOption::bcoOutputHints, TBaseCompilerOption::bcoOutputInfo,
                   TBaseCompilerOption::bcoOutputStatus},
      fOptions{TOTLFCompilerOption::loUnreferencedItemIsWarning, TOTLFCompilerOption::loKeepUnreferencedLookups,
               TOTLFCompilerOption::loKeepUnreferencedFeatures, TOTLFCompilerOption::loKeepUnreferencedGroups} {
  // The handler gets the address of fBaseOptions, which is declared before fOutput and therefore
  // destroyed after it.
  fOutput = std::make_unique<TCompilerOutputDing>(&fBaseOptions);
}

TOpenTypeCompiler::~TOpenTypeCompiler() = default;

// The compiler is set up completely in a local variable and only then placed in fComp, so another
// thread calling Abort never meets one that is half configured.
void TOpenTypeCompiler::CreateCompiler(TOpenTypeCompilerType aType) {
  std::unique_ptr<TAbstractOTLFCompiler> compiler;
  if (aType == TOpenTypeCompilerType::dcFEA) {
    auto fea = std::make_unique<TFEACompiler>(fFeatureSet);
    fea->SetFEAPath(fFEAPath);
    fea->SetFontContainer(fFontContainer);
    compiler = std::move(fea);
  } else if (aType == TOpenTypeCompilerType::dcVOLT) {
    auto volt = std::make_unique<TVOLTCompiler>(fFeatureSet);
    TVOLTParserOptions options{TVOLTParserOption::vpoCopyGlyphNames};
    if (fUseGlyphIds) options.Include(TVOLTParserOption::vpoUseGlyphIds);
    if (fCaseSensitive) options.Include(TVOLTParserOption::vpoCaseSensitive);
    volt->SetVOLTOptions(options);
    compiler = std::move(volt);
  } else {
    ClassRaiseError(QStringLiteral("Unknown compiler type!"));
  }
  compiler->SetOnCheckAbort([this] { CompilerCheckAbort(); });
  compiler->SetOnUpdateProgress([this](TObjectEx*, const QString& aTitle, int32_t aPercent) {
    if (OnUpdateProgress) OnUpdateProgress(nullptr, aTitle, aPercent);
  });
  // Messages go to the handler installed on fOutput, so that one has to be set before the run.
  compiler->Output().SetOnMessage(fOutput->OnMessage());
  compiler->SetOptions(fOptions);
  compiler->SetBaseOptions(fBaseOptions);
  // The lock also covers the destruction of the previous compiler, which the assignment triggers;
  // Abort can't touch it while it is going away.
  std::lock_guard<std::mutex> lock(fCompLock);
  fComp = std::move(compiler);
}

// An abort can come from the callback or from the flag set by Abort; the callback's answer is
// stored in the same flag, so one test serves both.
void TOpenTypeCompiler::CompilerCheckAbort() {
  if (OnCheckAbortEx) {
    bool abort = false;
    OnCheckAbortEx(this, abort);
    if (abort) fAborted.store(true);
  }
  if (fAborted.load()) {
    // Stored before the throw: if the exception leaves ScriptRun, the status update there is
    // skipped and this value is what callers read.
    fCompileStatus.store(TCompileStatus::csCancelled);
    throw ECompilerAborted(QString());
  }
}

void TOpenTypeCompiler::Abort() {
  // The flag is set first and without the lock. If no compiler exists yet, it is the only trace of
  // the request, and the next abort query finds it.
  fAborted.store(true);
  std::lock_guard<std::mutex> lock(fCompLock);
  if (fComp) fComp->SetCompileStatus(TCompileStatus::csCancelled);
}

// Reads fCompileStatus, so both run methods store the status before calling this. After any run
// that did not succeed the list stays empty.
void TOpenTypeCompiler::TakeChangesOfRun() {
  fDocumentChanges.Clear();
  if (fCompileStatus.load() != TCompileStatus::csSucceeded) return;
  if (auto* fea = dynamic_cast<TFEACompiler*>(fComp.get())) fDocumentChanges = std::move(fea->DocumentChanges());
  if (auto* volt = dynamic_cast<TVOLTCompiler*>(fComp.get())) fDocumentChanges = std::move(volt->DocumentChanges());
}

TDocumentChangeList TOpenTypeCompiler::TakeDocumentChanges() { return std::move(fDocumentChanges); }

void TOpenTypeCompiler::ScriptRun(TOpenTypeCompilerType aType, const QString& aSource,
                                  std::unique_ptr<TOpenTypeFeatureSet>& aResult) {
  // Cleared up front, so that an exception during the run can't leave the caller with an earlier
  // result.
  aResult.reset();
  fDocumentChanges.Clear();
  CreateCompiler(aType);
  fComp->CompileFeatureSet(aSource, aResult);
  // An abort that came while the run ended still cancels it.
  if (fAborted.load() && fComp->CompileStatus() == TCompileStatus::csSucceeded)
    fComp->SetCompileStatus(TCompileStatus::csCancelled);
  fCompileStatus.store(fComp->CompileStatus());
  // A set may be partly filled when a run fails or is cancelled; the caller gets null instead.
  if (fCompileStatus.load() != TCompileStatus::csSucceeded) aResult.reset();
  TakeChangesOfRun();
}

TAbstractFeatureSetLookup* TOpenTypeCompiler::LookupRun(TOpenTypeCompilerType aType,
                                                        TAbstractFeatureSetLookup* aReplaced, const QString& aSource,
                                                        bool aKeep) {
  fDocumentChanges.Clear();
  // Emptied before the run and filled only when the lookup is kept, so the additions of an earlier
  // run never appear to belong to this one.
  fLookupAdditions = TLookupCompileAdditions();
  CreateCompiler(aType);
  TAbstractFeatureSetLookup* lookup = nullptr;
  // Must be taken before CompileLookup, which changes the set itself.
  const TSetSnapshot before(*fFeatureSet);
  fComp->CompileLookup(aSource, lookup, aReplaced);
  fCompileStatus.store(fComp->CompileStatus());
  TakeChangesOfRun();
  const TLookupCompileAdditions added = before.Added(lookup);
  // If the run made lookup L and an in-line lookup M, the additions hold M alone; discarding
  // deletes L, then M, then restores anchors, classes and names.
  if (!aKeep || !lookup || fCompileStatus.load() != TCompileStatus::csSucceeded) {
    added.Discard(*fFeatureSet, lookup);
    return nullptr;
  }
  fLookupAdditions = added;
  return lookup;
}

void TOpenTypeCompiler::CompileFeatureSet(TOpenTypeCompilerType aType, const QString& aSource,
                                          std::unique_ptr<TOpenTypeFeatureSet>& aResult) {
  fOutput->AddStatus(QStringLiteral("Compile script"));
  ScriptRun(aType, aSource, aResult);
}

TAbstractFeatureSetLookup* TOpenTypeCompiler::CompileLookup(TOpenTypeCompilerType aType,
                                                            TAbstractFeatureSetLookup* aReplaced,
                                                            const QString& aSource) {
  fOutput->AddStatus(QStringLiteral("Compile lookup"));
  TAbstractFeatureSetLookup* lookup = LookupRun(aType, aReplaced, aSource, true);
  // Null after a failed run, whose lookup has already been taken out of the set.
  if (lookup) {
    lookup->CreatePrettySubTableNames(false);
    lookup->SortItems();
  }
  return lookup;
}

void TOpenTypeCompiler::SyntaxCheckFeatureSet(TOpenTypeCompilerType aType, const QString& aSource) {
  fOutput->AddStatus(QStringLiteral("Syntax check script"));
  std::unique_ptr<TOpenTypeFeatureSet> result;
  ScriptRun(aType, aSource, result);
  result.reset();            // before the masters its values may point at
  fDocumentChanges.Clear();  // a check changes nothing
}

void TOpenTypeCompiler::SyntaxCheckLookup(TOpenTypeCompilerType aType, TAbstractFeatureSetLookup* aReplaced,
                                          const QString& aSource) {
  fOutput->AddStatus(QStringLiteral("Syntax check lookup"));
  // Passing false for aKeep undoes the run even when it succeeded; the status and the messages are
  // what remain of the check.
  LookupRun(aType, aReplaced, aSource, false);
  fDocumentChanges.Clear();
}

// ---- the thread

TFeatureCodeEdit::TFeatureCodeEdit() = default;
// Defaulted here because moving and destroying can delete the held feature set, which needs its
// full type.
TFeatureCodeEdit::TFeatureCodeEdit(TFeatureCodeEdit&&) noexcept = default;
TFeatureCodeEdit& TFeatureCodeEdit::operator=(TFeatureCodeEdit&&) noexcept = default;
TFeatureCodeEdit::~TFeatureCodeEdit() = default;

TOpenTypeCompilerThread::TOpenTypeCompilerThread(TOpenTypeFeatureSet* aFeatureSet, TFontContainer* aFont)
    : fCompiler(std::make_unique<TOpenTypeCompiler>(aFeatureSet)), fFontContainer(aFont) {
  fCompiler->OnUpdateProgress = [this](TProgressThreadEx*, const QString& aTitle, int32_t aPercent) {
    UpdateProgress(aTitle, aPercent);
  };
  // The worker shows "Aborting..." itself, at the first abort query that
  // sees the request: the progress fields belong to the worker.
  fCompiler->OnCheckAbortEx = [this](TObjectEx* aSender, bool& aAbort) {
    // aAbort is passed through because CompilerCheckAbort reads the answer from it; fAbortShown
    // limits the notice to one showing, however many queries follow.
    if (DoCheckAbort(aSender, aAbort) && !fAbortShown) {
      fAbortShown = true;
      UpdateProgress(QStringLiteral("Aborting..."), 100, true);
    }
  };
}

TOpenTypeCompilerThread::~TOpenTypeCompilerThread() {
  try {
    // The worker uses fCompiler and the other members, so it has to end here, before they are
    // destroyed.
    TerminateAndWait();
  } catch (...) {  // a destructor lets nothing out
  }
}

// Out of line: the header knows the feature set by name only.
std::unique_ptr<TOpenTypeFeatureSet> TOpenTypeCompilerThread::TakeFeatureSetOutput() {
  return std::move(fFeatureSetOutput);
}

// Moves the set out, leaving fFeatureSetOutput null; a second call returns an edit without a set.
TFeatureCodeEdit TOpenTypeCompilerThread::TakeFeatureCodeEdit() {
  TFeatureCodeEdit edit;
  edit.FeatureSet = std::move(fFeatureSetOutput);
  edit.DocumentChanges = fCompiler->TakeDocumentChanges();
  return edit;
}

void TOpenTypeCompilerThread::Abort() {
  fCompiler->Abort();
  TProgressThreadEx::Abort();
}

void TOpenTypeCompilerThread::DoMessage(TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine,
                                        int32_t aCol) {
  // The compile waits until the main thread has handled the message.
  Synchronize(
      [&] {
        // Capturing the parameters by reference relies on Synchronize returning only after this
        // has run. Without a handler the message is dropped.
        if (OnMessage) OnMessage(aLevel, aMessage, aLine, aCol);
      },
      QStringLiteral("DoOnMessage"));
}

void TOpenTypeCompilerThread::DoWork() {
  TOpenTypeCompiler& compiler = *fCompiler;
  // Installed before the switch below, since the language compiler receives this handler when the
  // run creates it.
  compiler.Output().SetOnMessage([this](TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine,
                                        int32_t aCol) { DoMessage(aLevel, aMessage, aLine, aCol); });
  if (IgnoreUnknownGlyphs) compiler.SetOptions(compiler.Options() + TOTLFCompilerOption::loMissingGlyphIsWarning);
  compiler.SetUseGlyphIds(UseGlyphIds);
  compiler.SetCaseSensitive(CaseSensitive);
  compiler.SetFEAPath(FEAPath);
  compiler.SetFontContainer(fFontContainer);
  try {
    switch (CompilerAction) {
      case TCompilerAction::caCompileScript:
        UpdateProgress(QStringLiteral("Compiling script..."), 0, true);
        compiler.CompileFeatureSet(CompilerType, Script, fFeatureSetOutput);
        break;
      case TCompilerAction::caCompileLookup:
        UpdateProgress(QStringLiteral("Compiling lookup..."), 0, true);
        // Points at a lookup inside the caller's feature set, not at an owned result; null if the
        // compile failed.
        fLookupOutput = compiler.CompileLookup(CompilerType, LookupInput, Script);
        break;
      case TCompilerAction::caSyntaxCheckScript:
        UpdateProgress(QStringLiteral("Syntax check script..."), 0, true);
        compiler.SyntaxCheckFeatureSet(CompilerType, Script);
        break;
      case TCompilerAction::caSyntaxCheckLookup:
        UpdateProgress(QStringLiteral("Syntax check lookup..."), 0, true);
        compiler.SyntaxCheckLookup(CompilerType, LookupInput, Script);
        break;
    }
    // A cancelled run ends as the user's abort, "Aborting..." still shown.
    if (compiler.Status() == TCompileStatus::csCancelled) RaiseAborted();
    // The first and the last title are always shown, whatever came between.
    UpdateProgress(QStringLiteral("Done."), 100, true);
  } catch (const ECompilerAborted&) {
    // An abort query that threw through the compiler ends the same way as a run that returned with
    // a cancelled status. An ordinary compile failure doesn't come here: it reaches "Done." and
    // shows only in the status and messages.
    RaiseAborted();
  }
}

}  // namespace qm
