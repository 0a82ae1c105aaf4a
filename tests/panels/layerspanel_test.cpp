// The layers panel over a real glyph window and font manager: the rows it
// shows, a row chosen in the tree becoming the editor's editing target and
// the changes it reports, the editor's selection shown as the tree's, the
// eye and lock clicks, rows left unpainted while the tracker moves on, and
// grabs of the panel.
#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QTabWidget>
#include <QTest>
#include <QPainter>
#include <QProcess>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/referenceartwork.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "geometry/outlinecontours.h"
#include "outline/outlineelements.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.palettes.h"
#include "foundation/classes.streams.h"
#include "foundation/gui/dmunit.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "overview/fontwindow.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/advancededitfrm.h"
#include "panels/frames.layers.h"
#include "uicommon/mainwindow.calls.h"
#include "support/actionharness.h"
#include "support/imagecompare.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

class TLayersMainWindow : public IMainWindowCalls {
 public:
  void DockAsTabbedDoc(QWidget*) override {}
  void QueueDockPanelClose(QWidget*) override {}
  void ModelChanged(TModelChanges) override {}
};

// The two-master font (Regular and Bold) in a font window, a glyph window
// on "twosquares" (two contours) and the panel fed from the tracker.
class LayersPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    const QString path = qmtest::TestOutputPath(QStringLiteral("layers_panel_masters.ttf"));
    qmtest::RunFixtureScript(QStringLiteral("make_two_master_font.py"), {path}, skip);
    if (!QFileInfo::exists(path)) GTEST_SKIP() << skip.toStdString();
    Open(path, QStringLiteral("twosquares"));
  }
  void Open(const QString& aPath, const QString& aGlyph) {
    auto manager = std::make_unique<TTrueTypeFontManager>();
    manager->SetUIService(&UI);
    TOpenTypeImporter(manager->FontContainer()).ImportFromFile(aPath);
    manager->UndoRedoRepeat().Clear();
    Font = std::make_unique<TDockPanelFont>();
    Font->Frame().SetMainWindow(&Main);
    Font->Frame().SetFontManager(std::move(manager));
    Font->Frame().Initialize();
    Tabs = std::make_unique<QTabWidget>();
    Tabs->addTab(new QWidget(), QStringLiteral("font"));
    Regular = Doc().FontMasters().Items(0);
    Bold = Doc().FontMasters().Count() > 1 ? Doc().FontMasters().Items(1) : nullptr;
    TGlyphContainer* glyph = nullptr;
    Doc().GlyphByName(aGlyph, glyph);
    ASSERT_NE(glyph, nullptr);
    Window = std::make_unique<TDockPanelGlyph>(&Font->Frame(), Manager());
    Frame().UpdateLayer(Regular);
    Frame().SetGlyphContainer(glyph);
    Frame().Initialize(Tabs.get(), Tabs->widget(0), 0);
    Tabs->show();
    Panel.reset(TBVBaseFrame::Make<TFrameLayers>());
    // As the main window does: the changes refresh the panel.
    Panel->OnModelChanged = [this](TModelChanges aChanges) {
      Reported.push_back(aChanges);
      Panel->RefreshData();
      if (aChanges.Contains(TModelChange::mcElementSelection)) Panel->SyncSelection();
    };
    Panel->OnUpdateActiveGlyphForms = [this] { ++Repaints; };
    Panel->resize(491, 400);
    Panel->show();
    ASSERT_TRUE(Tracker().Activate(&Frame()));
    Panel->SetData(&Tracker());
    QApplication::processEvents();
  }
  void TearDown() override {
    Panel.reset();
    // The tracker forgets the windows as they close.
    Window.reset();
    Tabs.reset();
    Font.reset();
  }
  TTrueTypeFontManager& Manager() { return *Font->Frame().FontManager(); }
  TFontContainer& Doc() { return Manager().FontContainer(); }
  TFrameGlyph& Frame() { return Window->FrameGlyph(); }
  TActiveFormInfo& Tracker() { return TActiveFormInfo::Instance(); }
  QTreeView& Tree() { return *Panel->vstMasters; }

  // The row whose name (column 0 as drawn) is aName, below the row aParent
  // names (a root when empty).
  QModelIndex Row(const QString& aName, const QString& aParent = {}, int aColumn = 0) {
    TLayersItemModel& m = Panel->ItemModel();
    QModelIndex parent;
    if (!aParent.isEmpty()) parent = Row(aParent);
    for (int r = 0; r < m.rowCount(parent); ++r) {
      const QModelIndex i = m.index(r, 0, parent);
      if (m.data(i, Qt::DisplayRole).toString() == aName) return i.siblingAtColumn(aColumn);
    }
    ADD_FAILURE() << "no row " << aName.toStdString() << " below " << aParent.toStdString();
    return {};
  }
  // The row at the end of a path of names from a root.
  QModelIndex RowAt(const QStringList& aPath) {
    TLayersItemModel& m = Panel->ItemModel();
    QModelIndex at;
    for (const QString& name : aPath) {
      QModelIndex next;
      for (int r = 0; r < m.rowCount(at) && !next.isValid(); ++r)
        if (m.data(m.index(r, 0, at), Qt::DisplayRole).toString() == name) next = m.index(r, 0, at);
      if (!next.isValid()) {
        ADD_FAILURE() << "no row " << aPath.join('/').toStdString();
        return {};
      }
      at = next;
    }
    return at;
  }
  void Click(const QModelIndex& aIndex, Qt::KeyboardModifiers aModifiers = Qt::NoModifier) {
    Tree().scrollTo(aIndex);
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, aModifiers, Tree().visualRect(aIndex).center());
    QApplication::processEvents();
  }
  // The selected rows' names, in tree order.
  QStringList SelectedRows() {
    QStringList out;
    TLayersPanelModel& model = Panel->Model();
    for (int i = 0; i < model.FlatCount(); ++i) {
      const QModelIndex index = Panel->ItemModel().IndexOf(model.NodeAtFlatIndex(i));
      if (Tree().selectionModel()->isSelected(index)) out << Panel->NameText(*model.NodeAtFlatIndex(i));
    }
    return out;
  }
  std::vector<int> EditorSelection() {
    std::vector<int> out;
    TBaseGlyphLayer* active = Frame().ControllerGlyph().ActiveLayer();
    if (active == nullptr) return out;
    const TElementSelection& s = active->Selection().ElementSelection();
    for (int i = 0; i < s.Count(); ++i) out.push_back(s.Items(i).ElementIndex);
    return out;
  }
  // The dark pixels of a root row's column 0 (thumbnail and name).
  int InkInRow(const QString& aName) {
    const QImage image = Tree().viewport()->grab().toImage();
    const QRect row = Tree().visualRect(Row(aName));
    const qreal dpr = image.devicePixelRatio();
    int ink = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
      for (int x = row.left(); x <= row.right(); ++x)
        if (qGray(image.pixel(int(x * dpr), int(y * dpr))) < 96) ++ink;
    return ink;
  }
  QString Reports() {
    QStringList out;
    for (TModelChanges c : Reported) out << ModelChangesText(c);
    return out.join(QLatin1Char(' '));
  }

  qmtest::TRecordingUIService UI;
  TLayersMainWindow Main;
  std::unique_ptr<TDockPanelFont> Font;
  std::unique_ptr<QTabWidget> Tabs;
  std::unique_ptr<TDockPanelGlyph> Window;
  std::unique_ptr<TFrameLayers> Panel;
  TFontMaster* Regular = nullptr;
  TFontMaster* Bold = nullptr;
  std::vector<TModelChanges> Reported;
  int Repaints = 0;
};

