// The validation panel over a real document and glyph window: which fixes it
// offers, its captions and hints, the jump to a problem and the saved report.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphtools/validation/problemreportunit.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/layertesthelpers.h"
#include "outline/outlinebase.h"
#include "overview/fontwindow.h"
#include "panels/frames.validation.h"
#include "support/actionharness.h"
#include "support/testsupport.h"
#include "uicommon/mainwindow.calls.h"
#include "variations/variations.masters.h"

using namespace qm;
using namespace qmtest;

namespace {

// Gives the font frame a main window to call without having one. Docking, closing and change
// notices are dropped, so nothing here tells the panel about an edit and the tests call SetState
// themselves afterwards.
class TValidationMainWindow : public IMainWindowCalls {
 public:
  void DockAsTabbedDoc(QWidget*) override {}
  void QueueDockPanelClose(QWidget*) override {}
  void ModelChanged(TModelChanges) override {}
};

// The settings the panel reads, restored after each test.
struct TSettingsGuard {
  // Has to stay the first member: the fields below are initialised in order of declaration and
  // read through it.
  TAppSettings& S = AppSettings();
  bool RealTime = S.EnableGlyphProblemDetection, Across = S.EditAcrossLayers;
  bool Intersections = S.ShowIntersections, Warnings = S.ShowWarningPoints, Rulers = S.ShowRulers;
  // A static limit outside the settings object, so it needs its own copy.
  int MaxPoints = TOutlineValidationLimits::MaxNumberOfPoints;
  // Puts back the values read when the guard was built, including after a failed ASSERT has ended
  // the test early.
  ~TSettingsGuard() {
    S.EnableGlyphProblemDetection = RealTime;
    S.EditAcrossLayers = Across;
    S.ShowIntersections = Intersections;
    S.ShowWarningPoints = Warnings;
    S.ShowRulers = Rulers;
    TOutlineValidationLimits::MaxNumberOfPoints = MaxPoints;
  }
};

// One master; glyph 12 "a" holds two copies of a square (element 0 and 1)
// and a contour whose point 5 lies on the line between its neighbours
// (element 2); glyph 13 "b" is clean.
class ValidationPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Held here until the font frame takes it over further down. Manager keeps the plain pointer,
    // which stays valid because the move passes on ownership and leaves the object where it is.
    auto manager = std::make_unique<TTrueTypeFontManager>();
    manager->SetUIService(&UI);
    Manager = manager.get();
    TFontContainer& font = Manager->FontContainer();
    font.GlobalMetrics().fUnitsPerEm = 1000;
    // Comes before the masters: Bold's position is a tuple with one value per axis, so its single
    // 1.0 needs this one axis.
    if (Masters() > 1) font.VariationAxes().AddVariationAxis();
    font.FontMasters().AddDefault()->SetName(QStringLiteral("Regular"));
    if (Masters() > 1) Bold = font.FontMasters().AppendNewMaster(TVarTuple{1.0}, false);
    if (Bold != nullptr) Bold->SetName(QStringLiteral("Bold"));
    CopyOutlineIssueSettingsFromApplication();
    font.BeginUpdate();
    while (font.Count() < 12) font.AddGlyph()->SetName(QStringLiteral("g%1").arg(font.Count() - 1));
    // Glyphs 0 to 11 are fillers, so this one gets index 12 and the next 13. Captions, report
    // lines and the proposed file name in the tests depend on that number.
    A = font.AddGlyph();
    A->SetName(QStringLiteral("a"));
    B = font.AddGlyph();
    B->SetName(QStringLiteral("b"));
    font.EndUpdate();
    Regular = font.FontMasters().DefaultMaster();
    // The shown position, as an opened font has it.
    font.LayerInstance().SetLayer(Regular);
    {
      TUpdate u(font);
      // The elements get indexes 0, 1 and 2 in the order they are added, and the expected report
      // lines name them by these. The second square is therefore "Element index 1", and in the
      // last contour point 5 at (700, 0) lies between (800, 0) and (600, 0).
      TOutlineElements& a = A->Layers().ForceMaster(Regular, false)->Outline().Elements();
      AddRect(a, 100, 100, 300, 300);
      AddRect(a, 100, 100, 300, 300);
      AddQuadratic(a, {{550, 100}, {600, 200}, {700, 250}, {800, 200}, {800, 0}, {700, 0}, {600, 0}});
      AddRect(B->Layers().ForceMaster(Regular, false)->Outline().Elements(), 100, 100, 300, 300);
      if (Bold != nullptr) {
        // Node 3 of a fourth contour is smooth on both masters and bends
        // half-way between them.
        TOutlineElements& bold = A->Layers().ForceMaster(Bold, false)->Outline().Elements();
        // The first three elements are the same as on Regular, so this layer has a duplicate and a
        // redundant point of its own to report.
        AddRect(bold, 100, 100, 300, 300);
        AddRect(bold, 100, 100, 300, 300);
        AddQuadratic(bold, {{550, 100}, {600, 200}, {700, 250}, {800, 200}, {800, 0}, {700, 0}, {600, 0}});
        // Around node 3 at (0, 0) the neighbours are (-100, 0) and (100, 0), a straight horizontal
        // run; on Bold they are (0, -100) and (0, 300), a straight vertical one. Half-way they
        // become (-50, -50) and (50, 150): the line arrives with slope 1 and leaves with slope 3,
        // which is the kink. With equal lengths on both sides of Bold's node it would stay
        // straight.
        AddQuadratic(a, {{0, -500}, {-200, -100}, {-100, 0, false}, {0, 0}, {100, 0, false}, {200, -100}});
        AddQuadratic(bold, {{400, 100}, {100, -200}, {0, -100, false}, {0, 0}, {0, 300, false}, {100, 400}});
        AddRect(B->Layers().ForceMaster(Bold, false)->Outline().Elements(), 100, 100, 300, 300);
      }
    }
    // Drops the undo steps of this setup, so a test that undoes two steps gets back exactly its
    // own two fixes.
    Manager->UndoRedoRepeat().Clear();
    Font = std::make_unique<TDockPanelFont>();
    // Main window and manager are both given to the frame before Initialize. From the next line on
    // the frame owns the manager, and with it the document.
    Font->Frame().SetMainWindow(&Main);
    Font->Frame().SetFontManager(std::move(manager));
    Font->Frame().Initialize();
    Panel.reset(TBVBaseFrame::Make<TFrameValidation>());
    Panel->resize(400, 500);
    // Shown at a fixed size, so the tree has real row positions for mouse clicks and screenshots.
    Panel->show();
  }
  // Each object goes before those it was given pointers to: the panel before the glyph window,
  // that window before the tabs, and the font window last because its frame owns the manager and
  // the document. Resetting a window that a test never opened does nothing.
  void TearDown() override {
    Panel.reset();
    Glyph.reset();
    Tabs.reset();
    Font.reset();
  }
  // Read by SetUp, which runs after construction, so an override in a derived fixture takes
  // effect. Called from a constructor it would not.
  virtual int Masters() const { return 1; }
  TGlyphLayerNew* LayerOf(TGlyphContainer* aGlyph) { return aGlyph->Layers().FindByLayer(Regular); }
  // Opens a glyph window on the Regular master and returns its frame. Layer and glyph are set
  // before Initialize, which also needs the tabs to exist. The reference is good until Glyph is
  // reset, in TearDown or by another call.
  TFrameGlyph& OpenGlyph(TGlyphContainer* aGlyph) {
    Tabs = std::make_unique<QTabWidget>();
    Tabs->addTab(new QWidget(), QStringLiteral("font"));
    Glyph = std::make_unique<TDockPanelGlyph>(&Font->Frame(), *Manager);
    TFrameGlyph& frame = Glyph->FrameGlyph();
    frame.UpdateLayer(Regular);
    frame.SetGlyphContainer(aGlyph);
    frame.Initialize(Tabs.get(), Tabs->widget(0), 0);
    Glyph->resize(800, 600);
    Glyph->show();
    Tabs->show();
    // Lets pending show and resize events run, so the paint box has its final size before a test
    // compares screen positions.
    QApplication::processEvents();
    return frame;
  }
  // Which of the six fixes are on, in toolbar order: 'D' directions,
  // 'U' duplicates, 'E' empty, 'R' redundant, 'X' extremes, 'K' knots.
  std::string Fixes() const {
    const std::pair<QAction*, char> fixes[] = {
        {Panel->acCorrectContourDirection, 'D'}, {Panel->acRemoveDuplicates, 'U'},  {Panel->acRemoveEmptyElements, 'E'},
        {Panel->acRemoveRedundantPoints, 'R'},   {Panel->acAddOnCurveExtremes, 'X'}, {Panel->acFixDuplicateKnots, 'K'}};
    std::string s;
    // One character per action, with a dash for a disabled one: duplicates and redundant points
    // alone give "-U-R--".
    for (const auto& [action, letter] : fixes) s += action->isEnabled() ? letter : '-';
    return s;
  }
  // Flattens the tree depth first with two spaces per level, so a point line at depth 3 starts
  // with six spaces. It walks items rather than visible rows, so collapsed branches are included.
  QStringList TreeLines() const {
    QStringList lines;
    // A std::function because the lambda has to call itself by name.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* aItem, int aDepth) {
      lines << QString(aDepth * 2, QLatin1Char(' ')) + aItem->text(0);
      for (int i = 0; i < aItem->childCount(); ++i) walk(aItem->child(i), aDepth + 1);
    };
    for (int i = 0; i < Panel->vstGlyphValidation->topLevelItemCount(); ++i)
      walk(Panel->vstGlyphValidation->topLevelItem(i), 0);
    return lines;
  }

  // First member, so it is built before the other members and destroyed after them: the settings
  // are saved before SetUp changes anything and restored once the windows are gone.
  TSettingsGuard Settings;
  TRecordingUIService UI;
  TValidationMainWindow Main;
  // Not owned here; the font window's frame owns it after SetUp, and it is gone once Font is
  // reset.
  TTrueTypeFontManager* Manager = nullptr;
  TGlyphContainer* A = nullptr;
  TGlyphContainer* B = nullptr;
  TFontMaster* Regular = nullptr;
  // Stays null with one master, and SetUp uses that to decide whether to add the second set of
  // outlines.
  TFontMaster* Bold = nullptr;
  std::unique_ptr<TDockPanelFont> Font;
  std::unique_ptr<QTabWidget> Tabs;
  std::unique_ptr<TDockPanelGlyph> Glyph;
  std::unique_ptr<TFrameValidation> Panel;
};

