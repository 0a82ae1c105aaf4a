// The designer's live preview and layout offscreen on the designer fixture
// font: the feature choice and check list against the active preview
// features and the layout mode, script and language boxes, the run shaped and
// drawn against a run shaped directly (and against hb-shape and the kerning
// value fontTools reads), margins and the scroll range, the wheel, a click on
// a substituted glyph, the subtable box's label, the snapping splitter, the
// zoom on opening, and the runs handed to the proofing and explorer windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitterHandle>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "designer/activedata.h"
#include "designer/activegpos.h"
#include "designer/anchormanagerfrm.h"
#include "designer/designerproofingfrm.h"
#include "designer/designersearchfrm.h"
#include "designer/designer.requests.h"
#include "designertestsupport.h"
#include "designer/featuresframe.h"
#include "designer/featuretree.h"
#include "designer/opentypedesignerfrm.h"
#include "designer/snappingsplitter.h"
#include "document/fontcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.explorer.h"
#include "layout/otlf.lookuptypes.h"
#include "uicommon/mainwindow.calls.h"
#include "shaping/shaping.debug.h"
#include "shaping/shaping.glyphrun.h"
#include "support/actionharness.h"
#include "support/testsupport.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

const QString kText = QStringLiteral("office AVATAR");

// A main window that only lends its preview features.
class TPreviewMainWindow : public IMainWindowCalls {
 public:
  void DockAsTabbedDoc(QWidget*) override {}
  void QueueDockPanelClose(QWidget*) override {}
  void ModelChanged(TModelChanges) override {}
  TOpenTypeFeatureTagRecList* PreviewFeatureTags() override { return &Tags; }
  TOpenTypeFeatureTagRecList Tags;
};

class TPreviewWindowUI : public qmtest::TRecordingUIService, public TDesignerDialogsRequests {
 public:
  std::function<void(TOpenTypeDesignerForm&)> OnDesigner;

 protected:
  bool RunOpenTypeDesigner(TOpenTypeDesignerForm& aForm) override {
    if (OnDesigner) OnDesigner(aForm);
    return false;
  }
};

QStringList CheckedRows(const QListWidget* aList) {
  QStringList rows;
  for (int i = 0; i < aList->count(); ++i)
    if (aList->item(i)->checkState() == Qt::Checked) rows << aList->item(i)->text();
  return rows;
}

QStringList BoxTexts(const QComboBox* aBox) {
  QStringList texts;
  for (int i = 0; i < aBox->count(); ++i) texts << aBox->itemText(i);
  return texts;
}

QStringList TagTexts(const TOpenTypeFeatureTagRecList& aTags) {
  QStringList texts;
  for (int32_t i = 0; i < aTags.Count(); ++i) texts << aTags.Items(i).ToWideString();
  return texts;
}

std::vector<const TGlyphPositioning*> Glyphs(const TGlyphRun& aRun) {
  std::vector<const TGlyphPositioning*> glyphs;
  for (int s = 0; s < aRun.Count(); ++s)
    for (int i = 0; i < aRun.Items(s)->Count(); ++i) glyphs.push_back(aRun.Items(s)->Items(i));
  return glyphs;
}

// A peer's standard output, empty when it cannot run.
QString PeerOutput(const QString& aProgram, const QStringList& aArguments) {
  QProcess process;
  process.start(aProgram, aArguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class DesignerPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    TAppSettings& s = AppSettings();
    fSaved = {s.OpenTypeDesignerLayoutMode, s.OpenTypeDesignerPreviewSampleText, s.OpenTypeDesignerPreviewSampleFontSize,
              s.OpenTypeDesignerPreviewScript, s.OpenTypeDesignerPreviewLanguage, s.OpenTypeDesignerZoomFactor,
              s.OpenTypeDesignerPreviewHeight, s.WarnBeforeCloseOpenTypeDesigner};
    s.OpenTypeDesignerPreviewSampleText = kText;
    s.OpenTypeDesignerPreviewSampleFontSize = 32;
    s.OpenTypeDesignerPreviewScript.clear();
    s.OpenTypeDesignerPreviewLanguage.clear();
    s.OpenTypeDesignerPreviewHeight = 200;
    s.WarnBeforeCloseOpenTypeDesigner = false;
    QString skip;
    if (!H.OpenFont(qmtest::FixturePath(QStringLiteral("designer/designer.ttf")), skip))
      GTEST_SKIP() << skip.toStdString();
    H.Manager.SetUIService(&UI);
    UI.SetMainWindow(&Main);
  }
  void TearDown() override {
    TAppSettings& s = AppSettings();
    s.OpenTypeDesignerLayoutMode = fSaved.LayoutMode;
    s.OpenTypeDesignerPreviewSampleText = fSaved.Text;
    s.OpenTypeDesignerPreviewSampleFontSize = fSaved.Size;
    s.OpenTypeDesignerPreviewScript = fSaved.Script;
    s.OpenTypeDesignerPreviewLanguage = fSaved.Language;
    s.OpenTypeDesignerZoomFactor = fSaved.Zoom;
    s.OpenTypeDesignerPreviewHeight = fSaved.PreviewHeight;
    s.WarnBeforeCloseOpenTypeDesigner = fSaved.Warn;
  }
  // Runs aBody on the window shown and started; the window is then dropped.
  void Open(const std::function<void(TOpenTypeDesignerForm&)>& aBody) {
    UI.OnDesigner = [aBody](TOpenTypeDesignerForm& aForm) {
      aForm.resize(980, 700);
      aForm.show();
      QApplication::processEvents();
      ASSERT_TRUE(aForm.ReadyToRock());
      aBody(aForm);
      aForm.reject();
    };
    H.Manager.ShowOpenTypeDesigner(false);
  }
  // The run shaped directly as the preview should: the copy's features, the
  // text at the designer's default master, no script chosen.
  void ShapeDirectly(TOpenTypeDesignerForm& aForm, TGlyphRun& aRun, const TOpenTypeFeatureTagRecList& aTags,
                     bool aLayoutMode, const TScriptLanguageInfo& aInfo = {}) {
    TFontContainer& aFont = H.Doc();
    aRun.ClearAndInit(false);
    if (aInfo.Script) aRun.fDefaultScript = aInfo.Script->Tag();
    TBaseLayer* layer = aFont.FontMasters().DefaultMaster();
    aRun.AddText(kText, nullptr, layer);
    aRun.Prepare(5000);
    TOpenTypeFeatureTagRecList tags;
    tags.Assign(aTags);
    for (int s = 0; s < aRun.Count(); ++s) {
      if (aInfo.IsValid())
        aForm.FeatureSet()->ApplyToRunSL(aInfo.Script, aInfo.Language, aRun.Items(s), tags, 0, aLayoutMode);
      else
        aForm.FeatureSet()->ApplyToRun(aRun.Items(s), tags, 0, aLayoutMode);
    }
    // Laid out as the preview is at 32 points, 96 PPI: margins 7 and 6.
    const QSize box = aForm.pbPreview->size();
    const double scale = 32 * 96.0 / (1000 * 72.0);
    std::unique_ptr<TMetricsInstance> metrics = aFont.FontMasters().MetricsNeeded(*layer);
    TOutlineDrawOptions options;
    H.Manager.InitOutlineDrawOptions(options, 96, false);
    aRun.CalcPositions(TRect{7, 0, box.width() - 7, box.height() - 6}, scale, TPointF{7, 6}, false, true,
                       TWritingMode::wmHorizontalTB, metrics->Metrics(), true, false, options.GlyphDrawMode);
  }

  // The sizes asserted are the window's designed ones, not a placement an earlier window left.
  designertest::TDesignerPlacement fPlacement;
  qmtest::TActionHarness H;
  TPreviewWindowUI UI;
  TPreviewMainWindow Main;

 private:
  struct {
    bool LayoutMode;
    QString Text;
    int32_t Size;
    QString Script, Language;
    double Zoom;
    int32_t PreviewHeight;
    bool Warn;
  } fSaved{};
};

}  // namespace

