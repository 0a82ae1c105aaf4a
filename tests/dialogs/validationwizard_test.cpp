// The font validation wizard on a real font manager: its pages and buttons,
// the tests it offers, the result texts, the report tree and file, and the
// one "Font Validation" undo step of a fixing run, also of one stopped part
// way.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <array>
#include <functional>
#include <memory>

#include "dialogs/fontdialogs.requests.h"
#include "dialogs/problemreportgeneratorthreadunit.h"
#include "dialogs/validationwizardfrm.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/gui/forms.bvbase.h"
#include "foundation/gui/forms.help.h"
#include "foundation/gui/forms.imagelists.h"
#include "foundation/utils.exceptions.h"
#include "glyphtools/validation/problemreportunit.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/layertesthelpers.h"
#include "support/actionharness.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

namespace qm {
namespace {

using qmtest::AddQuadratic;
using qmtest::AddRect;
using qmtest::Int32At;

// The wizard's settings, put back after each test.
#define QM_WIZARD_SETTINGS(X)                                                                               \
  X(TestDuplicateComponents) X(TestEmptyComponents) X(TestScaledComponents) X(TestIntersectingComponents) \
  X(TestDuplicateContours) X(TestContoursWithOneOrTwoPoints) X(TestOffCurveExtremeCoordinates)           \
  X(TestRedundantPoints) X(TestDuplicateKnots) X(TestIntersectingCoordinates)                             \
  X(TestContoursWithIncorrectDirection) X(TestSuspiciousPoints) X(TestIncompatibleLayers)                 \
  X(TestUnbalancedComponents) X(TestInterpolationKinks) X(TestFixDetectedProblems)
// The X-macro is expanded twice: once to declare a bool for each listed setting, filled when the
// guard is built, and once in the destructor to write it back. A setting the wizard stores that is
// missing from the list would leak into later tests.
struct TWizardSettingsGuard {
// The member takes the setting's own name. The initialiser still reads the application's value,
// because the name after the dot is looked up in the settings object and not in the guard.
#define QM_KEEP(aName) bool aName = AppSettings().aName;
  QM_WIZARD_SETTINGS(QM_KEEP)
#undef QM_KEEP
  ~TWizardSettingsGuard() {
// On the right the bare name is the guard's own member, the value kept at construction. Being in a
// destructor, this also runs when a failed ASSERT leaves the test early.
#define QM_RESTORE(aName) AppSettings().aName = aName;
    QM_WIZARD_SETTINGS(QM_RESTORE)
#undef QM_RESTORE
  }
};

// A counter-clockwise square: the wrong direction for TrueType outlines.
void AddWrongRect(TOutlineElements& aList, double x0, double y0, double x1, double y1) {
  // The corners run right along the bottom edge, then up, so 100, 0, 400, 700 gives (100,0),
  // (400,0), (400,700), (100,700).
  AddQuadratic(aList, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Stops before the glyph after aAfter glyphs of its first pass: the Cancel
// of the progress dialog part way, or with aRaise a failure there.
class TStoppingWorker : public TProblemReportGeneratorThreadEx {
 public:
  // The worker fills the report it is handed and does not own it, so the caller's list has to
  // outlive the run.
  TStoppingWorker(TTrueTypeFontManager& aManager, TRecurReportList& aReport, int aAfter, bool aRaise)
      : TProblemReportGeneratorThreadEx(aManager, aReport), fLeft(aAfter), fRaise(aRaise) {}

 protected:
  // The test comes before the decrement: with 5, the first five calls see 5 to 1 and go on, and
  // the sixth sees 0 and stops. The counter stays at or below zero from then on, so a later call
  // stops as well.
  bool StopRequested() override {
    if (fLeft-- > 0) return false;
    // Thrown from inside the run, so the wizard meets an error in the middle of its glyphs and not
    // one raised before the work began.
    if (fRaise) throw FontException(QStringLiteral("Disk full"));
    Abort();
    // The answer is read back from the worker's own state after Abort(), so the return value and
    // the aborted flag cannot disagree.
    return Aborted();
  }

 private:
  int fLeft;
  bool fRaise;
};

// Its clock stands still, so only a move of more than 4 points passes
// the progress on; it keeps what reached the dialog.
class TProgressWorker : public TProblemReportGeneratorThreadEx {
 public:
  // The list is held by reference in the callback, so it must live longer than the worker. The
  // tests declare it ahead of the wizard for that reason.
  TProgressWorker(TTrueTypeFontManager& aManager, TRecurReportList& aReport, QStringList& aSeen)
      : TProblemReportGeneratorThreadEx(aManager, aReport) {
    OnProgress = [&aSeen](TProgressThreadEx*, const QString& aTitle, int32_t aPercent) {
      // Percent first, then the title, in the same form as the expected lines: "12 Validating
      // glyph with index 1 out of 8 glyphs".
      aSeen << QStringLiteral("%1 %2").arg(aPercent).arg(aTitle);
    };
  }

 protected:
  // With no time ever passing between two reports, what is passed on depends on the percentages
  // alone, and the expected lists are the same on a slow and a fast machine.
  int64_t NowMilliseconds() const override { return 0; }
};

// The real wizard with its worker swapped through the virtual factory. Set the fields before the
// click on Next that starts the run, as they are read when the worker is created.
class TTestWizard : public TValidationWizardForm {
 public:
  int StopAfter = -1;  // -1: the real worker
  bool Raise = false;
  QStringList* Progress = nullptr;

 protected:
  // Progress wins over StopAfter, and Raise counts only for a stopping worker. Each substitute
  // gets the wizard's own report root, so its results land where the wizard looks for them.
  std::unique_ptr<TProblemReportGeneratorThreadEx> CreateWorker() override {
    if (Progress) return std::make_unique<TProgressWorker>(*TheFontManager, ProblemReportRoot(), *Progress);
    // Only a negative count means the real worker; 0 is a valid count and stops at the first
    // request.
    if (StopAfter < 0) return TValidationWizardForm::CreateWorker();
    return std::make_unique<TStoppingWorker>(*TheFontManager, ProblemReportRoot(), StopAfter, Raise);
  }
};

// One master (or two, "Regular" and "Bold"). Glyphs: 0 ".notdef" and 1 "b"
// clean squares; the test adds the rest.
class ValidationWizardTest : public ::testing::Test {
 protected:
  // The order matters: the axis comes before the master placed on it, and the masters come before
  // the glyphs, since Add() draws once per master present at that moment.
  void SetUp() override {
    TFontContainer& font = H.Doc();
    font.GlobalMetrics().fUnitsPerEm = 1000;
    // Masters() is virtual and reaches the derived fixture here because SetUp runs on the finished
    // object. Called from the fixture's constructor it would give the base's 1.
    if (Masters() > 1) font.VariationAxes().AddVariationAxis();
    Regular = font.FontMasters().AddDefault();
    Regular->SetName(QStringLiteral("Regular"));
    if (Masters() > 1) {
      // The tuple holds one coordinate for the one axis added above, which puts Bold at 1.0 on it.
      Bold = font.FontMasters().AppendNewMaster(TVarTuple{1.0}, false);
      Bold->SetName(QStringLiteral("Bold"));
    }
    font.LayerInstance().SetLayer(Regular);
    CopyOutlineIssueSettingsFromApplication();
    // These two glyphs take indices 0 and 1, so the first glyph a test adds is 2. The indices
    // written out in the report texts and undo records below rest on this.
    Add(QStringLiteral(".notdef"), [](TOutlineElements& e, int) { AddRect(e, 50, 0, 450, 700); });
    Add(QStringLiteral("b"), [](TOutlineElements& e, int) { AddRect(e, 100, 0, 400, 700); });
    // The settings as a first run finds them.
    TAppSettings& s = AppSettings();
#define QM_DEFAULT(aName) s.aName = TAppSettings().aName;
    // The values come from freshly built settings, so a test does not depend on what the user or
    // an earlier test left behind. The guard has already kept the real ones, being a member built
    // before SetUp runs.
    QM_WIZARD_SETTINGS(QM_DEFAULT)
#undef QM_DEFAULT
  }
  // A test's help hook may refer to a list on that test's stack, so it is taken away before
  // another test can open help.
  void TearDown() override { SetHelpHook(nullptr); }
  virtual int Masters() const { return 1; }

  // A glyph drawn on every master layer (the master's position is given).
  TGlyphContainer* Add(const QString& aName, const std::function<void(TOutlineElements&, int)>& aDraw) {
    // The drawing function is called once per master with the master's position, so it can draw a
    // different shape for each: 0 is Regular, 1 is Bold.
    TFontContainer& font = H.Doc();
    font.BeginUpdate();
    TGlyphContainer* glyph = font.AddGlyph();
    glyph->SetName(aName);
    for (int m = 0; m < font.FontMasters().Count(); ++m)
      aDraw(glyph->Layers().ForceMaster(font.FontMasters()[m], false)->Outline().Elements(), m);
    font.EndUpdate();
    // Cleared after the update is closed, so that building the glyph leaves no step behind. The
    // tests that expect exactly one step, or none, count from here.
    H.Manager.UndoRedoRepeat().Clear();
    return glyph;
  }
  TGlyphContainer* AddWrongDirection(const QString& aName) {
    return Add(aName, [](TOutlineElements& e, int) { AddWrongRect(e, 100, 0, 400, 700); });
  }
  // The two squares are identical, and the report names the second, element index 1, as the
  // duplicate.
  TGlyphContainer* AddDuplicate(const QString& aName) {
    return Add(aName, [](TOutlineElements& e, int) {
      AddRect(e, 100, 0, 400, 700);
      AddRect(e, 100, 0, 400, 700);
    });
  }

  // Introduction, then the settings page.
  void Open(TValidationWizardForm& aWizard, const QString& aFileName = QStringLiteral("/fonts/Sans.qmp")) {
    // The manager and file name are set before Initialize(), which also fills the boxes from the
    // settings. A test therefore changes a setting before Open() and a box after it.
    aWizard.TheFontManager = &H.Manager;
    aWizard.TheFileName = aFileName;
    aWizard.Initialize();
    aWizard.btnNext->click();
  }
  // Expects the settings page. On the report page the same button closes the wizard, so a second
  // run has to go through Back first. The click returns when the run is over, and callers look at
  // the results straight away.
  void Run(TValidationWizardForm& aWizard, bool aFix) {
    aWizard.cbFixDetectedProblems->setChecked(aFix);
    aWizard.btnNext->click();
  }
  // Flattens the tree depth first, with two spaces per level. A closed node that has children gets
  // " [+]", and its children are listed all the same, so the expected lists show both the content
  // and what is folded.
  static QStringList Tree(const QTreeWidget& aTree) {
    QStringList lines;
    // A std::function, because the lambda calls itself by name and a plain auto variable could not
    // be used within its own initialiser.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* aItem, int aDepth) {
      const bool collapsed = aItem->childCount() > 0 && !aItem->isExpanded();
      lines << QString(aDepth * 2, QLatin1Char(' ')) + aItem->text(0) + (collapsed ? QStringLiteral(" [+]") : QString());
      for (int i = 0; i < aItem->childCount(); ++i) walk(aItem->child(i), aDepth + 1);
    };
    for (int i = 0; i < aTree.topLevelItemCount(); ++i) walk(aTree.topLevelItem(i), 0);
    return lines;
  }
  // Writes the outlines of the glyph's layers to bytes, so that states before and after a run can
  // be compared without walking the layers.
  QByteArray GlyphOutlines(TGlyphContainer* aGlyph) {
    TMemoryStream stream;
    aGlyph->Layers().OutlinesSaveToStream(stream);
    return stream.Bytes();
  }
  // Joins the glyph bytes and the outlines of the whole font in index order. One comparison then
  // covers the glyphs a run should have left alone as well as those it changed.
  QByteArray AllGlyphs() {
    QByteArray all;
    for (int i = 0; i < H.Doc().Count(); ++i) all += H.GlyphBytes(i) + GlyphOutlines(H.Doc().Items(i));
    return all;
  }

  // Declared first, so it is built before the harness and destroyed after it: the settings are put
  // back last, when nothing of the harness can change them any more.
  TWizardSettingsGuard Guard;
  qmtest::TActionHarness H;
  TFontMaster* Regular = nullptr;
  // Stays null in the one-master fixture.
  TFontMaster* Bold = nullptr;
};

// Inherits the whole setup; the 2 alone makes it add the axis and Bold, and makes Add() draw on
// both masters.
class ValidationWizardTwoMastersTest : public ValidationWizardTest {
 protected:
  int Masters() const override { return 2; }
};

TEST_F(ValidationWizardTest, PagesAndTheButtonsThatMoveBetweenThem) {
  AddWrongDirection(QStringLiteral("o"));
  QList<int> topics;
  // The hook takes the place of opening help and keeps the topic numbers in the order of the
  // clicks.
  SetHelpHook([&topics](int aTopic) { topics << aTopic; });
  TValidationWizardForm wizard;
  wizard.TheFontManager = &H.Manager;
  wizard.TheFileName = QStringLiteral("/fonts/Sans.qmp");
  wizard.Initialize();
  EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Font Validation Wizard"));
  EXPECT_EQ(wizard.PageControl1->currentWidget(), wizard.tsIntroduction);
  EXPECT_FALSE(wizard.btnBack->isEnabled());
  EXPECT_TRUE(wizard.btnNext->isEnabled());
  EXPECT_TRUE(wizard.btnNext->isDefault());
  wizard.btnHelp->click();

  wizard.btnNext->click();
  EXPECT_EQ(wizard.PageControl1->currentWidget(), wizard.tsSettings);
  EXPECT_TRUE(wizard.btnBack->isEnabled());
  wizard.btnBack->click();
  EXPECT_EQ(wizard.PageControl1->currentWidget(), wizard.tsIntroduction);
  EXPECT_FALSE(wizard.btnBack->isEnabled());
  wizard.btnNext->click();

  // Glyph "o" is the only one with a problem, which is why the report counts 1 below.
  Run(wizard, false);
  ASSERT_EQ(wizard.PageControl1->currentWidget(), wizard.tsReport);
  EXPECT_EQ(wizard.btnNext->text(), QStringLiteral("&Close"));
  EXPECT_FALSE(wizard.btnCancel->isEnabled());
  EXPECT_TRUE(wizard.btnBack->isEnabled());
  EXPECT_TRUE(H.UI.Log.contains(QStringLiteral("progress: Generating font validation report")))
      << H.UI.Log.join(QStringLiteral(" | ")).toStdString();
  wizard.btnHelp->click();

  // Back keeps the report and gives Next its caption again.
  wizard.btnBack->click();
  EXPECT_EQ(wizard.PageControl1->currentWidget(), wizard.tsSettings);
  EXPECT_EQ(wizard.btnNext->text(), QStringLiteral("&Next >"));
  EXPECT_TRUE(wizard.btnCancel->isEnabled());
  EXPECT_EQ(wizard.ProblemReport().Count(), 1);
  wizard.btnHelp->click();
  // Three clicks in order: the introduction gives 220, the report 232, and the settings page,
  // reached by Back, 220 again.
  EXPECT_EQ(topics, (QList<int>{220, 232, 220}));

  Run(wizard, false);
  // A run that added to the old report would count 2 here.
  EXPECT_EQ(wizard.ProblemReport().Count(), 1) << "the next run replaces the report";
  wizard.btnNext->click();
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

TEST_F(ValidationWizardTest, TheTestsOfferedAndWhenNextRuns) {
  TAppSettings& s = AppSettings();
  // Set before Open(), and chosen to differ from one another, so that a box wired to the wrong
  // setting is likely to show.
  s.TestRedundantPoints = true;
  s.TestSuspiciousPoints = false;
  s.TestIncompatibleLayers = true;
  TValidationWizardForm wizard;
  Open(wizard);
  // The boxes start from the settings.
  EXPECT_TRUE(wizard.cbRedundantPoints->isChecked());
  EXPECT_FALSE(wizard.cbSuspiciousPoints->isChecked());
  // This test has not touched the setting behind this box, nor those of the overlap and fixing
  // boxes below, so they show the defaults from SetUp: on, off and off.
  EXPECT_TRUE(wizard.cbDuplicateComponents->isChecked());
  EXPECT_FALSE(wizard.cbIntersectingContours->isChecked());
  EXPECT_FALSE(wizard.cbFixDetectedProblems->isChecked());
  // One master: the three interpolation boxes are off.
  EXPECT_FALSE(wizard.cbIncompatibleLayers->isEnabled());
  EXPECT_FALSE(wizard.cbUnbalancedComponents->isEnabled());
  EXPECT_FALSE(wizard.cbInterpolationKinks->isEnabled());
  EXPECT_TRUE(wizard.cbDuplicateContours->isEnabled());

  // Every box cleared: Next waits for a test. A disabled box still counts;
  // the unbalanced components' box alone does not.
  const std::array<QCheckBox*, 15> boxes = {
      wizard.cbDuplicateComponents,  wizard.cbEmptyComponents,         wizard.cbScaledComponents,
      wizard.cbIntersectingComponents, wizard.cbDuplicateContours,     wizard.cbContoursWithOneOrTwoPoints,
      wizard.cbOffCurveExtremeCoordinates, wizard.cbRedundantPoints,   wizard.cbDuplicateKnots,
      wizard.cbIntersectingContours, wizard.cbContoursWithIncorrectDirection, wizard.cbSuspiciousPoints,
      wizard.cbIncompatibleLayers,   wizard.cbUnbalancedComponents,    wizard.cbInterpolationKinks};
  // setChecked() does not emit clicked(), while click() does, as a user's click would. Each step
  // below therefore ends with a click() before Next is looked at.
  for (QCheckBox* box : boxes) box->setChecked(false);
  // Ticked by code so that the click on the next line clears it again: the result is no box
  // checked, reached through a real click.
  wizard.cbRedundantPoints->setChecked(true);
  wizard.cbRedundantPoints->click();
  EXPECT_FALSE(wizard.btnNext->isEnabled());
  // Stays checked for the rest of the test. With the duplicate knots on, Next is enabled; with
  // them off again only this box is left, and Next is disabled.
  wizard.cbUnbalancedComponents->setChecked(true);
  wizard.cbDuplicateKnots->click();
  EXPECT_TRUE(wizard.btnNext->isEnabled());
  wizard.cbDuplicateKnots->click();
  EXPECT_FALSE(wizard.btnNext->isEnabled()) << "unbalanced components alone";
  wizard.cbDuplicateKnots->click();
  // Checked by code, as a disabled box cannot be clicked. After the next click clears the
  // duplicate knots, this box and the unbalanced components are what remain, and Next stays
  // enabled.
  wizard.cbIncompatibleLayers->setChecked(true);
  wizard.cbDuplicateKnots->click();
  EXPECT_TRUE(wizard.btnNext->isEnabled()) << "a disabled box counts";
  // Its parent box is checked now, but the font has one master, and that keeps it disabled.
  EXPECT_FALSE(wizard.cbUnbalancedComponents->isEnabled());

  // A run stores every box, whatever its outcome.
  wizard.cbFixDetectedProblems->setChecked(true);
  wizard.btnNext->click();
  EXPECT_FALSE(s.TestDuplicateKnots);
  EXPECT_TRUE(s.TestIncompatibleLayers);
  EXPECT_TRUE(s.TestUnbalancedComponents);
  // This began as true, so false shows that cleared boxes are written back too, not just the
  // checked ones.
  EXPECT_FALSE(s.TestRedundantPoints);
  EXPECT_FALSE(s.TestDuplicateComponents);
  EXPECT_TRUE(s.TestFixDetectedProblems);
}

TEST_F(ValidationWizardTwoMastersTest, UnbalancedComponentsFollowTheInterpolationBox) {
  TValidationWizardForm wizard;
  Open(wizard);
  EXPECT_TRUE(wizard.cbIncompatibleLayers->isEnabled());
  EXPECT_TRUE(wizard.cbInterpolationKinks->isEnabled());
  // An ASSERT, since the clicks below toggle: starting from an unchecked box they would test the
  // two states the wrong way round.
  ASSERT_TRUE(wizard.cbIncompatibleLayers->isChecked());
  EXPECT_TRUE(wizard.cbUnbalancedComponents->isEnabled());
  wizard.cbIncompatibleLayers->click();
  EXPECT_FALSE(wizard.cbUnbalancedComponents->isEnabled());
  wizard.cbIncompatibleLayers->click();
  EXPECT_TRUE(wizard.cbUnbalancedComponents->isEnabled());
}

// One run of the wizard and its result line. Kind is searched for words, so "wrong duplicate" adds
// two glyphs and the empty string none.
struct TResultCase {
  const char* Kind;  // the glyphs added to the clean font
  bool Fix;
  bool Overlaps;  // the overlapping contours' test on
  const char* Text;
};

class ValidationWizardResultText : public ValidationWizardTest, public ::testing::WithParamInterface<TResultCase> {};

TEST_P(ValidationWizardResultText, NamesWhatWasFoundAndFixed) {
  const TResultCase& c = GetParam();
  const QString kind = QString::fromLatin1(c.Kind);
  if (kind.contains(QLatin1String("wrong"))) AddWrongDirection(QStringLiteral("o"));
  if (kind.contains(QLatin1String("duplicate"))) AddDuplicate(QStringLiteral("d"));
  if (kind.contains(QLatin1String("overlap")))
    Add(QStringLiteral("x"), [](TOutlineElements& e, int) {
      // The squares share the area from 200 to 300 on both axes, so their contours cross. Apart
      // from that they are drawn like the clean glyphs.
      AddRect(e, 0, 0, 300, 300);
      AddRect(e, 200, 200, 500, 500);
    });
  TValidationWizardForm wizard;
  Open(wizard);
  // Set both ways after Open(), because Open() takes the box's state from the settings, where this
  // test is off by default.
  wizard.cbIntersectingContours->setChecked(c.Overlaps);
  Run(wizard, c.Fix);
  EXPECT_EQ(wizard.lblValidationInfo->text(), QString::fromLatin1(c.Text));
}

// The two kinds of run word their results differently: without fixing, one glyph gives "1 glyph
// has", while a fixing run writes "1 glyphs" and has its own text for a clean font. In the last
// fixing case "o" and "d" are repaired and the overlap in "x" is not, which gives 2 and 1.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ValidationWizardResultText,
    ::testing::Values(TResultCase{"", true, false, "Congratulations! No problems were found."},
                      TResultCase{"", false, false, "0 glyphs have problems."},
                      TResultCase{"wrong", false, false, "1 glyph has problems."},
                      TResultCase{"wrong duplicate", false, false, "2 glyphs have problems."},
                      TResultCase{"wrong", true, false,
                                  "1 glyphs have been (partially) fixed. 0 glyphs still have problems."},
                      TResultCase{"overlap", true, true, "No glyphs have been fixed. 1 glyphs still have problems."},
                      TResultCase{"wrong duplicate overlap", true, true,
                                  "2 glyphs have been (partially) fixed. 1 glyphs still have problems."},
                      // Not tested, not reported.
                      TResultCase{"overlap", false, false, "0 glyphs have problems."}));

TEST_F(ValidationWizardTest, TheReportTreeFlagsAndFile) {
  AddWrongDirection(QStringLiteral("o"));   // 2
  AddDuplicate(QStringLiteral("d"));        // 3
  TValidationWizardForm wizard;
  Open(wizard, QStringLiteral("/fonts/Sans.qmp"));
  Run(wizard, false);
  // Glyph nodes come opened and the problem kinds under them closed. Glyphs 0 and 1 have no
  // problems and so no node.
  EXPECT_EQ(Tree(*wizard.vstValidation),
            (QStringList{QStringLiteral("Simple glyph index: 2 - Name: o"),
                         QStringLiteral("  Contours with incorrect direction (1) [+]"),
                         QStringLiteral("    Element index 0"), QStringLiteral("Simple glyph index: 3 - Name: d"),
                         QStringLiteral("  Duplicate contours (1) [+]"), QStringLiteral("    Element index 1")}));
  // Only the glyphs at the top of the report are flagged.
  EXPECT_FALSE(H.Doc().Items(1)->HasValidationIssues());
  EXPECT_TRUE(H.Doc().Items(2)->HasValidationIssues());
  EXPECT_TRUE(H.Doc().Items(3)->HasValidationIssues());
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 0) << "a run without fixes records nothing";

  EXPECT_EQ(wizard.ProposedFileName(), QStringLiteral("Validation Report Sans.txt"));
  const QString path = qmtest::TestOutputPath(QStringLiteral("chosen.txt"));
  QString proposed;
  // Takes the place of the file dialog: it is handed the proposed name and answers the path to
  // write.
  wizard.ChooseSaveFile = [&](const QString& aName) {
    proposed = aName;
    return path;
  };
  wizard.btnSaveAsText->click();
  EXPECT_EQ(proposed, QStringLiteral("Validation Report Sans.txt"));
  EXPECT_EQ(wizard.ProposedFileName(), QFileInfo(path).fileName()) << "the next save proposes the chosen name";
  const QByteArray bytes = qmtest::ReadFile(path);
  // The file has the tree's lines with the same indentation, without the fold marks, which come
  // from this test's Tree().
  const QString text = QStringLiteral(
      "Simple glyph index: 2 - Name: o\r\n  Contours with incorrect direction (1)\r\n    Element index 0\r\n"
      "Simple glyph index: 3 - Name: d\r\n  Duplicate contours (1)\r\n    Element index 1\r\n");
  // The file starts with the byte order mark of little-endian UTF-16. The length is given, so the
  // array holds exactly these two bytes.
  QByteArray expected("\xFF\xFE", 2);
  // Low byte first, then high byte: "S", U+0053, becomes 53 00.
  for (QChar ch : text) expected += QByteArray(1, char(ch.unicode() & 0xFF)) + QByteArray(1, char(ch.unicode() >> 8));
  EXPECT_EQ(bytes, expected) << qmtest::Hex(bytes.left(40)).toStdString();
  // A second run that fixes both leaves no glyph flagged.
  wizard.btnBack->click();
  Run(wizard, true);
  // The report describes the font after the fixing, so repaired glyphs are absent from it and
  // their flags from the earlier run are gone.
  EXPECT_EQ(wizard.ProblemReport().Count(), 0);
  EXPECT_FALSE(H.Doc().Items(2)->HasValidationIssues());
  EXPECT_FALSE(H.Doc().Items(3)->HasValidationIssues());
  // A proposed name without an extension gets one.
  TValidationWizardForm plain;
  Open(plain, QStringLiteral("/fonts/Sans"));
  Run(plain, false);
  EXPECT_EQ(plain.ProposedFileName(), QStringLiteral("Validation Report Sans.txt"));
}

TEST_F(ValidationWizardTest, AFixingRunIsOneUndoStepOfLayerRecords) {
  AddWrongDirection(QStringLiteral("o"));  // 2
  AddDuplicate(QStringLiteral("d"));       // 3
  const QByteArray before = AllGlyphs();
  TValidationWizardForm wizard;
  Open(wizard);
  Run(wizard, true);
  const QByteArray after = AllGlyphs();
  // Without a real change the undo comparisons below would pass on an undo that does nothing.
  ASSERT_NE(before, after);
  TbvcUndoRedoRepeatStreamer& store = H.Manager.UndoRedoRepeat();
  ASSERT_EQ(store.UndoCount(), 1);
  EXPECT_EQ(store.GetCurrentUndoName(), QStringLiteral("Font Validation"));
  // Both glyphs are recorded in a single item of the step; the records are counted inside that
  // item.
  ASSERT_EQ(store.LastUndoGroup().Count(), 1);
  // Count 2, then a layer record (kind 0) of glyph 2 at master 0, ...
  const QByteArray item = H.LastUndoItem();
  // The count takes bytes 0 to 3, the first record's kind byte 4, its glyph index bytes 5 to 8
  // and, for a layer record, the master's position bytes 9 to 12.
  EXPECT_EQ(Int32At(item, 0), 2);
  EXPECT_EQ(item.at(4), 0);
  EXPECT_EQ(Int32At(item, 5), 2);
  EXPECT_EQ(Int32At(item, 9), 0);
  H.Manager.PerformUndo();
  EXPECT_TRUE(AllGlyphs() == before) << "undo gives the glyphs back";
  H.Manager.PerformRedo();
  EXPECT_TRUE(AllGlyphs() == after) << "redo gives the fixes back";
  // A second undo, because the redo has to leave the step in a state that can be undone again.
  H.Manager.PerformUndo();
  EXPECT_TRUE(AllGlyphs() == before) << "undo gives the glyphs back";
}

TEST_F(ValidationWizardTest, AHelperLayersFixIsUndoneWithItsWholeGlyph) {
  // A layer record names its layer by master, which finds the master's own
  // layer: a helper layer's state has to come back with its glyph's.
  TGlyphContainer* h = Add(QStringLiteral("h"), [](TOutlineElements& e, int) { AddRect(e, 100, 0, 400, 700); });
  // The glyph's own master layer is a clean square, so whatever is repaired in "h" lies on this
  // helper layer.
  TGlyphLayerNew* helper = h->Layers().AddHelper(Regular, QStringLiteral("Sketch"));
  AddWrongRect(helper->Outline().Elements(), 0, 0, 200, 200);
  AddWrongDirection(QStringLiteral("o"));
  const QByteArray before = AllGlyphs();
  TValidationWizardForm wizard;
  Open(wizard);
  Run(wizard, true);
  ASSERT_NE(AllGlyphs(), before);
  const QByteArray item = H.LastUndoItem();
  // One record for "h" and one for "o". The first has kind 1, a whole glyph, where the test above
  // finds kind 0.
  EXPECT_EQ(Int32At(item, 0), 2);
  EXPECT_EQ(item.at(4), 1) << "glyph h saved whole";
  EXPECT_EQ(Int32At(item, 5), h->GlyphIndex());
  H.Manager.PerformUndo();
  EXPECT_TRUE(AllGlyphs() == before) << "undo gives the glyphs back";
}

// The report closes with the glyphs whose fixes fell on a helper layer,
// which an undo restores whole; that node is no glyph with problems.
TEST_F(ValidationWizardTest, TheReportNamesTheGlyphsFixedOnHelperLayers) {
  TGlyphContainer* h = Add(QStringLiteral("h"), [](TOutlineElements& e, int) { AddRect(e, 100, 0, 400, 700); });
  AddWrongRect(h->Layers().AddHelper(Regular, QStringLiteral("Sketch"))->Outline().Elements(), 0, 0, 200, 200);
  AddWrongDirection(QStringLiteral("o"));
  TValidationWizardForm wizard;
  Open(wizard);
  Run(wizard, true);
  // Both glyphs end without problems, so this node is the only one at the top level, and it names
  // "h" alone: "o" was repaired on its master layer.
  EXPECT_EQ(Tree(*wizard.vstValidation),
            (QStringList{QStringLiteral("Fixed on helper, smart or intermediate layers, each restored whole by Undo "
                                        "(1 glyph) [+]"),
                         QStringLiteral("  Glyph index: 2 - Name: h")}));
  EXPECT_EQ(wizard.lblValidationInfo->text(),
            QStringLiteral("2 glyphs have been (partially) fixed. 0 glyphs still have problems."));
  // The glyph named under the closing node must not be flagged, as the flags are for glyphs that
  // still have problems.
  for (int i = 0; i < H.Doc().Count(); ++i) EXPECT_FALSE(H.Doc().Items(i)->HasValidationIssues()) << i;
  // A run with nothing on such layers has no such node.
  wizard.btnBack->click();
  // Nothing is left to repair, so the node disappears even though the run is again a fixing one.
  Run(wizard, true);
  EXPECT_EQ(Tree(*wizard.vstValidation), QStringList{});
}

// Cancelled or failed part way: the fixes made so far are one step.
class ValidationWizardStoppedRun : public ValidationWizardTest, public ::testing::WithParamInterface<bool> {};

// Runs once cancelled and once failing, with the same expectations for both: what was repaired
// stays, recorded in one step that can be undone.
TEST_P(ValidationWizardStoppedRun, KeepsItsFixesAsOneStep) {
  for (int i = 0; i < 6; ++i) AddWrongDirection(QStringLiteral("o%1").arg(i));  // 2..7
  const QByteArray before = AllGlyphs();
  const QByteArray fontBefore = H.FontBytes();
  TTestWizard wizard;
  // The sixth request stops the run, before glyph 5. Glyphs 0 and 1 are clean, which leaves 2, 3
  // and 4 repaired and three records in the step.
  wizard.StopAfter = 5;  // glyphs 0..4 of the fixing pass
  wizard.Raise = GetParam();
  Open(wizard);
  Run(wizard, true);
  EXPECT_EQ(wizard.PageControl1->currentWidget(), wizard.tsSettings) << "a stopped run shows no report";
  TbvcUndoRedoRepeatStreamer& store = H.Manager.UndoRedoRepeat();
  ASSERT_EQ(store.UndoCount(), 1);
  EXPECT_EQ(store.GetCurrentUndoName(), QStringLiteral("Font Validation"));
  EXPECT_EQ(Int32At(H.LastUndoItem(), 0), 3) << "glyphs 2, 3 and 4 were fixed";
  // Glyph 5 was not reached.
  TProblemReportBuilder builder;
  builder.FontContainer = &H.Doc();
  // Glyph 4 is the last one reached and glyph 5 the first one not reached, so the two checks pin
  // the stopping place from both sides.
  EXPECT_FALSE(builder.HasFixableIssuesOnLayer(H.Doc().Items(4)->Layers().FindByMaster(Regular)));
  EXPECT_TRUE(builder.HasFixableIssuesOnLayer(H.Doc().Items(5)->Layers().FindByMaster(Regular)));
  H.Manager.PerformUndo();
  EXPECT_TRUE(AllGlyphs() == before) << "undo gives the glyphs back";
  EXPECT_TRUE(H.FontBytes() == fontBefore) << "and the font as it was";
  // The undo took back the only step, so no second one was hidden beneath it.
  EXPECT_FALSE(store.CanUndo());
}

// Bool() gives false, the cancelled run, and true, the failing one, through GetParam() to Raise.
INSTANTIATE_TEST_SUITE_P(CancelledOrFailed, ValidationWizardStoppedRun, ::testing::Bool());

TEST_F(ValidationWizardTwoMastersTest, AGlyphWithKinkAndLayerFixesComesBackWhole) {
  // The panel's kink: node 3 of the second contour is smooth on both masters
  // and bends half-way; the first contour is there twice on both masters.
  TGlyphContainer* a = Add(QStringLiteral("a"), [](TOutlineElements& e, int aMaster) {
    AddRect(e, 100, 100, 300, 300);
    AddRect(e, 100, 100, 300, 300);
    // The handles around (0,0) lie on a straight line in both masters: (-100,0) and (100,0) in the
    // first, (0,-100) and (0,300) in the second. Half-way they are (-50,-50) and (50,150), so the
    // curve arrives along (50,50) and leaves along (50,150), which is a bend.
    if (aMaster == 0)
      AddQuadratic(e, {{0, -500}, {-200, -100}, {-100, 0, false}, {0, 0}, {100, 0, false}, {200, -100}});
    else
      AddQuadratic(e, {{400, 100}, {100, -200}, {0, -100, false}, {0, 0}, {0, 300, false}, {100, 400}});
  });
  AddDuplicate(QStringLiteral("d"));
  const QByteArray before = AllGlyphs();
  // Set before Open(), which copies it into the box; the ASSERT below makes sure that it arrived.
  AppSettings().TestInterpolationKinks = true;
  TValidationWizardForm wizard;
  Open(wizard);
  ASSERT_TRUE(wizard.cbInterpolationKinks->isChecked());
  Run(wizard, true);
  ASSERT_NE(AllGlyphs(), before);
  // Glyph a: one glyph record; glyph d: a layer record per master.
  const QByteArray item = H.LastUndoItem();
  // One record for "a" and two for "d", one for each of its masters. Although "a" has changes of
  // both sorts, it is saved just once, as a whole.
  EXPECT_EQ(Int32At(item, 0), 3);
  EXPECT_EQ(item.at(4), 1);
  EXPECT_EQ(Int32At(item, 5), a->GlyphIndex());
  // Compares only up to the first full stop, leaving the number of glyphs that still have problems
  // out of this test.
  EXPECT_EQ(wizard.lblValidationInfo->text().left(wizard.lblValidationInfo->text().indexOf(QLatin1Char('.'))),
            QStringLiteral("2 glyphs have been (partially) fixed"));
  H.Manager.PerformUndo();
  EXPECT_TRUE(AllGlyphs() == before) << "undo gives the glyphs back";
  // The redo runs between two undos, so the whole-glyph record must work in both directions for
  // the last comparison to hold.
  H.Manager.PerformRedo();
  H.Manager.PerformUndo();
  EXPECT_TRUE(AllGlyphs() == before) << "undo gives the glyphs back";
}

TEST_F(ValidationWizardTest, ProgressNamesTheGlyphAndItsShareOfTheRun) {
  // Eight glyphs: 12.5 points each, halves to the even neighbour.
  while (H.Doc().Count() < 8) AddDuplicate(QStringLiteral("g%1").arg(H.Doc().Count()));
  {
    QStringList seen;
    TTestWizard wizard;
    wizard.Progress = &seen;
    Open(wizard);
    Run(wizard, false);
    QStringList expected;
    const int percent[] = {0, 12, 25, 38, 50, 62, 75, 88};
    // Starts at 1: glyph 0 stands at 0 percent, which is no move and is not passed on. The steps
    // after it are 12 or 13 points, so none of them is held back.
    for (int i = 1; i < 8; ++i)
      expected << QStringLiteral("%1 Validating glyph with index %2 out of 8 glyphs").arg(percent[i]).arg(i);
    EXPECT_EQ(seen, expected);
  }
  while (H.Doc().Count() < 40) AddDuplicate(QStringLiteral("g%1").arg(H.Doc().Count()));
  // The run without fixing goes first and leaves the glyphs as they are for the fixing run.
  for (const bool fix : {false, true}) {
    QStringList seen;
    TTestWizard wizard;
    wizard.Progress = &seen;
    Open(wizard);
    Run(wizard, fix);
    QStringList expected;
    // Fixing: glyph i at round(i / 40 x 50), passed on every 4 glyphs
    // (5 points); then the report from 50. Without: round(i / 40 x 100),
    // every 2 glyphs.
    if (fix)
      for (int i = 4; i < 40; i += 4)
        expected << QStringLiteral("%1 Preparing glyph with index %2 out of 40 glyphs").arg(i * 5 / 4).arg(i);
    // The second pass reports from glyph 0, because its 50 is 5 points past the 45 of glyph 36,
    // the last one passed on before. The integer divisions are exact for the glyphs listed: 4
    // gives 55, and without fixing 2 gives 5.
    for (int i = fix ? 0 : 2; i < 40; i += fix ? 4 : 2)
      expected << QStringLiteral("%1 Validating glyph with index %2 out of 40 glyphs").arg(fix ? 50 + i * 5 / 4 : i * 5 / 2).arg(i);
    EXPECT_EQ(seen, expected) << fix;
  }
}

// The font manager opens the wizard through the window's dialogs.
class TWizardDialogs : public qmtest::TRecordingUIService, public TFontDialogsRequests {
 public:
  std::function<void(TValidationWizardForm&)> OnWizard;

