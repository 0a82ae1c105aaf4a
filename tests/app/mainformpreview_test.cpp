// The preview pane over a real font: the glyph names of the shaped text, the
// kerning against what fontTools reads of the font, the script and language
// kept across a refill, margins and the feature list's width, the failure
// text, and the pause before typing reshapes.
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QToolButton>

#include "app/mainform.h"
#include "app/mainform.preview.h"
#include "apptest.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "shaping/shaping.glyphrun.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "layout/featureset.h"
#include "layout/featureset.selection.h"
#include "layout/featureset.scripts.h"
#include "overview/fontwindow.h"
#include "uicommon/previewchoice.h"

namespace qm {
namespace {

using qmtest::kNoto;

// Each test gets its own main window with the Noto font open. The settings are written before the
// window is constructed, so it starts from them. If the font is missing, SetUp ends at the skip
// and both pointers stay null, which TearDown tolerates because resetting an empty unique_ptr does
// nothing.
struct MainFormPreview : ::testing::Test {
  void SetUp() override {
    if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
    fSaved = std::make_unique<qmtest::TSavedAppSettings>();
    AppSettings().FactoryDefaults = true;
    AppSettings().OnStartupShowWelcome = false;
    AppSettings().PreviewFeatures = 1;
    AppSettings().PreviewSampleFontSize = 32;
    AppSettings().GlyphDrawMode.fValue = 0;
    fForm = std::make_unique<TMainFormQuillmark>(QStringList{});
    fForm->resize(1200, 800);
    fForm->show();
    fForm->Panel(QStringLiteral("dpPreview"))->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
    ASSERT_TRUE(fForm->OpenFontFile(kNoto, -1));
    QApplication::processEvents();
  }
  // The window is destroyed while fSaved still exists, so anything it does to the settings on its
  // way out happens before fSaved goes.
  void TearDown() override {
    fForm.reset();
    fSaved.reset();
  }
  TPreviewPane& Pane() { return fForm->Preview(); }
  // Shapes synchronously. Setting the text starts the typing timer, so it is stopped here and
  // UpdatePreview is called directly. A timer left running could reshape later, in the middle of a
  // test that compares ShapeCount.
  void Shape(const QString& aText) {
    Pane().edPreviewText->setEditText(aText);
    // The pause after typing ends.
    Pane().fTypingTimer->stop();
    Pane().UpdatePreview();
  }
  std::unique_ptr<qmtest::TSavedAppSettings> fSaved;
  std::unique_ptr<TMainFormQuillmark> fForm;
};

// The kerning of the pair as fontTools reads the GPOS of the font (pair
// positioning of the kern feature, first subtable that covers the pair).
int FontToolsKern(const QString& aLeft, const QString& aRight) {
  // With "-c", sys.argv[1] is the font path and the two glyph names follow. The kern lookups of
  // all feature records are merged and walked in index order. A format 1 subtable without the pair
  // lets the search go on, while a format 2 subtable that covers the left glyph ends it, even with
  // 0. A pair found nowhere prints 0.
  const QString script = QStringLiteral(R"(
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1]); l, r = sys.argv[2], sys.argv[3]
gpos = f['GPOS'].table
lookups = set()
for fr in gpos.FeatureList.FeatureRecord:
    if fr.FeatureTag == 'kern': lookups.update(fr.Feature.LookupListIndex)
for i in sorted(lookups):
    lk = gpos.LookupList.Lookup[i]
    for st in lk.SubTable:
        if lk.LookupType == 9: st = st.ExtSubTable
        if st.LookupType != 2 or l not in st.Coverage.glyphs: continue
        if st.Format == 1:
            ps = st.PairSet[st.Coverage.glyphs.index(l)]
            for pv in ps.PairValueRecord:
                if pv.SecondGlyph == r:
                    print(getattr(pv.Value1, 'XAdvance', 0) or 0); sys.exit(0)
        else:
            c1 = st.ClassDef1.classDefs.get(l, 0); c2 = st.ClassDef2.classDefs.get(r, 0)
            v = st.Class1Record[c1].Class2Record[c2].Value1
            print(getattr(v, 'XAdvance', 0) or 0); sys.exit(0)
print(0)
)");
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, kNoto, aLeft, aRight});
  // INT32_MIN stands for a failed run, because 0 is a valid answer for a pair without kerning. A
  // missing interpreter ends up here too, as waitForFinished then returns false.
  if (!process.waitForFinished(60000) || process.exitCode() != 0) return INT32_MIN;
  return QString::fromLatin1(process.readAllStandardOutput()).trimmed().toInt();
}