TEST(DesignerPreviewTexts, CountTextAndTheZoomOnOpening) {
  EXPECT_EQ(CountText(1, QStringLiteral("subtable")), QStringLiteral("1 subtable"));
  EXPECT_EQ(CountText(3, QStringLiteral("subtable")), QStringLiteral("3 subtables"));
  EXPECT_EQ(CountText(0, QStringLiteral("subtable")), QStringLiteral("0 subtables"));
  struct TCase {
    double Stored;
    int Height, Upm;
    double Zoom;
  };
  const TCase cases[] = {
      {0, 400, 1000, 0.2},   // nothing stored: half the height per em
      {0, 500, 2048, 0.12},  // 250 / 2048 = 0.1220..., two decimals
      {0, 300, 1000, 0.15},
      {1.5, 400, 1000, 1.5},  // a stored factor stays
      {0.456, 400, 1000, 0.46},
  };
  for (const TCase& c : cases)
    EXPECT_DOUBLE_EQ(InitialZoomFactor(c.Stored, c.Height, c.Upm), c.Zoom) << c.Stored << " " << c.Height;
}

TEST_F(DesignerPreview, TheFeatureChoiceSetsTheActiveFeaturesAndTheLayoutMode) {
  // The main window's list is the one edited; an empty one opens on "None".
  Open([this](TOpenTypeDesignerForm& f) {
    EXPECT_EQ(&f.PreviewFeatureTags(), &Main.Tags);
    EXPECT_EQ(f.cbFeatures->currentText(), QStringLiteral("None"));
    ASSERT_EQ(f.clbFeatures->item(0)->text(), QStringLiteral("_shaper"));

    f.cbFeatures->setCurrentIndex(pfcKerning);
    TOpenTypeFeatureTagRecList kerning;
    kerning.AddKernFeature();
    EXPECT_EQ(TagTexts(Main.Tags), TagTexts(kerning));
    EXPECT_EQ(CheckedRows(f.clbFeatures), QStringList{QStringLiteral("kern")});
    EXPECT_FALSE(AppSettings().OpenTypeDesignerLayoutMode);

    f.cbFeatures->setCurrentIndex(pfcDefault);
    TOpenTypeFeatureTagRecList defaults;
    defaults.AddDefaultFeatures();
    EXPECT_EQ(TagTexts(Main.Tags), TagTexts(defaults));
    EXPECT_TRUE(AppSettings().OpenTypeDesignerLayoutMode);
    EXPECT_TRUE(CheckedRows(f.clbFeatures).contains(QStringLiteral("_shaper")));
    EXPECT_TRUE(CheckedRows(f.clbFeatures).contains(QStringLiteral("liga")));

    f.cbFeatures->setCurrentIndex(pfcNone);
    EXPECT_EQ(Main.Tags.Count(), 0);
    EXPECT_EQ(CheckedRows(f.clbFeatures), QStringList());

    // "_shaper" alone: no feature, the shaping engine, and the choice "Custom".
    f.clbFeatures->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(Main.Tags.Count(), 0);
    EXPECT_TRUE(AppSettings().OpenTypeDesignerLayoutMode);
    EXPECT_EQ(f.cbFeatures->currentText(), QStringLiteral("Custom"));
    // A feature ticked joins the list.
    for (int i = 0; i < f.clbFeatures->count(); ++i)
      if (f.clbFeatures->item(i)->text() == QStringLiteral("liga")) f.clbFeatures->item(i)->setCheckState(Qt::Checked);
    EXPECT_EQ(TagTexts(Main.Tags), QStringList{QStringLiteral("liga")});
  });
  // A list with features opens on "Custom" and outlives the window.
  EXPECT_EQ(TagTexts(Main.Tags), QStringList{QStringLiteral("liga")});
  Open([](TOpenTypeDesignerForm& f) {
    EXPECT_EQ(f.cbFeatures->currentText(), QStringLiteral("Custom"));
    EXPECT_EQ(CheckedRows(f.clbFeatures), QStringList({QStringLiteral("_shaper"), QStringLiteral("liga")}));
  });
}

TEST_F(DesignerPreview, AutoLeavesOnlyAutoAsLanguageAndAMissingScriptFallsBack) {
  Open([](TOpenTypeDesignerForm& f) {
    EXPECT_EQ(f.cbOTLFScripts->currentText(), QStringLiteral("Auto"));
    EXPECT_EQ(BoxTexts(f.cbOTLFLanguages), QStringList{QStringLiteral("Auto")});
    const int latin = f.cbOTLFScripts->findText(QStringLiteral("Latin (latn)"));
    ASSERT_GT(latin, 0) << BoxTexts(f.cbOTLFScripts).join(QLatin1Char('|')).toStdString();
    f.cbOTLFScripts->setCurrentIndex(latin);
    EXPECT_EQ(f.cbOTLFLanguages->itemText(0), QStringLiteral("Default"));
    const TScriptLanguageInfo info = ScriptLanguageFromCombos(f.cbOTLFScripts, f.cbOTLFLanguages, *f.FeatureSet());
    ASSERT_TRUE(info.IsValid());
    EXPECT_EQ(info.Script->Tag(), ScriptTag("latn"));
    EXPECT_EQ(info.Language, info.Script->DefaultLanguage());
    f.cbOTLFScripts->setCurrentIndex(0);
    EXPECT_EQ(BoxTexts(f.cbOTLFLanguages), QStringList{QStringLiteral("Auto")});
    EXPECT_FALSE(ScriptLanguageFromCombos(f.cbOTLFScripts, f.cbOTLFLanguages, *f.FeatureSet()).Script);
    // A script the copy lacks falls back to "Auto" and drops the language.
    f.FillScripts(QStringLiteral("Cyrillic (cyrl)"), QStringLiteral("Default"));
    EXPECT_EQ(f.cbOTLFScripts->currentText(), QStringLiteral("Auto"));
    EXPECT_EQ(BoxTexts(f.cbOTLFLanguages), QStringList{QStringLiteral("Auto")});
    f.cbOTLFScripts->setCurrentIndex(latin);
  });
  // The choice is stored on close and comes back.
  EXPECT_EQ(AppSettings().OpenTypeDesignerPreviewScript, QStringLiteral("Latin (latn)"));
  EXPECT_EQ(AppSettings().OpenTypeDesignerPreviewLanguage, QStringLiteral("Default"));
  Open([](TOpenTypeDesignerForm& f) {
    EXPECT_EQ(f.cbOTLFScripts->currentText(), QStringLiteral("Latin (latn)"));
    EXPECT_EQ(f.cbOTLFLanguages->currentText(), QStringLiteral("Default"));
  });
}

