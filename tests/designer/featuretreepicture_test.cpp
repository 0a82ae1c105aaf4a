// Pictures of the feature-set tree over NotoSans-Regular's feature set, at
// scale 1 and in a second run at 1.5: the same logical rows, the category
// texts with the set's counts, and the picture in device pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "designer/featuretree.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "support/actionharness.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// An unset and an empty QT_SCALE_FACTOR both give "1", so the plain run saves "tree-1" and a run
// at 1.5 saves "tree-1.5". The value goes into the name as it is written, and the second test
// opens its picture by that name.
QString TreeScaleName() {
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  return scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
}

}  // namespace

TEST(FeatureTreePicture, TheTreeOverNotoSansIsGrabbed) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
  TOpenTypeFeatureSet& set = h.Doc().FeatureSet();
  TVirtualKerningFeatureTree tree;
  tree.resize(360, 520);
  tree.Rebuild(&set, false, false);
  tree.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
  QStringList categories;
  // The expected counts come from the set itself, so another release of the font does not break
  // the test; only the count of variations is fixed, at 0.
  for (const auto& category : tree.Root()->Children) categories << category->Data->GetDisplayName();
  EXPECT_EQ(categories, (QStringList{QStringLiteral("Scripts (%1)").arg(set.Scripts().Count()),
                                     QStringLiteral("Features (%1)").arg(set.Features().Count()),
                                     QStringLiteral("Lookups (%1)").arg(set.Lookups().Count()),
                                     QStringLiteral("Variations (0)")}));
  EXPECT_GT(set.Scripts().Count(), 1);
  // The first script stands right below its category, a row further down.
  const QRect first = tree.visualRect(tree.IndexOf(tree.Root()->Children[0].get()));
  const QRect script = tree.visualRect(tree.IndexOf(tree.Root()->Children[0]->Children[0].get()));
  // QRect::bottom() is the last row of pixels inside the rectangle: an item of height 20 at top 0
  // has bottom 19, and its neighbour starts at 20.
  EXPECT_EQ(script.top(), first.bottom() + 1);
  EXPECT_GT(script.left(), first.left());

  const QString shot = qmtest::SaveScreenshot(&tree, QStringLiteral("tree-") + TreeScaleName());
  ASSERT_FALSE(shot.isEmpty());
  const QImage image(shot);
  // The widget's size is logical, the picture's is in device pixels: at a ratio of 1.5, 360 by 520
  // becomes 540 by 780.
  EXPECT_EQ(image.width(), qRound(360 * tree.devicePixelRatioF()));
  EXPECT_EQ(image.height(), qRound(520 * tree.devicePixelRatioF()));
  EXPECT_GT(qmtest::DistinctColors(image), 2) << "text is drawn";
}

TEST(FeatureTreePicture, TheTreeIsGrabbedAtOneAndAHalf) {
  // With a scale already set this is a scaled run, which must not start another one.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  // Without the font the grabbing test skips itself and saves no picture, so the checks below
  // would fail for the wrong reason.
  if (!QFileInfo::exists(QString::fromLatin1(qmtest::kNotoSans))) GTEST_SKIP() << "NotoSans is not installed";
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("FeatureTreePicture.TheTreeOverNotoSansIsGrabbed")));
  // The file name is the grabbing test's full name, a dot and the name of its shot. Renaming the
  // test or the shot means changing it here too.
  const QImage scaled(qmtest::OutputPath(QStringLiteral("FeatureTreePicture.TheTreeOverNotoSansIsGrabbed.tree-1.5.png")));
  ASSERT_FALSE(scaled.isNull());
  EXPECT_EQ(scaled.width(), 540) << "360 pixels, one and a half times";
}