 protected:
  // Called in place of showing the form, so the callback can press its buttons. With no callback
  // set it returns at once.
  void RunValidationWizard(TValidationWizardForm& aForm) override {
    if (OnWizard) OnWizard(aForm);
  }
};

TEST_F(ValidationWizardTest, TheManagerOpensTheWizardOnItsFont) {
  AddWrongDirection(QStringLiteral("o"));
  TWizardDialogs dialogs;
  H.Manager.SetUIService(&dialogs);
  bool shown = false;
  // The form arrives ready for use, and two clicks on Next then take it through the settings page
  // into a fixing run.
  dialogs.OnWizard = [&](TValidationWizardForm& aForm) {
    shown = true;
    EXPECT_EQ(aForm.TheFontManager, &H.Manager);
    EXPECT_EQ(aForm.TheFileName, H.Manager.Filename());
    EXPECT_EQ(aForm.PageControl1->currentWidget(), aForm.tsIntroduction) << "initialised";
    aForm.btnNext->click();
    aForm.cbFixDetectedProblems->setChecked(true);
    aForm.btnNext->click();
  };
  H.Manager.ShowProblemReport();
  EXPECT_TRUE(shown);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Font Validation"));
  // Not while another step is being written.
  shown = false;
  // Leaves a step open on purpose. The request must throw before the dialog is reached, which the
  // unchanged "shown" proves at the end.
  H.Manager.UndoBeginUpdate(QStringLiteral("Open step"));
  EXPECT_THROW(H.Manager.ShowProblemReport(), std::exception);
  // Closes the step opened above, so the manager is not torn down with it still open.
  H.Manager.EndUndoStep();
  EXPECT_FALSE(shown);
}

TEST_F(ValidationWizardTest, Screenshots) {
  AddWrongDirection(QStringLiteral("o"));
  AddDuplicate(QStringLiteral("d"));
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  // The scale goes into the picture names, so runs at different scales do not overwrite one
  // another's files.
  const QString suffix = scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
  TValidationWizardForm wizard;
  wizard.TheFontManager = &H.Manager;
  wizard.TheFileName = QStringLiteral("Sans.qmp");
  wizard.Initialize();
  wizard.show();
  const QString intro = qmtest::SaveScreenshot(&wizard, QStringLiteral("validationwizard-introduction-") + suffix);
  wizard.btnNext->click();
  const QString settings = qmtest::SaveScreenshot(&wizard, QStringLiteral("validationwizard-settings-") + suffix);
  Run(wizard, false);
  const QString report = qmtest::SaveScreenshot(&wizard, QStringLiteral("validationwizard-report-") + suffix);
  ASSERT_FALSE(intro.isEmpty());
  ASSERT_FALSE(settings.isEmpty());
  ASSERT_FALSE(report.isEmpty());
  // Different pictures show that the page on screen really changed, not just the wizard's current
  // page.
  EXPECT_NE(QImage(intro), QImage(settings));
  EXPECT_NE(QImage(settings), QImage(report));
  // The picture is measured in device pixels and the form in logical ones, hence the factor.
  EXPECT_EQ(QImage(report).size(), wizard.size() * wizard.devicePixelRatioF());
  // The rows are 17 + 3 pixels at 96 per inch; the icons come from the list
  // of the screen's density: 16 pixels below 125 %, 24 to 174 %.
  EXPECT_EQ(wizard.NodeHeight(), ScaleByPPI(17, FormPPI(&wizard)) + 3);
  // Checks a row as the tree lays it out, since NodeHeight() alone would not show that the tree
  // uses it.
  EXPECT_EQ(wizard.vstValidation->visualItemRect(wizard.vstValidation->topLevelItem(0)).height(), wizard.NodeHeight());
  ASSERT_NE(wizard.TreeIcons(), nullptr);
  const double ratio = wizard.devicePixelRatioF();
  // Ratio 1 takes the 16 pixel icons, 1.5 the 24 pixel ones, and from 1.75 up it is 32.
  EXPECT_EQ(wizard.TreeIcons()->Size(), ratio < 1.25 ? 16 : ratio < 1.75 ? 24 : 32) << ratio;
}

}  // namespace
}  // namespace qm
