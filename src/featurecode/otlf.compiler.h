#pragma once
// The entrance to the layout source compilers: for a language it compiles or
// only checks a whole source or the source of one lookup, gathers the run's
// messages under one handler and keeps the final status. A syntax check runs
// the whole compile and throws the result away.
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "featurecode/framework/parser.errors.h"
#include "featurecode/otlf/otlf.compiler.base.h"
#include "featurecode/otlf/otlf.documentchanges.h"
#include "foundation/threading.progressthread.h"

namespace qm {

class TFontContainer;
class TAnchorClass;
class TGlyphAnchors;
class TGlyphClass;

enum class TOpenTypeCompilerType : uint8_t { dcFEA, dcVOLT };
QM_ENUM_LAST(TOpenTypeCompilerType, dcVOLT)

enum class TCompilerAction : uint8_t { caCompileScript, caCompileLookup, caSyntaxCheckScript, caSyntaxCheckLookup };
QM_ENUM_LAST(TCompilerAction, caSyntaxCheckLookup)

// What a lookup compile adds to its set besides the new lookup: the lookups
// of the in-line rules of its contextual rules (which the new lookup calls),
// the classes and anchor classes its rules made, and the set's anchors as
// they were before (mark classes and attachment rules write anchors).
struct TLookupCompileAdditions {
  std::vector<TAbstractFeatureSetLookup*> Lookups;
  std::vector<TGlyphClass*> Classes;
  // Classes of the set the run renamed (a class defined again takes the
  // name), with the names they had.
  std::vector<std::pair<TGlyphClass*, QString>> RenamedClasses;
  std::vector<TAnchorClass*> AnchorClasses;
  std::shared_ptr<const TGlyphAnchors> AnchorsBefore;
  // Takes aLookup and these out of aSet again (those still in it) and gives
  // it back its anchors.
  void Discard(TOpenTypeFeatureSet& aSet, TAbstractFeatureSetLookup* aLookup) const;
};

class TOpenTypeCompiler : public TObjectEx {
  QM_OBJECTEX(TOpenTypeCompiler, Exception)

 public:
  // The feature set is the target of lookup compiles and gives script
  // compiles their font; it is not owned.
  explicit TOpenTypeCompiler(TOpenTypeFeatureSet* aFeatureSet);
  ~TOpenTypeCompiler() override;

  TCompilerOutputDing& Output() { return *fOutput; }
  TBaseCompilerOptions BaseOptions() const { return fBaseOptions; }
  void SetBaseOptions(TBaseCompilerOptions aOptions) { fBaseOptions = aOptions; }
  TOTLFCompilerOptions Options() const { return fOptions; }
  void SetOptions(TOTLFCompilerOptions aOptions) { fOptions = aOptions; }
  TCompileStatus Status() const { return fCompileStatus.load(); }
  bool UseGlyphIds() const { return fUseGlyphIds; }
  void SetUseGlyphIds(bool aValue) { fUseGlyphIds = aValue; }
  bool CaseSensitive() const { return fCaseSensitive; }
  void SetCaseSensitive(bool aValue) { fCaseSensitive = aValue; }
  QString FEAPath() const { return fFEAPath; }
  void SetFEAPath(const QString& aPath) { fFEAPath = aPath; }
  TFontContainer* FontContainer() const { return fFontContainer; }
  void SetFontContainer(TFontContainer* aFont) { fFontContainer = aFont; }
  TNotifyProgressEvent OnUpdateProgress;
  TOnCheckAbortEx OnCheckAbortEx;

  // aResult is a new feature set after a successful run, else null.
  void CompileFeatureSet(TOpenTypeCompilerType aType, const QString& aSource,
                         std::unique_ptr<TOpenTypeFeatureSet>& aResult);
  // The new lookup, inside the feature set, after a successful run; else null.
  TAbstractFeatureSetLookup* CompileLookup(TOpenTypeCompilerType aType, TAbstractFeatureSetLookup* aReplaced,
                                           const QString& aSource);
  // What the last successful lookup compile added to the feature set besides
  // its new lookup; a caller that drops the lookup drops these with it.
  const TLookupCompileAdditions& LookupAdditions() const { return fLookupAdditions; }
  void SyntaxCheckFeatureSet(TOpenTypeCompilerType aType, const QString& aSource);
  void SyntaxCheckLookup(TOpenTypeCompilerType aType, TAbstractFeatureSetLookup* aReplaced, const QString& aSource);
  // Any thread: the run stops at its next abort query.
  void Abort();
  bool Aborted() const { return fAborted.load(); }
  // The document edits of the last successful compile (empty after a check
  // or a failed run); the caller applies them. Values at a location without
  // a master belong to a master these changes add: apply them before the
  // new set is copied into the document (copies match masters by name), and
  // before a compiled lookup's values are used.
  TDocumentChangeList TakeDocumentChanges();

