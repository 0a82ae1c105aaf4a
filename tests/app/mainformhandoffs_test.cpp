// What the main window and its windows hand each other, offscreen in the real
// window: the Variations panel over a variable font (two masters and an
// instance between them), a master category's and a preview click's layer,
// every zoom of a glyph window in the zoom box, the refresh at the first show.
#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QScrollBar>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/mainform.h"
#include "app/mainform.preview.h"
#include "app/mainform.zoom.h"
#include "app/panelwindowtest.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/utils.format.h"
#include "geometry/geometry.composites.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "overview/categories/category.masters.h"
#include "overview/categorytree/categorytree.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "panels/frames.layers.h"
#include "panels/glyphpropertiesframe.h"
#include "shaping/shaping.glyphrun.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/variationaxis.h"
#include "variations/variations.layers.h"
#include "variations/variations.locations.h"
#include "variations/variations.masters.h"

namespace qm {
namespace {

// A row of the Variations panel as the user reads it.
struct TShownRow {
  QString Label;
  double Value;
  bool operator==(const TShownRow&) const = default;
};

std::ostream& operator<<(std::ostream& aStream, const TShownRow& aRow) {
  return aStream << aRow.Label.toStdString() << " = " << aRow.Value;
}

struct MainFormHandoffs : qmtest::TPanelWindowTest {
  void SetUp() override { OpenVariableFont({QStringLiteral("--medium")}); }
  // The two-master font made with aOptions, the Variations and layers docks shown.
  void OpenVariableFont(const QStringList& aOptions) {
    StartSettings();
    const QString path = qmtest::TestOutputPath(
        QStringLiteral("handoffs_%1.ttf")
            .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
    QString skip;
    qmtest::RunFixtureScript(QStringLiteral("make_two_master_font.py"), QStringList{path} + aOptions, skip);
    if (!QFileInfo::exists(path)) GTEST_SKIP() << "make_two_master_font.py made no font: " << skip.toStdString();
    OpenWindow(path, 1280, 800, QStringLiteral("dpVariations"));
    QDockWidget* masters = Form->Panel(QStringLiteral("dpMasters"));
    Form->addDockWidget(Qt::RightDockWidgetArea, masters);
    masters->setFloating(false);
    masters->show();
    QApplication::processEvents();
  }
  TTrueTypeFontManager& Manager() const { return *Form->ActiveFontPanel()->Frame().FontManager(); }
  TFontContainer& Font() const { return Manager().FontContainer(); }
  int Undos() const { return Manager().UndoRedoRepeat().UndoCount(); }
  TFontMaster* Master(const QString& aName) const {
    TFontMaster* master = nullptr;
    return Font().FontMasters().FindByName(aName, master) ? master : nullptr;
  }
  TGlyphContainer* Glyph(const QString& aName) const {
    TGlyphContainer* glyph = nullptr;
    return Font().GlyphByName(aName, glyph) ? glyph : nullptr;
  }
  TFrameGlyph* OpenGlyph(const QString& aName) {
    TGlyphContainer* glyph = Glyph(aName);
    return glyph != nullptr ? OpenGlyphWindow(glyph) : nullptr;
  }
  TVariationBox& Box() const { return Form->VariationBox(); }
  std::vector<TShownRow> Shown() const {
    std::vector<TShownRow> rows;
    if (Box().MainPanel().height() == 0) return rows;
    for (const TVariationPanel* row : Box().Rows())
      if (!row->isHidden()) rows.push_back({row->Label().text(), row->Value()});
    return rows;
  }
  TFontMaster* FocusedMaster() const { return Form->LayersFrame().FocusedMaster(); }
};

const QString kWeight = QStringLiteral("Weight [400 - 700] (400)");

// The slider follows the glyph window's layer wherever it moves, and moving
// it takes the window to the master there, or between the masters to the
// location, where the Medium instance is.
TEST_F(MainFormHandoffs, TheVariationsSlidersShowTheGlyphWindowsLocationAndMoveIt) {
  TFrameGlyph* frame = OpenGlyph(QStringLiteral("square"));
  ASSERT_NE(frame, nullptr);
  TFontMaster* regular = Master(QStringLiteral("Regular"));
  TFontMaster* bold = Master(QStringLiteral("Bold"));
  ASSERT_NE(regular, nullptr);
  ASSERT_NE(bold, nullptr);
  const TBaseLayerInstance& shown = frame->ControllerGlyph().BaseLayerInstance();
  ASSERT_EQ(shown.Layer(), regular);
  EXPECT_EQ(Shown(), (std::vector<TShownRow>{{kWeight, 400}}));
  TVariationPanel& weight = *Box().Rows().at(0);
  EXPECT_EQ(weight.Trackbar().minimum(), 400);
  EXPECT_EQ(weight.Trackbar().maximum(), 700);
  EXPECT_EQ(weight.Trackbar().value(), 400);

  // Dragged to the Bold master's weight: the window edits that master.
  weight.Trackbar().setValue(700);
  QApplication::processEvents();
  EXPECT_EQ(shown.Layer(), bold);
  EXPECT_EQ(FocusedMaster(), bold);
  EXPECT_EQ(Shown(), (std::vector<TShownRow>{{kWeight, 700}}));

  // Typed halfway: no master is there; the window shows the location, and
  // the layers panel no master.
  weight.Edit().setValue(550);
  QApplication::processEvents();
  ASSERT_NE(shown.Layer(), nullptr);
  EXPECT_TRUE(shown.OwnsLayer());
  EXPECT_EQ(shown.Layer()->GetTuple().Values(), std::vector<double>{0.5});
  EXPECT_EQ(Font().GetLayerName(shown.Layer()), QStringLiteral("Medium"));
  EXPECT_EQ(FocusedMaster(), nullptr);
  EXPECT_EQ(weight.Trackbar().value(), 550);
  // The outline there is halfway between the masters': the second point of
  // the square, (50, 500) at Regular (the outline sits at its left side
  // bearing, 50), moves by (5, 10) to Bold.
  auto second = [](const TBaseGlyphLayer* aLayer) {
    const TOutlineElements& elements = aLayer->Outline().Elements();
    return elements.Count() == 1 ? elements.Items(0)->AsPath()->Contour()[1]->Coordinate : TCoordinatePoint{};
  };
  EXPECT_EQ(second(Glyph(QStringLiteral("square"))->Layers().FindByLayer(regular)), (TCoordinatePoint{50, 500}));
  EXPECT_EQ(second(Glyph(QStringLiteral("square"))->Layers().FindByLayer(bold)), (TCoordinatePoint{55, 510}));
  ASSERT_NE(TActiveFormInfo::Instance().Layer(), nullptr);
  EXPECT_EQ(second(TActiveFormInfo::Instance().Layer()), (TCoordinatePoint{52.5, 505}));
  EXPECT_EQ(Undos(), 0);

  // A layer change from elsewhere moves the slider.
  Form->LayerChanged(regular);
  QApplication::processEvents();
  EXPECT_EQ(Shown(), (std::vector<TShownRow>{{kWeight, 400}}));
  Form->Action(QStringLiteral("acLayerNext"))->trigger();
  QApplication::processEvents();
  ASSERT_EQ(shown.Layer(), bold);
  EXPECT_EQ(Shown(), (std::vector<TShownRow>{{kWeight, 700}}));

  // Without a font the panel collapses.
  Form->Tabs().setCurrentWidget(Form->ActiveFontPanel());
  QApplication::processEvents();
  Form->Action(QStringLiteral("acFileClose"))->trigger();
  QApplication::processEvents();
  ASSERT_EQ(Form->ActiveFontPanel(), nullptr);
  EXPECT_EQ(Box().MainPanel().height(), 0);
  EXPECT_TRUE(Shown().empty());
}

// Three axes: each row shows its own axis, and the Width slider alone takes
// the font window from the Condensed master back to the default one.
TEST_F(MainFormHandoffs, EachAxisHasItsRowAndMovesItsOwnCoordinate) {
  Form->CloseAllFontPanels(false, true);
  Form.reset();
  OpenVariableFont({QStringLiteral("--three-axes")});
  if (IsSkipped()) return;
  TFontMaster* condensed = Master(QStringLiteral("Condensed"));
  ASSERT_NE(condensed, nullptr);
  Form->LayerChanged(condensed);
  QApplication::processEvents();
  ASSERT_EQ(Font().LayerInstance().Layer(), condensed);
  const std::vector<TShownRow> atCondensed = {
      {kWeight, 400}, {QStringLiteral("Width [75 - 100] (100)"), 75}, {QStringLiteral("Optical Size [8 - 24] (8)"), 8}};
  EXPECT_EQ(Shown(), atCondensed);
  TVariationPanel& width = *Box().Rows().at(1);
  EXPECT_EQ(width.Factor(), 100);
  width.Trackbar().setValue(100 * width.Factor());
  QApplication::processEvents();
  EXPECT_EQ(Font().LayerInstance().Layer(), Font().FontMasters().DefaultMaster());
  EXPECT_EQ(Shown().at(1).Value, 100);
}

// A smart component's new coordinates from the box: one undoable step, and
// only for the one selected component of a smart-component glyph. Every
// refresh hides the box's smart part.
TEST_F(MainFormHandoffs, ASmartComponentsCoordinatesFromTheBoxAreOneUndoableStep) {
  TGlyphContainer* square = Glyph(QStringLiteral("square"));
  ASSERT_NE(square, nullptr);
  TFrameGlyph* frame = OpenGlyph(QStringLiteral("composite"));
  ASSERT_NE(frame, nullptr);
  TControllerGlyph& controller = frame->ControllerGlyph();
  // The component as the window's layer holds it now (an undo may make it anew).
  auto member = [&controller]() -> const TCompositeMember* {
    TOutlineComponent* component = nullptr;
    TBaseGlyphLayer* layer = controller.ActiveLayer();
    return layer != nullptr && layer->Outline().Elements().ElementAsComponent(0, component) && component != nullptr
               ? &component->Component()
               : nullptr;
  };
  ASSERT_NE(member(), nullptr);
  TVarCoordinates wanted;
  wanted.Add(75.0f);
  auto send = [&] {
    Box().OnSmartCoordinatesChanged(Box(), wanted);
    QApplication::processEvents();
  };
  // A plain component, selected: nothing to move.
  controller.SelectAll();
  send();
  EXPECT_EQ(Undos(), 0);
  // The smart one, not selected: nothing either.
  square->EditSmartAxes().Add(std::make_unique<TSmartAxis>());
  controller.ActiveLayer()->Selection().ClearElementSelection();
  send();
  EXPECT_EQ(Undos(), 0);
  EXPECT_FALSE(member()->HasSmartCoordinates());
  // Selected: one step.
  controller.SelectAll();
  send();
  EXPECT_EQ(Undos(), 1);
  ASSERT_NE(member(), nullptr);
  EXPECT_EQ(member()->SmartCoordinates().Values(), std::vector<float>{75});
  QAction* undo = Form->Action(QStringLiteral("acEditUndo"));
  EXPECT_EQ(undo->text(), QStringLiteral("&Undo Glyph 5 (composite) - Regular - Smart Component"));
  undo->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Undos(), 0);
  ASSERT_NE(member(), nullptr);
  EXPECT_FALSE(member()->HasSmartCoordinates());

