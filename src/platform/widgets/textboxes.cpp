/*
 * Passes a paste on to the Qt base class only when its data exists and names at least one format;
 * otherwise the paste does nothing.
 */
#include "platform/widgets/textboxes.h"

#include <QMimeData>

namespace qm {

bool HasPasteContent(const QMimeData* aSource) { return aSource != nullptr && !aSource->formats().isEmpty(); }

void TPlainTextBox::insertFromMimeData(const QMimeData* aSource) {
  if (HasPasteContent(aSource)) QPlainTextEdit::insertFromMimeData(aSource);
}

void TTextBrowserBox::insertFromMimeData(const QMimeData* aSource) {
  if (HasPasteContent(aSource)) QTextBrowser::insertFromMimeData(aSource);
}

}  // namespace qm
