#pragma once
// Tells its window when the clipboard changed; only a window (a top-level
// widget) can own one. A window that recreates its native window keeps its
// notifications: they come from the application's clipboard, not the window.
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace qm {

class TbvcClipboardViewer : public QObject {
  Q_OBJECT

 public:
  // With an owner that is not a window nothing is set up (Active stays false).
  explicit TbvcClipboardViewer(QWidget* aOwner);
  ~TbvcClipboardViewer() override;

  bool Active() const { return fActive; }
  void SetActive(bool aActive);
  std::function<void(TbvcClipboardViewer* aSender)> OnClipboardChanged;
  bool Valid() const { return fValid; }

 private:
  void Join();
  void Leave();

  QPointer<QWidget> fOwner;
  QMetaObject::Connection fConnection;
  bool fActive = false;
  bool fValid = false;
};

}  // namespace qm