  // The glyph window's own panel shows the smart axes; the box's part stays shut.
  Box().SetSmartData(square->SmartAxes(), wanted);
  ASSERT_EQ(Box().SmartPanel().height(), TVariationPanel::kHeight);
  Form->UpdateMenuAndToolWindows({TModelChange::mcElementSelection});
  EXPECT_EQ(Box().SmartPanel().height(), 0);
}

// The row of aMaster's category in the font window's category tree.
QModelIndex MasterRow(const QAbstractItemModel& aModel, const TFontMaster* aMaster, const QModelIndex& aParent = {}) {
  for (int row = 0; row < aModel.rowCount(aParent); ++row) {
    const QModelIndex index = aModel.index(row, 0, aParent);
    if (const auto* master = dynamic_cast<const TMasterCategory*>(TCategoryTreeModel::CategoryOf(index));
        master != nullptr && master->FontMaster == aMaster)
      return index;
    if (const QModelIndex found = MasterRow(aModel, aMaster, index); found.isValid()) return found;
  }
  return {};
}

// A master's category clicked in the font window, and a glyph of a master
// clicked in the preview, make that master the active window's layer, the
// layers panel's and the Variations panel's; another glyph clicked in the
// preview becomes the glyph window's.
TEST_F(MainFormHandoffs, AMasterCategoryAndAPreviewClickMoveTheActiveWindowToTheirMaster) {
  TFontMaster* regular = Master(QStringLiteral("Regular"));
  TFontMaster* bold = Master(QStringLiteral("Bold"));
  ASSERT_NE(bold, nullptr);
  TFrameFont& font = Form->ActiveFontPanel()->Frame();
  QTreeView& tree = *font.CategoryTree().Tree();
  const QModelIndex row = MasterRow(*tree.model(), bold);
  ASSERT_TRUE(row.isValid());
  for (QModelIndex parent = row.parent(); parent.isValid(); parent = parent.parent()) tree.expand(parent);
  tree.scrollTo(row);
  QApplication::processEvents();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(row).center());
  QApplication::processEvents();
  EXPECT_EQ(Font().LayerInstance().Layer(), bold);
  EXPECT_EQ(FocusedMaster(), bold);
  EXPECT_EQ(Shown(), (std::vector<TShownRow>{{kWeight, 700}}));
  // A glyph window opened now edits that master.
  TFrameGlyph* frame = OpenGlyph(QStringLiteral("square"));
  ASSERT_NE(frame, nullptr);
  const TBaseLayerInstance& shown = frame->ControllerGlyph().BaseLayerInstance();
  EXPECT_EQ(shown.Layer(), bold);