// Runs the same SetUp with one axis, a Bold master at 1.0 and a fourth contour on glyph "a" that
// kinks between the masters.
class ValidationPanelTwoMastersTest : public ValidationPanelTest {
 protected:
  int Masters() const override { return 2; }
};

}  // namespace

// Goes through what decides the enabled fixes: the problems found, the kind of layer shown, and
// the number of selected glyphs, which is the last argument of SetState.
TEST_F(ValidationPanelTest, FixesFollowTheMasterLayersIssuesAndASelectionOfSeveralGlyphs) {
  AppSettings().EnableGlyphProblemDetection = true;
  QString caption;
  // Connected before the first SetState, so the caption that call produces is caught.
  Panel->OnCaptionChanged = [&](const QString& aCaption) { caption = aCaption; };

  Panel->SetState(Manager, nullptr, A, LayerOf(A), 1);
  EXPECT_EQ(caption, QStringLiteral("Auto Validation (#12 a)"));
  EXPECT_EQ(Fixes(), "-U-R--");
  EXPECT_FALSE(Panel->acRefresh->isEnabled());
  EXPECT_TRUE(Panel->acSave->isEnabled());
  EXPECT_TRUE(Panel->acShowIntersecting->isEnabled());
  // The nesting is layer, glyph, kind of problem, single problem. Of the two equal squares just
  // the second is listed, so the count is 1.
  EXPECT_EQ(TreeLines(), QStringList({QStringLiteral("Active layer (Regular)"),
                                      QStringLiteral("  Simple glyph index: 12 - Name: a"),
                                      QStringLiteral("    Duplicate contours (1)"),
                                      QStringLiteral("      Element index 1"),
                                      QStringLiteral("    Redundant points (1)"),
                                      QStringLiteral("      Contour index 2; point index 5")}));

  // The same outline on a helper layer: reported, but nothing to fix there.
  TGlyphLayerNew* helper = A->Layers().AddHelper(Regular, QStringLiteral("Sketch"));
  {
    TUpdate u(Manager->FontContainer());
    TOutlineElements& h = helper->Outline().Elements();
    AddRect(h, 100, 100, 300, 300);
    AddRect(h, 100, 100, 300, 300);
  }
  Panel->SetState(Manager, nullptr, A, helper, 1);
  EXPECT_EQ(Fixes(), "------");
  // Follows the levels of the tree: layer, glyph, kind of problem. The duplicate is found, so the
  // dashes above come from the layer being a helper and not from an empty report.
  EXPECT_EQ(Panel->ProblemReport().Get(0)->Get(0)->Get(0)->DisplayString(), QStringLiteral("Duplicate contours (1)"));

  // A clean glyph alone offers nothing; three selected glyphs offer all six.
  Panel->SetState(Manager, nullptr, B, LayerOf(B), 1);
  EXPECT_EQ(Fixes(), "------");
  // The layer's line stays even with no problem below it.
  EXPECT_EQ(TreeLines(), QStringList({QStringLiteral("Active layer (Regular)")}));
  Panel->SetState(Manager, nullptr, B, LayerOf(B), 3);
  // With several glyphs selected, the fixes no longer depend on the report of the one shown, which
  // is empty here.
  EXPECT_EQ(Fixes(), "DUERXK");

  // No layer: everything that needs one is off and the report goes.
  Panel->SetState(Manager, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(caption, QStringLiteral("Validation"));
  EXPECT_EQ(Fixes(), "------");
  EXPECT_FALSE(Panel->acShowIntersecting->isEnabled());
  EXPECT_FALSE(Panel->acSave->isEnabled());
  EXPECT_EQ(Panel->vstGlyphValidation->topLevelItemCount(), 0);
  EXPECT_EQ(Panel->EmptyTreeText(), QString());
}

TEST_F(ValidationPanelTest, AFixRunsOnTheManagersSelectionAndUndoes) {
  AppSettings().EnableGlyphProblemDetection = true;
  // The fix works on the manager's selection, while SetState decides what the panel shows and
  // enables. Both have to name the same layer for the counts below to hold.
  Manager->SetSelectedGlyphLayer(A->Layers().ForceMaster(Regular, false));
  Panel->SetState(Manager, nullptr, A, LayerOf(A), 1);
  ASSERT_TRUE(Panel->acRemoveDuplicates->isEnabled());
  Panel->acRemoveDuplicates->trigger();
  EXPECT_EQ(LayerOf(A)->Outline().Elements().Count(), 2);
  // The document's change brings the next state: the duplicate is gone.
  Panel->SetState(Manager, nullptr, A, LayerOf(A), 1);
  EXPECT_EQ(Fixes(), "---R--");
  Panel->acRemoveRedundantPoints->trigger();
  // One square with 4 points, and the 7-point contour less its redundant one.
  EXPECT_EQ(LayerOf(A)->Outline().NumberOfPoints(), 4 + 6);
  Panel->SetState(Manager, nullptr, A, LayerOf(A), 1);
  EXPECT_EQ(Fixes(), "------");
  // Each of the two fixes is one undo step, so two steps restore both squares and the removed
  // point: 3 elements and 15 points.
  Manager->PerformUndo(2);
  EXPECT_EQ(LayerOf(A)->Outline().Elements().Count(), 3);
  EXPECT_EQ(LayerOf(A)->Outline().NumberOfPoints(), 4 + 4 + 7);
}

TEST_F(ValidationPanelTest, WhileAFontWideRunChangesLayersNothingIsReadOrFixed) {
  AppSettings().EnableGlyphProblemDetection = true;
  Manager->FontContainer().BeginMutation();
  // Three selected glyphs would normally turn on the six fixes, so the dashes below show that the
  // running mutation outweighs the selection.
  Panel->SetState(Manager, nullptr, A, LayerOf(A), 3);
  EXPECT_FALSE(Panel->Validated());
  EXPECT_EQ(Panel->ProblemReport().Count(), 0);
  EXPECT_EQ(Fixes(), "------");
  EXPECT_FALSE(Panel->acRefresh->isEnabled());
  Manager->FontContainer().EndMutation();
  // The same arguments as before: with the mutation ended, this call validates and offers the
  // fixes.
  Panel->SetState(Manager, nullptr, A, LayerOf(A), 3);
  EXPECT_TRUE(Panel->Validated());
  EXPECT_EQ(Fixes(), "DUERXK");
}

TEST_F(ValidationPanelTest, CaptionsAndTheTextOfTheEmptyTree) {
  QString caption;
  Panel->OnCaptionChanged = [&](const QString& aCaption) { caption = aCaption; };
  AppSettings().EnableGlyphProblemDetection = false;
  Panel->SetState(Manager, nullptr, A, LayerOf(A), 1);
  EXPECT_EQ(caption, QStringLiteral("Manual Validation (#12 a)"));
  EXPECT_TRUE(Panel->acRefresh->isEnabled());
  EXPECT_FALSE(Panel->acRealTime->isChecked());
  EXPECT_EQ(Panel->EmptyTreeText(), QStringLiteral("Click Auto or Refresh."));
  EXPECT_EQ(Panel->vstGlyphValidation->topLevelItemCount(), 0);
  EXPECT_FALSE(Panel->acSave->isEnabled());
  // Manual mode keeps the fixes off until several glyphs are selected.
  EXPECT_EQ(Fixes(), "------");

  Panel->acRefresh->trigger();
  EXPECT_EQ(caption, QStringLiteral("Manual Validation (#12 a)"));
  EXPECT_TRUE(Panel->Validated());
  EXPECT_EQ(Panel->EmptyTreeText(), QString());
  // As many lines as the automatic report of this glyph has; manual mode changes when the check
  // runs, not what it finds.
  EXPECT_EQ(TreeLines().size(), 6);
  EXPECT_EQ(Panel->FileName(), QStringLiteral("Validation_Report_GlyphIndex_12.txt"));

  // A new glyph in the document drops the manual report: its nodes may
  // name what is gone.
  {
    TUpdate u(Manager->FontContainer());
    Manager->FontContainer().AddGlyph()->SetName(QStringLiteral("c"));
  }
  // Glyph and layer are the same as before, so it is the changed document that makes the panel
  // drop its report.
  Panel->SetState(Manager, nullptr, A, LayerOf(A), 1);
  EXPECT_FALSE(Panel->Validated());
  EXPECT_EQ(Panel->EmptyTreeText(), QStringLiteral("Click Auto or Refresh."));

  // Real time again, through the panel's own switch.
  int repaints = 0;
  Panel->OnUpdateAllGlyphForms = [&] { ++repaints; };
  // The switch writes the application setting, asks once for the glyph windows to repaint and
  // updates the caption, with no SetState in between.
  Panel->acRealTime->trigger();
  EXPECT_TRUE(AppSettings().EnableGlyphProblemDetection);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(caption, QStringLiteral("Auto Validation (#12 a)"));
  EXPECT_FALSE(Panel->acRefresh->isEnabled());

  // The whole glyph of a clean glyph: built, and empty.
  AppSettings().EditAcrossLayers = true;
  // With editing across layers on, a glyph without problems leaves the report with no nodes at
  // all, and the tree shows its message instead.
  Panel->SetState(Manager, nullptr, B, LayerOf(B), 1);
  EXPECT_EQ(Panel->ProblemReport().Count(), 0);
  EXPECT_EQ(Panel->EmptyTreeText(), QStringLiteral("No problems detected."));
  EXPECT_FALSE(Panel->acSave->isEnabled());
  // The active layer alone always has its node.
  AppSettings().EditAcrossLayers = false;
  Panel->SetState(Manager, nullptr, B, LayerOf(B), 1);
  EXPECT_EQ(TreeLines(), QStringList({QStringLiteral("Active layer (Regular)")}));

  // Too many points to check: skipped, the report left as it was, Refresh on.
  TOutlineValidationLimits::MaxNumberOfPoints = 10;
  // Glyph "a" has 4 + 4 + 7 = 15 points, above the limit of 10.
  Panel->SetState(Manager, nullptr, A, LayerOf(A), 1);
  EXPECT_EQ(caption, QStringLiteral("Validation Skipped (too complex) (#12 a)"));
  EXPECT_TRUE(Panel->acRefresh->isEnabled());
  // This is still the report of "b" from the step before. The fixes are off as well, although "a"
  // has problems they could repair.
  EXPECT_EQ(TreeLines(), QStringList({QStringLiteral("Active layer (Regular)")}));
  EXPECT_EQ(Fixes(), "------");
}

TEST_F(ValidationPanelTest, DoubleClickOnAPointLineZoomsToFiveAndCentresThePoint) {
  AppSettings().EnableGlyphProblemDetection = true;
  // The centre is then the paint box's.
  AppSettings().ShowRulers = false;
  TFrameGlyph& frame = OpenGlyph(A);
  Panel->SetState(Manager, &frame, A, LayerOf(A), 1);
  // Down the tree: active layer, glyph, second kind of problem (redundant points), its one line.
  // The text is checked next, so a changed order fails there and not in the click.
  QTreeWidgetItem* line = Panel->vstGlyphValidation->topLevelItem(0)->child(0)->child(1)->child(0);
  ASSERT_EQ(line->text(0), QStringLiteral("Contour index 2; point index 5"));
  // The click goes to viewport coordinates, so the line has to be in view before its rectangle is
  // taken.
  Panel->vstGlyphValidation->scrollToItem(line);
  const QRect rect = Panel->vstGlyphValidation->visualItemRect(line);
  // A press selects the line, the second click of the pair opens it.
  QTest::mouseClick(Panel->vstGlyphValidation->viewport(), Qt::LeftButton, {}, rect.center());
  QTest::mouseDClick(Panel->vstGlyphValidation->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_DOUBLE_EQ(frame.ActualZoomFactor(), 5.0);
  // The selection is read from the layer that the glyph window has active, which shows that the
  // double-click reached the editor.
  const TPointSelection& points = frame.ControllerGlyph().ActiveLayer()->Selection().PointSelection();
  ASSERT_EQ(points.Count(), 1);
  EXPECT_TRUE(points.PointSelectionExists(2, 5));
  EXPECT_EQ(frame.ControllerGlyph().NumberOfSelectedPoints(), 1);
  // The point (700, 0) stands in the middle of the paint box.
  EXPECT_NEAR(frame.FontToScreenX(700), frame.GetPaintBoxWidth() / 2.0, 1.0);
  // Both axes allow one pixel of difference, since the middle of the box and the scroll position
  // may be rounded.
  EXPECT_NEAR(frame.FontToScreenY(0), frame.GetPaintBoxHeight() / 2.0, 1.0);

  // An element line selects the contour instead.
  QTreeWidgetItem* element = Panel->vstGlyphValidation->topLevelItem(0)->child(0)->child(0)->child(0);
  ASSERT_EQ(element->text(0), QStringLiteral("Element index 1"));
  // Called directly, as the mouse route is covered above. The selected point must give way to the
  // contour, so both counts are checked.
  Panel->ShowItem(element);
  EXPECT_EQ(frame.ControllerGlyph().NumberOfSelectedPoints(), 0);
  EXPECT_EQ(frame.ControllerGlyph().NumberOfSelectedElements(), 1);

  // Outside a glyph window a double-click does nothing.
  Panel->SetState(Manager, nullptr, A, LayerOf(A), 1);
  // Set away from 5 first; otherwise an unwanted jump would leave the zoom as it was and go
  // unnoticed.
  frame.SetActualZoomFactor(1, true);
  Panel->ShowItem(Panel->vstGlyphValidation->topLevelItem(0)->child(0)->child(1)->child(0));
  EXPECT_DOUBLE_EQ(frame.ActualZoomFactor(), 1.0);
}

TEST_F(ValidationPanelTest, TheSavedReportIsUtf16WithBomCrLfAndTwoSpacesPerLevel) {
  AppSettings().EnableGlyphProblemDetection = true;
  // Makes the report start at the glyph, so the saved text has no "Active layer" line and its
  // first line is not indented.
  AppSettings().EditAcrossLayers = true;
  Panel->SetState(Manager, nullptr, A, LayerOf(A), 1);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("report.txt"));
  QString proposed;
  // Takes the place of the file dialog: it records the name the panel proposes and answers with a
  // path in the temporary folder.
  Panel->ChooseSaveFile = [&](const QString& aName) {
    proposed = aName;
    return path;
  };
  ASSERT_TRUE(Panel->acSave->isEnabled());
  Panel->acSave->trigger();
  EXPECT_EQ(proposed, QStringLiteral("Validation_Report_GlyphIndex_12.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const QString expected = QStringLiteral(
      "Simple glyph index: 12 - Name: a\r\n"
      "  Duplicate contours (1)\r\n"
      "    Element index 1\r\n"
      "  Redundant points (1)\r\n"
      "    Contour index 2; point index 5\r\n");
  // Two bytes of BOM and two for each character. Checked first, so the fixed offsets below are
  // known to lie inside the data.
  ASSERT_EQ(bytes.size(), 2 + 2 * expected.size());
  // BOM, then "Si" little-endian, and the first line's CR LF.
  EXPECT_EQ(bytes.left(6), QByteArray::fromHex("fffe53006900"));
  // The first line has 32 characters, so its CR LF starts at byte 2 + 64 = 66.
  EXPECT_EQ(bytes.mid(2 + 2 * 32, 4), QByteArray::fromHex("0d000a00"));
  QStringDecoder decode(QStringDecoder::Utf16LE);
  // The BOM is cut off by hand, leaving just the text to compare.
  EXPECT_EQ(QString(decode(bytes.mid(2))), expected);

  // A cancelled dialog writes nothing; an unwritable path reports its place.
  QFile::remove(path);
  // An empty name means the user cancelled. The file of the first save was removed above, or its
  // presence would hide whether anything was written.
  Panel->ChooseSaveFile = [](const QString&) { return QString(); };
  Panel->acSave->trigger();
  EXPECT_FALSE(QFile::exists(path));
  QString error;
  Panel->OnError = [&](const QString& aMessage) { error = aMessage; };
  // The folder "missing" does not exist in the new temporary directory, so the file can't be
  // created.
  const QString bad = dir.filePath(QStringLiteral("missing/report.txt"));
  Panel->ChooseSaveFile = [&](const QString&) { return bad; };
  Panel->acSave->trigger();
  // Just the beginning with the path is compared; the rest of the message is left open.
  EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write \"%1\"").arg(bad))) << error.toStdString();
}

