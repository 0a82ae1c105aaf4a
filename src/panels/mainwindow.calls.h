#pragma once
// What tool panels and document windows ask of the main window: docking a
// window as a tab, closing one later (never inside its own handler) and
// refreshing the user interface for a set of changes. The main window
// implements it, so no folder includes the main window's header.
#include <QString>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.types.h"

class QWidget;

namespace qm {

// The set as "{mcGlyph, mcMaster}", for logs and tests.
QString ModelChangesText(TModelChanges aChanges);

class IMainWindowCalls {
 public:
  virtual ~IMainWindowCalls() = default;
  virtual void DockAsTabbedDoc(QWidget* aPanel) = 0;
  virtual void QueueDockPanelClose(QWidget* aPanel) = 0;
  // A set of exactly {mcGlyphSelection} waits for the next idle moment, so
  // several selection changes refresh once; any other set refreshes now.
  virtual void ModelChanged(TModelChanges aChanges) = 0;
};

}  // namespace qm
