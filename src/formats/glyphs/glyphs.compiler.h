#pragma once
// The entry of the .glyphs reader: a .glyphs file or a .glyphspackage folder
// is decoded, tokenized and parsed into the document with a compile status
// and messages; the thread runs it behind the progress dialog.
#include <QStringList>

#include <atomic>
#include <memory>

#include "featurecode/framework/compiler.h"
#include "formats/glyphs/glyphs.parser.h"
#include "foundation/threading.progressthread.h"

namespace qm {

class TFontContainer;

class TGlyphsCompiler : public TAbstractCompiler {
  QM_OBJECTEX(TGlyphsCompiler, EParserException)

 public:
  explicit TGlyphsCompiler(TFontContainer* aFontContainer);
  ~TGlyphsCompiler() override;

  // Every progress report, the compiler's own and the parser's.
  TOnGlyphsProgress OnUpdateProgress;
  // Told on the compiling thread when the abort check first sees a request.
  std::function<void()> OnAbortSeen;

  // A cancelled compile returns normally with status cancelled; every other
  // failure raises.
  void CompileFont(const QString& aFileName);
  // aFolder is the package; its "fontinfo.plist" is the main document.
  void CompileFontPackage(const QString& aFolder);
  // Any thread: only sets flags, which the parser polls.
  void Abort();

  const QString& Path() const { return fPath; }
  bool AsPackage() const { return fAsPackage; }
  // What the load changed that the user is told of afterwards (the
  // components cut at the nesting bound).
  const QStringList& Messages() const { return fMessages; }

 private:
  void Load(const QString& aFileName);
  void Run();
  void Parse();
  void CheckAbort();
  void Progress(const QString& aTitle, int32_t aPercentage);

  QString fPath;
  QStringList fMessages;
  bool fAsPackage = false;
  TFontContainer* fFontContainer;
  std::unique_ptr<TGlyphsTokenList> fTokens;
  std::atomic<bool> fAborted{false};
  bool fAbortSeen = false;  // compiling thread only
};

class TGlyphsCompilerThread : public TProgressThreadEx {
  QM_OBJECTEX(TGlyphsCompilerThread, EThreadExException)

 public:
  explicit TGlyphsCompilerThread(TFontContainer* aFontContainer);
  ~TGlyphsCompilerThread() override;

  // Set before the thread starts.
  QString Source;
  bool AsPackage = false;
  // Called on the main thread.
  TOnCompilerMessage OnMessage;

  TCompileStatus CompilerStatus() const { return fCompiler->CompileStatus(); }
  TGlyphsCompiler& Compiler() { return *fCompiler; }
  // The progress dialog's cancel: the worker shows "Aborting..." at the
  // parser's next abort check and ends the load there.
  void Abort() override;
  // The work on the calling thread; exceptions reach the caller.
  void ExecuteDirect() { DoExecute(); }

 protected:
  void ExecuteWork() override { DoExecute(); }

 private:
  void DoExecute();

  std::unique_ptr<TGlyphsCompiler> fCompiler;
};

}  // namespace qm
