/*
 * Loads a glyphs file or package as tokens and parses them into the font container. Both compile
 * entries store the path, call Load and then Run, which wraps Parse in the start and finish steps
 * and settles the status. A cancel request is an atomic flag: the parser polls it through
 * CheckAbort, which throws, and Run turns that exception into a normal return. The thread class
 * owns a compiler, forwards its progress and hands its messages to the main thread.
 */
#include "formats/glyphs/glyphs.compiler.h"

#include <QDir>
#include <QFileInfo>

#include "document/fontcontainer.h"
#include "featurecode/otlf/otlf.compiler.options.h"
#include "foundation/utils.garbagecollector.h"
#include "outline/componentdepth.h"

namespace qm {

TGlyphsCompiler::TGlyphsCompiler(TFontContainer* aFontContainer)
    : fFontContainer(aFontContainer), fTokens(std::make_unique<TGlyphsTokenList>()) {}

TGlyphsCompiler::~TGlyphsCompiler() = default;

void TGlyphsCompiler::Progress(const QString& aTitle, int32_t aPercentage) {
  if (OnUpdateProgress) OnUpdateProgress(this, aTitle, aPercentage);
}

void TGlyphsCompiler::Abort() {
  // Nothing is interrupted here; the compile goes on until CheckAbort next reads the flag.
  fAborted.store(true);
  fStatus.store(TCompileStatus::csCancelled);
}

void TGlyphsCompiler::CheckAbort() {
  if (!fAborted.load()) return;
  // Keeps OnAbortSeen to a single call, even if the check runs again.
  if (!fAbortSeen) {
    fAbortSeen = true;
    if (OnAbortSeen) OnAbortSeen();
  }
  fStatus.store(TCompileStatus::csCancelled);
  // The exception unwinds the parser at whatever depth it stands; Run catches it.
  throw ECompilerAborted(QStringLiteral("Compile cancelled"));
}

void TGlyphsCompiler::CompileFont(const QString& aFileName) {
  fPath = QFileInfo(aFileName).absolutePath();
  Load(aFileName);
  Run();
}

void TGlyphsCompiler::CompileFontPackage(const QString& aFolder) {
  fPath = aFolder;
  fAsPackage = true;
  Load(QDir(aFolder).filePath(QStringLiteral("fontinfo.plist")));
  Run();
}

// Runs before Run and outside its try blocks, so a failure to read or tokenize goes straight to
// the caller. A cancel during loading takes effect at the parser's first check.
void TGlyphsCompiler::Load(const QString& aFileName) {
  Progress(QStringLiteral("Loading glyphs file..."), 4);
  const QString text = ReadGlyphsTextFile(aFileName);
  Progress(QStringLiteral("Processing font data..."), 6);
  TGlyphsTokenizer tokenizer;
  tokenizer.Tokenize(text, *fTokens);
}

void TGlyphsCompiler::Run() {
  StartCompile();
  // The inner block makes FinishCompile run after a failure too, before the outer one looks at the
  // exception. Only an abort ends there; other exceptions pass on.
  try {
    try {
      Parse();
      fStatus.store(TCompileStatus::csSucceeded);
    } catch (...) {
      FinishCompile();
      throw;
    }
    FinishCompile();
  } catch (const ECompilerAborted&) {
    CancelCompile();
  }
}

void TGlyphsCompiler::Parse() {
  auto parser = std::make_unique<TGlyphsParser>(fTokens.get(), fOutput.get());
  parser->OnUpdateProgress = [this](TObjectEx* aSender, const QString& aTitle, int32_t aPercentage) {
    if (OnUpdateProgress) OnUpdateProgress(aSender, aTitle, aPercentage);
  };
  parser->OnCheckAbort = [this] { CheckAbort(); };
  parser->Path = fPath;
  parser->AsPackage = fAsPackage;
  bool parsed = false;
  try {
    parsed = parser->ParseFont(*fFontContainer);
  } catch (...) {
    // The parser goes to the collector on both ways out, and its callbacks use this compiler only
    // while it parses.
    TGarbageCollector::Collect(std::move(parser));
    throw;
  }
  TGarbageCollector::Collect(std::move(parser));
  // A false result without an exception still has to fail, or Run would report success.
  if (!parsed) {
    fOutput->AddError(nullptr, QStringLiteral("Parser failed, but without an error message"));
    ClassRaiseError(QStringLiteral("Parser failed, but without error message."));
  }
  // The reader broke the cycles; the nesting bound is kept over the whole font.
  fFontContainer->BeginUpdate();
  QString bound;
  try {
    // The depth can be judged only once all glyphs are in. EndUpdate follows on success and on
    // failure, to match BeginUpdate.
    bound = BoundComponentDepth(*fFontContainer).Message();
  } catch (...) {
    fFontContainer->EndUpdate(true);
    throw;
  }
  fFontContainer->EndUpdate(true);
  if (!bound.isEmpty()) {
    // The text goes out as a warning and is also kept for Messages, to be read after the load.
    fOutput->AddWarning(nullptr, bound);
    fMessages << bound;
  }
}

// ---- the thread

TGlyphsCompilerThread::TGlyphsCompilerThread(TFontContainer* aFontContainer)
    : fCompiler(std::make_unique<TGlyphsCompiler>(aFontContainer)) {
  fCompiler->OnUpdateProgress = [this](TObjectEx*, const QString& aTitle, int32_t aPercentage) {
    UpdateProgress(aTitle, aPercentage);
  };
  // The progress fields belong to the worker, so the worker shows the abort;
  // asking Aborted there records that the job saw the request.
  fCompiler->OnAbortSeen = [this] {
    Aborted();
    UpdateProgress(QStringLiteral("Aborting..."), 100, true);
  };
}

TGlyphsCompilerThread::~TGlyphsCompilerThread() {
  try {
    // The worker uses fCompiler, so it must have stopped before the compiler is given away.
    TerminateAndWait();
    TGarbageCollector::Collect(std::move(fCompiler));
  } catch (...) {  // a destructor lets nothing out
  }
}

// The thread's own abort does not reach the parser, which polls the compiler's flag; both are set.
void TGlyphsCompilerThread::Abort() {
  TProgressThreadEx::Abort();
  fCompiler->Abort();
}

void TGlyphsCompilerThread::DoExecute() {
  // Connected before the compile starts, so that its messages reach OnMessage from the first one.
  fCompiler->Output().SetOnMessage(
      [this](TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol) {
        // The compile waits until the main thread has handled the message.
        Synchronize(
            [&] {
              if (OnMessage) OnMessage(aLevel, aMessage, aLine, aCol);
            },
            QStringLiteral("DoOnMessage"));
      });
  if (AsPackage)
    fCompiler->CompileFontPackage(Source);
  else
    fCompiler->CompileFont(Source);
}

}  // namespace qm
