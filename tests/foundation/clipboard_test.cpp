/*
 * Tests clipboard access under contention, the stream and text transfers, the paste checks and the
 * refusal of worker threads, followed by one check of a new XML document. The fixture replaces the
 * wait, the open attempt and the message dialog with hooks that share a simulated clock and record
 * what happened. A test sets how long the clipboard is held, calls the code, then compares
 * attempts, waits and dialogs. Contents go through the application's real Qt clipboard, which is
 * cleared before each test.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <thread>
#include <vector>

#include "foundation/gui/utils.clipboard.h"
#include "foundation/utils.exceptionhandler.h"
#include "foundation/utils.xml.h"
#include "platform/widgets/messagedialog.h"

using namespace qm;

namespace {

// Another program holds the clipboard until fHeldUntil on a clock that only
// the retries' waits move forward.
class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClipboardSleep([this](int aMs) {
      fWaits.push_back(aMs);
      // Moves the clock without sleeping, so a hold of a minute costs no real time.
      fNow += aMs;
    });
    SetClipboardOpenAttempt([this](QString& aError) {
      ++fAttempts;
      if (fNow < fHeldUntil) {
        aError = QStringLiteral("held by another program");
        return false;
      }
      return true;
    });
    // Answers at once with mrOk, so no window waits for a user, and keeps the text for the tests.
    SetMessageDialogHook([this](const TMessageDialogRequest& aRequest) {
      fDialogs.append(aRequest.Message);
      return TModalResult::mrOk;
    });
    // The handler's counters and records are static, so entries from earlier tests would otherwise
    // show up in the checks.
    TExceptionHandler::ResetForTesting();
    QGuiApplication::clipboard()->clear();
  }
  void TearDown() override {
    // The hooks capture the fixture and must be gone before it is destroyed.
    SetClipboardSleep({});
    SetClipboardOpenAttempt({});
    SetMessageDialogHook({});
  }
  // The hold counts from the current simulated time, and the records restart so that a test sees
  // just what follows.
  void Hold(int aMs) {
    fHeldUntil = fNow + aMs;
    fAttempts = 0;
    fWaits.clear();
  }
  static void SetClipboardData(const QString& aFormat, const QByteArray& aData) {
    auto* data = new QMimeData;
    data->setData(aFormat, aData);
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
  }

  int fNow = 0;
  int fHeldUntil = 0;
  int fAttempts = 0;
  std::vector<int> fWaits;
  QStringList fDialogs;
};

}  // namespace

TEST_F(Clipboard, OpenWaitsOutABriefHold) {
  Hold(250);
  OpenClipboardWithRetry();
  EXPECT_TRUE(ClipboardIsOpen());
  CloseClipboardQuietly();
  EXPECT_FALSE(ClipboardIsOpen());
  // Attempts fall at 0, 100 and 300 ms. The first two are before 250, and the third succeeds.
  EXPECT_EQ(fAttempts, 3);
  EXPECT_EQ(fWaits, (std::vector<int>{100, 200}));
  EXPECT_TRUE(fDialogs.isEmpty());
}

TEST_F(Clipboard, OpenRaisesAfterTheLastAttempt) {
  Hold(60000);
  try {
    OpenClipboardWithRetry();
    FAIL() << "no exception";
  } catch (const EClipboardException& e) {
    EXPECT_EQ(e.Message(), "Cannot open clipboard: held by another program");
  }
  EXPECT_EQ(fAttempts, 6);
  // Six attempts have five waits between them; there is none after the last, as nothing would
  // follow it.
  EXPECT_EQ(fWaits, (std::vector<int>{100, 200, 300, 400, 500}));
  EXPECT_FALSE(ClipboardIsOpen());
}

TEST_F(Clipboard, CopyTextReportsLongContentionOnceWithoutAReport) {
  Hold(60000);
  CopyTextToClipboard("lost");
  // Copying text gives up one attempt earlier than a plain open, and it shows a dialog instead of
  // letting the exception out.
  EXPECT_EQ(fAttempts, 5);
  EXPECT_EQ(fWaits, (std::vector<int>{100, 200, 300, 400}));
  ASSERT_EQ(fDialogs.size(), 1);
  EXPECT_TRUE(fDialogs[0].startsWith("The clipboard is currently in use by another application"));

  // Recorded for later reports, but no report of its own.
  EXPECT_EQ(TExceptionHandler::ErrorCount(), 0);
  EXPECT_TRUE(TExceptionHandler::LastReportFileName().isEmpty());
  const QString report = TExceptionHandler::BuildReportText(cReportSourceStore, "probe");
  EXPECT_TRUE(report.contains("Clipboard contention [CopyText]: EClipboardException: Cannot open clipboard: "
                              "held by another program"))
      << report.toStdString();
  EXPECT_TRUE(report.contains("Clipboard  CopyText")) << report.toStdString();
  EXPECT_NE(QGuiApplication::clipboard()->text(), "lost");
}

TEST_F(Clipboard, CopyTextAfterABriefHold) {
  Hold(250);
  CopyTextToClipboard("kept");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
  EXPECT_TRUE(fDialogs.isEmpty());
  EXPECT_FALSE(ClipboardIsOpen());
}

TEST_F(Clipboard, StreamsInAndOut) {
  TMemoryStream svg(QByteArray("<svg/>"));
  // A position in the middle shows that the whole stream is copied and not just the rest;
  // afterwards the stream stands at 0.
  svg.SetPosition(3);
  PutStreamOnClipboard(svg, "Scalable Vector Graphics");
  EXPECT_EQ(svg.Position(), 0);

  TMemoryStream back;
  GetStreamFromClipboard(back, "Scalable Vector Graphics");
  EXPECT_EQ(back.Bytes(), QByteArray("<svg/>"));
  EXPECT_EQ(back.Position(), 0);

  // A format that is not there leaves the stream as it was.
  TMemoryStream untouched(QByteArray("old"));
  untouched.SetPosition(1);
  GetStreamFromClipboard(untouched, "application/pdf");
  EXPECT_EQ(untouched.Bytes(), QByteArray("old"));
  EXPECT_EQ(untouched.Position(), 1);
}

TEST_F(Clipboard, EmptyStreamLeavesTheClipboardAlone) {
  QGuiApplication::clipboard()->setText("before");
  TMemoryStream empty;
  PutStreamOnClipboard(empty, "image/svg+xml");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  // The empty stream is noticed before the clipboard is opened, so the old contents are not
  // cleared.
  EXPECT_EQ(fAttempts, 0);
}

TEST_F(Clipboard, FormatsPutWhileOpenArriveTogether) {
  OpenClipboardWithRetry();
  // Opens nest: the formats put below are collected and reach the clipboard together at the last
  // matching close, not at the first.
  OpenClipboardWithRetry();
  TMemoryStream svg(QByteArray("<svg/>"));
  PutStreamOnClipboard(svg, "image/svg+xml");
  CopyTextToClipboard("text too");
  CloseClipboardQuietly();
  const QMimeData* early = QGuiApplication::clipboard()->mimeData();
  EXPECT_FALSE(early && early->hasFormat("image/svg+xml")) << "still open once";
  CloseClipboardQuietly();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->data("image/svg+xml"), QByteArray("<svg/>"));
  EXPECT_EQ(data->text(), "text too");
  CloseClipboardQuietly();  // one close too many does nothing
  EXPECT_FALSE(ClipboardIsOpen());
}

TEST_F(Clipboard, PasteChecks) {
  struct Case {
    QString format;
    bool svg, pdf, eps;
  };
  const std::vector<Case> cases = {
      {"image/svg+xml", true, false, false},          {"com.adobe.illustrator.svg", true, false, false},
      {"Scalable Vector Graphics", true, false, false}, {"image/x-inkscape-svg", true, false, false},
      {"com.adobe.pdf", false, true, false},          {"Portable Document Format", false, true, false},
      {"application/pdf", false, true, false},        {"Encapsulated PostScript", false, false, true},
      {"com.adobe.illustrator.aicb", false, false, true}, {"ADOBE AI3", false, false, true},
      {"application/postscript", false, false, true},  {"image/x-eps", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.toStdString());
    // Replaces the previous contents, so each row is judged on its single format.
    SetClipboardData(c.format, "data");
    EXPECT_EQ(ClipboardHasSVG(), c.svg);
    EXPECT_EQ(ClipboardHasPDF(), c.pdf);
    EXPECT_EQ(ClipboardHasEPS(), c.eps);
    EXPECT_FALSE(ClipboardHasBitmap());
    EXPECT_TRUE(ClipboardHasPastableData());
    EXPECT_TRUE(ClipboardHasFormat(c.format));
    EXPECT_FALSE(ClipboardHasFormat(QStringLiteral("application/x-quillmark-glyph-data")));
  }

  QGuiApplication::clipboard()->setText("plain text");
  // Text on its own does not count as something to paste.
  EXPECT_FALSE(ClipboardHasPastableData());

  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QGuiApplication::clipboard()->setImage(image);
  EXPECT_TRUE(ClipboardHasBitmap());
  EXPECT_TRUE(ClipboardHasPastableData());
}

TEST_F(Clipboard, ChecksAnswerFalseWhileHeldWithoutWaiting) {
  SetClipboardData("image/x-inkscape-svg", "data");
  Hold(60000);
  // The data is there, but while the clipboard is held the answer is false after a failed attempt,
  // with no retry and no dialog.
  EXPECT_FALSE(ClipboardHasSVG());
  EXPECT_FALSE(ClipboardHasPastableData());
  EXPECT_TRUE(fWaits.empty());
  EXPECT_TRUE(fDialogs.isEmpty());
  EXPECT_FALSE(ClipboardIsOpen());
}

TEST_F(Clipboard, WorkerThreadsAreRefused) {
  bool refused = false;
  std::thread worker([&] {
    // Caught inside the thread, because an exception that leaves a std::thread function ends the
    // program. The flag is read after the join, so the two threads do not race for it.
    try {
      CopyTextToClipboard("from a worker");
    } catch (const EClipboardThreadError&) {
      refused = true;
    }
  });
  worker.join();
  EXPECT_TRUE(refused);
  EXPECT_TRUE(fDialogs.isEmpty());
  EXPECT_EQ(fAttempts, 0);
}

TEST(XmlDocument, NewDocumentHasTheDeclarationOnly) {
  QDomDocument document = NewXMLDocument();
  EXPECT_TRUE(document.documentElement().isNull());
  document.appendChild(document.createElement("root"));
  // With -1 QDom adds no indentation; the line break after the declaration remains.
  EXPECT_EQ(document.toString(-1), "<?xml version=\"1.0\"?>\n<root/>");
}
