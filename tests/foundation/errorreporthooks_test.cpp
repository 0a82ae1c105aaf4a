// The widget sections of an error report.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QWidget>

#include <thread>

#include "foundation/gui/gui.errorreporthooks.h"
#include "foundation/utils.exceptionhandler.h"

using namespace qm;

TEST(ErrorReportGui, MonitorsAndTheActiveFormAreDescribed) {
  QStringList monitors;
  MonitorsSectionLines(monitors);
  // The test indexes up to monitors[4] below, so a shorter list has to stop it here instead of
  // reading past the end.
  ASSERT_GE(monitors.size(), 6);
  EXPECT_EQ(monitors[0], QString("Monitors     : %1").arg(QGuiApplication::screens().size()));
  EXPECT_EQ(monitors[1], "Display 0: [Primary]");
  EXPECT_TRUE(QRegularExpression(R"(^- Bounds \(px\)   : -?\d+, -?\d+, \d+ x \d+$)").match(monitors[2]).hasMatch())
      << monitors[2].toStdString();
  EXPECT_TRUE(QRegularExpression(R"(^- Scale         : \d+(\.\d{1,2})?$)").match(monitors[4]).hasMatch())
      << monitors[4].toStdString();

  // A worker's report uses what the main thread saw last.
  QStringList fromWorker;
  // The main thread's call above has to come first, because its lines are what the worker's are
  // compared with. The join makes fromWorker complete before it is read.
  std::thread([&] { MonitorsSectionLines(fromWorker); }).join();
  EXPECT_EQ(fromWorker, monitors);

  QWidget form;
  form.setObjectName("FontWindow");
  auto* edit = new QLineEdit(&form);
  edit->setObjectName("GlyphName");
  (new QVBoxLayout(&form))->addWidget(edit);
  form.show();
  form.activateWindow();
  edit->setFocus();
  // A window becomes active through events, so the loop pumps them for at most 50 rounds and ends
  // early once the form is active.
  for (int i = 0; i < 50 && QApplication::activeWindow() != &form; ++i) QApplication::processEvents();
  // Without an active window there is nothing to describe. The monitor checks above have already
  // run by then.
  if (QApplication::activeWindow() != &form) GTEST_SKIP() << "the platform gives no active window";
  QStringList active;
  ActiveFormSectionLines(active);
  EXPECT_TRUE(active.contains("Form         : QWidget (FontWindow)")) << active.join('|').toStdString();
  EXPECT_TRUE(active.contains("Monitor      : 0"));
  EXPECT_TRUE(active.contains("Control      : QLineEdit (GlyphName)"));
}
