#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLayout>
#include <QPixmap>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace qmtest {

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray result;
  result.reserve(static_cast<int>(values.size()));
  for (int v : values) result.append(static_cast<char>(static_cast<uint8_t>(v)));
  return result;
}

QString Hex(const QByteArray& data) {
  return QString::fromLatin1(data.toHex(' ').toUpper());
}

QString OutputPath(const QString& fileName) {
  QString base = qEnvironmentVariable("QM_TEST_OUTPUT_DIR");
  if (base.isEmpty()) base = QDir::tempPath() + "/quillmark-test-output";
  QDir().mkpath(base);
  return base + "/" + fileName;
}

QString FixturePath(const QString& fileName) {
#ifdef QM_TEST_FIXTURES_DIR
  return QString::fromUtf8(QM_TEST_FIXTURES_DIR) + "/" + fileName;
#else
  return fileName;
#endif
}

QImage GrabWidget(QWidget* widget) {
  if (!widget) return QImage();
  if (!widget->isVisible()) {
    widget->ensurePolished();
    if (QLayout* layout = widget->layout()) layout->activate();
    if (widget->size().isEmpty()) widget->adjustSize();
  }
  QCoreApplication::processEvents();
  return widget->grab().toImage();
}

QString SaveScreenshot(QWidget* widget, const QString& name) {
  const QImage image = GrabWidget(widget);
  if (image.isNull()) return QString();
  QString prefix;
  if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
    prefix = QString::fromUtf8(info->test_suite_name()) + '.' + QString::fromUtf8(info->name()) + '.';
  // Parameterised tests carry "/" in their names.
  prefix.replace('/', '_');
  const QString path = OutputPath(prefix + name + ".png");
  return image.save(path, "PNG") ? path : QString();
}

int DistinctColors(const QImage& image, int limit) {
  QSet<QRgb> colors;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      colors.insert(image.pixel(x, y));
      if (colors.size() >= limit) return limit;
    }
  return static_cast<int>(colors.size());
}

void WhenModalShown(std::function<void(QWidget* modal)> action, int timeoutMs) {
  auto* timer = new QTimer(qApp);
  auto* clock = new QElapsedTimer();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, action = std::move(action), timeoutMs] {
    QWidget* modal = QApplication::activeModalWidget();
    const bool ready = modal && modal->isVisible();
    if (!ready && clock->elapsed() < timeoutMs) return;
    timer->stop();
    timer->deleteLater();
    delete clock;
    if (ready) action(modal);
  });
  timer->start(10);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() >= timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

}  // namespace qmtest