  // Back at Regular, the preview's every instance of the glyph: Bold's clicked.
  Form->LayerChanged(regular);
  QApplication::processEvents();
  ASSERT_EQ(shown.Layer(), regular);
  Form->Panel(QStringLiteral("dpPreview"))->show();
  TPreviewPane& preview = Form->Preview();
  preview.btnPreviewInstances->setChecked(true);
  preview.UpdatePreview();
  ASSERT_NE(font.GlyphRun(), nullptr);
  const TGlyphPositioning* boldGlyph = nullptr;
  for (int s = 0; s < font.GlyphRun()->Count(); ++s)
    for (int i = 0; i < font.GlyphRun()->Items(s)->Count(); ++i) {
      const TGlyphPositioning* p = font.GlyphRun()->Items(s)->Items(i);
      if (p->ScriptSegment() != nullptr && p->ScriptSegment()->LayerInstance().Layer() == bold) boldGlyph = p;
    }
  ASSERT_NE(boldGlyph, nullptr);
  const QPoint at(static_cast<int>((boldGlyph->fLeft + boldGlyph->fRight) / 2),
                  static_cast<int>((boldGlyph->fTop + boldGlyph->fBottom) / 2));
  QTest::mouseClick(preview.pbPreview, Qt::LeftButton, {}, at);
  QApplication::processEvents();
  EXPECT_EQ(shown.Layer(), bold);
  EXPECT_EQ(FocusedMaster(), bold);
  EXPECT_EQ(Shown(), (std::vector<TShownRow>{{kWeight, 700}}));
  EXPECT_EQ(Undos(), 0);

