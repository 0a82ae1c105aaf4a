// The "Used By" list answered by the dialogs' request.
#include <QFontMetrics>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>

#include "dialogs/fontdialogs.requests.h"
#include "dialogs/usedbyfrm.h"
#include "document/glyphcontainer.h"
#include "foundation/gui/forms.bvbase.h"
#include "fontmanager/truetypefontmanager.usedby.h"
#include "support/actionharness.h"
#include "support/imagecompare.h"
#include "support/layoutfacts.h"
#include "support/testsupport.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Picks a row instead of showing the list; -1 cancels.
class TPickingRequests : public TFontDialogsRequests {
 public:
  int Pick = -1;
  QStringList Rows;

 protected:
  bool RunUsedBy(TUsedByForm& aForm) override {
    for (int i = 0; i < aForm.List()->count(); ++i) Rows << aForm.List()->item(i)->text();
    if (Pick < 0) return false;
    aForm.List()->setCurrentRow(Pick);
    return true;
  }
};

// The recording service that also answers the dialogs' requests.
class TUsedByService : public qmtest::TRecordingUIService, public TPickingRequests {};

}  // namespace

TEST(UsedBy, TheListNamesTheUsersAndAnswersTheChosenGlyph) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TUsedByService service;
  h.Manager.SetUIService(&service);
  TGlyphContainer* acute = h.Glyph(QStringLiteral("acute"));
  ASSERT_NE(acute, nullptr);
  h.Select({acute->GlyphIndex()});
  const std::vector<TGlyphContainer*> users = UsingGlyphs(h.Manager, h.Manager.SelectedGlyphList());
  ASSERT_GT(users.size(), 5u);
  service.Pick = 2;
  EXPECT_EQ(ShowUsedBy(h.Manager, h.Manager.SelectedGlyphList()), users[2]->GlyphIndex());
  ASSERT_EQ(service.Rows.size(), int(users.size()));
  EXPECT_EQ(service.Rows[0], QStringLiteral("%1 (%2)").arg(users[0]->Name()).arg(users[0]->GlyphIndex()));
  service.Pick = -1;
  EXPECT_EQ(ShowUsedBy(h.Manager, h.Manager.SelectedGlyphList()), -1);
  // Nothing uses the at sign: no list at all.
  service.Rows.clear();
  h.Select({h.Glyph(QStringLiteral("at"))->GlyphIndex()});
  EXPECT_EQ(ShowUsedBy(h.Manager, h.Manager.SelectedGlyphList()), -1);
  EXPECT_TRUE(service.Rows.isEmpty());
  EXPECT_FALSE(acute->HasFlag(TGlyphContainerFlag::gfUsedBy)) << "the marks are cleared again";
}

namespace {

// Shows the list and works it as the user would.
class TWorkedUsedByRequests : public TFontDialogsRequests {
 public:
  std::function<void(TUsedByForm&)> Work;

 protected:
  bool RunUsedBy(TUsedByForm& aForm) override {
    aForm.show();
    if (!QTest::qWaitForWindowExposed(&aForm)) return false;
    Work(aForm);
    return aForm.result() == QDialog::Accepted;
  }
};
class TWorkedUsedByService : public qmtest::TRecordingUIService, public TWorkedUsedByRequests {};

QPoint RowCentre(TUsedByForm& aForm, int aRow) { return aForm.List()->visualItemRect(aForm.List()->item(aRow)).center(); }

}  // namespace

TEST(UsedBy, ClicksDoubleClicksCancelAndEscapeDecideTheAnswer) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TWorkedUsedByService service;
  h.Manager.SetUIService(&service);
  h.Select({h.Glyph(QStringLiteral("acute"))->GlyphIndex()});
  const std::vector<TGlyphContainer*> users = UsingGlyphs(h.Manager, h.Manager.SelectedGlyphList());
  ASSERT_GT(users.size(), 3u);
  int rowHeight = 0;
  // OK at once goes to the first row, which is shown chosen.
  service.Work = [&](TUsedByForm& aForm) {
    rowHeight = aForm.List()->visualItemRect(aForm.List()->item(0)).height();
    aForm.btnOK->click();
  };
  EXPECT_EQ(ShowUsedBy(h.Manager, h.Manager.SelectedGlyphList()), users[0]->GlyphIndex());
  EXPECT_EQ(rowHeight, ScaleByPPI(TUsedByForm::kRowHeight, 96));
  // A click on a row, then Cancel: nothing.
  service.Work = [](TUsedByForm& aForm) {
    QTest::mouseClick(aForm.List()->viewport(), Qt::LeftButton, {}, RowCentre(aForm, 2));
    EXPECT_EQ(aForm.NewSelectedGlyph, aForm.Users()[2]->GlyphIndex());
    aForm.btnCancel->click();
  };
  EXPECT_EQ(ShowUsedBy(h.Manager, h.Manager.SelectedGlyphList()), -1);
  // Escape is Cancel.
  service.Work = [](TUsedByForm& aForm) { QTest::keyClick(aForm.List(), Qt::Key_Escape); };
  EXPECT_EQ(ShowUsedBy(h.Manager, h.Manager.SelectedGlyphList()), -1);
  // A double-click goes to that row's glyph.
  service.Work = [](TUsedByForm& aForm) {
    QTest::mouseClick(aForm.List()->viewport(), Qt::LeftButton, {}, RowCentre(aForm, 3));
    QTest::mouseDClick(aForm.List()->viewport(), Qt::LeftButton, {}, RowCentre(aForm, 3));
  };
  EXPECT_EQ(ShowUsedBy(h.Manager, h.Manager.SelectedGlyphList()), users[3]->GlyphIndex());
}

