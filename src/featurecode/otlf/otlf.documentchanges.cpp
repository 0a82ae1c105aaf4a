/*
 * Plays the recorded changes back onto the font document; an empty list returns before any update
 * is opened.
 */
#include "featurecode/otlf/otlf.documentchanges.h"

#include "document/fontcontainer.h"

namespace qm {

void TDocumentChangeList::Apply(TFontContainer& aFont) const {
  if (fItems.empty()) return;
  aFont.BeginUpdate();
  try {
    for (const auto& change : fItems) change->Apply(aFont);
  } catch (...) {
    aFont.EndUpdate();
    throw;
  }
  aFont.EndUpdate();
}

}  // namespace qm
