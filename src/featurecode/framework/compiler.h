#pragma once
// What every compiler of the framework has: the status of its one run, the
// stopwatch, the base options and the output its messages go through.
#include <QElapsedTimer>
#include <atomic>
#include <memory>

#include "featurecode/framework/parser.errors.h"
#include "tables/voltcompiler.interface.h"

namespace qm {

class TAbstractCompiler : public TObjectEx {
  QM_OBJECTEX(TAbstractCompiler, Exception)

 public:
  TAbstractCompiler();
  ~TAbstractCompiler() override = default;

  const TBaseCompilerOptions& BaseOptions() const { return fBaseOptions; }
  void SetBaseOptions(TBaseCompilerOptions aOptions) { fBaseOptions = aOptions; }
  TCompilerOutput& Output() const { return *fOutput; }
  // Written without a lock by the facade's abort from another thread.
  TCompileStatus CompileStatus() const { return fStatus.load(); }
  void SetCompileStatus(TCompileStatus aStatus) { fStatus.store(aStatus); }

 protected:
  // "Elapsed time: ..." and the status text.
  virtual void FinishCompile();
  // Status failed until the run's last step says otherwise; stopwatch anew.
  virtual void StartCompile();
  virtual void CancelCompile() { fStatus.store(TCompileStatus::csCancelled); }

  QElapsedTimer fStopwatch;
  TBaseCompilerOptions fBaseOptions;
  std::unique_ptr<TCompilerOutput> fOutput;
  std::atomic<TCompileStatus> fStatus{TCompileStatus::csInit};
};

}  // namespace qm