TEST_F(LayersPanel, TheTreeHasFiveFixedColumnsNoHeaderAndRowsOfTwentyThree) {
  EXPECT_TRUE(Tree().isHeaderHidden());
  const int widths[5] = {327, 64, 20, 20, 20};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Tree().columnWidth(i), widths[i]) << i;
  EXPECT_EQ(Tree().visualRect(Row(QStringLiteral("Bold"))).height(), 23);
  EXPECT_EQ(Tree().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(LayersPanel, BothMastersAreListedTheDefaultOneMarkedAndBold) {
  TLayersPanelModel& model = Panel->Model();
  QStringList roots;
  for (int i = 0; i < model.RootChildren().Count(); ++i) roots << Panel->NameText(*model.RootChildren().Items(i));
  EXPECT_EQ(roots, (QStringList{QStringLiteral("Regular (default)"), QStringLiteral("Bold")}));
  EXPECT_EQ(Panel->IsBoldRow(*model.RootChildren().Items(0)), Regular->IsPrimary());
  EXPECT_TRUE(Regular->IsPrimary());
  // The two contours under each master; the window's layer is focused.
  EXPECT_EQ(Panel->ItemModel().rowCount(Row(QStringLiteral("Bold"))), 2);
  EXPECT_EQ(SelectedRows(), QStringList{QStringLiteral("Regular (default)")});
  // Compatible masters have no letters.
  EXPECT_EQ(Panel->StatusText(*model.RootChildren().Items(1)), QString());
}

TEST_F(LayersPanel, ChoosingTheSecondMasterMakesItTheEditedLayer) {
  Click(Row(QStringLiteral("Bold")));
  EXPECT_EQ(Frame().ControllerGlyph().BaseLayerInstance().Layer(), Bold);
  EXPECT_EQ(Panel->Model().FocusState().Kind, TLayerFocusKind::lfkMaster);
  EXPECT_EQ(Panel->FocusedMaster(), Bold);
  EXPECT_EQ(Reports(), QStringLiteral("{mcMaster}"));
  EXPECT_GE(Repaints, 1);
  EXPECT_EQ(Manager().UndoRedoRepeat().UndoCount(), 0);
}

// Element rows: what the editor then selects and what is reported.
TEST_F(LayersPanel, ElementRowsSelectTheirElementsInTheEditor) {
  struct Case {
    const char* Name;
    const char* Master;  // the master row the contours are below
    bool SecondToo;      // control-click the second contour as well
    std::vector<int> Selection;
    const char* Reports;
  };
  const Case cases[] = {
      {"one contour of the window's master", "Regular (default)", false, {0}, "{mcElementSelection}"},
      // The row clicked last comes first.
      {"both contours", "Regular (default)", true, {1, 0}, "{mcElementSelection} {mcElementSelection}"},
      {"a contour below the other master", "Bold", false, {0}, "{mcMaster, mcElementSelection}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Frame().UpdateLayer(Regular);
    Frame().ControllerGlyph().ActiveLayer()->Selection().ClearElementSelection();
    Tracker().Invalidate();
    Panel->SetData(&Tracker());
    Reported.clear();
    const QString master = QString::fromLatin1(c.Master);
    Click(Row(QStringLiteral("Contour 1 (4 pts)"), master));
    if (c.SecondToo) Click(Row(QStringLiteral("Contour 2 (4 pts)"), master), Qt::ControlModifier);
    EXPECT_EQ(EditorSelection(), c.Selection);
    EXPECT_EQ(Panel->Model().SelectedElementIndices(), c.Selection);
    EXPECT_EQ(Panel->Model().FocusState().Kind, TLayerFocusKind::lfkContour);
    EXPECT_EQ(Frame().ControllerGlyph().BaseLayerInstance().Layer(),
              master == QStringLiteral("Bold") ? Bold : Regular);
    EXPECT_EQ(Reports(), QString::fromLatin1(c.Reports));
  }
}

TEST_F(LayersPanel, DeselectingTheOnlyElementRowFocusesTheMasterAgain) {
  const QModelIndex contour = Row(QStringLiteral("Contour 2 (4 pts)"), QStringLiteral("Regular (default)"));
  Click(contour);
  ASSERT_EQ(EditorSelection(), std::vector<int>{1});
  Click(contour, Qt::ControlModifier);
  EXPECT_EQ(Panel->Model().FocusState().Kind, TLayerFocusKind::lfkMaster);
  EXPECT_EQ(Panel->FocusedMaster(), Regular);
  EXPECT_TRUE(EditorSelection().empty());
}

TEST_F(LayersPanel, TheEditorsSelectionIsShownAsTheTreesSelection) {
  Frame().ControllerGlyph().SelectAll();
  Panel->SyncSelection();
  EXPECT_EQ(SelectedRows(), (QStringList{QStringLiteral("Contour 1 (4 pts)"), QStringLiteral("Contour 2 (4 pts)")}));
  EXPECT_EQ(Panel->ItemModel().NodeOf(Tree().currentIndex())->DisplayName(), QStringLiteral("Contour 1 (4 pts)"));
  // Showing it reports nothing back to the editor.
  EXPECT_TRUE(Reported.empty());
  EXPECT_EQ(EditorSelection(), (std::vector<int>{0, 1}));
}

// A helper layer's contour is another layer's element: selecting it with
// the master's own contour focuses it alone and makes the helper layer the
// editor's auxiliary layer; another glyph drops that layer again.
TEST_F(LayersPanel, AHelperLayersContourKeepsApartFromTheMastersAndGoesWithTheGlyph) {
  TGlyphContainer* glyph = Frame().ControllerGlyph().GlyphContainer();
  TGlyphLayerDesignHelper* sketch = glyph->Layers().AddHelper(Regular, QStringLiteral("Sketch"));
  auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  for (auto [x, y] : {std::pair{0, 0}, {0, 90}, {90, 90}, {90, 0}}) contour->AddNewPointDouble(x, y, true);
  sketch->Outline().Elements().AddPath(std::move(contour));
  Tracker().Invalidate();
  Panel->SetData(&Tracker());
  const QString regular = QStringLiteral("Regular (default)");
  Click(RowAt({regular, QStringLiteral("Contour 2 (4 pts)")}));
  ASSERT_EQ(EditorSelection(), std::vector<int>{1});
  Click(RowAt({regular, QStringLiteral("Sketch"), QStringLiteral("Contour 1 (4 pts)")}), Qt::ControlModifier);
  EXPECT_EQ(Panel->Model().FocusState().ParentLayerObject, sketch);
  EXPECT_EQ(Panel->Model().SelectedElementIndices(), std::vector<int>{0});
  EXPECT_EQ(Frame().ControllerGlyph().AuxiliaryLayer(), sketch);
  EXPECT_EQ(EditorSelection(), std::vector<int>{0}) << "the helper layer is the one edited";
  // The master's contour row alone again: the master's own layer, both rows.
  Click(RowAt({regular, QStringLiteral("Contour 1 (4 pts)")}), Qt::ControlModifier);
  EXPECT_EQ(Panel->Model().FocusState().ParentLayerObject, nullptr);
  EXPECT_EQ(Panel->Model().SelectedElementIndices(), (std::vector<int>{0, 1}));
  EXPECT_EQ(Frame().ControllerGlyph().AuxiliaryLayer(), nullptr);

  Click(RowAt({regular, QStringLiteral("Sketch")}));
  ASSERT_EQ(Frame().ControllerGlyph().AuxiliaryLayer(), sketch);
  TGlyphContainer* other = nullptr;
  Doc().GlyphByName(QStringLiteral("tall"), other);
  Frame().ControllerGlyph().SelectGlyph(other);
  Tracker().Invalidate();
  Panel->SetData(&Tracker());
  EXPECT_EQ(Frame().ControllerGlyph().AuxiliaryLayer(), nullptr);
  EXPECT_EQ(Panel->Glyph(), other);
  EXPECT_EQ(Panel->Model().FocusState().Kind, TLayerFocusKind::lfkMaster);
}

// Artwork thumbnails are decoded from the bytes, whatever the name says; an
// undecodable item and an SVG item have none.
TEST_F(LayersPanel, ArtworkThumbnailsComeFromTheBytesAndSVGItemsHaveNone) {
  QImage red(40, 20, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(red.save(&buffer, "PNG"));
  TGlyphContainer* glyph = Frame().ControllerGlyph().GlyphContainer();
  struct Case {
    const char* Name;
    QByteArray Bytes;
    TReferenceArtworkFormat Format;
    bool Shown;
  };
  const Case cases[] = {
      {"scan.gif", png, TReferenceArtworkFormat::rafPNG, true},
      {"broken.png", QByteArray("not a picture"), TReferenceArtworkFormat::rafPNG, false},
      {"drawing.svg", png, TReferenceArtworkFormat::rafSVG, false},
  };
  for (const Case& c : cases) {
    auto item = std::make_unique<TReferenceArtworkItem>(Bold);
    item->SetName(QString::fromLatin1(c.Name));
    item->SetFormat(c.Format);
    item->ImageData().MutableBytes() = c.Bytes;
    glyph->EditReferenceArtwork().Add(std::move(item));
  }
  Tracker().Invalidate();
  Panel->SetData(&Tracker());
  Panel->resize(491, 400);
  QApplication::processEvents();
  const QImage image = Tree().viewport()->grab().toImage();
  const qreal dpr = image.devicePixelRatio();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QRect cell = Tree().visualRect(RowAt({QStringLiteral("Bold"), QString::fromLatin1(c.Name)}));
    ASSERT_TRUE(cell.isValid());
    int redPixels = 0;
    for (int y = cell.top(); y < cell.top() + cell.height(); ++y)
      for (int x = cell.left(); x < cell.left() + cell.height(); ++x) {
        const QRgb p = image.pixel(int(x * dpr), int(y * dpr));
        if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) ++redPixels;
      }
    // 40 × 20 scaled into the 21-pixel square: about 21 × 10 red pixels.
    if (c.Shown)
      EXPECT_GT(redPixels, 150);
    else
      EXPECT_EQ(redPixels, 0);
  }
}

// "(+)" marks a master the glyph has no layer for, only in a glyph window.
TEST_F(LayersPanel, AMasterWithoutALayerShowsThePlusOnlyInAGlyphWindow) {
  TLayersPanelModel& model = Panel->Model();
  TLayerNodeMaster node(nullptr, Bold);
  EXPECT_EQ(Panel->StatusText(node), QStringLiteral("(+)"));
  node.SetOutlineLayer(model.Glyph()->Layers().FindByMaster(Bold));
  EXPECT_EQ(Panel->StatusText(node), QString());
  node.SetOutlineLayer(nullptr);
  ASSERT_TRUE(Tracker().Activate(&Font->Frame()));
  EXPECT_EQ(Panel->StatusText(node), QString());
}

// The colour font: A is painted with B, C and D.
class LayersPanelColor : public LayersPanel {
 protected:
  void SetUp() override {
    const QString colr = qmtest::TestOutputPath(QStringLiteral("layers_panel_colr.ttf"));
    const QString svg = qmtest::TestOutputPath(QStringLiteral("layers_panel_svg.ttf"));
    QString skip;
    qmtest::RunFixtureScript(QStringLiteral("make_color_fonts.py"), {colr, svg}, skip);
    if (!QFileInfo::exists(colr)) GTEST_SKIP() << skip.toStdString();
    Open(colr, QStringLiteral("A"));
  }
};

TEST_F(LayersPanelColor, ThreeMembersSelectedInTheEditorAreThreeRowsAndAnotherGlyphLeavesColourMode) {
  TControllerGlyph& controller = Frame().ControllerGlyph();
  controller.SetSelectionMode(TElementSelectionMode::smColorCOLR);
  ASSERT_TRUE(controller.InColorEditMode());
  TElementSelection& members = controller.ActiveLayer()->Selection().ColorGlyphSelection();
  for (int i : {1, 0, 2}) members.AddSelection(i);
  Panel->SyncSelection();
  EXPECT_EQ(SelectedRows(), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
  EXPECT_EQ(Panel->ItemModel().NodeOf(Tree().currentIndex())->Kind(), TLayerNodeKind::lnkColorGlyph);
  // The current row is the first in tree order; the focus keeps the editor's order.
  EXPECT_EQ(Panel->NameText(*Panel->ItemModel().NodeOf(Tree().currentIndex())), QStringLiteral("B"));
  EXPECT_EQ(Panel->Model().SelectedColorIndices(), (std::vector<int>{1, 0, 2}));

  // The group row: colour mode stays, no member is selected.
  Click(RowAt({QStringLiteral("Color Layers")}));
  EXPECT_EQ(controller.SelectionMode(), TElementSelectionMode::smColorCOLR);
  EXPECT_TRUE(members.IsEmpty());
  // A member row selects that member in the editor.
  Click(RowAt({QStringLiteral("Color Layers"), QStringLiteral("D")}));
  EXPECT_EQ(members.Count(), 1);
  EXPECT_EQ(members.Items(0).ElementIndex, 2);

  // C has no colour members: element selection again.
  TGlyphContainer* c = nullptr;
  Doc().GlyphByName(QStringLiteral("C"), c);
  controller.SelectGlyph(c);
  Tracker().Invalidate();
  Panel->SetData(&Tracker());
  EXPECT_EQ(controller.SelectionMode(), TElementSelectionMode::smElement);
}

TEST_F(LayersPanel, TheToolbarHoldsThePanelsActionsInOrder) {
  QStringList names;
  for (QAction* a : Panel->tbMasters->actions())
    names << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName() : a->objectName());
  EXPECT_EQ(names.join(' '),
            QStringLiteral("miToolbarAdd acLayerDeleteLayer - acLayerEditAcrossLayers acLayerShowCompatibility "
                           "acLayerMakeCompatible acOrderBringForward acOrderSendBackward acLayerInterpolate"));
  QStringList add;
  for (QAction* a : Panel->tbMasters->actions().front()->menu()->actions())
    add << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName() : a->objectName());
  EXPECT_EQ(add.join(' '), QStringLiteral("miAddLayer - acAddRefArtworkFromFile acAddRefArtworkFromClipboard "
                                          "acAddHelperLayer - acAddColorMember"));
}