  // Another glyph of the preview's text clicked: the glyph window edits it,
  // on the layer the text was shaped at.
  preview.btnPreviewInstances->setChecked(false);
  preview.SetPreviewText(QStringLiteral("AB"), false);
  preview.UpdatePreview();
  ASSERT_NE(font.GlyphRun(), nullptr);
  TGlyphPositioning* tall = nullptr;
  for (int s = 0; s < font.GlyphRun()->Count(); ++s)
    for (int i = 0; i < font.GlyphRun()->Items(s)->Count(); ++i) {
      TGlyphPositioning* p = font.GlyphRun()->Items(s)->Items(i);
      if (p->Glyph() == Glyph(QStringLiteral("tall"))) tall = p;
    }
  ASSERT_NE(tall, nullptr);
  // Inside its ink, where a click finds it.
  const TDoubleRect& ink = tall->RetrieveBoundingBox();
  QTest::mouseClick(preview.pbPreview, Qt::LeftButton, {},
                    QPoint(static_cast<int>((ink.Left + ink.Right) / 2), static_cast<int>((ink.Top + ink.Bottom) / 2)));
  QApplication::processEvents();
  EXPECT_EQ(frame->ControllerGlyph().GlyphContainer(), Glyph(QStringLiteral("tall")));
  EXPECT_EQ(shown.Layer(), bold);
  EXPECT_EQ(FocusedMaster(), bold);
  EXPECT_EQ(Undos(), 0);
  // The glyph panels show it at once, not at the next selection change.
  EXPECT_EQ(Form->GlyphPropertiesFrame1().Glyph(), Glyph(QStringLiteral("tall")));
  EXPECT_EQ(Form->LayersFrame().Glyph(), Glyph(QStringLiteral("tall")));
  const QString name = Glyph(QStringLiteral("tall"))->DisplayName();
  EXPECT_EQ(Form->Panel(QStringLiteral("dpGlyphProperties"))->windowTitle(),
            QStringLiteral("Glyph Properties (%1)").arg(name));
  EXPECT_EQ(Form->Panel(QStringLiteral("dpAnchors"))->windowTitle(), QStringLiteral("Anchors (%1)").arg(name));
}

// Every zoom of the glyph window shows in the zoom box at once, with no
// decimals from 999 % on and two below; every zoom of the overview too.
TEST_F(MainFormHandoffs, TheZoomBoxShowsEveryZoomOfTheGlyphWindowAtOnce) {
  TFrameGlyph* frame = OpenGlyph(QStringLiteral("square"));
  ASSERT_NE(frame, nullptr);
  QLineEdit& box = *Form->ZoomBox().lineEdit();
  TGlyphCanvas& canvas = frame->PaintBox();
  auto wheel = [&canvas](int aDelta) {
    const QPointF at(canvas.width() / 2.0, canvas.height() / 2.0);
    QWheelEvent event(at, canvas.mapToGlobal(at), QPoint(), QPoint(0, aDelta), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&canvas, &event);
  };
  const struct {
    const char* Step;
    std::function<void()> Zoom;
    const char* Text;
  } steps[] = {
      {"set", [frame] { frame->SetActualZoomFactor(0.4, true); }, "40.00%"},
      {"=", [&canvas] { QTest::keyClick(&canvas, '='); }, "50.00%"},
      {"wheel up", [&wheel] { wheel(120); }, "62.50%"},
      {"-", [&canvas] { QTest::keyClick(&canvas, '-'); }, "50.00%"},
      {"wheel down", [&wheel] { wheel(-120); }, "40.00%"},
      {"set", [frame] { frame->SetActualZoomFactor(9.98, true); }, "998.00%"},
      {"set", [frame] { frame->SetActualZoomFactor(10, true); }, "1000%"},
      {"=", [&canvas] { QTest::keyClick(&canvas, '='); }, "1250%"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Step);
    step.Zoom();
    EXPECT_EQ(box.text(), QString::fromLatin1(step.Text));
  }
  // Fitting and zooming to the selection: the box shows where they ended.
  for (const char* action : {"acViewZoomToSelection", "acViewZoomReset"}) {
    SCOPED_TRACE(action);
    frame->ControllerGlyph().SelectAll();
    frame->SetActualZoomFactor(0.05, true);
    ASSERT_EQ(box.text(), QStringLiteral("5.00%"));
    Form->Action(QString::fromLatin1(action))->trigger();
    ASSERT_NE(frame->ActualZoomFactor(), 0.05f);
    EXPECT_EQ(box.text(), ZoomFactorText(frame->ActualZoomFactor(), UserFormatSettings()));
  }
  // The overview's cell size too.
  TDockPanelFont* font = Form->ActiveFontPanel();
  Form->Tabs().setCurrentWidget(font);
  QApplication::processEvents();
  const int size = font->Frame().Grid().FontZoomFactor();
  ASSERT_EQ(box.text(), QString::number(size));
  Form->Action(QStringLiteral("acViewZoomIn"))->trigger();
  ASSERT_EQ(font->Frame().Grid().FontZoomFactor(), size + 1);
  EXPECT_EQ(box.text(), QString::number(size + 1));
}

struct MainFormFirstShow : qmtest::TPanelWindowTest {};

// The first show refreshes every panel once; a later show, none.
TEST_F(MainFormFirstShow, RefreshesEveryPanelOnce) {
  StartSettings();
  Form = std::make_unique<TMainFormQuillmark>(QStringList{});
  const int before = Form->PanelRefreshCount();
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  QApplication::processEvents();
  EXPECT_EQ(Form->PanelRefreshCount(), before + 1);
  EXPECT_EQ(Form->VariationBox().MainPanel().height(), 0);
  Form->hide();
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  QApplication::processEvents();
  EXPECT_EQ(Form->PanelRefreshCount(), before + 1);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The Variations panel over a three-axis font.
struct MainFormVariationsPanel : qmtest::TPanelWindowTest {
  // The font made and open; aDock docks the panel before the font opens.
  void Open(bool aDock) {
    StartSettings();
    const QString path = qmtest::TestOutputPath(QStringLiteral("variations_panel.ttf"));
    QString skip;
    qmtest::RunFixtureScript(QStringLiteral("make_two_master_font.py"), {path, QStringLiteral("--three-axes")}, skip);
    if (!QFileInfo::exists(path)) GTEST_SKIP() << "make_two_master_font.py made no font: " << skip.toStdString();
    OpenWindow(path, 1280, 800, aDock ? QStringLiteral("dpVariations") : QString());
  }
  TVariationBox& Box() const { return Form->VariationBox(); }
  // Every row in view, nothing to scroll to.
  bool EveryRowShown() const {
    const int rows = static_cast<int>(std::count_if(Box().Rows().begin(), Box().Rows().end(),
                                                    [](const TVariationPanel* aRow) { return !aRow->isHidden(); }));
    return rows == 3 && Box().MainPanel().height() == 3 * TVariationPanel::kHeight &&
           Box().viewport()->height() >= Box().MainPanel().height() && Box().verticalScrollBar()->maximum() == 0;
  }
};

TEST_F(MainFormVariationsPanel, ItsFirstSizeShowsEveryAxisRow) {
  for (bool dock : {false, true}) {
    SCOPED_TRACE(dock ? "docked before the font opened" : "shown with the font open");
    if (Form) TearDown();
    Open(dock);
    if (IsSkipped()) return;
    if (!dock) {
      Form->Action(QStringLiteral("acPanelsVariations"))->trigger();
      QApplication::processEvents();
    }
    QDockWidget* panel = Form->Panel(QStringLiteral("dpVariations"));
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(EveryRowShown()) << "viewport " << Box().viewport()->height() << " rows "
                                 << Box().MainPanel().height();
  }
}

// The wheel over a slider, a number box or between the rows scrolls the
// box by the wheel's delta and moves no value: the location stays.
TEST_F(MainFormVariationsPanel, TheWheelScrollsTheBoxAndLeavesTheLocation) {
  Open(true);
  if (IsSkipped()) return;
  QDockWidget* panel = Form->Panel(QStringLiteral("dpVariations"));
  // Shorter than its rows, so that it has something to scroll.
  Form->resizeDocks({panel}, {Box().MainPanel().height() / 2}, Qt::Vertical);
  QApplication::processEvents();
  QScrollBar& bar = *Box().verticalScrollBar();
  ASSERT_GT(bar.maximum(), 0);
  ASSERT_EQ(bar.value(), 0);
  TTrueTypeFontManager& manager = *Form->ActiveFontPanel()->Frame().FontManager();
  const TBaseLayer* layer = manager.FontContainer().LayerInstance().Layer();
  auto values = [this] {
    std::vector<double> out;
    for (const TVariationPanel* row : Box().Rows()) out.push_back(row->Value());
    return out;
  };
  const std::vector<double> before = values();
  TVariationPanel& width = *Box().Rows().at(1);
  auto* number = width.Edit().findChild<QLineEdit*>();
  ASSERT_NE(number, nullptr);
  const struct {
    const char* Where;
    QWidget* Widget;
    int Delta;
    int Scroll;
  } steps[] = {
      {"slider, a notch down", &width.Trackbar(), -120, std::min(bar.maximum(), 120)},
      {"number box, a notch up", number, 120, 0},
      {"spin box, a notch down", &width.Edit(), -120, std::min(bar.maximum(), 120)},
      {"between the rows, a notch up", Box().viewport(), 120, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Where);
    const QPointF at(step.Widget->width() / 2.0, step.Widget->height() / 2.0);
    QWheelEvent event(at, step.Widget->mapToGlobal(at), QPoint(), QPoint(0, step.Delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(step.Widget, &event);
    QApplication::processEvents();
    EXPECT_EQ(bar.value(), step.Scroll);
    EXPECT_EQ(values(), before);
    EXPECT_EQ(manager.FontContainer().LayerInstance().Layer(), layer);
  }
  EXPECT_EQ(manager.UndoRedoRepeat().UndoCount(), 0);
}

}  // namespace
}  // namespace qm