 private:
  void CreateCompiler(TOpenTypeCompilerType aType);
  void CompilerCheckAbort();
  void ScriptRun(TOpenTypeCompilerType aType, const QString& aSource, std::unique_ptr<TOpenTypeFeatureSet>& aResult);
  // aKeep: the new lookup stays in the set after a successful run.
  TAbstractFeatureSetLookup* LookupRun(TOpenTypeCompilerType aType, TAbstractFeatureSetLookup* aReplaced,
                                       const QString& aSource, bool aKeep);
  void TakeChangesOfRun();

  std::mutex fCompLock;  // guards fComp against Abort from another thread
  std::unique_ptr<TAbstractOTLFCompiler> fComp;
  TOpenTypeFeatureSet* fFeatureSet;
  TBaseCompilerOptions fBaseOptions;
  std::unique_ptr<TCompilerOutputDing> fOutput;
  TOTLFCompilerOptions fOptions;
  std::atomic<TCompileStatus> fCompileStatus{TCompileStatus::csInit};
  std::atomic<bool> fAborted{false};
  bool fUseGlyphIds = false;
  bool fCaseSensitive = false;
  QString fFEAPath;
  TFontContainer* fFontContainer = nullptr;
  TDocumentChangeList fDocumentChanges;
  TLookupCompileAdditions fLookupAdditions;
};

// A script compile's result as one edit: the new set with the document edits
// it needs (the masters its values lie at, names, table values, glyph data),
// which the caller applies together, the edits first.
struct TFeatureCodeEdit {
  TFeatureCodeEdit();
  TFeatureCodeEdit(TFeatureCodeEdit&&) noexcept;
  TFeatureCodeEdit& operator=(TFeatureCodeEdit&&) noexcept;
  ~TFeatureCodeEdit();

  std::unique_ptr<TOpenTypeFeatureSet> FeatureSet;
  TDocumentChangeList DocumentChanges;
};

// Runs one action of the facade on a worker thread behind the progress
// dialog, or in the caller's thread, and hands every message to the main
// thread, which the compile waits for. It opens no update bracket: a script
// compile writes only its new set; a lookup compile adds its lookup to the
// given set, whose document the caller keeps untouched meanwhile.
class TOpenTypeCompilerThread : public TProgressThreadEx {
  QM_OBJECTEX(TOpenTypeCompilerThread, EThreadExException)

 public:
  TOpenTypeCompilerThread(TOpenTypeFeatureSet* aFeatureSet, TFontContainer* aFont);
  ~TOpenTypeCompilerThread() override;

  TCompilerAction CompilerAction = TCompilerAction::caCompileScript;
  TOpenTypeCompilerType CompilerType = TOpenTypeCompilerType::dcFEA;
  QString Script;
  TAbstractFeatureSetLookup* LookupInput = nullptr;
  bool UseGlyphIds = false;
  bool CaseSensitive = false;
  QString FEAPath;
  bool IgnoreUnknownGlyphs = false;
  // Called on the main thread.
  TOnCompilerMessage OnMessage;

  TCompileStatus CompilerStatus() const { return fCompiler->Status(); }
  TOpenTypeCompiler& Compiler() { return *fCompiler; }
  // The result of a script compile; the caller owns it after taking it.
  std::unique_ptr<TOpenTypeFeatureSet> TakeFeatureSetOutput();
  TOpenTypeFeatureSet* FeatureSetOutput() const { return fFeatureSetOutput.get(); }
  // The result of a script compile with its document edits, taken together.
  TFeatureCodeEdit TakeFeatureCodeEdit();
  TAbstractFeatureSetLookup* LookupOutput() const { return fLookupOutput; }

  // The work in the calling thread; exceptions reach the caller.
  void ExecuteDirect() { DoWork(); }
  // Any thread: the facade's and the thread's own abort; the run shows
  // "Aborting..." at its next abort query (a lookup run has none).
  void Abort() override;

 protected:
  void ExecuteWork() override { DoWork(); }

 private:
  void DoWork();
  void DoMessage(TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol);

  std::unique_ptr<TOpenTypeCompiler> fCompiler;
  TFontContainer* fFontContainer;
  std::unique_ptr<TOpenTypeFeatureSet> fFeatureSetOutput;
  TAbstractFeatureSetLookup* fLookupOutput = nullptr;
  bool fAbortShown = false;  // worker only
};

}  // namespace qm