// What the toolbar offers follows the row in focus: the order buttons only
// for elements, Interpolate only for one row, Add Layer only while a master
// lacks the glyph's layer.
TEST_F(LayersPanel, TheToolbarFollowsTheFocusedRow) {
  TLayersPanelActions& a = Panel->Actions();
  struct State {
    bool Delete, Forward, Backward, Interpolate, MakeCompatible, AddLayer;
  };
  auto state = [&] {
    return State{a.acLayerDeleteLayer->isEnabled(), a.acOrderBringForward->isEnabled(),
                 a.acOrderSendBackward->isEnabled(), a.acLayerInterpolate->isEnabled(),
                 a.acLayerMakeCompatible->isEnabled(), Panel->miAddLayer->menuAction()->isEnabled()};
  };
  auto expect = [&](const char* aWhere, State aExpected) {
    const State s = state();
    EXPECT_EQ(s.Delete, aExpected.Delete) << aWhere;
    EXPECT_EQ(s.Forward, aExpected.Forward) << aWhere;
    EXPECT_EQ(s.Backward, aExpected.Backward) << aWhere;
    EXPECT_EQ(s.Interpolate, aExpected.Interpolate) << aWhere;
    EXPECT_EQ(s.MakeCompatible, aExpected.MakeCompatible) << aWhere;
    EXPECT_EQ(s.AddLayer, aExpected.AddLayer) << aWhere;
  };
  Click(Row(QStringLiteral("Bold")));
  expect("master", {true, false, false, true, true, false});
  Click(Row(QStringLiteral("Contour 1 (4 pts)"), QStringLiteral("Bold")));
  expect("contour", {true, true, true, true, true, false});
  // Two rows: nothing to interpolate one by one.
  Click(Row(QStringLiteral("Contour 1 (4 pts)"), QStringLiteral("Bold")), Qt::ControlModifier);
  EXPECT_FALSE(a.acLayerInterpolate->isEnabled());
  EXPECT_TRUE(a.acLayerMakeCompatible->isEnabled());

  // The Bold layer deleted through the toolbar: Add Layer lists both masters
  // and gives the layer back in one step.
  Click(Row(QStringLiteral("Bold")));
  const int undos = Manager().UndoRedoRepeat().UndoCount();
  a.acLayerDeleteLayer->trigger();
  QApplication::processEvents();
  ASSERT_EQ(Manager().UndoRedoRepeat().UndoCount(), undos + 1);
  // As the main window does after a step.
  Tracker().Invalidate();
  Panel->SetData(&Tracker());
  EXPECT_TRUE(Panel->miAddLayer->menuAction()->isEnabled());
  emit Panel->miAddLayer->aboutToShow();
  ASSERT_EQ(Panel->miAddLayer->actions().size(), 2);
  EXPECT_EQ(Panel->miAddLayer->actions().at(1)->text(), QStringLiteral("Bold"));
  Panel->miAddLayer->actions().at(1)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Manager().UndoRedoRepeat().UndoCount(), undos + 2);
  Tracker().Invalidate();
  Panel->SetData(&Tracker());
  EXPECT_FALSE(Panel->miAddLayer->menuAction()->isEnabled());
}

