#pragma once
// The font as the layers and lookups below the document reach it, held
// concretely (no virtual call) so that drawing and lookup loops read it
// directly. The document's TFontContainer derives from it; nothing else does.
#include <atomic>
#include <cstdint>

#include "variations/variations.axes.h"

namespace qm {

class TFontCore {
 public:
  TFontCore(const TFontCore&) = delete;
  TFontCore& operator=(const TFontCore&) = delete;

  // A worker that changes the glyphs off the main thread brackets its work;
  // painters on other threads draw nothing of a font in such a bracket.
  void BeginMutation() { fMutationDepth.fetch_add(1); }
  void EndMutation() { fMutationDepth.fetch_sub(1); }
  bool IsMutating() const { return fMutationDepth.load() > 0; }
  // At least one axis is used by the design.
  bool IsVariable() const { return fAxes->Used() > 0; }

 protected:
  TFontCore() = default;
  ~TFontCore() = default;
  // The parts stay the document's; it binds them once, as it makes them.
  void BindAxes(TVariationAxes& aAxes) { fAxes = &aAxes; }

 private:
  std::atomic<int32_t> fMutationDepth{0};
  TVariationAxes* fAxes = nullptr;
};

}  // namespace qm