// The rows show each glyph at the layer the document shows, not at its
// default master: a composite of a glyph that grows from Regular to Bold is
// drawn larger at Bold.
TEST(UsedBy, TheRowsAreDrawnAtTheDocumentsLayer) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  TWorkedUsedByService service;
  h.Manager.SetUIService(&service);
  h.Select({h.Glyph(QStringLiteral("square"))->GlyphIndex()});
  TFontMasters& masters = h.Doc().FontMasters();
  ASSERT_EQ(masters.Count(), 2);
  TFontMaster* other = masters.Items(0) == masters.DefaultMaster() ? masters.Items(1) : masters.Items(0);
  std::vector<QImage> rows;
  for (TFontMaster* master : {masters.DefaultMaster(), other}) {
    h.Manager.SelectedLayerInstance().SetLayer(master);
    service.Work = [&](TUsedByForm& aForm) {
      EXPECT_EQ(aForm.Layer(), master);
      ASSERT_GT(aForm.List()->count(), 0);
      const QRect row = aForm.List()->visualItemRect(aForm.List()->item(0));
      // The picture's column alone: the row's selection and text are alike.
      rows.push_back(aForm.List()->viewport()->grab(QRect(row.left(), row.top(), ScaleByPPI(TUsedByForm::kFirstLine,
                                                                                            FormPPI(aForm.List())),
                                                          row.height())).toImage());
      aForm.btnCancel->click();
    };
    EXPECT_EQ(ShowUsedBy(h.Manager, h.Manager.SelectedGlyphList()), -1);
  }
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0], rows[1]) << "drawn at the default master both times";
}

TEST(UsedBy, ALongNameIsCutAtItsEndToFit) {
  const QFont font(QStringLiteral("DejaVu Sans"), 9);
  const QFontMetrics metrics(font);
  const QString name = QStringLiteral("uni0041_uni0301_uni0302.alternate");
  const struct {
    int Width, MinWidth;
  } cases[] = {{metrics.horizontalAdvance(QStringLiteral("uni0041_uni")), 10},
               {metrics.horizontalAdvance(QStringLiteral("uni0041_uni")) + 1, 10},
               {0, metrics.horizontalAdvance(QStringLiteral("uni0"))},  // the list too narrow: the least width
               {10000, 10}};
  for (const auto& c : cases) {
    const QString fitted = TUsedByForm::FitName(name, metrics, c.Width, c.MinWidth);
    const int room = std::max(c.Width, c.MinWidth);
    SCOPED_TRACE(c.Width);
    EXPECT_TRUE(name.startsWith(fitted));
    EXPECT_LE(metrics.horizontalAdvance(fitted), room);
    if (fitted != name) {
      EXPECT_GT(metrics.horizontalAdvance(name.left(fitted.size() + 1)), room);
    }
  }
  EXPECT_EQ(TUsedByForm::FitName(name, metrics, metrics.horizontalAdvance(QStringLiteral("uni0041_uni")), 10),
            QStringLiteral("uni0041_uni"));
  EXPECT_EQ(TUsedByForm::FitName(name, metrics, 10000, 10), name);
}

// Pictures of the list, at this run's scale and in a child run at 1.5: the
// dialog's texts and room, the rows' places, and the glyph column the rows
// draw from the font's outlines against the committed picture (it holds no
// text, which the machine's fonts would draw).
TEST(UsedBy, TheDialogIsGrabbed) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  h.Select({h.Glyph(QStringLiteral("acute"))->GlyphIndex()});
  TUsedByForm form(nullptr, UsingGlyphs(h.Manager, h.Manager.SelectedGlyphList()));
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  const QString ratio = scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
  const QString shot = qmtest::SaveScreenshot(&form, QStringLiteral("used-by-") + ratio);
  EXPECT_FALSE(QImage(shot).isNull());
  EXPECT_EQ(form.size(), QSize(360, 420));
  EXPECT_EQ(qmtest::ShownTexts(&form),
            (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("&Help")}));
  EXPECT_EQ(qmtest::LayoutFaults(&form), QStringList());
  QListWidget* list = form.List();
  EXPECT_EQ(list->viewport()->size(), QSize(322, 365));
  EXPECT_EQ(list->visualItemRect(list->item(0)), QRect(0, 0, 322, TUsedByForm::kRowHeight));
  EXPECT_EQ(list->visualItemRect(list->item(8)), QRect(0, 8 * TUsedByForm::kRowHeight, 322, TUsedByForm::kRowHeight));
  EXPECT_TRUE(list->item(0)->isSelected()) << list->item(0)->text().toStdString();
  const QImage rows = list->viewport()->grab().toImage();
  const qreal dpr = rows.devicePixelRatio();
  const QRect column(0, 0, int(std::lround((TUsedByForm::kFirstLine + 1) * dpr)), rows.height());
  EXPECT_TRUE(qmtest::MatchesCommittedPicture(rows.copy(column),
                                              QStringLiteral("dialogs/usedby-glyphs@%1x.png").arg(ratio), 2));
}

TEST(UsedBy, TheDialogIsGrabbedAtOneAndAHalf) {
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("UsedBy.TheDialogIsGrabbed")));
  EXPECT_FALSE(QImage(qmtest::OutputPath(QStringLiteral("UsedBy.TheDialogIsGrabbed.used-by-1.5.png"))).isNull());
}