TEST_F(MainFormPreview, TheShapedGlyphNamesAndTheKerningOfThePair) {
  Shape(QStringLiteral("AVA"));
  EXPECT_EQ(Pane().edPreviewOutput->text(), QStringLiteral("/A/V/A"));

  // Kerning only, then no features: the run's width differs by the pair
  // kerning fontTools reads, twice (A V and V A), at the pane's scale.
  Pane().cbFeatures->setCurrentIndex(2);
  // The text "AV" holds a single pair, so the two widths measured here differ by one kerning
  // value.
  Shape(QStringLiteral("AV"));
  const double kerned = Pane().LastRunWidth();
  Pane().cbFeatures->setCurrentIndex(3);
  Shape(QStringLiteral("AV"));
  const double plain = Pane().LastRunWidth();
  EXPECT_EQ(Pane().edPreviewOutput->text(), QStringLiteral("/A/V"));
  const int kern = FontToolsKern(QStringLiteral("A"), QStringLiteral("V"));
  ASSERT_NE(kern, INT32_MIN) << "fontTools could not read the font";
  // With a kerning of 0 the two widths would agree even if the pane ignored kerning, and the
  // comparison below would prove nothing.
  ASSERT_NE(kern, 0);
  // Converts font units to pixels. At 96 PPI the factor is 32 * 96 / 72000, about 0.0427, so a
  // kerning of -40 units narrows the run by about 1.7 pixels. The tolerance of 1.0 pixel
  // corresponds to about 23 units.
  const double scale = 32.0 * 96 / (1000 * 72.0) * Pane().PPI() / 96;
  EXPECT_NEAR(kerned - plain, kern * scale, 1.0);
}

TEST_F(MainFormPreview, TheFeatureChoiceRulesTheActiveFeaturesAndTheShaperItem) {
  // One row per entry of the feature box: the index to choose, then whether "_shaper" is checked
  // and whether kern and liga are active. QComboBox signals only when its index changes, so each
  // row picks a different index from the row before it.
  struct Case {
    int Choice;
    bool Shaper;
    bool Kern, Liga;
  } cases[] = {{2, false, true, false}, {3, false, false, false}, {4, false, true, true}, {1, true, true, true}};
  for (const Case& c : cases) {
    Pane().cbFeatures->setCurrentIndex(c.Choice);
    // Item 0 is "_shaper", so more than one item means that the font contributed at least one tag.
    ASSERT_GT(Pane().clbFeatures->count(), 1);
    const QListWidgetItem* shaper = Pane().clbFeatures->item(0);
    EXPECT_EQ(shaper->text(), QStringLiteral("_shaper"));
    EXPECT_EQ(shaper->checkState() == Qt::Checked, c.Shaper) << c.Choice;
    EXPECT_EQ(Pane().FeatureTags().IndexOf(FeatureTag("kern")) >= 0, c.Kern) << c.Choice;
    EXPECT_EQ(Pane().FeatureTags().IndexOf(FeatureTag("liga")) >= 0, c.Liga) << c.Choice;
  }
  // The list: "_shaper", then the font's tags once each, sorted.
  QStringList tags;
  // Starts at 1 to leave out "_shaper", which is not a font tag and keeps its place outside the
  // sorting.
  for (int i = 1; i < Pane().clbFeatures->count(); ++i) tags << Pane().clbFeatures->item(i)->text();
  QStringList sorted = tags;
  sorted.sort();
  sorted.removeDuplicates();
  // One comparison covers both rules: a wrong order or a repeated tag makes the lists differ. For
  // example, {kern, kern, liga} would be compared with {kern, liga}.
  EXPECT_EQ(tags, sorted);
  EXPECT_TRUE(tags.contains(QStringLiteral("kern")));
  // Checking "_shaper" by hand switches to Custom.
  Pane().cbFeatures->setCurrentIndex(3);
  // Choice 3 left this item unchecked, so checking it is a real change. QListWidget reports a
  // check state set from code as it does one set by a click, so the pane reacts as it would to the
  // user.
  Pane().clbFeatures->item(0)->setCheckState(Qt::Checked);
  EXPECT_EQ(Pane().cbFeatures->currentIndex(), 0);
  EXPECT_TRUE(AppSettings().OpenTypeDesignerLayoutMode);
}