TEST_F(LayersPanel, TheContextMenuOfAMasterCopiesItsForegroundToABackgroundHelper) {
  Click(Row(QStringLiteral("Bold")));
  Panel->PrepareContextMenu();
  QAction* copy = Panel->pmContextMenu->findChild<QAction*>(QStringLiteral("miCtxCopyToBackground"));
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->isVisible());
  EXPECT_EQ(copy->text(), QStringLiteral("Copy Foreground to New Layer"));
  QAction* swap = Panel->pmContextMenu->findChild<QAction*>(QStringLiteral("miCtxSwapWithBackground"));
  ASSERT_NE(swap, nullptr);
  EXPECT_FALSE(swap->isVisible());
  copy->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Manager().UndoRedoRepeat().UndoCount(), 1);
  EXPECT_TRUE(Row(QStringLiteral("Background"), QStringLiteral("Bold")).isValid());
  // The new helper is the focused row; its menu offers the helper's items.
  EXPECT_EQ(Panel->NameText(*Panel->ItemModel().NodeOf(Tree().currentIndex())), QStringLiteral("Background"));
  Panel->PrepareContextMenu();
  EXPECT_EQ(copy->text(), QStringLiteral("Copy Foreground Here"));
  EXPECT_TRUE(swap->isVisible());
}

// The group row's square shows the members in their palette colours on the
// palette's background, stacked in order: the fixture's members share one
// outline, so only the last one's colour is seen.
TEST_F(LayersPanelColor, TheGroupThumbnailPaintsTheMembersInTheirPaletteColoursInOrder) {
  const TColorGlyphs& members = Panel->Glyph()->ColorGlyphs();
  ASSERT_EQ(members.Count(), 3);
  // The last member red (entry 1), the one below it blue (entry 2).
  TPaletteCommands(Manager()).ApplyColorPaletteIndex(Panel->Glyph()->GlyphIndex(), 2, 1);
  ASSERT_EQ(members.Items(1).fPaletteEntryIndex, 2);
  Tracker().Invalidate();
  Panel->SetData(&Tracker());
  const QModelIndex group = RowAt({QStringLiteral("Color Layers")});
  Tree().scrollTo(group);
  QApplication::processEvents();
  const QImage image = Tree().viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const qreal dpr = image.devicePixelRatio();
  const QRect cell = Tree().visualRect(group);
  const QRect square(int(cell.left() * dpr), int((cell.top() + 1) * dpr), int((cell.height() - 2) * dpr),
                     int((cell.height() - 2) * dpr));
  const TFontPalette* palette = Doc().Palettes().Items(0);
  auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 && std::abs(qBlue(a) - qBlue(b)) <= 8;
  };
  auto count = [&](QRgb aColor) {
    int n = 0;
    for (int y = square.top(); y <= square.bottom(); ++y)
      for (int x = square.left(); x <= square.right(); ++x)
        if (near(image.pixel(x, y), aColor)) ++n;
    return n;
  };
  EXPECT_TRUE(near(image.pixel(square.topLeft()), palette->BackgroundColor() | 0xFF000000u));
  EXPECT_GT(count(qRgb(255, 0, 0)), 5);
  EXPECT_EQ(count(qRgb(0, 0, 255)), 0);
}

