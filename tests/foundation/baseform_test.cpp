/*
 * Checks how forms and frames pick up translated texts and how window placements pass through the
 * registry. The small form and frame carry design texts and object names, from which the tests
 * build keys for the process-wide localization manager. Placement tests store a comma-separated
 * rectangle under a window name, restore it into a fresh widget and compare the geometry. Manager
 * and registry file both outlive a test, so the fixture removes the file before each one and puts
 * the language back afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QScreen>

#include "foundation/gui/forms.bvbase.h"
#include "foundation/gui/forms.placement.h"
#include "platform/localization.h"
#include "platform/registry.h"

using namespace qm;

namespace {

class TFormAbout : public TBVBaseForm {
 public:
  TFormAbout() {
    // The object names are parts of the translation key, here "FormAbout.lblTitle.text". A name
    // changed without its key leaves the label on its design text.
    setObjectName("FormAbout");
    fTitle = new QLabel("About", this);
    fTitle->setObjectName("lblTitle");
  }
  // Counts changes after construction: a form made under German and then switched to English ends
  // at 1, so the first translation does not come through here.
  void LanguageChanged(QObject*) override { ++fChanges; }
  QLabel* fTitle;
  int fChanges = 0;
};

class TFrameInfo : public TBVBaseFrame {
 public:
  TFrameInfo() {
    setObjectName("FrameInfo");
    fLabel = new QLabel("Info", this);
    fLabel->setObjectName("lblInfo");
  }
  QLabel* fLabel;
};

class BaseFormTest : public ::testing::Test {
 protected:
  void SetUp() override { QFile::remove(RegistryFileName()); }
  void TearDown() override { TLocalizationManager::Instance().SetTranslations("en", {}, {}); }
};

}  // namespace

TEST_F(BaseFormTest, FormsAndFramesTranslateAtConstructionAndOnLanguageChange) {
  auto& m = TLocalizationManager::Instance();
  // Set before either object exists, so the German texts can only come from the translation done
  // in Make.
  m.SetTranslations("de", {{"FormAbout.lblTitle.text", "Über"}, {"FrameInfo.lblInfo.text", "Hinweis"}}, {});
  std::unique_ptr<TFormAbout> form(TBVBaseForm::Make<TFormAbout>());
  std::unique_ptr<TFrameInfo> frame(TBVBaseFrame::Make<TFrameInfo>());
  EXPECT_EQ(form->fTitle->text(), "Über");
  EXPECT_EQ(frame->fLabel->text(), "Hinweis");
  // With empty tables the design texts must return, so they have to be remembered from before the
  // first translation.
  m.SetTranslations("en", {}, {});
  EXPECT_EQ(form->fTitle->text(), "About");
  EXPECT_EQ(frame->fLabel->text(), "Info");
  EXPECT_EQ(form->fChanges, 1);
  form.reset();  // unsubscribes: a later change must not reach the destroyed form
  m.SetTranslations("de", {}, {});
}

TEST_F(BaseFormTest, AGivenCaptionOutlivesLanguageChangesTheDesignOneIsTranslated) {
  auto& m = TLocalizationManager::Instance();
  std::unique_ptr<TFormAbout> given(TBVBaseForm::Make<TFormAbout>());
  std::unique_ptr<TFormAbout> design(TBVBaseForm::Make<TFormAbout>());
  given->setWindowTitle("About");
  design->setWindowTitle("About");
  given->SetCaption("Export font.ttf");
  // The part between the dots is empty because the title belongs to the form itself.
  m.SetTranslations("de", {{"FormAbout..windowTitle", "Info"}}, {});
  EXPECT_EQ(given->windowTitle(), "Export font.ttf");
  EXPECT_EQ(given->Caption(), "Export font.ttf");
  EXPECT_EQ(design->windowTitle(), "Info");
  EXPECT_EQ(given->fChanges, 1);  // the form's own step still runs
}

TEST_F(BaseFormTest, PlainConstructionLocalizesOnFirstPolish) {
  TFormAbout form;
  EXPECT_FALSE(form.IsLocalized());
  form.ensurePolished();
  EXPECT_TRUE(form.IsLocalized());
}

TEST_F(BaseFormTest, ScalingRoutines) {
  // At 192 PPI the factor is 192 / 96 = 2, so the range 100 to 300 becomes 200 to 600. 90 lies
  // below 100 and gives 0, 150 is raised to 200, 260 stays, and 700 is cut to 600.
  EXPECT_EQ(SnapScaledSize(192, 90, 100, 300), 0);
  EXPECT_EQ(SnapScaledSize(192, 150, 100, 300), 200);
  EXPECT_EQ(SnapScaledSize(192, 260, 100, 300), 260);
  EXPECT_EQ(SnapScaledSize(192, 700, 100, 300), 600);
  EXPECT_EQ(ScaleByPPI(10, 144), 15);
  EXPECT_EQ(ScaleByPPI(3, 144), 5);  // 4.5 rounds away from zero
  EXPECT_DOUBLE_EQ(ScaleByPPIFloat(3, 144), 4.5);
}

TEST_F(BaseFormTest, RestoreAppliesAStoredPlacementAndMaximizesOnlyWhenAllowed) {
  WriteRegistryString(PositionKeyPath("Test Window"), "Position", "1,1,10,20,300,200");
  QWidget a;
  EXPECT_TRUE(RestoreFormPosition(&a, "Test Window", true));
  EXPECT_EQ(a.size(), QSize(300, 200));
  EXPECT_EQ(a.geometry().topLeft(), QPoint(10, 20));
  EXPECT_TRUE(a.windowState() & Qt::WindowMaximized);
  QWidget b;
  EXPECT_TRUE(RestoreFormPosition(&b, "Test Window", false));
  EXPECT_FALSE(b.windowState() & Qt::WindowMaximized);
}

TEST_F(BaseFormTest, PlacementOffEveryScreenOrMalformedIsCentred) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  // In turn: a rectangle far off screen, a field that is no number, a negative width, a zero
  // height, and a left edge and width whose sum exceeds a 32-bit int.
  for (const QString& stored : {QString("1,0,50000,50000,300,200"), QString("x,0,10,10,300,200"),
                                QString("1,0,10,10,-300,200"), QString("1,0,10,10,300,0"),
                                QString("1,0,2147483647,10,2147483647,200")}) {
    WriteRegistryString(PositionKeyPath("OTLD"), "Position", stored);
    QWidget w;
    w.resize(200, 100);
    EXPECT_FALSE(RestoreFormPosition(&w, "OTLD", true)) << stored.toStdString();
    // On a work area of 800 by 600 at the origin this is (300, 250).
    EXPECT_EQ(w.pos(), QPoint(work.left() + (work.width() - 200) / 2, work.top() + (work.height() - 100) / 2));
  }
}

TEST_F(BaseFormTest, TopAboveTheWorkAreaMovesDown) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  // The rectangle starts 50 pixels above the work area but is 200 high, so it still overlaps the
  // screen and counts as restored.
  WriteRegistryString(PositionKeyPath("OTLE"), "Position",
                      QStringLiteral("1,0,10,%1,300,200").arg(work.top() - 50));
  QWidget w;
  EXPECT_TRUE(RestoreFormPosition(&w, "OTLE", false));
  EXPECT_EQ(w.geometry().top(), work.top());
}

TEST_F(BaseFormTest, SaveAndRestoreKeepTheRectangle) {
  QWidget w;
  w.resize(320, 240);
  w.setGeometry(30, 40, 320, 240);
  for (int round = 0; round < 3; ++round) {
    SaveFormPosition(&w, "Select Composite", true);
    QString text;
    ASSERT_TRUE(ReadRegistryString(PositionKeyPath("Select Composite"), "Position", text));
    EXPECT_EQ(text, "0,0,30,40,320,240");
    QWidget r;
    ASSERT_TRUE(RestoreFormPosition(&r, "Select Composite", true));
    EXPECT_EQ(r.geometry(), QRect(30, 40, 320, 240));
  }
}

TEST_F(BaseFormTest, MaximizedFormKeepsItsNormalRectangleAcrossRounds) {
  auto w = std::make_unique<QWidget>();
  w->resize(320, 240);
  w->setGeometry(30, 40, 320, 240);
  w->show();
  w->showMaximized();
  // The maximized state may arrive as an event, so it is tested after the queue has run.
  QApplication::processEvents();
  if (!w->isMaximized()) GTEST_SKIP() << "this platform plugin does not maximize windows";
  SaveFormPosition(w.get(), "Main Window", true);
  QString first;
  ASSERT_TRUE(ReadRegistryString(PositionKeyPath("Main Window"), "Position", first));
  EXPECT_EQ(first, "1,1,30,40,320,240");
  // Each round saves the window restored from the previous round's text, so even a one-pixel shift
  // would add up and show.
  for (int round = 0; round < 3; ++round) {
    auto r = std::make_unique<QWidget>();
    ASSERT_TRUE(RestoreFormPosition(r.get(), "Main Window", true));
    r->show();
    QApplication::processEvents();
    EXPECT_TRUE(r->isMaximized());
    SaveFormPosition(r.get(), "Main Window", true);
    QString again;
    ASSERT_TRUE(ReadRegistryString(PositionKeyPath("Main Window"), "Position", again));
    EXPECT_EQ(again, first) << "round " << round;
    w = std::move(r);
  }
}