TEST_F(MainFormPreview, AScriptAndLanguageChoiceSurvivesARefill) {
  ASSERT_GT(Pane().cbOTLFScripts->count(), 1);
  // "Auto" gives the language box its single "Auto".
  EXPECT_EQ(Pane().cbOTLFScripts->currentText(), QStringLiteral("Auto"));
  EXPECT_EQ(Pane().cbOTLFLanguages->count(), 1);
  EXPECT_EQ(Pane().cbOTLFLanguages->currentText(), QStringLiteral("Auto"));
  TOpenTypeFeatureSet& set = fForm->ActiveFrame()->FontManager()->FontContainer().FeatureSet();
  // While both boxes show "Auto", no script or language is imposed, and the returned info is
  // invalid.
  EXPECT_FALSE(fForm->GetScriptLanguageInfo(set).IsValid());
  // A script with languages beside its default one.
  int chosen = -1;
  // Entry 0 is "Auto", so the search starts at 1. It stops at the first script that has languages
  // of its own, since only such a script fills the language box beyond its first entry.
  for (int i = 1; i < Pane().cbOTLFScripts->count() && chosen < 0; ++i) {
    TOpenTypeFeatureScript* script = set.Scripts().FindByDisplayName(Pane().cbOTLFScripts->itemText(i));
    if (script && script->Languages().Count() > 0) chosen = i;
  }
  ASSERT_GT(chosen, 0);
  Pane().cbOTLFScripts->setCurrentIndex(chosen);
  ASSERT_GT(Pane().cbOTLFLanguages->count(), 1);
  Pane().cbOTLFLanguages->setCurrentIndex(1);
  // The names are kept instead of the indexes, because the refill below rebuilds the boxes and the
  // choice has to be recognised by its text.
  const QString script = Pane().cbOTLFScripts->currentText();
  const QString language = Pane().cbOTLFLanguages->currentText();
  const TScriptLanguageInfo info = fForm->GetScriptLanguageInfo(set);
  ASSERT_TRUE(info.IsValid());
  EXPECT_EQ(info.Script->DisplayName(), script);
  EXPECT_EQ(info.Language->DisplayName(), language);
  // The glyph windows' text lines shape as the pane.
  EXPECT_EQ(PreviewChoice().Script, script);
  EXPECT_EQ(PreviewChoice().Language, language);
  // Refilling from the same feature set must bring back both choices. The language depends on the
  // script, as its box lists only what the chosen script offers.
  Pane().FillScripts(&set);
  EXPECT_EQ(Pane().cbOTLFScripts->currentText(), script);
  EXPECT_EQ(Pane().cbOTLFLanguages->currentText(), language);
  Shape(QStringLiteral("AVA"));
  EXPECT_EQ(Pane().edPreviewOutput->text(), QStringLiteral("/A/V/A"));
}

// The box value 3 becomes index 2, and the form and PreviewChoice() must report the same number.
TEST_F(MainFormPreview, TheAlternateIndexIsOneBelowTheBox) {
  Pane().seAlternates->setValue(3);
  EXPECT_EQ(fForm->AlternateIndex(), 2);
  EXPECT_EQ(PreviewChoice().Alternate, 2);
}