TEST_F(DesignerPreview, OfficeAvatarEqualsTheRunShapedDirectlyAndItsPeers) {
  if (qGuiApp->devicePixelRatio() != 1.0) GTEST_SKIP() << "the positions are worked out at one pixel a point";
  const QString font = qmtest::FixturePath(QStringLiteral("designer/designer.ttf"));
  const QString hb = PeerOutput(QStringLiteral("hb-shape"),
                                {QStringLiteral("--shapers=ot"), QStringLiteral("--no-positions"),
                                 QStringLiteral("--no-clusters"), font, kText});
  if (hb.isEmpty()) GTEST_SKIP() << "hb-shape is not installed";
  // fontTools reads the A V pair of the first pair lookup.
  const QString kernAV = PeerOutput(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"),
       QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\n"
                      "for l in TTFont(sys.argv[1])['GPOS'].table.LookupList.Lookup:\n"
                      "  for st in l.SubTable:\n"
                      "    if l.LookupType == 2 and st.Format == 1 and 'A' in st.Coverage.glyphs:\n"
                      "      ps = st.PairSet[st.Coverage.glyphs.index('A')]\n"
                      "      print([r.Value1.XAdvance for r in ps.PairValueRecord if r.SecondGlyph == 'V'][0]); sys.exit()\n"),
       font});
  ASSERT_FALSE(kernAV.isEmpty()) << "fontTools could not read the pair";
  const double scale = 32 * 96.0 / (1000 * 72.0);
  std::map<int, double> gapAV;
  Open([&](TOpenTypeDesignerForm& f) {
    ASSERT_DOUBLE_EQ(f.pbPreview->devicePixelRatioF(), 1.0);
    struct TCase {
      int Choice;
      const char* Script;
      const char* Output;
    };
    const TCase cases[] = {
        {pfcDefault, "Auto", "/o/f_f_i/c/e/space/A/V/A/T/A/R"},
        {pfcKerning, "Auto", "/o/f/f/i/c/e/space/A/V/A/T/A/R"},
        {pfcNone, "Auto", "/o/f/f/i/c/e/space/A/V/A/T/A/R"},
        // Latin and its default language chosen: shaped for that system.
        {pfcDefault, "Latin (latn)", "/o/f_f_i/c/e/space/A/V/A/T/A/R"},
        {pfcKerning, "Latin (latn)", "/o/f/f/i/c/e/space/A/V/A/T/A/R"},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::to_string(c.Choice) + " " + c.Script);
      f.cbOTLFScripts->setCurrentIndex(f.cbOTLFScripts->findText(QString::fromLatin1(c.Script)));
      ASSERT_EQ(f.cbOTLFScripts->currentText(), QString::fromLatin1(c.Script));
      const TScriptLanguageInfo info = ScriptLanguageFromCombos(f.cbOTLFScripts, f.cbOTLFLanguages, *f.FeatureSet());
      ASSERT_EQ(info.IsValid(), c.Script != std::string("Auto"));
      f.cbFeatures->setCurrentIndex(c.Choice);
      EXPECT_EQ(f.edPreviewOutput->text(), QString::fromLatin1(c.Output));
      TGlyphRun direct(&H.Doc());
      ShapeDirectly(f, direct, f.PreviewFeatureTags(), AppSettings().OpenTypeDesignerLayoutMode, info);
      EXPECT_EQ(GlyphRunOutputText(direct), f.edPreviewOutput->text());
      const auto shown = Glyphs(f.GlyphRunComplete());
      const auto expected = Glyphs(direct);
      ASSERT_EQ(shown.size(), expected.size());
      for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_DOUBLE_EQ(shown[i]->fLeft, expected[i]->fLeft) << i;
        EXPECT_DOUBLE_EQ(shown[i]->fBase, expected[i]->fBase) << i;
      }
      if (c.Choice == pfcDefault) {
        // hb-shape prints "[o|f_f_i|c|...]".
        QString names = f.edPreviewOutput->text().mid(1);
        names.replace(QLatin1Char('/'), QLatin1Char('|'));
        EXPECT_EQ(QLatin1Char('[') + names + QLatin1Char(']'), hb);
      } else if (!info.IsValid()) {
        // A at index 7, V at 8 without the ligature.
        gapAV[c.Choice] = shown[8]->fLeft - shown[7]->fLeft;
      }
    }
  });
  ASSERT_EQ(gapAV.size(), 2u);
  EXPECT_NEAR(gapAV[pfcKerning] - gapAV[pfcNone], kernAV.toInt() * scale, 1e-9);
  EXPECT_EQ(kernAV.toInt(), -80);
}

