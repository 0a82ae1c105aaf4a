/*
 * Frames one compile run: the start sets the status and the stopwatch, the finish reports both
 * through the output.
 */
#include "featurecode/framework/compiler.h"

namespace qm {

// The output keeps a pointer to fBaseOptions, so options set later apply from the next message on.
TAbstractCompiler::TAbstractCompiler()
    : fBaseOptions{TBaseCompilerOption::bcoOutputHints, TBaseCompilerOption::bcoOutputInfo,
                   TBaseCompilerOption::bcoOutputStatus},
      fOutput(std::make_unique<TCompilerOutput>(&fBaseOptions)) {}

void TAbstractCompiler::StartCompile() {
  fStatus.store(TCompileStatus::csFailed);
  fStopwatch.start();
}

void TAbstractCompiler::FinishCompile() {
  // Zero when the stopwatch was never started.
  const int64_t elapsed = fStopwatch.isValid() ? fStopwatch.elapsed() : 0;
  fOutput->AddInfo(QStringLiteral("Elapsed time: %s"), {FormatDuration(QStringLiteral("%hh:%mm:%ss.%ms"), elapsed)});
  switch (fStatus.load()) {
    case TCompileStatus::csSucceeded:
      fOutput->AddStatus(QStringLiteral("Succeeded"));
      break;
    case TCompileStatus::csFailed:
      fOutput->AddStatus(QStringLiteral("Failed"));
      break;
    case TCompileStatus::csCancelled:
      fOutput->AddStatus(QStringLiteral("Cancelled"));
      break;
    // Any other status, such as csInit, adds no status line.
    default:
      break;
  }
}

}  // namespace qm