TEST(PreviewRules, MarginsAndTheFeatureListWidth) {
  // In the rows at 96 PPI the second margin is one less than the first. The 144 PPI row is the
  // 12-point row scaled by 1.5: 4 becomes 6, and 3 becomes 4.5, which is cut to 4.
  struct Margin {
    double Size;
    int PPI;
    TPreviewMargins Expected;
  } margins[] = {{12, 96, {4, 3}}, {36, 96, {7, 6}}, {48, 96, {8, 7}}, {12, 144, {6, 4}}, {13, 96, {5, 4}}};
  for (const Margin& m : margins) EXPECT_EQ(PreviewMargins(m.Size, m.PPI), m.Expected) << m.Size << " " << m.PPI;
  // At 96 PPI the width is held between 120 and 500. Below half the minimum it collapses to 0, so
  // 59 gives 0 while 60 gives 120. The limits scale with the PPI: at 192 they are 240 and 1000, so
  // 200 becomes 240 and 800 stays as it is.
  struct Width {
    int In, PPI, Out;
  } widths[] = {{700, 96, 500}, {500, 96, 500}, {300, 96, 300}, {119, 96, 120}, {60, 96, 120},
                {59, 96, 0},    {0, 96, 0},     {800, 192, 800}, {1100, 192, 1000}, {200, 192, 240}};
  for (const Width& w : widths) EXPECT_EQ(LimitFeatureListWidth(w.In, w.PPI), w.Out) << w.In << " " << w.PPI;
}

TEST_F(MainFormPreview, TypingReshapesOnceAfterThePauseAndARepaintDoesNotReshape) {
  Shape(QStringLiteral("A"));
  const int before = Pane().ShapeCount();
  // Three keys in a row: nothing until the pause ends.
  for (const char* text : {"AV", "AVA", "AVAV"}) Pane().edPreviewText->setEditText(QString::fromLatin1(text));
  // No event loop has run since the edits, so the timer cannot have fired. An increase here would
  // mean that the edit itself shapes.
  EXPECT_EQ(Pane().ShapeCount(), before);
  EXPECT_TRUE(Pane().fTypingTimer->isActive());
  // Waiting runs the event loop, which lets the timer fire. Exactly one more shaping shows that
  // the three edits shared one pause.
  QTRY_COMPARE_WITH_TIMEOUT(Pane().ShapeCount(), before + 1, 5000);
  EXPECT_EQ(Pane().edPreviewOutput->text(), QStringLiteral("/A/V/A/V"));
  // Repaints and selection-only refreshes draw the same picture again.
  Pane().pbPreview->repaint();
  // The kind of change decides whether the text is shaped again. A selection or menu change alters
  // no outline, so the last run is reused, unlike the glyph change further down.
  fForm->RequestPreviewUpdate({TModelChange::mcGlyphSelection});
  fForm->RequestPreviewUpdate({TModelChange::mcMenu});
  EXPECT_EQ(Pane().ShapeCount(), before + 1);
  // A glyph change reshapes.
  fForm->RequestPreviewUpdate({TModelChange::mcGlyph});
  EXPECT_EQ(Pane().ShapeCount(), before + 2);
}