TEST_F(DesignerPreview, MarginsAndTheScrollRangeFollowTheSizeAndTheLines) {
  if (qGuiApp->devicePixelRatio() != 1.0) GTEST_SKIP() << "the margins are worked out at one pixel a point";
  Open([](TOpenTypeDesignerForm& f) {
    ASSERT_DOUBLE_EQ(f.pbPreview->devicePixelRatioF(), 1.0);
    f.sePreviewSize->setValue(24);
    EXPECT_EQ(f.PreviewMarginX(), 6);
    EXPECT_EQ(f.PreviewMarginY(), 5);
    EXPECT_FLOAT_EQ(f.GlyphRunComplete().Origin().X, 6);
    EXPECT_FALSE(f.sbPreview->isEnabled());
    // The box 130 pixels high: at 36 points a line is 48 pixels (1000 units)
    // and the margins 7 and 6, so two lines fit.
    const QList<int> sizes = f.splContent->sizes();
    const int grow = 130 - f.pbPreview->height();
    f.splContent->setSizes({sizes[0] - grow, sizes[1] + grow});
    QApplication::processEvents();
    ASSERT_EQ(f.pbPreview->height(), 130);
    f.sePreviewSize->setValue(36);
    f.edPreviewText->setEditText(QStringLiteral("AV/newline AV/newline AV"));
    EXPECT_EQ(f.GlyphRunComplete().LineCount(), 3);
    EXPECT_TRUE(f.sbPreview->isEnabled());
    EXPECT_EQ(f.sbPreview->property("qmMax").toInt(), 130 + 48 - 1);
    EXPECT_EQ(f.sbPreview->pageStep(), 130);
    EXPECT_EQ(f.sbPreview->singleStep(), 48);
    EXPECT_EQ(f.sbPreview->maximum(), 48);
    // The wheel moves a third of the page; with Ctrl it does not scroll.
    const QPoint at = f.pbPreview->rect().center();
    const auto wheel = [&](Qt::KeyboardModifiers aModifiers) {
      QWheelEvent event(at, f.pbPreview->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, aModifiers,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(f.pbPreview, &event);
    };
    wheel(Qt::ControlModifier);
    EXPECT_EQ(f.sbPreview->value(), 0);
    wheel(Qt::NoModifier);
    EXPECT_EQ(f.sbPreview->value(), 130 / 3);
    const double top = Glyphs(f.GlyphRunComplete())[0]->fTop;
    wheel(Qt::NoModifier);
    EXPECT_EQ(f.sbPreview->value(), 48);
    EXPECT_DOUBLE_EQ(Glyphs(f.GlyphRunComplete())[0]->fTop, top - (48 - 130 / 3));
    // Two lines: nothing to scroll.
    f.edPreviewText->setEditText(QStringLiteral("AV/newline AV"));
    EXPECT_FALSE(f.sbPreview->isEnabled());
    EXPECT_EQ(f.sbPreview->value(), 0);
  });
}

TEST_F(DesignerPreview, ClickingASubstitutedGlyphSelectsItsLookup) {
  Open([](TOpenTypeDesignerForm& f) {
    f.cbFeatures->setCurrentIndex(pfcDefault);
    ASSERT_EQ(f.edPreviewOutput->text(), QStringLiteral("/o/f_f_i/c/e/space/A/V/A/T/A/R"));
    const auto glyphs = Glyphs(f.GlyphRunComplete());
    // The run is laid out in device pixels; the mouse is in logical ones.
    const qreal ratio = f.pbPreview->devicePixelRatioF();
    const auto centre = [&](int aIndex) {
      const TGlyphPositioning* g = glyphs[size_t(aIndex)];
      return QPoint(int((g->fLeft + g->fRight) / 2 / ratio), int((g->fBase - 5) / ratio));
    };
    TAbstractFeatureSetLookup* before = f.ActiveLookup();
    // "c" was changed by no lookup: nothing happens.
    ASSERT_EQ(glyphs[2]->LastAction(), nullptr);
    QTest::mouseClick(f.pbPreview, Qt::LeftButton, Qt::NoModifier, centre(2));
    EXPECT_EQ(f.ActiveLookup(), before);
    // The ligature: its lookup is shown.
    ASSERT_NE(glyphs[1]->LastAction(), nullptr);
    QTest::mouseClick(f.pbPreview, Qt::LeftButton, Qt::NoModifier, centre(1));
    ASSERT_NE(f.ActiveLookup(), nullptr);
    EXPECT_EQ(f.ActiveLookup()->GetInternalLookupType(), lookuptype::Ligature);
    EXPECT_EQ(f.ActiveLookup()->SubTables().Count(), 1);
    // The right button does nothing.
    f.LookupChanged(nullptr, nullptr);
    QTest::mouseClick(f.pbPreview, Qt::RightButton, Qt::NoModifier, centre(1));
    EXPECT_EQ(f.ActiveLookup(), nullptr);
  });
}

TEST_F(DesignerPreview, AClearedLookupKeepsOneEmptySelectedSubtableAndTheLabelCounts) {
  Open([](TOpenTypeDesignerForm& f) {
    TAbstractFeatureSetLookup* lookup = nullptr;
    for (int32_t i = 0; i < f.FeatureSet()->Lookups().Count() && !lookup; ++i)
      if (f.FeatureSet()->Lookups().Items(i)->GetInternalLookupType() == lookuptype::PairAdjustment)
        lookup = f.FeatureSet()->Lookups().Items(i);
    ASSERT_NE(lookup, nullptr);
    lookup->AddSubTable();
    f.LookupChanged(nullptr, lookup);
    const int count = lookup->SubTables().Count();
    ASSERT_GE(count, 2);
    EXPECT_EQ(f.lblSubtables->text(), QStringLiteral("%1 subtables").arg(count));
    f.RebuildSubTableCombo();
    EXPECT_EQ(f.lblSubtables->text(), QStringLiteral("%1 subtables").arg(count));
    // Cleared: one empty subtable, selected.
    lookup->Clear();
    lookup->AddSubTable();
    // The box's own refill counts "subtables"; the view update that follows
    // (deferred here as during a lookup change) counts again.
    f.BeginLookupChange();
    f.RebuildSubTables();
    EXPECT_EQ(f.lblSubtables->text(), QStringLiteral("1 subtables"));
    f.EndLookupChange();
    ASSERT_EQ(lookup->SubTables().Count(), 1);
    EXPECT_EQ(f.cmbSubTable->count(), 1);
    EXPECT_EQ(f.cmbSubTable->currentIndex(), 0);
    EXPECT_EQ(f.ActiveLookupSub(), lookup->SubTables().Items(0));
    f.RebuildSubTableCombo();
    EXPECT_EQ(f.lblSubtables->text(), QStringLiteral("1 subtable"));
    EXPECT_EQ(f.cmbSubTable->currentIndex(), 0);
    f.LookupChanged(nullptr, nullptr);
    EXPECT_EQ(f.lblSubtables->text(), QStringLiteral("Subtable"));
  });
}

TEST_F(DesignerPreview, TheSubtableManagerRefillsTheBox) {
  Open([](TOpenTypeDesignerForm& f) {
    f.LookupChanged(nullptr, nullptr);
    EXPECT_FALSE(f.spbManageSubtables->isEnabled());
    TAbstractFeatureSetLookup* lookup = f.FeatureSet()->Lookups().Items(0);
    f.LookupChanged(nullptr, lookup);
    ASSERT_TRUE(f.spbManageSubtables->isEnabled());
    const int count = lookup->SubTables().Count();
    bool ran = false;
    f.RunSubtableManager = [&](QDialog& aManager) {
      ran = true;
      auto& manager = dynamic_cast<TSubLookupMgr&>(aManager);
      EXPECT_EQ(manager.Names().size(), count);
      lookup->AddSubTable();
    };
    QTest::mouseClick(f.spbManageSubtables, Qt::LeftButton);
    EXPECT_TRUE(ran);
    EXPECT_EQ(f.cmbSubTable->count(), count + 1);
    EXPECT_EQ(f.lblSubtables->text(), QStringLiteral("%1 subtables").arg(count + 1));
    EXPECT_EQ(f.ActiveLookupSub(), lookup->SubTables().Items(0));
  });
}

TEST_F(DesignerPreview, TheContentSplitterCollapsesBelowHalfTheMinimumAndSnapsAbove) {
  Open([](TOpenTypeDesignerForm& f) {
    // Tall enough for a 250-pixel preview under the pages' own minimum height.
    f.resize(980, 800);
    QApplication::processEvents();
    TSnappingSplitter& splitter = *f.splContent;
    // The drag limit: at most a third of the window's width (980 / 3 = 326).
    struct TCase {
      int Proposed, Size;
    };
    const TCase limits[] = {{59, 0}, {60, 120}, {119, 120}, {120, 120}, {200, 200}, {326, 326}, {400, 326}, {0, 0}};
    for (const TCase& c : limits) EXPECT_EQ(splitter.LimitPaneSize(c.Proposed), c.Size) << c.Proposed;
    // Dragged with the mouse: the preview pane's height.
    QSplitterHandle* handle = splitter.handle(1);
    const auto drag = [&](int aPaneSize) {
      const int y = splitter.PositionOfPaneSize(aPaneSize);
      const QPoint grip(handle->width() / 2, handle->height() / 2);
      QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
      const QPoint target = handle->mapFromGlobal(splitter.mapToGlobal(QPoint(grip.x(), y + grip.y())));
      QMouseEvent move(QEvent::MouseMove, QPointF(target), QPointF(handle->mapToGlobal(target)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(handle, &move);
      QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, target);
      return splitter.sizes()[1];
    };
    EXPECT_EQ(drag(200), 200);
    EXPECT_EQ(drag(59), 0);
    EXPECT_EQ(drag(60), 120);
    EXPECT_EQ(drag(250), 250);
    // The tree's splitter only keeps the tree below a third of the width.
    EXPECT_EQ(f.splTop->LimitPaneSize(10), 10);
    EXPECT_EQ(f.splTop->LimitPaneSize(500), 326);
  });
}

TEST_F(DesignerPreview, AStoredZoomOfNothingOpensAtHalfTheHeightPerEm) {
  AppSettings().OpenTypeDesignerZoomFactor = 0;
  double opened = 0;
  int height = 0;
  UI.OnDesigner = [&](TOpenTypeDesignerForm& f) {
    opened = f.ActualZoomFactor();
    height = f.pcEditor->height();
  };
  H.Manager.ShowOpenTypeDesigner(false);
  ASSERT_GT(height, 0);
  EXPECT_DOUBLE_EQ(opened, std::nearbyint(height / 2.0 / 1000 * 100) / 100);
  EXPECT_DOUBLE_EQ(AppSettings().OpenTypeDesignerZoomFactor, opened);
  AppSettings().OpenTypeDesignerZoomFactor = 2.25;
  H.Manager.ShowOpenTypeDesigner(false);
  EXPECT_DOUBLE_EQ(opened, 2.25);
}

TEST_F(DesignerPreview, ANegativePreviewHeightLeavesTheDesignedSizes) {
  // Nothing stored: whatever tree width is stored, the window opens on the
  // sizes its layout gives 980 by 700 pixels.
  const int32_t treeWidth = AppSettings().OpenTypeDesignerTreeWidth;
  std::vector<QList<int>> shown;
  UI.OnDesigner = [&](TOpenTypeDesignerForm& f) {
    f.resize(980, 700);
    f.show();
    QApplication::processEvents();
    shown.push_back(f.splContent->sizes() + f.splTop->sizes());
  };
  for (int width : {77, 250}) {
    AppSettings().OpenTypeDesignerTreeWidth = width;
    AppSettings().OpenTypeDesignerPreviewHeight = -1;
    H.Manager.ShowOpenTypeDesigner(false);
  }
  AppSettings().OpenTypeDesignerTreeWidth = treeWidth;
  ASSERT_EQ(shown.size(), 2u);
  // The editors above the preview, then the tree beside the pages.
  const QList<int> designed{411, 232, 362, 592};
  EXPECT_EQ(shown[0], designed);
  EXPECT_EQ(shown[1], designed);
}

TEST_F(DesignerPreview, WithoutAMainWindowThePreviewKeepsItsOwnList) {
  UI.SetMainWindow(nullptr);
  Open([this](TOpenTypeDesignerForm& f) {
    EXPECT_NE(&f.PreviewFeatureTags(), &Main.Tags);
    f.cbFeatures->setCurrentIndex(pfcKerning);
    EXPECT_EQ(Main.Tags.Count(), 0);
    EXPECT_EQ(CheckedRows(f.clbFeatures), QStringList{QStringLiteral("kern")});
  });
}

TEST_F(DesignerPreview, AWindowTooSmallForThePreviewDrawsNothing) {
  Open([](TOpenTypeDesignerForm& f) {
    f.edPreviewText->setEditText(QStringLiteral("AV"));
    ASSERT_EQ(f.edPreviewOutput->text(), QStringLiteral("/A/V"));
    TOpenTypeDesignerProofingForm& proofing = *f.ProofingForm();
    f.ToggleProofing();
    f.splContent->setSizes({f.splContent->height(), 0});
    QApplication::processEvents();
    // The panel keeps a pixel; its paint box is hidden under the frame.
    ASSERT_LE(f.pnlPreview->height(), 1);
    const QImage before = f.PreviewPicture();
    f.edPreviewText->setEditText(QStringLiteral("TA"));
    // Nothing drawn for a box without area: the last picture and output stay.
    EXPECT_EQ(f.edPreviewOutput->text(), QStringLiteral("/A/V"));
    EXPECT_EQ(f.PreviewPicture(), before);
    // The runs are shaped all the same: the proofing window traces the new text.
    EXPECT_EQ(GlyphRunOutputText(f.GlyphRunComplete()), QStringLiteral("/T/A"));
    EXPECT_EQ(proofing.edPreviewOutput->text(), QStringLiteral("/T/A"));
    const std::vector<TOTLFDebugBase*> nodes = proofing.VisibleNodes();
    ASSERT_FALSE(nodes.empty());
    for (const TOTLFDebugBase* node : nodes) EXPECT_EQ(node->Root(), &f.GlyphRunComplete());
  });
}

// The box's "<enter preview text here>" is a hint, never a text: an empty
// box previews nothing, and a stored text comes back as text.
TEST_F(DesignerPreview, AnEmptyTextBoxShowsItsHintAndPreviewsNothing) {
  AppSettings().OpenTypeDesignerPreviewSampleText.clear();
  Open([](TOpenTypeDesignerForm& f) {
    EXPECT_EQ(f.edPreviewText->currentText(), QString());
    EXPECT_EQ(f.edPreviewText->lineEdit()->placeholderText(), QStringLiteral("<enter preview text here>"));
    EXPECT_EQ(f.edPreviewOutput->text(), QString());
    EXPECT_EQ(GlyphRunOutputText(f.GlyphRunComplete()), QString());
    f.edPreviewText->setEditText(QStringLiteral("AV"));
    EXPECT_EQ(f.edPreviewOutput->text(), QStringLiteral("/A/V"));
  });
  EXPECT_EQ(AppSettings().OpenTypeDesignerPreviewSampleText, QStringLiteral("AV"));
  Open([](TOpenTypeDesignerForm& f) {
    EXPECT_EQ(f.edPreviewText->currentText(), QStringLiteral("AV"));
    EXPECT_EQ(f.edPreviewOutput->text(), QStringLiteral("/A/V"));
  });
}

// The proofing window opened from the tree takes the keyboard: Escape then
// closes it, and the designer behind it, modal as the program runs it, stays
// open with its edits. So does Escape after a click into the proofing window.
TEST_F(DesignerPreview, EscapeInTheProofingWindowClosesOnlyIt) {
  int result = -1;
  std::vector<std::pair<bool, bool>> shown;  // proofing, designer
  UI.OnDesigner = [&](TOpenTypeDesignerForm& aForm) {
    aForm.resize(980, 700);
    QTimer::singleShot(0, &aForm, [&] {
      aForm.edPreviewText->setEditText(QStringLiteral("AV"));
      TOpenTypeDesignerProofingForm& proofing = *aForm.ProofingForm();
      QAction* open = aForm.FeaturesFrame()->Action(QStringLiteral("acProofing"));
      // On X the activation and the focus arrive with the server's answers,
      // later under load: the key waits for both, within a bound, and a
      // focus that never comes fails the test instead of aborting it.
      const auto focusIn = [&](QWidget* aExpected, const char* aWhat) {
        if (!QTest::qWaitForWindowActive(&proofing)) {
          ADD_FAILURE() << "the proofing window never became active (" << aWhat << ")";
          return false;
        }
        const auto focused = [aExpected] {
          QWidget* w = QApplication::focusWidget();
          return w != nullptr && (w == aExpected || aExpected->isAncestorOf(w));
        };
        if (!QTest::qWaitFor(focused, 5000)) {
          ADD_FAILURE() << "the keyboard focus never reached " << aWhat;
          return false;
        }
        return true;
      };
      const auto escape = [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        shown.emplace_back(proofing.isVisible(), aForm.isVisible());
      };
      aForm.FeaturesFrame()->Tree().setFocus();
      open->trigger();
      if (QTest::qWaitForWindowExposed(&proofing) && focusIn(&proofing, "the proofing window")) escape();
      if (aForm.isVisible()) {
        open->trigger();
        if (QTest::qWaitForWindowExposed(&proofing)) {
          QTest::mouseClick(proofing.seFontSize, Qt::LeftButton, {}, QPoint(5, 5));
          if (focusIn(proofing.seFontSize, "the font size box")) escape();
        }
      }
      if (aForm.isVisible()) aForm.done(2);
    });
    result = aForm.exec();
  };
  H.Manager.ShowOpenTypeDesigner(false);
  EXPECT_EQ(shown, (std::vector<std::pair<bool, bool>>{{false, true}, {false, true}}));
  EXPECT_EQ(result, 2);
}

// Offscreen every window shown is active, so only a window system shows
// whether the proofing window takes the keyboard.
TEST(DesignerPreviewOnX, EscapeInTheProofingWindowClosesOnlyIt) {
  if (const QString why = qmtest::WhyNoVirtualDisplay(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  EXPECT_TRUE(qmtest::PassesOnVirtualDisplay(QStringLiteral("DesignerPreview.EscapeInTheProofingWindowClosesOnlyIt"), 1));
}

TEST_F(DesignerPreview, Screenshots) {
  const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
  const QString name = factor.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(factor);
  QString shot;
  QString output;
  Open([&](TOpenTypeDesignerForm& f) {
    // The kerning pairs on the pair page, the preview kerned.
    TAbstractFeatureSetLookup* pairs = nullptr;
    for (int32_t i = 0; i < f.FeatureSet()->Lookups().Count() && !pairs; ++i)
      if (f.FeatureSet()->Lookups().Items(i)->GetInternalLookupType() == lookuptype::PairAdjustment)
        pairs = f.FeatureSet()->Lookups().Items(i);
    ASSERT_NE(pairs, nullptr);
    // Chosen in the tree, as the user does.
    f.FeaturesFrame()->Tree().SetActiveLookupInLookupsCategory(pairs);
    QApplication::processEvents();
    ASSERT_EQ(f.ActiveLookup(), pairs);
    ASSERT_EQ(f.pcEditor->currentIndex(), depPair);
    f.sePreviewSize->setValue(48);
    f.cbFeatures->setCurrentIndex(pfcKerning);
    QApplication::processEvents();
    output = f.edPreviewOutput->text();
    shot = qmtest::SaveScreenshot(&f, QStringLiteral("designer-preview-") + name);
  });
  EXPECT_EQ(output, QStringLiteral("/o/f/f/i/c/e/space/A/V/A/T/A/R"));
  ASSERT_FALSE(shot.isEmpty());
  const QImage image(shot);
  EXPECT_GT(qmtest::DistinctColors(image), 4);
  const qreal ratio = factor.isEmpty() ? 1.0 : factor.toDouble();
  EXPECT_NEAR(image.width(), 980 * ratio, 2);
}

TEST_F(DesignerPreview, ScreenshotsAtOneAndAHalf) {
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  // The picture, and the mouse over a run laid out in device pixels.
  EXPECT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral(
      "DesignerPreview.Screenshots:DesignerPreview.ClickingASubstitutedGlyphSelectsItsLookup:"
      "DesignerPreview.HoverNamesTheGlyphAndTheMenuFollowsTheLayoutMode")));
}

TEST_F(DesignerPreview, EditsAndTheAddButtonRefreshThePreview) {
  Open([this](TOpenTypeDesignerForm& f) {
    f.cbFeatures->setCurrentIndex(pfcDefault);
    ASSERT_EQ(f.edPreviewOutput->text(), QStringLiteral("/o/f_f_i/c/e/space/A/V/A/T/A/R"));
    // The ligatures emptied in the copy: the view update reshapes.
    TAbstractFeatureSetLookup* ligatures = nullptr;
    TAbstractFeatureSetLookup* pairs = nullptr;
    for (int32_t i = 0; i < f.FeatureSet()->Lookups().Count(); ++i) {
      TAbstractFeatureSetLookup* lookup = f.FeatureSet()->Lookups().Items(i);
      if (lookup->GetInternalLookupType() == lookuptype::Ligature && !ligatures) ligatures = lookup;
      if (lookup->GetInternalLookupType() == lookuptype::PairAdjustment && !pairs) pairs = lookup;
    }
    ASSERT_TRUE(ligatures && pairs);
    ligatures->SubTables().Items(0)->Clear();
    f.BeginUpdate();
    f.EndUpdate(true);
    EXPECT_EQ(f.edPreviewOutput->text(), QStringLiteral("/o/f/f/i/c/e/space/A/V/A/T/A/R"));
    // "+" is off with nothing to add: no editor page shown.
    f.LookupChanged(nullptr, nullptr);
    EXPECT_EQ(f.ActiveData(), nullptr);
    EXPECT_FALSE(f.btnAddSelectionToPreview->isEnabled());
    // It appends the pair page's two glyphs; enabled only with both chosen.
    f.LookupChanged(nullptr, pairs);
    ASSERT_EQ(f.pcEditor->currentIndex(), depPair);
    auto* editor = dynamic_cast<TActiveGPOSPairData*>(f.ActiveData());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(f.btnAddSelectionToPreview->isEnabled(), !editor->SelectionToPreviewText().isEmpty());
    f.BeginUpdate();
    editor->SetGlyphs(H.Glyph(QStringLiteral("T")), H.Glyph(QStringLiteral("o")));
    f.EndUpdate(true);
    ASSERT_TRUE(f.btnAddSelectionToPreview->isEnabled());
    QTest::mouseClick(f.btnAddSelectionToPreview, Qt::LeftButton);
    EXPECT_EQ(f.edPreviewText->currentText(), kText + QStringLiteral("/T/o"));
    EXPECT_TRUE(f.edPreviewOutput->text().endsWith(QStringLiteral("/R/T/o")));
  });
}

TEST_F(DesignerPreview, AShapingErrorLeavesAnEmptyPreview) {
  Open([](TOpenTypeDesignerForm& f) {
    f.edPreviewText->setEditText(QStringLiteral("AV"));
    ASSERT_EQ(f.edPreviewOutput->text(), QStringLiteral("/A/V"));
    const QImage before = f.PreviewPicture();
    ASSERT_GT(qmtest::DistinctColors(before), 1);
    f.OnShaped = [](TGlyphRun&) { throw std::runtime_error("shaping failed"); };
    f.edPreviewText->setEditText(QStringLiteral("TA"));
    EXPECT_EQ(f.GlyphRunComplete().Count(), 0);
    EXPECT_EQ(f.edPreviewOutput->text(), QString());
    EXPECT_EQ(qmtest::DistinctColors(f.PreviewPicture()), 1);
    // The next refresh tries again.
    f.OnShaped = nullptr;
    f.sePreviewSize->setValue(40);
    EXPECT_EQ(f.edPreviewOutput->text(), QStringLiteral("/T/A"));
  });
}

TEST_F(DesignerPreview, HoverNamesTheGlyphAndTheMenuFollowsTheLayoutMode) {
  Open([](TOpenTypeDesignerForm& f) {
    f.cbFeatures->setCurrentIndex(pfcDefault);
    const auto glyphs = Glyphs(f.GlyphRunComplete());
    ASSERT_EQ(glyphs.size(), 11u);
    const qreal ratio = f.pbPreview->devicePixelRatioF();
    const auto over = [&](int aIndex) {
      const TGlyphPositioning* g = glyphs[size_t(aIndex)];
      return QPoint(int((g->fLeft + g->fRight) / 2 / ratio), int((g->fBase - 5) / ratio));
    };
    // A move without a button, delivered at once.
    const auto hover = [&](const QPoint& aAt) {
      QMouseEvent move(QEvent::MouseMove, QPointF(aAt), QPointF(f.pbPreview->mapToGlobal(aAt)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(f.pbPreview, &move);
    };
    hover(over(1));
    EXPECT_EQ(f.pbPreview->toolTip(), QStringLiteral("f_f_i"));
    EXPECT_EQ(f.pbPreview->cursor().shape(), Qt::PointingHandCursor);
    hover(over(2));
    EXPECT_EQ(f.pbPreview->toolTip(), QStringLiteral("c"));
    EXPECT_EQ(f.pbPreview->cursor().shape(), Qt::ArrowCursor);
    hover(QPoint(f.pbPreview->width() - 3, f.pbPreview->height() - 3));
    EXPECT_EQ(f.pbPreview->toolTip(), QString());
    // The menu shows the mode; "Basic" switches it off and unticks "_shaper".
    emit f.pmPreview->aboutToShow();
    EXPECT_TRUE(f.miPreviewLayoutModeShapingEngine->isChecked());
    EXPECT_FALSE(f.miPreviewLayoutModeBasic->isChecked());
    EXPECT_FALSE(f.miPreviewLayoutModeNone->isVisible());
    f.miPreviewLayoutModeBasic->trigger();
    EXPECT_FALSE(AppSettings().OpenTypeDesignerLayoutMode);
    EXPECT_EQ(f.clbFeatures->item(0)->checkState(), Qt::Unchecked);
    emit f.pmPreview->aboutToShow();
    EXPECT_TRUE(f.miPreviewLayoutModeBasic->isChecked());
    f.miPreviewLayoutModeShapingEngine->trigger();
    EXPECT_TRUE(AppSettings().OpenTypeDesignerLayoutMode);
    EXPECT_EQ(f.clbFeatures->item(0)->checkState(), Qt::Checked);
    // "Copy Input as Text" puts the text the run reads back on the clipboard.
    f.edPreviewText->setEditText(QStringLiteral("AV/newline TA"));
    ASSERT_EQ(f.pmPreview->actions().value(0)->text(), QStringLiteral("Copy Input as Text"));
    f.pmPreview->actions().value(0)->trigger();
  });
  EXPECT_EQ(QString::fromUtf8(UI.Clipboard.value(QStringLiteral("text/plain"))), QStringLiteral("AV\nTA"));
}

TEST_F(DesignerPreview, TheWheelOverTheTextBoxLeavesItsText) {
  Open([](TOpenTypeDesignerForm& f) {
    f.edPreviewText->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    f.edPreviewText->setCurrentIndex(1);
    const QPoint at = f.edPreviewText->rect().center();
    for (int delta : {-120, 120}) {
      QWheelEvent event(at, f.edPreviewText->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(f.edPreviewText, &event);
      EXPECT_TRUE(event.isAccepted());
      EXPECT_EQ(f.edPreviewText->currentIndex(), 1);
      EXPECT_EQ(f.edPreviewText->currentText(), QStringLiteral("two"));
    }
  });
}

TEST_F(DesignerPreview, TheAlternateNumberPicksTheAlternate) {
  Open([](TOpenTypeDesignerForm& f) {
    f.cbFeatures->setCurrentIndex(pfcNone);
    for (int i = 0; i < f.clbFeatures->count(); ++i)
      if (f.clbFeatures->item(i)->text() == QStringLiteral("salt")) f.clbFeatures->item(i)->setCheckState(Qt::Checked);
    ASSERT_EQ(TagTexts(f.PreviewFeatureTags()), QStringList{QStringLiteral("salt")});
    f.edPreviewText->setEditText(QStringLiteral("a"));
    // Number n is the n-th of the four alternates, as hb-shape --features=salt=n gives.
    for (int n = 1; n <= 4; ++n) {
      f.seAlternates->setValue(n);
      EXPECT_EQ(f.edPreviewOutput->text(), QStringLiteral("/a.alt%1").arg(n)) << n;
    }
  });
}

namespace {

// The row of the proofing tree that shows aNode, invalid when none does.
QModelIndex ProofingRowOf(const TOpenTypeDesignerProofingForm& aProofing, const TOTLFDebugBase* aNode,
                          const QModelIndex& aParent = {}) {
  const QAbstractItemModel* model = aProofing.vstProofing->model();
  for (int row = 0; row < model->rowCount(aParent); ++row) {
    const QModelIndex index = model->index(row, 0, aParent);
    if (aProofing.NodeAt(index) == aNode) return index;
    if (const QModelIndex found = ProofingRowOf(aProofing, aNode, index); found.isValid()) return found;
  }
  return {};
}

// The proofing tree's node of the first lookup of aType, nil when none.
TOTLFDebugLookup* ProofingLookupNode(const TOpenTypeDesignerProofingForm& aProofing, int32_t aType) {
  for (TOTLFDebugBase* node : aProofing.VisibleNodes()) {
    auto* lookupNode = dynamic_cast<TOTLFDebugLookup*>(node);
    if (!lookupNode) continue;
    const auto* lookup = dynamic_cast<const TAbstractFeatureSetLookup*>(lookupNode->Lookup().Object);
    if (lookup && lookup->GetInternalLookupType() == aType) return lookupNode;
  }
  return nullptr;
}

}  // namespace

TEST_F(DesignerPreview, TheProofingWindowGetsTheCompleteRunAfterEachRefresh) {
  Open([](TOpenTypeDesignerForm& f) {
    f.cbFeatures->setCurrentIndex(pfcDefault);
    TOpenTypeDesignerProofingForm& proofing = *f.ProofingForm();
    f.ToggleProofing();
    ASSERT_TRUE(proofing.isVisible());
    QApplication::processEvents();
    struct TCase {
      const char* Text;
      int Size;
      const char* Output;
      bool Ligature;  // the ligature lookup is in the trace
    };
    const TCase cases[] = {
        {"office", 32, "/o/f_f_i/c/e", true},
        {"AV", 32, "/A/V", false},
        {"off", 40, "/o/f_f", true},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Text);
      f.sePreviewSize->setValue(c.Size);
      f.edPreviewText->setEditText(QString::fromLatin1(c.Text));
      ASSERT_EQ(f.edPreviewOutput->text(), QString::fromLatin1(c.Output));
      EXPECT_EQ(proofing.FontSize(), c.Size);
      // The tree shows the trace of the run just shaped, nothing older.
      const std::vector<TOTLFDebugBase*> nodes = proofing.VisibleNodes();
      ASSERT_FALSE(nodes.empty());
      for (const TOTLFDebugBase* node : nodes) EXPECT_EQ(node->Root(), &f.GlyphRunComplete());
      EXPECT_EQ(ProofingLookupNode(proofing, lookuptype::Ligature) != nullptr, c.Ligature);
      // No break point: the proofing window draws the whole shaping.
      EXPECT_EQ(proofing.edPreviewOutput->text(), QString::fromLatin1(c.Output));
    }
  });
}

TEST_F(DesignerPreview, ABreakPointSetInTheProofingWindowReachesTheBreakPointRun) {
  Open([](TOpenTypeDesignerForm& f) {
    f.cbFeatures->setCurrentIndex(pfcDefault);
    f.edPreviewText->setEditText(QStringLiteral("office"));
    TOpenTypeDesignerProofingForm& proofing = *f.ProofingForm();
    f.ToggleProofing();
    QApplication::processEvents();
    TOTLFDebugLookup* ligatures = ProofingLookupNode(proofing, lookuptype::Ligature);
    ASSERT_NE(ligatures, nullptr);
    const QModelIndex row = ProofingRowOf(proofing, ligatures);
    ASSERT_TRUE(row.isValid());
    // Choosing the row jumps to its lookup and leaves the tree as it was:
    // nothing is shaped again under the proofing window's hand.
    proofing.vstProofing->setCurrentIndex(row);
    ASSERT_NE(f.ActiveLookup(), nullptr);
    EXPECT_EQ(f.ActiveLookup()->GetInternalLookupType(), lookuptype::Ligature);
    EXPECT_EQ(proofing.NodeAt(proofing.vstProofing->currentIndex()), ligatures);
    // "Selected": the break point at the ligature lookup, which therefore
    // has not run in the break-point run; the complete run is untouched.
    proofing.acBreakpoint->trigger();
    EXPECT_EQ(f.GlyphRunBreakpoint().BreakPointIndex(), ligatures->InternalIndex());
    EXPECT_EQ(GlyphRunOutputText(f.GlyphRunBreakpoint()), QStringLiteral("/o/f/f/i/c/e"));
    EXPECT_EQ(proofing.edPreviewOutput->text(), QStringLiteral("/o/f/f/i/c/e"));
    EXPECT_EQ(f.edPreviewOutput->text(), QStringLiteral("/o/f_f_i/c/e"));
    EXPECT_EQ(ProofingRowOf(proofing, ligatures), row);
    // "Complete": no break point, the whole shaping again.
    proofing.acComplete->trigger();
    EXPECT_EQ(f.GlyphRunBreakpoint().BreakPointIndex(), -1);
    EXPECT_EQ(proofing.edPreviewOutput->text(), QStringLiteral("/o/f_f_i/c/e"));
  });
}

TEST_F(DesignerPreview, ATreeRebuildRefillsTheScriptsKeepingTheChoiceWhereItStillExists) {
  Open([](TOpenTypeDesignerForm& f) {
    TOpenTypeFeatureSet& set = *f.FeatureSet();
    f.cbOTLFScripts->setCurrentIndex(f.cbOTLFScripts->findText(QStringLiteral("Latin (latn)")));
    ASSERT_EQ(f.cbOTLFScripts->currentText(), QStringLiteral("Latin (latn)"));
    TOpenTypeFeatureScript* latin = set.Scripts().FindByDisplayName(QStringLiteral("Latin (latn)"));
    ASSERT_NE(latin, nullptr);
    // A script and a language more: listed, the choice stays.
    TOpenTypeFeatureScript* cyrillic = set.AddScript(ScriptTag("cyrl"));
    TOpenTypeFeatureLanguage* turkish = set.AddLanguage(latin, LanguageTag("TRK "));
    ASSERT_TRUE(cyrillic && turkish);
    const QString cyrillicName = cyrillic->DisplayName(), turkishName = turkish->DisplayName();
    ASSERT_EQ(f.cbOTLFScripts->findText(cyrillicName), -1);
    f.RebuildTree(true, false);
    EXPECT_GT(f.cbOTLFScripts->findText(cyrillicName), 0);
    EXPECT_EQ(f.cbOTLFScripts->currentText(), QStringLiteral("Latin (latn)"));
    EXPECT_EQ(BoxTexts(f.cbOTLFLanguages), (QStringList{QStringLiteral("Default"), turkishName}));
    EXPECT_EQ(f.cbOTLFLanguages->currentText(), QStringLiteral("Default"));
    f.cbOTLFLanguages->setCurrentIndex(1);
    f.RebuildTree(true, false);
    EXPECT_EQ(f.cbOTLFLanguages->currentText(), turkishName);
    // The chosen language gone: the script's default; the script gone: Auto.
    set.DeleteLanguage(turkish);
    f.RebuildTree(true, false);
    EXPECT_EQ(f.cbOTLFScripts->currentText(), QStringLiteral("Latin (latn)"));
    EXPECT_EQ(BoxTexts(f.cbOTLFLanguages), QStringList{QStringLiteral("Default")});
    set.DeleteScript(latin);
    f.RebuildTree(true, false);
    EXPECT_EQ(f.cbOTLFScripts->findText(QStringLiteral("Latin (latn)")), -1);
    EXPECT_EQ(f.cbOTLFScripts->currentText(), QStringLiteral("Auto"));
    EXPECT_EQ(BoxTexts(f.cbOTLFLanguages), QStringList{QStringLiteral("Auto")});
  });
}

TEST_F(DesignerPreview, AnEditRefreshesTheExplorerWindow) {
  Open([](TOpenTypeDesignerForm& f) {
    TOpenTypeDesignerSearchForm& explorer = *f.SearchForm();
    f.ToggleExplorer();
    ASSERT_TRUE(explorer.isVisible());
    explorer.edSearch->setCurrentText(QStringLiteral("T"));
    // The pair lookups the search finds, and how many of their pairs.
    const auto pairsOf = [&explorer](TAbstractFeatureSetLookup* aLookup) {
      int count = 0;
      for (TOTLFExplorerBase* node : explorer.VisibleNodes()) {
        auto* pair = dynamic_cast<TOTLFExplorerGPOSPair*>(node);
        if (!pair) continue;
        TDesignerNodeContext context;
        context.FromExplorerNode(pair);
        if (context.Lookup == aLookup) ++count;
      }
      return count;
    };
    TAbstractFeatureSetLookup* lookup = nullptr;
    for (TOTLFExplorerBase* node : explorer.VisibleNodes())
      if (auto* pair = dynamic_cast<TOTLFExplorerGPOSPair*>(node); pair && !lookup) {
        TDesignerNodeContext context;
        context.FromExplorerNode(pair);
        lookup = context.Lookup;
      }
    ASSERT_NE(lookup, nullptr) << "a pair with T";
    ASSERT_GT(pairsOf(lookup), 0);
    // The lookup emptied in the copy: the preview's refresh rebuilds the
    // explorer, which lets go of the pairs that are gone.
    f.LookupChanged(nullptr, nullptr);
    lookup->Clear();
    lookup->AddSubTable();
    f.BeginUpdate();
    f.EndUpdate(true);
    EXPECT_EQ(pairsOf(lookup), 0);
  });
}
