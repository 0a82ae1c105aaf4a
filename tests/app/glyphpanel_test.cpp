// The glyph properties panel in the real main window: what its fields
// commit when the focus leaves them (a taken or empty name stored unique, a
// smart layer's unchanged value nothing), the generate button on .notdef,
// a selection of two glyphs in the overview, and the panel's pictures. Each
// edit is one step whose undo gives the document's bytes back.
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QColorDialog>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

#include "app/apptest.h"
#include "app/mainform.h"
#include "app/panelwindowtest.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/tagsettings.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "foundation/utils.numbers.h"
#include "overview/fontwindow.h"
#include "overview/categories/categories.resultset.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "panels/glyphpropertiesframe.h"
#include "support/fontdatasuite.h"
#include "support/fontfiles.h"
#include "support/testsupport.h"
#include "variations/variations.locations.h"
#include "variations/variations.masters.h"

namespace qm {
namespace {

using qmtest::kDejaVu;
using qmtest::kNoto;

// 2026-01-01 12:00, the stamp of every glyph and every edit.
constexpr TDateTime kEditTime = 46023.5;

struct GlyphPanelWindow : qmtest::TPanelWindowTest {
  void SetUp() override {
    StartSettings();
    CurrentCodePointNotation = cpnHexadecimalDollar;
    if (!QFileInfo::exists(FontPath())) GTEST_SKIP() << FontPath() << " is not installed";
    OpenWindow(FontPath(), 1100, 800);
    if (HasFatalFailure()) return;
    Manager().SetClock([] { return kEditTime; });
    for (int32_t i = 0; i < Font().Count(); ++i) Font().Items(i)->SetLastChange(kEditTime);
    Manager().UndoRedoRepeat().Clear();
    Form->Panel(QStringLiteral("dpGlyphProperties"))->show();
  }
  virtual QString FontPath() const { return kDejaVu; }
  TFrameFont& Frame() const { return Form->ActiveFontPanel()->Frame(); }
  TTrueTypeFontManager& Manager() const { return *Frame().FontManager(); }
  TFontContainer& Font() const { return Manager().FontContainer(); }
  int Undos() const { return Manager().UndoRedoRepeat().UndoCount(); }
  TGlyphPropertiesFrame& Props() const { return Form->GlyphPropertiesFrame1(); }
  TGlyphContainer* Glyph(const char* aName) const {
    TGlyphContainer* glyph = nullptr;
    Font().GlyphByName(QString::fromLatin1(aName), glyph);
    return glyph;
  }
  // The glyphs selected in the overview, the panels told.
  void Select(std::initializer_list<int32_t> aIndexes) {
    Manager().SelectedGlyphList().Clear();
    for (int32_t index : aIndexes) Manager().SelectedGlyphList().SetSelected(index, true);
    Frame().ShowManagerSelection();
    Focus(&Frame().Grid());
    Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
    QApplication::processEvents();
  }
  // Types into a field and leaves it, as the user would.
  void Enter(QLineEdit* aField, const QString& aText) {
    Focus(aField);
    aField->selectAll();
    if (aText.isEmpty())
      QTest::keyClick(aField, Qt::Key_Delete);
    else
      QTest::keyClicks(aField, aText);
    Focus(&Frame().Grid());
  }
};

TEST_F(GlyphPanelWindow, ANameOfAnotherGlyphOrNoneIsStoredUnique) {
  TGlyphContainer* a = Glyph("A");
  TGlyphContainer* seven = Font().Items(7);
  ASSERT_EQ(seven->Name(), QStringLiteral("dollar"));
  const struct {
    TGlyphContainer* Glyph;
    const char* Typed;
    const char* Flagged;
    const char* Stored;
  } cases[] = {
      {a, "dollar", "This name is also used by glyph 7", "dollar.001"},
      {seven, "", "Glyph name should not be empty", "Glyph.007"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    Select({c.Glyph->GlyphIndex()});
    ASSERT_EQ(Props().Glyph(), c.Glyph);
    const QByteArray before = qmtest::FontBlockBytes(Font());
    const QString name = c.Glyph->Name();
    Focus(Props().edName);
    Props().edName->selectAll();
    if (*c.Typed == 0)
      QTest::keyClick(Props().edName, Qt::Key_Delete);
    else
      QTest::keyClicks(Props().edName, QString::fromLatin1(c.Typed));
    EXPECT_EQ(Props().NameIndicator->isVisible() ? Props().NameIndicator->toolTip() : QString(),
              QString::fromLatin1(c.Flagged));
    Focus(&Frame().Grid());
    EXPECT_EQ(c.Glyph->Name(), QString::fromLatin1(c.Stored));
    EXPECT_EQ(Undos(), 1);
    Manager().PerformUndo();
    EXPECT_EQ(c.Glyph->Name(), name);
    EXPECT_EQ(qmtest::FontBlockBytes(Font()), before);
    Manager().UndoRedoRepeat().Clear();
  }
}

// With two glyphs selected, the fields that belong to one glyph commit to
// the shown glyph only, and a blank field over differing values changes none.
TEST_F(GlyphPanelWindow, BlankFieldsOverASelectionCommitNothing) {
  TGlyphContainer* a = Glyph("A");
  TGlyphContainer* b = Glyph("B");
  Font().BeginUpdate();
  a->SetGlyphNote(QStringLiteral("apex"));
  Font().EndUpdate(true);
  Manager().UndoRedoRepeat().Clear();
  Select({a->GlyphIndex(), b->GlyphIndex()});
  ASSERT_EQ(Props().edAW->placeholderText(), QStringLiteral("Multiple"));
  const QByteArray before = qmtest::FontBlockBytes(Font());
  for (QWidget* field : std::initializer_list<QWidget*>{Props().edName, Props().edCodePoints, Props().cbGlyphType,
                                                        Props().edLSB, Props().edRSB, Props().edAW,
                                                        Props().cbTagGlyph, Props().cbTagLayer, Props().mmGlyphNote})
    if (field->isVisible() && field->isEnabled()) Focus(field);
  Focus(&Frame().Grid());
  EXPECT_EQ(Undos(), 0) << Manager().UndoRedoRepeat().GetCurrentUndoName();
  EXPECT_EQ(qmtest::FontBlockBytes(Font()), before);
  // Two ligatures with different counts: the count box left as it is sends none.
  Font().BeginUpdate();
  a->SetOTType(TGlyphOpenTypeType::gotLigature);
  b->SetOTType(TGlyphOpenTypeType::gotLigature);
  a->SetLigaCompCount(2);
  b->SetLigaCompCount(3);
  Font().EndUpdate(true);
  Select({a->GlyphIndex(), b->GlyphIndex()});
  ASSERT_FALSE(Props().seLigaCompCount->isHidden());
  ASSERT_EQ(Props().seLigaCompCount->text(), QStringLiteral("Multiple"));
  Focus(Props().seLigaCompCount);
  Focus(&Frame().Grid());
  EXPECT_EQ(Undos(), 0) << Manager().UndoRedoRepeat().GetCurrentUndoName();
  EXPECT_EQ(a->LigaCompCount(), 2);
  EXPECT_EQ(b->LigaCompCount(), 3);
  // An advance typed over "Multiple" is one step for both.
  const QByteArray typed = qmtest::FontBlockBytes(Font());
  Enter(Props().edAW, QStringLiteral("1500"));
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(a->Layers().DefaultMaster()->Metrics().IntValueAW(), 1500);
  EXPECT_EQ(b->Layers().DefaultMaster()->Metrics().IntValueAW(), 1500);
  EXPECT_EQ(Props().edAW->text(), QStringLiteral("1500"));
  Manager().PerformUndo();
  EXPECT_EQ(a->Layers().DefaultMaster()->Metrics().IntValueAW(), 1401);
  EXPECT_EQ(b->Layers().DefaultMaster()->Metrics().IntValueAW(), 1405);
  EXPECT_EQ(qmtest::FontBlockBytes(Font()), typed);
}

// Only changes of the glyphs, their positions or the selection refill the
// panel: a font property or a selected point leaves a typed value in place.
TEST_F(GlyphPanelWindow, OnlyGlyphChangesRefillThePanel) {
  TGlyphContainer* a = Glyph("A");
  Select({a->GlyphIndex()});
  Focus(Props().edAW);
  Props().edAW->selectAll();
  QTest::keyClicks(Props().edAW, QStringLiteral("777"));
  for (TModelChange change : {TModelChange::mcFontProperties, TModelChange::mcElementSelection, TModelChange::mcMenu}) {
    Form->ModelChanged({change});
    EXPECT_EQ(Props().edAW->text(), QStringLiteral("777")) << int(change);
  }
  Form->ModelChanged({TModelChange::mcGlyph});
  EXPECT_EQ(Props().edAW->text(), QStringLiteral("1401"));
  Focus(&Frame().Grid());
  EXPECT_EQ(Undos(), 0);
}

TEST_F(GlyphPanelWindow, GeneratingACodePointForNotdefEmptiesTheFieldOnly) {
  Select({0});
  ASSERT_EQ(Props().edName->text(), QStringLiteral(".notdef"));
  Props().edCodePoints->setText(QStringLiteral("$41"));
  const QByteArray before = qmtest::FontBlockBytes(Font());
  Props().btnGenerateCodePoint->click();
  EXPECT_EQ(Props().edCodePoints->text(), QString());
  EXPECT_EQ(Undos(), 0);
  EXPECT_EQ(Font().Items(0)->CodePoints().Count(), 0);
  EXPECT_EQ(qmtest::FontBlockBytes(Font()), before);
}

// A glyph window editing a smart layer: its own values show, and a value
// left as it was is no step.
TEST_F(GlyphPanelWindow, ASmartLayersUnchangedValueCommitsNothing) {
  TGlyphContainer* o = Glyph("O");
  Font().BeginUpdate();
  o->EditSmartAxes().Add(std::make_unique<TSmartAxis>());
  auto* smart = static_cast<TGlyphLayerSmart*>(o->Layers().Add(std::make_unique<TGlyphLayerSmart>(&o->Layers())));
  smart->SetMaster(Font().FontMasters().DefaultMaster());
  smart->SmartTuple().Add(1.0);
  smart->Outline().Assign(o->Layers().DefaultMaster()->Outline());
  smart->Metrics().InitAW(1700);
  smart->Outline().Changed();
  Font().EndUpdate(true);
  Manager().UndoRedoRepeat().Clear();
  TFrameGlyph* opened = OpenGlyphWindow(o);
  ASSERT_NE(opened, nullptr);
  TFrameGlyph& window = *opened;
  window.ControllerGlyph().SetAuxiliaryLayer(smart);
  Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  QApplication::processEvents();
  ASSERT_EQ(Props().edAW->text(), QStringLiteral("1700"));
  EXPECT_EQ(Props().lblValueAW->text(), QStringLiteral("1700"));
  const QByteArray before = qmtest::FontBlockBytes(Font());
  Focus(Props().edAW);
  QTest::keyClick(Props().edAW, Qt::Key_Return);
  Focus(&window.PaintBox());
  EXPECT_EQ(Undos(), 0);
  EXPECT_EQ(qmtest::FontBlockBytes(Font()), before);
  Focus(Props().edAW);
  Props().edAW->selectAll();
  QTest::keyClicks(Props().edAW, QStringLiteral("1750"));
  QTest::keyClick(Props().edAW, Qt::Key_Return);
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(smart->Metrics().IntValueAW(), 1750);
  EXPECT_EQ(o->Layers().DefaultMaster()->Metrics().IntValueAW(), 1612) << "the master keeps its own";
  Manager().PerformUndo();
  EXPECT_EQ(qmtest::FontBlockBytes(Font()), before);
}

// In a glyph window the custom colour tags the edited layer, not the glyph.
TEST_F(GlyphPanelWindow, AGlyphWindowsCustomColourTagsItsLayer) {
  TGlyphContainer* a = Glyph("A");
  ASSERT_NE(OpenGlyphWindow(a), nullptr);
  Form->UpdateMenuAndToolWindows({TModelChange::mcAny});
  ASSERT_EQ(Props().Glyph(), a);
  const QByteArray before = qmtest::FontBlockBytes(Font());
  QTimer::singleShot(0, [this] {
    Props().ColorDialog1->setCurrentColor(QColor(0x20, 0x40, 0x60));
    Props().ColorDialog1->accept();
  });
  Props().btnTagColor->click();
  EXPECT_EQ(Undos(), 1);
  EXPECT_EQ(a->TagObject().TagType(), TTagType::ttNone);
  const TTagObject& layerTag = a->Layers().DefaultMaster()->TagObject();
  EXPECT_EQ(layerTag.TagType(), TTagType::ttCustom);
  EXPECT_EQ(layerTag.TagColor(), 0xFF204060u);
  Manager().PerformUndo();
  EXPECT_EQ(qmtest::FontBlockBytes(Font()), before);
}

// Noto Sans, as the program opens it, with its reference data loaded.
struct GlyphPanelNoto : qmtest::FontDataSuiteOf<GlyphPanelWindow> {
  QString FontPath() const override { return kNoto; }
};

TEST_F(GlyphPanelNoto, TwoGlyphsSelectedInTheOverviewShowMultiple) {
  TGlyphContainer* a = Glyph("A");
  TGlyphContainer* b = Glyph("B");
  ASSERT_TRUE(a && b);
  Form->resize(1280, 860);
  // The caption names the glyph shown, also right after another was.
  Select({b->GlyphIndex()});
  EXPECT_EQ(Form->Panel(QStringLiteral("dpGlyphProperties"))->windowTitle(), QStringLiteral("Glyph Properties (#%1 B)").arg(b->GlyphIndex()));
  Select({a->GlyphIndex()});
  EXPECT_EQ(Form->Panel(QStringLiteral("dpGlyphProperties"))->windowTitle(), QStringLiteral("Glyph Properties (#%1 A)").arg(a->GlyphIndex()));
  // fontTools reads NotoSans-Regular's hmtx: "A" 639 wide, "B" 650.
  EXPECT_EQ(Props().edAW->text(), QStringLiteral("639"));
  EXPECT_EQ(Props().edAW->placeholderText(), QString());
  EXPECT_EQ(Props().lblUnicodeName->text(), QStringLiteral("A - Latin capital letter A"));
  const QString scale = qmtest::ScaleName();
  EXPECT_FALSE(qmtest::SaveScreenshot(&Props(), QStringLiteral("glyph-panel-one-") + scale).isEmpty());
  // "B" added with a Ctrl+click on its cell of the overview.
  TGlyphListView& grid = Frame().Grid();
  int cell = -1;
  for (int i = 0; i < grid.ItemCount() && cell < 0; ++i)
    if (grid.Item(i)->GlyphIndex() == b->GlyphIndex()) cell = i;
  ASSERT_GE(cell, 0);
  grid.ForceNodeIntoViewByPosition(cell, TEasyMakeVisiblePos::emvTop, 0);
  QApplication::processEvents();
  const QRect rect = grid.ItemRect(cell);
  const double dpr = grid.DevicePixelRatio();
  const QPoint at(int(rect.center().x() / dpr), int((rect.center().y() - grid.ScrollOffset()) / dpr));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, at);
  ASSERT_TRUE(qmtest::WaitUntil([&] { return Props().edAW->placeholderText() == QLatin1String("Multiple"); }))
      << Props().edAW->text();
  EXPECT_EQ(Manager().SelectedGlyphList().Count(), 2);
  EXPECT_EQ(Props().edAW->text(), QString());
  EXPECT_EQ(Props().edAW->placeholderText(), QStringLiteral("Multiple"));
  // The cell clicked last is the glyph shown.
  EXPECT_EQ(Props().Glyph(), b);
  EXPECT_EQ(Props().lblValueAW->text(), QStringLiteral("650"));
  EXPECT_EQ(Form->Panel(QStringLiteral("dpGlyphProperties"))->windowTitle(), QStringLiteral("Glyph Properties (#%1 B)").arg(b->GlyphIndex()));
  EXPECT_FALSE(qmtest::SaveScreenshot(&Props(), QStringLiteral("glyph-panel-multiple-") + scale).isEmpty());
  EXPECT_GT(qmtest::DistinctColors(Props().grab().toImage()), 2);
}

TEST(GlyphPanelScale, TheGlyphPanelAtOneAndAHalf) {
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("GlyphPanelNoto.TwoGlyphsSelectedInTheOverviewShowMultiple")));
}

}  // namespace
}  // namespace qm