// The text box takes the pane's width beside its menu button and two lines
// at least; Enter starts the next line; the menu offers the stored texts.
TEST_F(MainFormPreview, TheTextBoxTakesThePanesWidthAndTwoLines) {
  // Lets pending layout work finish, as the positions and sizes below are only meaningful
  // afterwards.
  QApplication::processEvents();
  TPreviewTextBox& box = *Pane().edPreviewText;
  QToolButton& texts = *Pane().btnPreviewTexts;
  // Goes through global coordinates, so the result is relative to the pane whatever widgets lie
  // between it and the box.
  EXPECT_EQ(Pane().mapFromGlobal(box.mapToGlobal(QPoint(0, 0))).x(), 0) << "from the pane's left edge";
  EXPECT_EQ(Pane().mapFromGlobal(texts.mapToGlobal(QPoint(texts.width(), 0))).x(), Pane().width())
      << "the button at its right edge";
  EXPECT_LE(texts.x() - (box.x() + box.width()), 1) << "the box up to the button";
  EXPECT_GE(box.viewport()->height(), 2 * box.fontMetrics().lineSpacing());
  box.setFocus();
  box.clear();
  QTest::keyClicks(&box, QStringLiteral("AV"));
  QTest::keyClick(&box, Qt::Key_Return);
  QTest::keyClicks(&box, QStringLiteral("VA"));
  EXPECT_EQ(box.currentText(), QStringLiteral("AV\nVA"));
  // Typed text is shaped only after the pause, hence the wait. Only the end of the output is
  // compared, which leaves open how the line break between the two lines is reported.
  QTRY_VERIFY_WITH_TIMEOUT(Pane().edPreviewOutput->text().endsWith(QStringLiteral("/V/A")), 5000);
  box.SetItems({QStringLiteral("Hamburg"), QStringLiteral("one\ntwo")});
  QMenu& menu = *texts.menu();
  // The menu is filled when it is about to show. Emitting the signal runs that step without
  // opening a popup.
  emit menu.aboutToShow();
  ASSERT_EQ(menu.actions().size(), 2);
  // The label shows the line break as a visible arrow so that the entry stays on one line.
  // Triggering it must still put the stored text, with its real line break, into the box.
  EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("one\u21B5two"));
  menu.actions()[1]->trigger();
  EXPECT_EQ(box.currentText(), QStringLiteral("one\ntwo"));
}

TEST_F(MainFormPreview, ASetPreviewTextRequestShowsThePanelAndAppends) {
  Shape(QStringLiteral("A"));
  fForm->Panel(QStringLiteral("dpPreview"))->hide();
  // The second argument chooses between appending, where "A" and "V" give "AV", and replacing. The
  // output is read without a wait, so this path must shape at once and not after the typing pause.
  fForm->SetPreviewText(QStringLiteral("V"), true);
  // isHidden reports only whether the panel itself was hidden, so the check does not depend on its
  // parents being visible.
  EXPECT_FALSE(fForm->Panel(QStringLiteral("dpPreview"))->isHidden());
  EXPECT_EQ(Pane().edPreviewText->currentText(), QStringLiteral("AV"));
  EXPECT_EQ(Pane().edPreviewOutput->text(), QStringLiteral("/A/V"));
  fForm->SetPreviewText(QStringLiteral("O"), false);
  EXPECT_EQ(Pane().edPreviewOutput->text(), QStringLiteral("/O"));
}