// Column 1 of a colour member opens the palette picker; only another entry
// is an undo step.
TEST_F(LayersPanelColor, TheStatusColumnOfAMemberChoosesItsPaletteEntry) {
  ASSERT_GT(Doc().Palettes().Count(), 0);
  TGlyphContainer* glyph = Panel->Glyph();
  const QModelIndex member = RowAt({QStringLiteral("Color Layers"), QStringLiteral("C")}).siblingAtColumn(1);
  const int memberIndex = static_cast<TLayerNodeColorGlyph*>(Panel->ItemModel().NodeOf(member))->MemberIndex();
  const int before = glyph->ColorGlyphs().Items(memberIndex).fPaletteEntryIndex;
  int offered = -2;
  Panel->ChoosePaletteIndex = [&](const TFontPalette* aPalette, int& aIndex) {
    EXPECT_EQ(aPalette, Doc().Palettes().Items(0));
    offered = aIndex;
    return false;
  };
  EXPECT_FALSE(Panel->MouseToggle(member));
  EXPECT_EQ(offered, before);
  EXPECT_EQ(Manager().UndoRedoRepeat().UndoCount(), 0);
  const int chosen = before == 0 ? 1 : 0;
  Panel->ChoosePaletteIndex = [&](const TFontPalette*, int& aIndex) {
    aIndex = chosen;
    return true;
  };
  EXPECT_TRUE(Panel->MouseToggle(RowAt({QStringLiteral("Color Layers"), QStringLiteral("C")}).siblingAtColumn(1)));
  EXPECT_EQ(glyph->ColorGlyphs().Items(memberIndex).fPaletteEntryIndex, chosen);
  EXPECT_EQ(Manager().UndoRedoRepeat().UndoCount(), 1);
  // Column 1 of the group row is no palette choice.
  EXPECT_FALSE(Panel->MouseToggle(RowAt({QStringLiteral("Color Layers")}).siblingAtColumn(1)));
  EXPECT_EQ(Manager().UndoRedoRepeat().UndoCount(), 1);
}

TEST_F(LayersPanel, TheEyeHidesAMasterAtOnceWithoutAnUndoStepAndTheLockOfAContourDoesNothing) {
  const bool before = Bold->Visible();
  ASSERT_FALSE(Manager().Project().FontDirty());
  Click(Row(QStringLiteral("Bold"), {}, 2));
  EXPECT_EQ(Bold->Visible(), !before);
  EXPECT_EQ(Panel->ItemModel().NodeOf(Row(QStringLiteral("Bold")))->Visible(), !before);
  EXPECT_EQ(Manager().UndoRedoRepeat().UndoCount(), 0);
  EXPECT_TRUE(Manager().Project().FontDirty());
  // The click is the eye's, not a row choice.
  EXPECT_EQ(Frame().ControllerGlyph().BaseLayerInstance().Layer(), Regular);
  EXPECT_TRUE(Reported.empty());
  EXPECT_EQ(Repaints, 1);

  const QModelIndex contour = Row(QStringLiteral("Contour 1 (4 pts)"), QStringLiteral("Bold"), 3);
  EXPECT_FALSE(Panel->MouseToggle(contour));
  EXPECT_FALSE(Panel->ItemModel().NodeOf(contour)->Locked());
  EXPECT_EQ(Repaints, 1);
}

