/*
 * Forwards the application clipboard's dataChanged signal to OnClipboardChanged while active. The
 * handler is looked up at each change, so it may be set after construction.
 */
#include "app/bvcclipboardviewer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

namespace qm {

TbvcClipboardViewer::TbvcClipboardViewer(QWidget* aOwner) : QObject(aOwner), fOwner(aOwner) {
  if (!aOwner || !aOwner->isWindow()) return;
  fValid = true;
  SetActive(true);
}

TbvcClipboardViewer::~TbvcClipboardViewer() { Leave(); }

void TbvcClipboardViewer::SetActive(bool aActive) {
  if (!fValid || fActive == aActive) return;
  fActive = aActive;
  if (aActive)
    Join();
  else
    Leave();
}

void TbvcClipboardViewer::Join() {
  // A second connection would report each change twice.
  if (fConnection) return;
  fConnection = connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
    if (OnClipboardChanged) OnClipboardChanged(this);
  });
}

void TbvcClipboardViewer::Leave() {
  if (fConnection) disconnect(fConnection);
  fConnection = {};
}

}  // namespace qm