TEST_F(MainFormPreview, WithoutAFontThePaneIsEmptyAndDisabled) {
  fForm->CloseAllFontPanels(false, true);
  QApplication::processEvents();
  // Both update paths are called directly with no font open, so neither may rely on an active
  // frame. The lists must be completely empty, without even the "Auto" and "_shaper" entries.
  Pane().UpdatePreviewPanel({TModelChange::mcAny});
  Pane().UpdatePreview();
  EXPECT_FALSE(Pane().cbFeatures->isEnabled());
  EXPECT_EQ(Pane().cbOTLFScripts->count(), 0);
  EXPECT_EQ(Pane().clbFeatures->count(), 0);
  EXPECT_TRUE(Pane().edPreviewOutput->text().isEmpty());
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

TEST_F(MainFormPreview, AShapingFailureShowsItsTextAndThePaneStaysUsable) {
  // The hook throws in place of a failing shaper. The pane must catch the exception, show its
  // fixed text instead of the exception's message, and drop the width of any earlier run.
  Pane().fOnShaped = [](TGlyphRun&) { throw std::runtime_error("broken lookup"); };
  Shape(QStringLiteral("AVA"));
  EXPECT_EQ(Pane().edPreviewOutput->text(), QStringLiteral("Shaping engine failed."));
  EXPECT_EQ(Pane().LastRunWidth(), 0);
  // The hook stays installed until it is cleared, and would otherwise break the second shaping
  // too.
  Pane().fOnShaped = nullptr;
  Shape(QStringLiteral("AVA"));
  EXPECT_EQ(Pane().edPreviewOutput->text(), QStringLiteral("/A/V/A"));
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

TEST_F(MainFormPreview, AClickOnAShapedGlyphSelectsItInTheFontWindow) {
  Shape(QStringLiteral("VA"));
  TFrameFont& frame = *fForm->ActiveFrame();
  TGlyphRun* run = frame.GlyphRun();
  // The checks run from left to right, so the null and empty cases are ruled out before the first
  // entry is read. Two glyphs are required because the next line takes the second.
  ASSERT_TRUE(run && run->Count() > 0 && run->Items(0)->Count() == 2);
  const TGlyphPositioning* a = run->Items(0)->Items(1);
  // The bounds of the glyph are used directly as positions in the preview widget. The click goes
  // to the middle of the box because kerning can make the boxes of V and A overlap at their sides.
  const QPoint at(static_cast<int>((a->fLeft + a->fRight) / 2), static_cast<int>((a->fTop + a->fBottom) / 2));
  QTest::mouseClick(Pane().pbPreview, Qt::LeftButton, {}, at);
  ASSERT_NE(frame.SingleSelectedGlyph(), nullptr);
  EXPECT_EQ(frame.SingleSelectedGlyph()->GlyphName(), QStringLiteral("A"));
}

TEST_F(MainFormPreview, AllInstancesWithoutASelectedGlyphDrawNothing) {
  // The selection is cleared in the manager and then shown in the frame, so that both agree that
  // no glyph is selected before the instances are turned on.
  fForm->ActiveFrame()->FontManager()->SelectedGlyphList().Clear();
  fForm->ActiveFrame()->ShowManagerSelection();
  Pane().btnPreviewInstances->setChecked(true);
  Pane().UpdatePreview();
  EXPECT_TRUE(Pane().edPreviewOutput->text().isEmpty());
  EXPECT_EQ(Pane().LastRunWidth(), 0);
  // While all instances show, even a selection change reshapes.
  const int shaped = Pane().ShapeCount();
  fForm->RequestPreviewUpdate({TModelChange::mcGlyphSelection});
  EXPECT_EQ(Pane().ShapeCount(), shaped + 1);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

TEST(PreviewSettings, SizeFeaturesAndTextComeBackAsStored) {
  AppSettings().PreviewSampleFontSize = 32;
  AppSettings().PreviewFeatures = 1;
  {
    // This pane lives in its own scope and is gone before the second one is created, so the second
    // can take its values only from the settings.
    TPreviewPane pane;
    pane.LoadPreviewSettings();
    // The stored size is a whole number: 48.4 comes back as 48.
    pane.sePreviewSize->setValue(48.4);
    pane.cbFeatures->setCurrentIndex(3);
    pane.FeatureTags().AddFeature(FeatureTag("smcp"));
    pane.FeatureTags().AddFeature(FeatureTag("kern"));
    // Signals are blocked so that nothing reacts to the switch to Custom, and the two tags added
    // above stay exactly as they are until they are saved.
    pane.cbFeatures->blockSignals(true);
    pane.cbFeatures->setCurrentIndex(0);
    pane.cbFeatures->blockSignals(false);
    pane.edPreviewText->setEditText(QStringLiteral("Hamburg"));
    pane.SavePreviewSettings();
  }
  EXPECT_EQ(AppSettings().PreviewSampleFontSize, 48);
  EXPECT_EQ(AppSettings().PreviewFeatures, 0);
  EXPECT_EQ(AppSettings().PreviewSampleText, QStringLiteral("Hamburg"));
  TPreviewPane again;
  again.LoadPreviewSettings();
  EXPECT_EQ(again.sePreviewSize->value(), 48);
  EXPECT_EQ(again.cbFeatures->currentIndex(), 0);
  EXPECT_EQ(again.edPreviewText->currentText(), QStringLiteral("Hamburg"));
  EXPECT_GE(again.FeatureTags().IndexOf(FeatureTag("smcp")), 0);
  EXPECT_GE(again.FeatureTags().IndexOf(FeatureTag("kern")), 0);
  // Exactly two tags show that loading a Custom choice adds none beside the stored ones.
  EXPECT_EQ(again.FeatureTags().Count(), 2);
  AppSettings().PreviewFeatures = 1;
  AppSettings().PreviewFeatureTags.clear();
}

}  // namespace
}  // namespace qm
