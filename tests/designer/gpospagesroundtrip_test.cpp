// The designer test font through the pair and mark pages and back: a
// kerning value typed and then dragged on the edit area (QTest mouse events
// on its paint box), and a base anchor
// typed on the mark page, in the window the font manager opens; after OK the
// exported GPOS, read by fontTools, holds the new values on the default
// master, and hb-shape gives the pair's new advance and the mark's new
// offset. On the way the pages show the font's own values: the pair format 1
// lookup's A V -80, the right-to-left lookup's labels and the ligature's two
// components.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>

#include "designer/activegpos.h"
#include "designer/activemark.h"
#include "designer/designer.requests.h"
#include "designer/designercanvas.h"
#include "designer/gpospages.h"
#include "designer/opentypedesignerfrm.h"
#include "designertestsupport.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "foundation/applicationsettings.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/otlf.common.anchors.h"
#include "support/actionharness.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

class TPagesDesignerUI : public qmtest::TRecordingUIService, public TDesignerDialogsRequests {
 public:
  std::function<bool(TOpenTypeDesignerForm&)> OnDesigner;

 protected:
  bool RunOpenTypeDesigner(TOpenTypeDesignerForm& aForm) override { return OnDesigner && OnDesigner(aForm); }
};

QString ShapeText(const QString& aFont, const QString& aText) {
  QProcess shape;
  shape.start(QStringLiteral("hb-shape"),
              {QStringLiteral("--no-glyph-names"), QStringLiteral("--no-clusters"), aFont, aText});
  if (!shape.waitForFinished(60000) || shape.exitCode() != 0) return QString();
  return QString::fromUtf8(shape.readAllStandardOutput()).trimmed();
}

QString RunPython(const QString& aScript, const QStringList& aArguments) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), aScript} + aArguments);
  if (!python.waitForFinished(120000) || python.exitCode() != 0)
    return QStringLiteral("failed: ") + QString::fromUtf8(python.readAllStandardError()).right(400);
  return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// The font keeps no lookup names: lookups are found by kind, flags and content.
TAbstractFeatureSetLookup* LookupOf(TOpenTypeFeatureSet& aSet, int aKind,
                                    const std::function<bool(TAbstractFeatureSetLookup&)>& aTest = nullptr) {
  for (TAbstractFeatureSetLookup* lookup : aSet.Lookups().List())
    if (lookup->GetInternalLookupType() == aKind && lookup->SubTables().Count() > 0 && (!aTest || aTest(*lookup)))
      return lookup;
  return nullptr;
}

// The pair lookup whose first pair starts with the glyph.
bool FirstPairStartsWith(TAbstractFeatureSetLookup& aLookup, const char* aGlyph) {
  auto* sub = dynamic_cast<TGPOSPairLookupSub*>(aLookup.SubTables().Items(0));
  if (!sub || sub->Items().Count() == 0) return false;
  TGlyphContainer* glyph = ClassPrimaryGlyph(sub->Items().Items(0)->ClassFirst());
  return glyph && glyph->Name() == QLatin1String(aGlyph);
}

class GPOSPagesRoundTrip : public ::testing::Test {
 protected:
  // The window may be shown, and stores its placement on closing.
  designertest::TDesignerPlacement fPlacement;
  void SetUp() override {
    QString skip;
    if (!H.OpenFont(qmtest::FixturePath(QStringLiteral("designer/designer.ttf")), skip))
      GTEST_SKIP() << skip.toStdString();
    if (ShapeText(qmtest::FixturePath(QStringLiteral("designer/designer.ttf")), QStringLiteral("A")).isEmpty())
      GTEST_SKIP() << "no hb-shape";
    H.Manager.SetUIService(&UI);
    fWarn = AppSettings().WarnBeforeCloseOpenTypeDesigner;
    fPreviewHeight = AppSettings().OpenTypeDesignerPreviewHeight;
    fTreeWidth = AppSettings().OpenTypeDesignerTreeWidth;
    AppSettings().WarnBeforeCloseOpenTypeDesigner = false;
  }
  // The shown window stores its panel sizes when it goes.
  void TearDown() override {
    AppSettings().WarnBeforeCloseOpenTypeDesigner = fWarn;
    AppSettings().OpenTypeDesignerPreviewHeight = fPreviewHeight;
    AppSettings().OpenTypeDesignerTreeWidth = fTreeWidth;
  }
  QString Export(const QString& aName) {
    const QString file = qmtest::OutputPath(aName);
    QFile::remove(file);
    H.Manager.Project().ExportSettings().WriteString(QStringLiteral("options.ttf"), QStringLiteral("filename"), file);
    EXPECT_TRUE(H.Manager.ExportFontDesktop());
    return file;
  }
  bool Open(const std::function<void(TOpenTypeDesignerForm&)>& aBody) {
    UI.OnDesigner = [aBody](TOpenTypeDesignerForm& aForm) {
      aBody(aForm);
      return aForm.result() == QDialog::Accepted;
    };
    return H.Manager.ShowOpenTypeDesigner(false);
  }

