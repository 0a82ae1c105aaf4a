/*
 * Supplies the parts of an error report that need widgets or screens, as functions that
 * InstallErrorReportGuiHooks registers with TExceptionHandler and TSystemUtils. Reports may come
 * from worker threads or from a program without a GUI, so the functions check the application
 * object and the calling thread before they touch Qt's GUI. Monitor lines are kept from the last
 * call on the main thread and handed to workers under a lock; the form section and the error box
 * are left out on other threads.
 */
#include "foundation/gui/gui.errorreporthooks.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMutex>
#include <QThread>
#include <QScreen>
#include <QWidget>

#include "foundation/gui/utils.dialogs.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.exceptionhandler.h"

namespace qm {

namespace {

QString RectText(const QRect& aRect) {
  return QStringLiteral("%1, %2, %3 x %4").arg(aRect.left()).arg(aRect.top()).arg(aRect.width()).arg(aRect.height());
}

// "#.##": at most two decimals, no trailing zeros.
QString ScaleText(double aScale) {
  // Two decimals are written first, so there is a point that stops the removal of zeros: "1.50"
  // becomes "1.5", and "10.00" becomes "10", not "1".
  QString text = QString::number(aScale, 'f', 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

void ShowErrorBox(const QString& aMessage) {
  // Without a widget application, or on another thread, the message is dropped silently, since a
  // dialog may only be opened on the GUI thread.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || QThread::currentThread() != qApp->thread()) return;
  LocalizedErrorDlg(aMessage);
}

}  // namespace

namespace {

bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// Screens may only be asked on the main thread; reports from workers use
// what the main thread saw last.
QMutex gMonitorsLock;
// Guarded by gMonitorsLock. It is empty until the main thread first asks for the section, so a
// worker's report before that has no monitor lines.
QStringList gMonitorsSeen;

void ComputeMonitors(QStringList& aLines);

}  // namespace

void MonitorsSectionLines(QStringList& aLines) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QMutexLocker lock(&gMonitorsLock);
  if (OnGuiThread()) {
    // Cleared first so that the lines are replaced and do not pile up with each report.
    gMonitorsSeen.clear();
    ComputeMonitors(gMonitorsSeen);
  }
  aLines << gMonitorsSeen;
}

namespace {

void ComputeMonitors(QStringList& aLines) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  aLines << QStringLiteral("Monitors     : ") + QString::number(screens.size());
  for (int i = 0; i < screens.size(); ++i) {
    QScreen* screen = screens[i];
    aLines << QStringLiteral("Display ") + QString::number(i) +
                  (screen == primary ? QStringLiteral(": [Primary]") : QStringLiteral(":"));
    aLines << QStringLiteral("- Bounds (px)   : ") + RectText(screen->geometry());
    aLines << QStringLiteral("- Workarea (px) : ") + RectText(screen->availableGeometry());
    // 96 dots per inch count as scale 1, so 144 is shown as 1.5.
    aLines << QStringLiteral("- Scale         : ") + ScaleText(screen->logicalDotsPerInch() / 96.0);
    // geometry() is in device-independent pixels; 1280 x 720 at a ratio of 1.5 is 1920 x 1080 on
    // the panel.
    const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
    aLines << QStringLiteral("- Pixels        : ") + QString::number(pixels.width()) + QStringLiteral(" x ") +
                  QString::number(pixels.height());
  }
}

}  // namespace

void ActiveFormSectionLines(QStringList& aLines) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !OnGuiThread()) return;
  if (QWidget* form = QApplication::activeWindow()) {
    aLines << QStringLiteral("Form         : ") + QString::fromLatin1(form->metaObject()->className()) +
                  QStringLiteral(" (") + form->objectName() + QLatin1Char(')');
    // The number is the position in screens(), the same one that the "Display" lines of the
    // monitors section use.
    if (QScreen* screen = form->screen())
      aLines << QStringLiteral("Monitor      : ") + QString::number(QGuiApplication::screens().indexOf(screen));
  }
  // Asked apart from the active window, so a focused control is reported even when no window is
  // active.
  if (QWidget* control = QApplication::focusWidget())
    aLines << QStringLiteral("Control      : ") + QString::fromLatin1(control->metaObject()->className()) +
                  QStringLiteral(" (") + control->objectName() + QLatin1Char(')');
}

void InstallErrorReportGuiHooks() {
  TExceptionHandler::SetMonitorsHook(&MonitorsSectionLines);
  TExceptionHandler::SetActiveFormHook(&ActiveFormSectionLines);
  TExceptionHandler::SetErrorBoxHook(&ShowErrorBox);
  TSystemUtils::SetMessageHook(&ShowErrorBox);
}

}  // namespace qm
