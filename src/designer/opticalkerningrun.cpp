/*
 * Runs the kerning worker behind the progress dialog inside two brackets: a scope object that
 * silences the window, and the font's update bracket, which is closed on a normal return and on an
 * exception alike.
 */
#include "designer/opticalkerningrun.h"

#include <QTimer>
#include <QWidget>

#include "designer/opticalkerningthread.h"
#include "document/fontcontainer.h"
#include "foundation/texts.global.h"
#include "foundation/utils.uiservice.h"
#include "metrics/autometrics.engine.h"

namespace qm {

TQuietWindowScope::TQuietWindowScope(QWidget* aWindow) : fWindow(aWindow) {
  if (!aWindow) return;
  fUpdatesWereEnabled = aWindow->updatesEnabled();
  aWindow->setUpdatesEnabled(false);
  for (QTimer* timer : aWindow->findChildren<QTimer*>())
    if (timer->isActive()) {
      timer->stop();
      fStopped.append(timer);
    }
}

TQuietWindowScope::~TQuietWindowScope() {
  // A guarded pointer turns null when its timer is deleted during the run. start() without an
  // argument keeps the timer's interval.
  for (const QPointer<QTimer>& timer : fStopped)
    if (timer) timer->start();
  if (fWindow && fUpdatesWereEnabled) fWindow->setUpdatesEnabled(true);
}

TActionStatus RunOpticalKerning(QWidget* aWindow, IUIService& aUI, TOpticalKerningThread& aThread) {
  TFontContainer* font = aThread.OpticalMetrics ? &aThread.OpticalMetrics->FontContainer() : nullptr;
  // Declared before the bracket opens, so the window paints again only after EndUpdate has run.
  TQuietWindowScope quiet(aWindow);
  if (font) font->BeginUpdate();
  TActionStatus status;
  try {
    status = aUI.RunWithProgress(aThread, GlobalText(GlobalTexts::GeneratingKerning));
  } catch (...) {
    if (font) font->EndUpdate();
    throw;
  }
  if (font) font->EndUpdate();
  return status;
}

}  // namespace qm
