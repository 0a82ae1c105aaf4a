/*
 * Keeps one process-wide maker of VOLT compilers behind a mutex that both installing and fetching
 * it take.
 */
#include "tables/voltcompiler.interface.h"

#include <mutex>

namespace qm {

namespace {

std::mutex& MakerLock() {
  static std::mutex lock;
  return lock;
}

TVOLTCompilerMaker& Maker() {
  static TVOLTCompilerMaker maker;
  return maker;
}

}  // namespace

TVOLTCompilerMaker SetVOLTCompilerMaker(TVOLTCompilerMaker aMaker) {
  std::lock_guard<std::mutex> guard(MakerLock());
  std::swap(Maker(), aMaker);
  return aMaker;
}

std::unique_ptr<IVOLTCompiler> CreateVOLTCompiler(TOpenTypeFeatureSet& aTarget) {
  TVOLTCompilerMaker maker;
  {
    // The maker is copied under the lock but called outside it, so it may itself install another.
    std::lock_guard<std::mutex> guard(MakerLock());
    maker = Maker();
  }
  return maker ? maker(aTarget) : nullptr;
}

}  // namespace qm