// Covers lines that move the glyph window to another position in the design space: a kink to the
// point between two masters, and a layer's own problem to that layer's master.
TEST_F(ValidationPanelTwoMastersTest, AKinkLineShowsTheGlyphHalfWayBetweenItsMasters) {
  AppSettings().EnableGlyphProblemDetection = true;
  AppSettings().ShowRulers = false;
  TFrameGlyph& frame = OpenGlyph(A);
  Panel->SetState(Manager, &frame, A, LayerOf(A), 1);
  ASSERT_GE(TreeLines().size(), 4);
  // Interpolation problems come before those of the layer. The last number pair is the fourth
  // contour and its node at (0, 0).
  EXPECT_EQ(TreeLines().mid(0, 4), QStringList({QStringLiteral("Interpolation"), QStringLiteral("  Kinks (1)"),
                                                QStringLiteral("    Regular <-> Bold (1)"),
                                                QStringLiteral("      Contour index 3; point index 3")}));
  QTreeWidgetItem* line = Panel->vstGlyphValidation->topLevelItem(0)->child(0)->child(0)->child(0);
  Panel->ShowItem(line);
  const TBaseLayer* shown = frame.ControllerGlyph().BaseLayerInstance().Layer();
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->GetTuple().Count(), 1);
  // Regular is at 0 and Bold at 1.0 on the single axis, so half-way is 0.5, where the bend at the
  // node is visible.
  EXPECT_DOUBLE_EQ(shown->GetTuple()[0], 0.5);
  EXPECT_DOUBLE_EQ(frame.ActualZoomFactor(), 5.0);
  EXPECT_TRUE(frame.ControllerGlyph().ActiveLayer()->Selection().PointSelection().PointSelectionExists(3, 3));

  // A group line of the Bold layer's own checks moves the window to Bold.
  AppSettings().EditAcrossLayers = true;
  // The tree now starts with the glyph and has its layers one level below, so Bold is looked up by
  // name instead of by position.
  Panel->SetState(Manager, &frame, A, LayerOf(A), 1);
  QTreeWidgetItem* bold = nullptr;
  QTreeWidgetItem* glyph = Panel->vstGlyphValidation->topLevelItem(0);
  for (int i = 0; i < glyph->childCount(); ++i)
    if (glyph->child(i)->text(0) == QStringLiteral("Bold")) bold = glyph->child(i);
  ASSERT_NE(bold, nullptr) << TreeLines().join(QLatin1Char('\n')).toStdString();
  // The first line of Bold's first group, its duplicate square. The window has to leave the
  // half-way position for the Bold master and select that one element.
  Panel->ShowItem(bold->child(0)->child(0));
  EXPECT_EQ(frame.ControllerGlyph().BaseLayerInstance().Layer(), Bold);
  EXPECT_EQ(frame.ControllerGlyph().NumberOfSelectedElements(), 1);
}

TEST_F(ValidationPanelTest, Screenshots) {
  // The scale becomes part of the file names, so pictures taken at different scales don't
  // overwrite each other.
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  const QString name = scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
  AppSettings().EnableGlyphProblemDetection = false;
  Panel->SetState(Manager, nullptr, A, LayerOf(A), 1);
  const QString hint = SaveScreenshot(Panel.get(), QStringLiteral("validation-hint-") + name);
  Panel->acRefresh->trigger();
  const QString report = SaveScreenshot(Panel.get(), QStringLiteral("validation-report-") + name);
  // An empty name would mean there is no picture to load for the comparisons below.
  ASSERT_FALSE(hint.isEmpty());
  ASSERT_FALSE(report.isEmpty());
  // The report's lines make the second picture differ from the first.
  EXPECT_NE(QImage(hint), QImage(report));
  // The picture is in device pixels: a panel of 400 by 500 at a ratio of 2 gives 800 by 1000.
  EXPECT_EQ(QImage(report).size(), Panel->size() * Panel->devicePixelRatioF());
}