// The eye and the lock of a master row are the master's own switches: the
// glyph window reads them, and the rebuilt tree shows them again.
TEST_F(LayersPanel, TheEyeAndTheLockOfAMasterAreWrittenToTheMaster) {
  struct Case {
    const char* Name;
    int Column;
    bool (TFontMaster::*Read)() const;
    bool (TLayerNode::*Shown)() const;
  };
  const Case cases[] = {
      {"eye", 2, &TFontMaster::Visible, &TLayerNode::Visible},
      {"lock", 3, &TBaseLayer::Locked, &TLayerNode::Locked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool before = (Bold->*c.Read)();
    Click(Row(QStringLiteral("Bold"), {}, c.Column));
    EXPECT_EQ((Bold->*c.Read)(), !before);
    Tracker().Invalidate();
    Panel->SetData(&Tracker());
    EXPECT_EQ((Panel->ItemModel().NodeOf(Row(QStringLiteral("Bold")))->*c.Shown)(), !before);
    Click(Row(QStringLiteral("Bold"), {}, c.Column));
    EXPECT_EQ((Bold->*c.Read)(), before);
  }
  EXPECT_EQ(Manager().UndoRedoRepeat().UndoCount(), 0);
}

TEST_F(LayersPanel, TheColourSwatchTakesTheChosenColourOpaqueOnlyOnOk) {
  const TAlphaColor before = Bold->Color();
  Panel->ChooseColor = [](QColor& aColor) {
    aColor = QColor(0x12, 0x34, 0x56, 0x40);
    return false;
  };
  Click(Row(QStringLiteral("Bold"), {}, 4));
  EXPECT_EQ(Bold->Color(), before);
  EXPECT_FALSE(Manager().Project().FontDirty());
  Panel->ChooseColor = [](QColor& aColor) {
    aColor = QColor(0x12, 0x34, 0x56, 0x40);
    return true;
  };
  Click(Row(QStringLiteral("Bold"), {}, 4));
  EXPECT_EQ(Bold->Color(), 0xFF123456u);
  EXPECT_TRUE(Manager().Project().FontDirty());
  EXPECT_EQ(Manager().UndoRedoRepeat().UndoCount(), 0);
  // The document changes while the dialog is open: the row it was opened
  // for is gone, and the choice is dropped.
  Panel->ChooseColor = [this](QColor& aColor) {
    Tracker().Invalidate();
    Panel->SetData(&Tracker());
    aColor = QColor(0x65, 0x43, 0x21);
    return true;
  };
  EXPECT_TRUE(Panel->MouseToggle(Row(QStringLiteral("Bold"), {}, 4)));
  EXPECT_EQ(Bold->Color(), 0xFF123456u);
}

TEST_F(LayersPanel, RowsAreNotPaintedWhileTheTrackerIsInTransitionOrMovedOn) {
  ASSERT_GT(InkInRow(QStringLiteral("Bold")), 10) << "thumbnail and name";
  // Another window being activated: the rows name the old document state.
  ASSERT_TRUE(Tracker().BeginActivate(&Font->Frame()));
  EXPECT_EQ(InkInRow(QStringLiteral("Bold")), 0);
  // Nor do such rows take a click on the eye.
  const bool visible = Bold->Visible();
  EXPECT_FALSE(Panel->MouseToggle(Row(QStringLiteral("Bold"), {}, 2)));
  EXPECT_EQ(Bold->Visible(), visible);
  Tracker().CommitActivate();
  ASSERT_TRUE(Tracker().Activate(&Frame()));
  Panel->SetData(&Tracker());
  ASSERT_GT(InkInRow(QStringLiteral("Bold")), 10);
  // The document changed since the tree was filled.
  Tracker().Invalidate();
  EXPECT_EQ(InkInRow(QStringLiteral("Bold")), 0);
  Panel->RefreshData();
  EXPECT_GT(InkInRow(QStringLiteral("Bold")), 10);
}

TEST_F(LayersPanel, TheSecondMasterStepsByTheLayerChange) {
  EXPECT_EQ(Panel->LayerChange(TLayerChange::lcPrevious), nullptr);
  EXPECT_EQ(Panel->LayerChange(TLayerChange::lcNext), Bold);
  EXPECT_EQ(SelectedRows(), QStringList{QStringLiteral("Bold")});
  EXPECT_EQ(Panel->LayerChange(TLayerChange::lcNext), nullptr);
  EXPECT_EQ(Panel->LayerChange(TLayerChange::lcPrevious), Regular);
}

// The master rows' pictures (thumbnail, eye, swatch) against committed
// PNGs, one per screen scale; the text, which depends on the machine's
// fonts, is left out. Regular is shown and selected, Bold hidden. After a
// deliberate change of the drawing, QM_UPDATE_GOLDEN=1 writes the pictures
// anew (tests/fixtures/layers/); look at them before committing.
TEST_F(LayersPanel, ThePanelIsGrabbed) {
  Panel->resize(491, 260);
  Regular->SetVisible(true);
  Bold->SetVisible(false);
  Tracker().Invalidate();
  Panel->SetData(&Tracker());
  QApplication::processEvents();
  const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
  const QString ratio = scale.isEmpty() ? QStringLiteral("1") : QString::fromLatin1(scale);
  const QString shot = qmtest::SaveScreenshot(Panel.get(), QStringLiteral("layers-panel-") + ratio);
  EXPECT_FALSE(shot.isEmpty());
  const QImage image = Tree().viewport()->grab().toImage();
  const qreal dpr = image.devicePixelRatio();
  auto device = [dpr](const QRect& aRect) {
    return QRect(int(std::lround(aRect.left() * dpr)), int(std::lround(aRect.top() * dpr)),
                 int(std::lround(aRect.width() * dpr)), int(std::lround(aRect.height() * dpr)));
  };
  // Per master row: the thumbnail square, then the eye, lock and colour cells.
  std::vector<QImage> parts;
  for (const QString& name : {QStringLiteral("Regular (default)"), QStringLiteral("Bold")}) {
    const QRect name0 = Tree().visualRect(Row(name));
    const QRect square(name0.left(), name0.top(), name0.height(), name0.height());
    const QRect columns = Tree().visualRect(Row(name, {}, 2)).united(Tree().visualRect(Row(name, {}, 4)));
    parts.push_back(image.copy(device(square)));
    parts.push_back(image.copy(device(columns)));
  }
  int width = 0, height = 0;
  for (size_t i = 0; i < parts.size(); i += 2) {
    width = std::max(width, parts[i].width() + parts[i + 1].width());
    height += std::max(parts[i].height(), parts[i + 1].height());
  }
  QImage strip(width, height, QImage::Format_ARGB32);
  strip.fill(Qt::white);
  {
    QPainter p(&strip);
    int y = 0;
    for (size_t i = 0; i < parts.size(); i += 2) {
      p.drawImage(0, y, parts[i]);
      p.drawImage(parts[i].width(), y, parts[i + 1]);
      y += std::max(parts[i].height(), parts[i + 1].height());
    }
  }
  EXPECT_TRUE(qmtest::MatchesCommittedPicture(strip, QStringLiteral("layers/masters@%1x.png").arg(ratio), 8));
  // The thumbnails are drawn in the ink colour.
  int ink = 0;
  for (int y = 0; y < parts[2].height(); ++y)
    for (int x = 0; x < parts[2].width(); ++x)
      if (qGray(parts[2].pixel(x, y)) < 96) ++ink;
  EXPECT_GT(ink, 10) << "the Bold row's thumbnail";
  // An element's thumbnail keeps its place in the layer: the first square
  // of "twosquares" is drawn left of the second.
  auto inkCentre = [&](const QString& aContour) {
    const QRect cell = Tree().visualRect(RowAt({QStringLiteral("Regular (default)"), aContour}));
    const QImage square = image.copy(device(QRect(cell.left(), cell.top(), cell.height(), cell.height())));
    double sum = 0;
    int count = 0;
    for (int y = 0; y < square.height(); ++y)
      for (int x = 0; x < square.width(); ++x)
        if (qGray(square.pixel(x, y)) < 128) {
          sum += x;
          ++count;
        }
    EXPECT_GT(count, 0) << aContour.toStdString();
    return count > 0 ? sum / count / square.width() : -1.0;
  };
  const double first = inkCentre(QStringLiteral("Contour 1 (4 pts)"));
  const double second = inkCentre(QStringLiteral("Contour 2 (4 pts)"));
  EXPECT_LT(first, 0.5);
  EXPECT_GT(second, first + 0.1) << first;

  // The toolbar sits above the tree, and a button's look follows the row in
  // focus: Send Backward is off for a master and on for a contour.
  const QImage whole = Panel->grab().toImage();
  EXPECT_EQ(whole.width(), int(std::lround(491 * dpr)));
  ASSERT_TRUE(Panel->tbMasters->isVisible());
  EXPECT_EQ(Panel->tbMasters->geometry().top(), 0);
  EXPECT_LE(Panel->tbMasters->geometry().bottom(), Tree().geometry().top());
  QWidget* backward = Panel->tbMasters->widgetForAction(Panel->Actions().acOrderSendBackward);
  ASSERT_NE(backward, nullptr);
  Click(Row(QStringLiteral("Regular (default)")));
  ASSERT_FALSE(backward->isEnabled());
  const QImage off = backward->grab().toImage();
  Click(RowAt({QStringLiteral("Regular (default)"), QStringLiteral("Contour 1 (4 pts)")}));
  ASSERT_TRUE(backward->isEnabled());
  const QImage on = backward->grab().toImage();
  EXPECT_EQ(on.size(), off.size());
  EXPECT_NE(on, off);
  qmtest::SaveScreenshot(Panel.get(), QStringLiteral("layers-panel-contour-") + ratio);
}

// The eye, the shut eye, the lock and the warning sign are the program's
// icons of the shared 16-pixel list, drawn as that list draws them.
TEST_F(LayersPanel, TheEyeLockAndWarningAreTheProgramsIcons) {
  Regular->SetVisible(true);
  Bold->SetVisible(false);
  Bold->SetLocked(true);
  TGlyphContainer* glyph = Frame().ControllerGlyph().GlyphContainer();
  Doc().BeginUpdate();
  // Bold loses a point: its row names the mismatch, with the warning sign.
  TContour& contour = glyph->Layers().FindByMaster(Bold)->Outline().Elements().OutlineContours().Items(0);
  contour.Delete(contour.Count() - 1);
  Doc().EndUpdate();
  glyph->Layers().InvalidateCompatibility();
  Tracker().Invalidate();
  Panel->SetData(&Tracker());
  Click(RowAt({QStringLiteral("Regular (default)"), QStringLiteral("Contour 1 (4 pts)")}));
  const QImage shown = Tree().viewport()->grab().toImage();
  const qreal dpr = shown.devicePixelRatio();
  // The cell as the panel paints it: the row's background, then the icon.
  auto expected = [&](const QRect& aCell, int aIcon, QIcon::Mode aMode, bool aCentred) {
    const QRect cell = aCell.adjusted(0, 0, -1, -1);
    const int left = aCentred ? cell.left() + (cell.width() - 16) / 2 : cell.left();
    QImage image(shown.size(), shown.format());
    image.setDevicePixelRatio(dpr);
    image.fill(Tree().palette().color(QPalette::Base));
    QPainter p(&image);
    dm().ilIcons16.Icon(aIcon).paint(&p, QRect(left, cell.top() + (cell.height() - 16) / 2, 16, 16), Qt::AlignCenter,
                                     aMode);
    p.end();
    const QRect box(int(std::lround(left * dpr)), int(std::lround(aCell.top() * dpr)), int(std::lround(16 * dpr)),
                    int(std::lround(aCell.height() * dpr)));
    return std::make_pair(image.copy(box), shown.copy(box));
  };
  struct Case {
    const char* Name;
    QString Row;
    int Column;
    int Icon;
    QIcon::Mode Mode;
  };
  const Case cases[] = {
      {"eye", QStringLiteral("Regular (default)"), 2, iiEye, QIcon::Normal},
      {"shut eye, greyed", QStringLiteral("Bold"), 2, iiEyeClosed, QIcon::Disabled},
      {"lock", QStringLiteral("Bold"), 3, iiLock, QIcon::Normal},
      {"warning", QStringLiteral("Bold"), 1, iiValidationWarning, QIcon::Normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto [want, got] = expected(Tree().visualRect(Row(c.Row, {}, c.Column)), c.Icon, c.Mode, c.Column != 1);
    EXPECT_EQ(got, want);
  }
}

// "Convert to Contours" on an artwork row traces the picture into the layer
// the glyph window edits, where the artwork lies, as one step.
TEST_F(LayersPanel, ConvertToContoursTracesTheArtworkIntoTheEditedLayerInOneStep) {
  QImage picture(20, 10, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  {
    QPainter p(&picture);
    p.fillRect(QRect(5, 2, 10, 6), Qt::black);
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "PNG"));
  TGlyphContainer* glyph = Frame().ControllerGlyph().GlyphContainer();
  auto item = std::make_unique<TReferenceArtworkItem>(Regular);
  item->SetName(QStringLiteral("scan.png"));
  item->SetFormat(TReferenceArtworkFormat::rafPNG);
  item->ImageData().MutableBytes() = png;
  // Ten units a pixel, the picture's lower left corner at (100, -50).
  item->SetMatrix({10, 0, 100, 0, 10, -50, 0, 0, 1});
  glyph->EditReferenceArtwork().Add(std::move(item));
  Tracker().Invalidate();
  Panel->SetData(&Tracker());
  Click(RowAt({QStringLiteral("Regular (default)"), QStringLiteral("scan.png")}));
  TOutlineElements& elements = glyph->Layers().FindByMaster(Regular)->Outline().Elements();
  const int before = elements.Count();
  Panel->PrepareContextMenu();
  QAction* convert = Panel->pmContextMenu->findChild<QAction*>(QStringLiteral("miCtxConvertArtworkToContours"));
  ASSERT_NE(convert, nullptr);
  ASSERT_TRUE(convert->isVisible() && convert->isEnabled());
  convert->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Manager().UndoRedoRepeat().UndoCount(), 1);
  EXPECT_TRUE(Manager().UndoRedoRepeat().GetCurrentUndoName().endsWith(QStringLiteral(" - Background to Contours")))
      << Manager().UndoRedoRepeat().GetCurrentUndoName().toStdString();
  ASSERT_EQ(elements.Count(), before + 1);
  // The black rectangle, pixels 5 to 15 across and 2 to 8 down.
  const TDoubleRect box = elements.Items(before)->VisualBoundingBox();
  EXPECT_EQ(std::make_tuple(box.Left, box.Right, box.Top, box.Bottom), std::make_tuple(150.0, 250.0, -30.0, 30.0));
  EXPECT_EQ(glyph->Layers().FindByMaster(Bold)->Outline().Elements().Count(), before);
  Manager().PerformUndo();
  EXPECT_EQ(elements.Count(), before);
}

// Fix Kinks moves the smooth node of the master farther from the default
// so that the instances between them do not bend, in one step, and the
// export carries it: fontTools reads the bold instance with the node moved.
TEST_F(LayersPanel, FixKinksRepairsTheGlyphWindowsGlyphInOneStepAndTheExportCarriesIt) {
  TGlyphContainer* glyph = Frame().ControllerGlyph().GlyphContainer();
  auto contour = [](std::initializer_list<std::tuple<double, double, bool>> aPoints) {
    auto c = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    for (const auto& [x, y, on] : aPoints) c->AddNewPointDouble(x, y, on);
    c->SetClosed(true);
    return c;
  };
  QAction* fix = Panel->Actions().acLayerFixKinks;
  // Two squares: nothing to repair, so the command is off.
  EXPECT_FALSE(fix->isEnabled());
  Doc().BeginUpdate();
  for (TFontMaster* master : {Regular, Bold}) glyph->Layers().FindByMaster(master)->Outline().Elements().Clear();
  // Horizontal arms on Regular, vertical ones three times longer after the node on Bold.
  glyph->Layers().FindByMaster(Regular)->Outline().Elements().AddPath(
      contour({{-100, 0, false}, {0, 0, true}, {100, 0, false}, {0, -500, true}}));
  glyph->Layers().FindByMaster(Bold)->Outline().Elements().AddPath(
      contour({{0, -100, false}, {0, 0, true}, {0, 300, false}, {-500, 0, true}}));
  Doc().EndUpdate();
  // Another glyph is the font's selection: the panel repairs the window's.
  TGlyphContainer* other = nullptr;
  Doc().GlyphByName(QStringLiteral("square"), other);
  Manager().SetSelectedGlyph(other);
  Panel->UpdateLayerActions();
  ASSERT_TRUE(fix->isEnabled());
  fix->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Manager().UndoRedoRepeat().UndoCount(), 1);
  EXPECT_EQ(Manager().UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Glyph 3 (twosquares) - Fix Kinks"));
  TContour& regular = glyph->Layers().FindByMaster(Regular)->Outline().Elements().OutlineContours().Items(0);
  TContour& bold = glyph->Layers().FindByMaster(Bold)->Outline().Elements().OutlineContours().Items(0);
  EXPECT_EQ(regular.Items(1)->Coordinate.Y, 0);
  EXPECT_NEAR(bold.Items(1)->Coordinate.Y, 70, 1e-6);

  TCustomTTFExportOptions options;
  TOpenTypeExporter exporter(Doc(), options);
  TMemoryStream out;
  exporter.ExportToStream(out);
  const QString path = qmtest::TestOutputPath(QStringLiteral("layers_panel_kinks.ttf"));
  qmtest::WriteFile(path, out.Bytes());
  QProcess python;
  python.start(qmtest::kPython, {qmtest::FixturePath(QStringLiteral("panels/glyph_points_oracle.py")), path,
                                 QString::number(glyph->GlyphIndex()), QStringLiteral("wght=700")});
  ASSERT_TRUE(python.waitForFinished(120000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            (QStringList{QStringLiteral("0 -100 0"), QStringLiteral("0 70 1"), QStringLiteral("0 300 0"),
                         QStringLiteral("-500 0 1")}));

  // A second repair goes on to 91, and then nothing is left to repair.
  Panel->UpdateLayerActions();
  ASSERT_TRUE(fix->isEnabled());
  fix->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Manager().UndoRedoRepeat().UndoCount(), 2);
  EXPECT_NEAR(bold.Items(1)->Coordinate.Y, 91, 1e-6);
  Panel->UpdateLayerActions();
  EXPECT_FALSE(fix->isEnabled());

  Manager().PerformUndo();
  Manager().PerformUndo();
  // Undo reads the glyph back: its layers are new objects.
  EXPECT_EQ(glyph->Layers().FindByMaster(Bold)->Outline().Elements().OutlineContours().Items(0).Items(1)->Coordinate.Y,
            0);
  Panel->UpdateLayerActions();
  EXPECT_TRUE(fix->isEnabled());
}

// The SVG row of A, which also has colour layers.
class LayersPanelSVG : public LayersPanelColor {
 protected:
  void SetUp() override {
    LayersPanelColor::SetUp();
    if (IsSkipped()) return;
    Glyph = Frame().ControllerGlyph().GlyphContainer();
    Doc().BeginUpdate();
    Glyph->ColorSVGDocument().SetBytes(QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
    Doc().EndUpdate();
    Tracker().Invalidate();
    Panel->SetData(&Tracker());
    for (int i = 0; i < Panel->Model().FlatCount(); ++i)
      if (Panel->Model().NodeAtFlatIndex(i)->Kind() == TLayerNodeKind::lnkSVG)
        Click(Panel->ItemModel().IndexOf(Panel->Model().NodeAtFlatIndex(i)));
    ASSERT_EQ(Panel->ItemModel().NodeOf(Tree().currentIndex())->Kind(), TLayerNodeKind::lnkSVG);
  }
  // The context menu's item, shown and enabled, triggered.
  void Choose(const char* aName) {
    Panel->PrepareContextMenu();
    QAction* item = Panel->pmContextMenu->findChild<QAction*>(QString::fromLatin1(aName));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible() && item->isEnabled());
    item->trigger();
    QApplication::processEvents();
  }
  TGlyphContainer* Glyph = nullptr;
};

// The SVG row's thumbnail is the document as the SVG colour mode draws it.
TEST_F(LayersPanelSVG, TheSVGRowShowsTheDocumentAsItsThumbnail) {
  auto redPixels = [this] {
    const QImage image = Tree().viewport()->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    QModelIndex row;
    for (int i = 0; i < Panel->Model().FlatCount(); ++i)
      if (Panel->Model().NodeAtFlatIndex(i)->Kind() == TLayerNodeKind::lnkSVG)
        row = Panel->ItemModel().IndexOf(Panel->Model().NodeAtFlatIndex(i));
    const QRect cell = Tree().visualRect(row);
    int red = 0;
    for (int y = cell.top(); y < cell.top() + cell.height(); ++y)
      for (int x = cell.left(); x < cell.left() + cell.height(); ++x) {
        const QRgb p = image.pixel(int(x * dpr), int(y * dpr));
        if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) ++red;
      }
    return red;
  };
  // The empty document draws nothing red.
  EXPECT_EQ(redPixels(), 0);
  Doc().BeginUpdate();
  Glyph->ColorSVGDocument().SetBytes(
      QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"0\" y=\"-700\" width=\"600\" "
                 "height=\"700\" fill=\"#ff0000\"/></svg>"));
  Doc().EndUpdate();
  Tracker().Invalidate();
  Panel->SetData(&Tracker());
  QApplication::processEvents();
  EXPECT_GT(redPixels(), 40);
}

