// The font properties panel in the main window: the focus commit of its
// fields (Tab, Enter, Escape, unchanged values, a document change while a
// field is edited), its caption, and refilling on another font tab.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

#include "app/apptest.h"
#include "app/mainform.commands.h"
#include "app/mainform.h"
#include "app/panelwindowtest.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "outline/glyphlayers.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "uicommon/combineddisplay.h"
#include "panels/frames.fontproperties.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"
#include "variations/variations.instances.h"

namespace qm {
namespace {

// DejaVu Sans open, the panel docked beside the tabs.
struct FontPropertiesPanel : qmtest::TPanelWindowTest {
  void SetUp() override {
    StartSettings();
    if (!QFileInfo::exists(qmtest::kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    OpenWindow(qmtest::kDejaVu, 1200, 900, QStringLiteral("dpFontProperties"));
  }
  TTrueTypeFontManager& Manager() const { return *Form->ActiveFontPanel()->Frame().FontManager(); }
  TGlobalMetrics& Metrics() const { return Manager().FontContainer().GlobalMetrics(); }
  int Undos() const { return Manager().UndoRedoRepeat().UndoCount(); }
  TFontPropertiesFrame& P() const { return *Form->CommandState().FontProperties; }
  void Type(QLineEdit* aField, const QString& aText) {
    Focus(aField);
    aField->selectAll();
    QTest::keyClicks(aField, aText);
  }
};

TEST_F(FontPropertiesPanel, TheFamilyNameCommitsOnceOnTabAndEnterAndNotOnEscape) {
  QLineEdit* family = P().edFontPreferredFamily;
  QLineEdit* other = P().edFontDesigner;
  EXPECT_EQ(family->text(), QStringLiteral("DejaVu Sans"));
  const int before = Undos();
  // Tab: one step, the field shows the stored value.
  Type(family, QStringLiteral("Probe Sans"));
  QTest::keyClick(family, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_NE(QApplication::focusWidget(), family);
  EXPECT_EQ(Undos(), before + 1);
  EXPECT_EQ(Metrics().fFontName.DefaultName(), QStringLiteral("Probe Sans"));
  EXPECT_EQ(family->text(), QStringLiteral("Probe Sans"));
  // Enter: one step, the focus stays.
  Type(family, QStringLiteral("Probe Two"));
  QTest::keyClick(family, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(Undos(), before + 2);
  EXPECT_EQ(QApplication::focusWidget(), family);
  EXPECT_EQ(Metrics().fFontName.DefaultName(), QStringLiteral("Probe Two"));
  Focus(other);
  EXPECT_EQ(Undos(), before + 2) << "leaving after Enter sends the same value";
  // Escape: the stored value again, nothing sent.
  Type(family, QStringLiteral("Junk"));
  QTest::keyClick(family, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_EQ(family->text(), QStringLiteral("Probe Two"));
  Focus(other);
  EXPECT_EQ(Undos(), before + 2);
  // The same value typed again: no step.
  Type(family, QStringLiteral("Probe Two"));
  Focus(other);
  EXPECT_EQ(Undos(), before + 2);
  // An undo while the field is edited drops the typed text.
  Type(family, QStringLiteral("Lost"));
  Manager().PerformUndo();
  QApplication::processEvents();
  Focus(other);
  EXPECT_EQ(Metrics().fFontName.DefaultName(), QStringLiteral("Probe Sans"));
  EXPECT_EQ(family->text(), QStringLiteral("Probe Sans"));
  EXPECT_EQ(Undos(), before + 1);
}

// While a field has the focus the editing keys work on its text: the font's
// glyph selection, clipboard of glyphs and undo store stay as they were.
TEST_F(FontPropertiesPanel, TheEditingKeysActOnTheFocusedFieldNotOnTheFont) {
  QLineEdit* field = P().edFontDesigner;
  TSelectedGlyphList& glyphs = Manager().SelectedGlyphList();
  glyphs.Clear();
  glyphs.SetSelected(3, true);
  // The grid shows it: a refresh after the undo below keeps the grid's selection.
  Form->ActiveFontPanel()->Frame().ShowManagerSelection();
  // A step to undo and one to redo.
  TGlyphContainer* glyph = Manager().FontContainer().Items(4);
  Manager().LayerState(glyph->Layers().DefaultMaster(), false);
  Manager().LayerState(glyph->Layers().DefaultMaster(), true);
  Manager().PerformUndo();
  const int before = Undos();
  const int redos = Manager().UndoRedoRepeat().RedoCount();
  Type(field, QStringLiteral("Probe"));
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(field->selectedText(), QStringLiteral("Probe"));
  QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Probe"));
  QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(field->text(), QString());
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(field->text(), QStringLiteral("ProbeProbe"));
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field->text(), QStringLiteral("Probe"));
  QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(field->text(), QStringLiteral("ProbeProbe"));
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(field->text(), QStringLiteral("ProbeProbe")) << "nothing left to redo";
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), field);
  EXPECT_EQ(glyphs.Count(), 1) << "Select All of the font did not run";
  EXPECT_TRUE(glyphs.GetSelected(3));
  EXPECT_EQ(Undos(), before) << "the font's undo and redo did not run";
  EXPECT_EQ(Manager().UndoRedoRepeat().RedoCount(), redos);
  // Away from the field the keys are the window's again.
  Focus(&Form->ActiveFontPanel()->Frame().Grid());
  QTest::keyClick(&Form->ActiveFontPanel()->Frame().Grid(), Qt::Key_A, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(glyphs.Count(), Manager().FontContainer().Count());
}

// A caret slope is kept as rise and run: typing the angle a master shows
// records no step; another angle records one, and typing it again none.
TEST_F(FontPropertiesPanel, TypingTheShownCaretSlopeRecordsNoStep) {
  P().pcFontProperties->setCurrentWidget(P().sbMasters->parentWidget());
  QApplication::processEvents();
  for (QLineEdit* field : {P().edMasterCaretSlope, P().edMasterVertCaretSlope}) {
    SCOPED_TRACE(field->objectName().toStdString());
    ASSERT_TRUE(field->isEnabled());
    const QString shown = field->text();
    const int before = Undos();
    Type(field, shown);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Undos(), before) << "typed " << shown.toStdString();
    Type(field, QStringLiteral("12"));
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Undos(), before + 1);
    const QString now = field->text();
    Type(field, now);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Undos(), before + 1) << "typed " << now.toStdString();
  }
}

TEST_F(FontPropertiesPanel, ANumberBoxHoldingNoNumberCommitsNothingATypedNumberCommits) {
  QLineEdit* major = P().edFontRevisionMajor;
  QLineEdit* other = P().edFontDesigner;
  const int before = Undos();
  Focus(major);
  major->clear();
  Focus(other);
  EXPECT_EQ(Undos(), before);
  Type(major, QStringLiteral("7"));
  Focus(other);
  EXPECT_EQ(Undos(), before + 1);
  EXPECT_EQ(Metrics().fFontRevision.Major, 7);
  // A box showing differing values, left untouched: nothing; typed: the number.
  QLineEdit* units = P().edFontUnitsPerEm;
  TCombinedInteger mixed;
  mixed.Add(1000);
  mixed.Add(2048);
  ShowCombinedIntegerNumberBox(units, mixed);
  ASSERT_EQ(units->placeholderText(), QStringLiteral("Multiple"));
  Focus(units);
  Focus(other);
  EXPECT_EQ(Undos(), before + 1);
  EXPECT_EQ(Metrics().fUnitsPerEm, 2048);
  ShowCombinedIntegerNumberBox(units, mixed);
  Type(units, QStringLiteral("1000"));
  Focus(other);
  EXPECT_EQ(Undos(), before + 2);
  EXPECT_EQ(Metrics().fUnitsPerEm, 1000);
}

TEST_F(FontPropertiesPanel, TheDockShowsTheActiveFontAndFollowsTheTabs) {
  QDockWidget* dock = Form->Panel(QStringLiteral("dpFontProperties"));
  EXPECT_EQ(dock->windowTitle(), QStringLiteral("Font Properties - DejaVuSans.ttf"));
  EXPECT_EQ(P().edFontPreferredFamily->text(), QStringLiteral("DejaVu Sans"));
  const QStringList undoItems = Form->UndoMenuItems(false);
  Type(P().edFontPreferredFamily, QStringLiteral("Probe Sans"));
  QTest::keyClick(P().edFontPreferredFamily, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(Form->UndoMenuItems(false).size(), undoItems.size() + 1);
  if (!QFileInfo::exists(qmtest::kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
  TDockPanelFont* first = Form->ActiveFontPanel();
  ASSERT_TRUE(Form->OpenFontFile(qmtest::kNoto, -1));
  QApplication::processEvents();
  EXPECT_EQ(P().edFontPreferredFamily->text(), QStringLiteral("Noto Sans"));
  EXPECT_EQ(dock->windowTitle(), QStringLiteral("Font Properties - NotoSans-Regular.ttf"));
  Form->Tabs().setCurrentWidget(first);
  QApplication::processEvents();
  EXPECT_EQ(P().edFontPreferredFamily->text(), QStringLiteral("Probe Sans"));
  EXPECT_EQ(dock->windowTitle(), QStringLiteral("Font Properties - DejaVuSans.ttf"));
}


TEST_F(FontPropertiesPanel, AVariableFontsAxesFillTheAxesPageAndAnAddedAxisIsOneUndoItem) {
  const QString path = qmtest::TestOutputPath(QStringLiteral("panel_masters.ttf"));
  QProcess::execute(qmtest::kPython, {qmtest::FixturePath(QStringLiteral("make_two_master_font.py")), path});
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "the two-master fixture needs python3-fonttools";
  ASSERT_TRUE(Form->OpenFontFile(path, -1));
  QApplication::processEvents();
  EXPECT_EQ(P().pcFontProperties->tabText(1), QStringLiteral("1 Axis"));
  const QAbstractItemModel* axes = P().vstAxes->model();
  ASSERT_EQ(axes->rowCount(), 1);
  EXPECT_EQ(axes->index(0, 1).data().toString(), QStringLiteral("wght"));
  EXPECT_EQ(axes->index(0, 6).data().toString(), QStringLiteral("700"));
  // An axis added from the page is one item in the Edit menu's undo list.
  const QStringList undoItems = Form->UndoMenuItems(false);
  P().acAxisAdd[1]->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Form->UndoMenuItems(false).size(), undoItems.size() + 1);
  EXPECT_EQ(P().pcFontProperties->tabText(1), QStringLiteral("2 Axes")) << "the panel follows the change";
  // Back on DejaVu Sans: no axes.
  Form->Tabs().setCurrentIndex(0);
  QApplication::processEvents();
  EXPECT_EQ(P().pcFontProperties->tabText(1), QStringLiteral("0 Axes"));
}

// The two-master font in the real program: the Masters page lists both masters, a Latin zone detection from the
// Detect submenu is one undo item that brings the zones back, and a double click on an instance moves the font
// window to the master there, or to the instance's location between the masters.
TEST_F(FontPropertiesPanel, TheMastersPageDetectsZonesInOneStepAndInstancesMoveTheWindow) {
  const QString path = qmtest::TestOutputPath(QStringLiteral("panel_masters_zones.ttf"));
  QProcess::execute(qmtest::kPython, {qmtest::FixturePath(QStringLiteral("make_two_master_font.py")), path});
  if (!QFileInfo::exists(path)) GTEST_SKIP() << "the two-master fixture needs python3-fonttools";
  ASSERT_TRUE(Form->OpenFontFile(path, -1));
  QApplication::processEvents();
  TFontContainer& font = Manager().FontContainer();
  const QAbstractItemModel* masters = P().vstMasters->model();
  ASSERT_EQ(masters->rowCount(), 2);
  QStringList names;
  for (int row = 0; row < 2; ++row) names << masters->index(row, 1).data().toString() + QLatin1Char('@') +
                                               masters->index(row, 2).data().toString();
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("Bold@700"), QStringLiteral("Regular@400")}));