  qmtest::TActionHarness H;
  TPagesDesignerUI UI;

 private:
  bool fWarn = true;
  int32_t fPreviewHeight = 0, fTreeWidth = 0;
};

}  // namespace

TEST_F(GPOSPagesRoundTrip, TypedAndDraggedValuesReachTheExportedGPOS) {
  const QString first = Export(QStringLiteral("gpospages_first.ttf"));
  const bool accepted = Open([](TOpenTypeDesignerForm& f) {
    // Shown, the window selects the tree's first lookup: the test picks after.
    f.resize(1400, 1000);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    TAbstractFeatureSetLookup* pairs = LookupOf(*f.FeatureSet(), lookuptype::PairAdjustment,
                                                [](TAbstractFeatureSetLookup& aLookup) {
                                                  return FirstPairStartsWith(aLookup, "A");
                                                });
    ASSERT_NE(pairs, nullptr);
    f.LookupChanged(nullptr, pairs);
    ASSERT_EQ(f.pcEditor->currentIndex(), depPair);
    TPairAdjustmentPage& pair = *f.tsPair;
    ASSERT_EQ(pair.Rows().size(), 2u);
    pair.edFilterPair->setText(QStringLiteral("V"));
    ASSERT_EQ(pair.Rows().size(), 1u) << "only A V holds V";
    EXPECT_EQ(pair.cmbPairLeft->currentText(), QStringLiteral("A"));
    EXPECT_EQ(pair.cmbPairRight->currentText(), QStringLiteral("V"));
    ASSERT_FALSE(pair.AdvancedMode());
    EXPECT_EQ(pair.seKerning->value(), -80);
    pair.seKerning->setValue(-120);
    // A plain pair drags its advance from anywhere: 15 pixels left at zoom 1.
    TDesignerCanvas& canvas = *f.EditArea();
    ASSERT_EQ(canvas.parentWidget(), pair.pnlPairVisualArea);
    canvas.SetZoomFactor(1);
    QWidget* box = canvas.PaintBox();
    const QPoint from(box->width() / 2, box->height() / 2), to = from - QPoint(15, 0);
    QTest::mousePress(box, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), box->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QTest::mouseRelease(box, Qt::LeftButton, {}, to);
    EXPECT_EQ(pair.seKerning->value(), -135);

    TAbstractFeatureSetLookup* rtl = LookupOf(*f.FeatureSet(), lookuptype::PairAdjustment,
                                              [](TAbstractFeatureSetLookup& aLookup) { return aLookup.Flags() & 1; });
    ASSERT_NE(rtl, nullptr);
    f.LookupChanged(nullptr, rtl);
    EXPECT_EQ(pair.lblFirstGlyph->text(), QStringLiteral("&Second:"));
    EXPECT_EQ(pair.lblSecondGlyph->text(), QStringLiteral("&First:"));

    TAbstractFeatureSetLookup* ligatures = LookupOf(*f.FeatureSet(), lookuptype::MarkToLigature);
    ASSERT_NE(ligatures, nullptr);
    f.LookupChanged(nullptr, ligatures);
    TMarkAttachmentPage& mark = *f.tsMarkToBase;
    EXPECT_EQ(mark.lblMarkGroupFirst->text(), QStringLiteral("Ligature"));
    EXPECT_EQ(mark.cmbMarkCompIndex->count(), 2);

    TAbstractFeatureSetLookup* bases = LookupOf(*f.FeatureSet(), lookuptype::MarkToBase);
    ASSERT_NE(bases, nullptr);
    f.LookupChanged(nullptr, bases);
    ASSERT_EQ(f.pcEditor->currentIndex(), depMarkToBase);
    EXPECT_EQ(mark.lblMarkGroupFirst->text(), QStringLiteral("Base"));
    EXPECT_EQ(mark.cmbMarkLeft->currentText(), QStringLiteral("A"));
    EXPECT_EQ(mark.cmbMarkRight->currentText(), QStringLiteral("acutecomb"));
    EXPECT_EQ(mark.seMarkLeftX->value(), 320);
    EXPECT_EQ(mark.seMarkLeftY->value(), 720);
    EXPECT_EQ(mark.seMarkRightX->value(), -100);
    ASSERT_TRUE(mark.seMarkLeftX->isEnabled());
    mark.seMarkLeftX->setValue(353);
    f.btnOK->click();
    f.hide();
  });
  ASSERT_TRUE(accepted);
  const QString second = Export(QStringLiteral("gpospages_second.ttf"));

  // fontTools: A V in the pair-format-1 subtable, and A's base anchor (the
  // export names glyphs by their characters, so they are found through cmap).
  const QString pairScript = QStringLiteral(
      "import sys\nfrom fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1]); a = f.getBestCmap()[0x41]; v = f.getBestCmap()[0x56]\n"
      "for l in f['GPOS'].table.LookupList.Lookup:\n"
      "  for s in l.SubTable:\n"
      "    s = getattr(s, 'ExtSubTable', s)\n"
      "    if getattr(s, 'LookupType', 0) != 2 or s.Format != 1 or a not in s.Coverage.glyphs: continue\n"
      "    for r in s.PairSet[s.Coverage.glyphs.index(a)].PairValueRecord:\n"
      "      if r.SecondGlyph == v: print(r.Value1.XAdvance); sys.exit(0)\n");
  EXPECT_EQ(RunPython(pairScript, {first}), QStringLiteral("-80"));
  EXPECT_EQ(RunPython(pairScript, {second}), QStringLiteral("-135"));
  const QString anchorScript = QStringLiteral(
      "import sys\nfrom fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1]); a = f.getBestCmap()[0x41]\n"
      "for l in f['GPOS'].table.LookupList.Lookup:\n"
      "  for s in l.SubTable:\n"
      "    s = getattr(s, 'ExtSubTable', s)\n"
      "    if getattr(s, 'LookupType', 0) != 4 or a not in s.BaseCoverage.glyphs: continue\n"
      "    r = s.BaseArray.BaseRecord[s.BaseCoverage.glyphs.index(a)]\n"
      "    print(' '.join('%d,%d' % (a.XCoordinate, a.YCoordinate) for a in r.BaseAnchor if a)); sys.exit(0)\n");
  EXPECT_EQ(RunPython(anchorScript, {first}), QStringLiteral("320,720"));
  EXPECT_EQ(RunPython(anchorScript, {second}), QStringLiteral("353,720"));

  // hb-shape: A's advance before V, and the acute's x offset over A.
  const auto advanceOfFirst = [](const QString& aShaped) {
    return aShaped.mid(1).section(QLatin1Char('|'), 0, 0).section(QLatin1Char('+'), 1, 1).toInt();
  };
  const auto offsetOfSecond = [](const QString& aShaped) {
    return aShaped.section(QLatin1Char('|'), 1, 1).section(QLatin1Char('@'), 1, 1).section(QLatin1Char(','), 0, 0).toInt();
  };
  EXPECT_EQ(advanceOfFirst(ShapeText(first, QStringLiteral("AV"))), 650 - 80);
  EXPECT_EQ(advanceOfFirst(ShapeText(second, QStringLiteral("AV"))), 650 - 135);
  const QString acute = QStringLiteral("A") + QChar(0x301);
  EXPECT_EQ(offsetOfSecond(ShapeText(second, acute)) - offsetOfSecond(ShapeText(first, acute)), 33);
}