// "Edit SVG..." is the glyph window's own dialog on the SVG text: a changed
// text is one step.
TEST_F(LayersPanelSVG, EditSVGOpensTheTextAndAChangedTextIsOneStep) {
  QString shown;
  qmtest::WhenModalShown([&](QWidget* aModal) {
    auto* form = dynamic_cast<TAdvancedEditForm*>(aModal);
    ASSERT_NE(form, nullptr);
    shown = form->Text();
    form->SetText(form->Text() + QStringLiteral("<!-- edited -->"));
    form->accept();
  });
  Choose("miCtxSVGEdit");
  EXPECT_EQ(shown, QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
  EXPECT_EQ(Glyph->ColorSVGDocument().Bytes(),
            QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/><!-- edited -->"));
  EXPECT_EQ(Manager().UndoRedoRepeat().UndoCount(), 1);
}

// "Convert COLR to SVG" converts the glyph the window shows, whatever the
// font's own selection was.
TEST_F(LayersPanelSVG, ConvertCOLRToSVGTakesTheGlyphWindowsGlyph) {
  TGlyphContainer* other = nullptr;
  Doc().GlyphByName(QStringLiteral("B"), other);
  ASSERT_NE(other, nullptr);
  Manager().SetSelectedGlyph(other);
  const QByteArray before = Glyph->ColorSVGDocument().Bytes();
  Choose("miCtxSVGConvertCOLR");
  EXPECT_EQ(Manager().UndoRedoRepeat().UndoCount(), 1);
  const QByteArray after = Glyph->ColorSVGDocument().Bytes();
  EXPECT_NE(after, before);
  EXPECT_TRUE(after.contains("<path")) << after.toStdString();
  EXPECT_FALSE(other->HasColorSVG());
}

TEST(LayersPanelScale, ThePanelIsGrabbedAtOneAndAHalf) {
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("LayersPanel.ThePanelIsGrabbed")));
}

}  // namespace