  const QByteArray before = qmtest::FontBlockBytes(font);
  const QStringList undoItems = Form->UndoMenuItems(false);
  emit P().miAlignmentDetect->aboutToShow();
  QAction* latin = nullptr;
  for (QAction* item : P().miAlignmentDetect->actions())
    if (item->text() == QStringLiteral("Latin (latn)")) latin = item;
  ASSERT_NE(latin, nullptr);
  latin->trigger();
  QApplication::processEvents();
  ASSERT_EQ(Form->UndoMenuItems(false).size(), undoItems.size() + 1);
  EXPECT_NE(qmtest::FontBlockBytes(font), before) << "detection changed the zones";
  Manager().PerformUndo();
  QApplication::processEvents();
  EXPECT_TRUE(qmtest::FontBlockBytes(font) == before) << "undo brings the zones back";

  // Instances: "Bold" sits on the Bold master; one at 550 lies between the masters.
  font.BeginUpdate();
  TVarInstance* between = font.VarInstances().AddInstance();
  between->StyleName.SetDefaultName(QStringLiteral("Medium"));
  between->Coordinates.Clear();
  between->Coordinates.Add(550.0f);
  font.EndUpdate(false);
  Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  QTreeView* list = P().vstInstances;
  for (QWidget* page = list; page != nullptr; page = page->parentWidget())
    if (const int tab = P().pcFontProperties->indexOf(page); tab >= 0) P().pcFontProperties->setCurrentIndex(tab);
  QApplication::processEvents();
  ASSERT_TRUE(list->isVisible());
  auto doubleClick = [&](const QString& aStyle) {
    for (int row = 0; row < list->model()->rowCount(); ++row)
      if (list->model()->index(row, 1).data().toString() == aStyle) {
        const QRect cell = list->visualRect(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
        return true;
      }
    return false;
  };
  TFontMaster* bold = nullptr;
  for (int i = 0; i < font.FontMasters().Count(); ++i)
    if (!font.FontMasters().Items(i)->IsDefault()) bold = font.FontMasters().Items(i);
  ASSERT_NE(bold, nullptr);
  ASSERT_TRUE(doubleClick(QStringLiteral("Bold")));
  EXPECT_EQ(font.LayerInstance().Layer(), bold);
  ASSERT_TRUE(doubleClick(QStringLiteral("Medium")));
  TBaseLayer* shown = font.LayerInstance().Layer();
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, bold);
  TVarCoordinates at;
  font.VariationAxes().SetCoordinates(at, shown->GetTuple(), false);
  ASSERT_EQ(at.Count(), 1);
  EXPECT_NEAR(at.Items(0), 550.0, 0.01);
}

}  // namespace
}  // namespace qm
