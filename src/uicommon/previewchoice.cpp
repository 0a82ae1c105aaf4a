/*
 * Holds one process-wide provider and calls it anew for each query, so the answer is never cached
 * here.
 */
#include "uicommon/previewchoice.h"

namespace qm {

namespace {
TPreviewChoiceProvider& Provider() {
  static TPreviewChoiceProvider provider;
  return provider;
}
}  // namespace

void SetPreviewChoiceProvider(TPreviewChoiceProvider aProvider) { Provider() = std::move(aProvider); }

TPreviewChoice PreviewChoice() { return Provider() ? Provider()() : TPreviewChoice{}; }

}  // namespace qm
