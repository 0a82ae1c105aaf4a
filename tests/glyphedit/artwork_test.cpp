// Reference artwork in the glyph window, the double-click, segment clicks and
// the hover marks, driven through the controller's mouse calls.
#include <QBuffer>
#include <QImage>

#include <cmath>

#include "document/glyphcontainer.h"
#include "document/referenceartwork.h"
#include "editorharness.h"
#include "foundation/applicationsettings.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

using namespace qm;
using qmtest::EditorTest;
using M = TGlyphMode;
using SM = TElementSelectionMode;

namespace {

using qmtest::kDegree;

QByteArray Png(int aWidth, int aHeight) {
  QImage image(aWidth, aHeight, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class Artwork : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    if (IsSkipped()) return;
    AppSettings().ShowRulers = false;
    glyph = Show("empty");
    // Two 200 x 100 pictures overlapping over x 100 .. 200.
    first = Add(0, 0);
    second = Add(100, 0);
    C().OnSelectionChanged = [this] { ++selectionChanges; };
  }
  TReferenceArtworkItem* Add(double aX, double aY) {
    auto item = std::make_unique<TReferenceArtworkItem>(h.Doc().FontMasters().DefaultMaster());
    item->ImageData().SetBytes(Png(200, 100));
    TCM m = MatrixIdentity();
    MatrixTranslate(m, aX, aY);
    item->SetMatrix(m);
    return glyph->EditReferenceArtwork().Add(std::move(item));
  }
  void Click(double aX, double aY, TShiftState aShift = {}) {
    Press(aX, aY, aShift);
    Release(aX, aY, aShift);
  }
  int Undos() { return h.Manager.UndoRedoRepeat().UndoCount(); }
  TGlyphContainer* glyph = nullptr;
  TReferenceArtworkItem* first = nullptr;
  TReferenceArtworkItem* second = nullptr;
  int selectionChanges = 0;
};

}  // namespace

TEST_F(Artwork, BoundsComeFromThePictureUnderItsMatrix) {
  const TDoubleRect r = TControllerGlyph::ArtworkBounds(second, second->Matrix());
  EXPECT_EQ(r.Left, 100);
  EXPECT_EQ(r.Right, 300);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Bottom, 100);
  // Bytes that are no picture, and SVG, have no bounds: they cannot be hit.
  TReferenceArtworkItem broken(nullptr);
  broken.ImageData().SetBytes(QByteArrayLiteral("not a picture"));
  const TDoubleRect none = TControllerGlyph::ArtworkBounds(&broken, broken.Matrix());
  EXPECT_EQ(none.Left, none.Right);
  broken.ImageData().SetBytes(Png(10, 10));
  broken.SetFormat(TReferenceArtworkFormat::rafSVG);
  const TDoubleRect svg = TControllerGlyph::ArtworkBounds(&broken, broken.Matrix());
  EXPECT_EQ(svg.Left, svg.Right);
}

TEST_F(Artwork, AClickPicksThePictureDrawnOnTop) {
  Click(150, 50);
  EXPECT_EQ(C().SelectedArtworkItem(), first);  // the first item is drawn on top
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  Click(250, 50);
  EXPECT_EQ(C().SelectedArtworkItem(), second);
  // Locked or hidden: never picked; empty canvas clears the selection.
  first->SetLocked(true);
  Click(150, 50);
  EXPECT_EQ(C().SelectedArtworkItem(), second);
  second->SetVisible(false);
  Click(150, 50);
  EXPECT_EQ(C().SelectedArtworkItem(), nullptr);
}

TEST_F(Artwork, ASecondClickTogglesScaleAndRotateHandles) {
  h.Manager.Project().ClearDirtyAfterLoad();
  Click(50, 50);
  ASSERT_EQ(C().SelectedArtworkItem(), first);
  EXPECT_FALSE(C().ArtworkRotateMode());
  Click(50, 50);
  EXPECT_TRUE(C().ArtworkRotateMode());
  Click(50, 50);
  EXPECT_FALSE(C().ArtworkRotateMode());
  Click(50, 50);
  EXPECT_TRUE(C().ArtworkRotateMode());
  Click(250, 50);  // another picture starts with scale handles
  EXPECT_EQ(C().SelectedArtworkItem(), second);
  EXPECT_FALSE(C().ArtworkRotateMode());
  EXPECT_FALSE(h.Manager.Project().IsDirty());  // clicks change nothing
  // The properties dialog's change, told to the window, is one to save.
  second->SetOpacity(0.5);
  C().NotifyArtworkChanged();
  EXPECT_TRUE(h.Manager.Project().IsDirty());
}

TEST_F(Artwork, DragsChangeTheItemDirectlyWithoutAnUndoStep) {
  ASSERT_FALSE(h.Manager.Project().IsDirty());
  Press(50, 50);
  MoveTo(60, 50);
  MoveTo(80, 30);
  Release(80, 30);
  EXPECT_EQ(C().SelectedArtworkItem(), first);
  EXPECT_EQ(first->Matrix()[2], 30);
  EXPECT_EQ(first->Matrix()[5], -20);
  EXPECT_EQ(Undos(), 0);
  EXPECT_TRUE(h.Manager.Project().IsDirty());
  EXPECT_GT(selectionChanges, 0);

  // The right-bottom scale handle (font (230, 80)) dragged to (330, 130) without
  // Shift keeps the proportions: the smaller factor, 1.5, for both axes.
  const TCM before = first->Matrix();
  // Handles name the font-unit box, whose Bottom is the larger y.
  Press(230, 80);
  EXPECT_EQ(C().GlyphMode(), M::GM_ArtworkWorkingPointStart);
  MoveTo(300, 100);
  MoveTo(330, 130);
  Release(330, 130);
  const TDoubleRect r = TControllerGlyph::ArtworkBounds(first, first->Matrix());
  EXPECT_NEAR(r.Right - r.Left, 300, 1e-6);
  EXPECT_NEAR(r.Bottom - r.Top, 150, 1e-6);
  EXPECT_NEAR(r.Left, before[2], 1e-6);  // the opposite corner stays
  EXPECT_NEAR(r.Top, before[5], 1e-6);
  EXPECT_EQ(Undos(), 0);
}

TEST_F(Artwork, ShiftRotationSnapsAlikeOnBothSidesOfZero) {
  Click(100, 50);
  Click(100, 50);  // rotate handles
  ASSERT_TRUE(C().ArtworkRotateMode());
  // The picture spans (0, 0)-(200, 100): its centre is (100, 50) in font
  // units; turn the corner handle (0, 100) about it by -20 and +23 degrees.
  struct Case {
    double degrees;
    bool shift;
    double expected;
  };
  const Case cases[] = {{-20, true, -15}, {20, true, 15}, {23, true, 30}, {-20, false, -20}};
  for (const Case& c : cases) {
    first->SetMatrix(MatrixIdentity());
    const TPoint centre = F().Pixel(100, 50), corner = F().Pixel(0, 100);
    const double dx = corner.X - centre.X, dy = corner.Y - centre.Y;
    const double radius = std::hypot(dx, dy);
    const double angle = std::atan2(dx, dy) + c.degrees * kDegree;
    const TPoint to{RoundToInt(centre.X + radius * std::sin(angle)), RoundToInt(centre.Y + radius * std::cos(angle))};
    TShiftState shift;
    if (c.shift) shift.Include(TShiftStateFlag::ssShift);
    C().MouseDown(TMouseButton::mbLeft, shift, corner.X, corner.Y);
    ASSERT_EQ(C().GlyphMode(), M::GM_ArtworkRotateStart);
    TShiftState held = shift;
    held.Include(TShiftStateFlag::ssLeft);
    C().MouseMove(held, (corner.X + to.X) / 2, (corner.Y + to.Y) / 2);
    C().MouseMove(held, to.X, to.Y);
    C().MouseUp(TMouseButton::mbLeft, shift, to.X, to.Y);
    double tx, ty, sx, sy, rotation, skew;
    DecomposeMatrix(first->Matrix(), tx, ty, sx, sy, rotation, skew);
    EXPECT_NEAR(rotation / kDegree, c.expected, c.shift ? 1e-3 : 0.5) << c.degrees << " shift " << c.shift;
  }
}

TEST_F(Artwork, PanelValuesAndCommands) {
  C().SelectArtworkItem(first);
  // Skew from the panel is applied as typed, beyond the outlines' 80 degrees.
  C().ApplyArtworkSkewFromPanel(85 * kDegree, TCoordinatePoint{0, 0});
  EXPECT_NEAR(first->Matrix()[1], std::tan(85 * kDegree), 1e-9);
  first->SetMatrix(MatrixIdentity());
  const TSelectionMetrics m = C().CalcSelectionMetrics(TWorkingPoint::wpLeftTop);
  ASSERT_TRUE(m.Valid);
  EXPECT_EQ(m.Width, 200);
  C().ApplyArtworkPosition(10, 20, m.WorkingPoint);
  EXPECT_EQ(first->Matrix()[2], 10);
  EXPECT_EQ(first->Matrix()[5], 20);

  // Order: through the manager's layer command, no undo step.
  bool isFirst = false, isLast = false;
  ASSERT_TRUE(C().SelectedArtworkSiblingInfo(isFirst, isLast));
  EXPECT_TRUE(isFirst);
  EXPECT_FALSE(isLast);
  C().OrderSelectedArtwork(TOrderAction::oaSendToBack);
  EXPECT_EQ(glyph->ReferenceArtwork().Items(1), first);
  ASSERT_TRUE(C().SelectedArtworkSiblingInfo(isFirst, isLast));
  EXPECT_TRUE(isLast);
  C().DuplicateSelectedArtwork();
  EXPECT_EQ(glyph->ReferenceArtwork().Count(), 3);
  EXPECT_EQ(Undos(), 0);

  // Delete goes to the picture while it is the context.
  EXPECT_TRUE(C().CanDelete());
  C().DeleteSelection();
  EXPECT_EQ(glyph->ReferenceArtwork().Count(), 2);
  EXPECT_EQ(C().SelectedArtworkItem(), nullptr);
  // Hide and lock change the item and deselect it.
  h.Manager.Project().ClearDirtyAfterLoad();
  C().SelectArtworkItem(second);
  C().HideSelectedArtwork();
  EXPECT_FALSE(second->Visible());
  EXPECT_EQ(C().SelectedArtworkItem(), nullptr);
  EXPECT_TRUE(h.Manager.Project().IsDirty());
  second->SetVisible(true);
  C().SelectArtworkItem(second);
  C().LockSelectedArtwork();
  EXPECT_TRUE(second->Locked());
  EXPECT_EQ(C().SelectedArtworkItem(), nullptr);
  EXPECT_EQ(Undos(), 0);
}

// ---- double-click, segments and hover

namespace {

class DoubleClick : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    if (IsSkipped()) return;
    AppSettings().ShowRulers = false;
  }
  void TearDown() override {
    AppSettings().ShowRulers = false;
    EditorTest::TearDown();
  }
  // Press, release, the second press with its double-click, release.
  void DoubleClickAt(int aX, int aY) {
    C().MouseDown(TMouseButton::mbLeft, {}, aX, aY);
    C().MouseUp(TMouseButton::mbLeft, {}, aX, aY);
    C().MouseDown(TMouseButton::mbLeft, {TShiftStateFlag::ssDouble, TShiftStateFlag::ssLeft}, aX, aY);
    C().DblClick();
    C().MouseUp(TMouseButton::mbLeft, {}, aX, aY);
  }
  void DoubleClickAt(double aX, double aY) {
    const TPoint p = F().Pixel(aX, aY);
    DoubleClickAt(p.X, p.Y);
  }
  int PointCount() { return Layer().Outline().NumberOfPoints(); }
  int Undos() { return h.Manager.UndoRedoRepeat().UndoCount(); }
};

}  // namespace

TEST_F(DoubleClick, OnASegmentInPointModeOnePointIsInserted) {
  Show("square");
  C().SetSelectionMode(SM::smPoint);
  const QByteArray before = LayerStream();
  DoubleClickAt(100.0, 250.0);  // the left edge
  EXPECT_EQ(PointCount(), 5);
  EXPECT_EQ(C().SelectionMode(), SM::smPoint);
  EXPECT_EQ(Undos(), 1);
  h.Manager.PerformUndo();
  EXPECT_TRUE(LayerStream() == before);
}

TEST_F(DoubleClick, OnAPointOrEmptyCanvasTheModeSwitches) {
  Show("square");
  struct Case {
    SM from;
    double x, y;
    SM to;
  };
  const Case cases[] = {
      {SM::smPoint, 100, 0, SM::smElement},      // a point, not a segment
      {SM::smPoint, 900, 800, SM::smElement},    // nothing
      {SM::smElement, 900, 800, SM::smPoint},
  };
  for (const Case& c : cases) {
    C().SetSelectionMode(c.from);
    DoubleClickAt(c.x, c.y);
    EXPECT_EQ(C().SelectionMode(), c.to) << c.x << "," << c.y;
    EXPECT_EQ(PointCount(), 4);
  }
  EXPECT_EQ(Undos(), 0);
}

TEST_F(DoubleClick, NothingHappensInTheRulerCornerOrOnALockedMaster) {
  Show("square");
  C().SetSelectionMode(SM::smPoint);
  // The corner square where both rulers meet.
  AppSettings().ShowRulers = true;
  w->Painter.fRulerSize = 20;
  DoubleClickAt(5, 5);
  EXPECT_EQ(C().SelectionMode(), SM::smPoint);
  w->Painter.fRulerSize = 0;
  AppSettings().ShowRulers = false;
  // A locked master takes no point.
  h.Doc().FontMasters().DefaultMaster()->SetLocked(true);
  DoubleClickAt(100.0, 250.0);
  h.Doc().FontMasters().DefaultMaster()->SetLocked(false);
  EXPECT_EQ(PointCount(), 4);
  EXPECT_EQ(Undos(), 0);
}

TEST_F(DoubleClick, ADoubleClickOnAComponentOpensItsGlyph) {
  Show("composite");
  C().SetSelectionMode(SM::smElement);
  DoubleClickAt(300.0, 100.0);  // the member's bottom edge: square moved by (50, 100)
  EXPECT_EQ(C().GlyphContainer()->GlyphName(), QStringLiteral("square"));
}

TEST_F(DoubleClick, ASegmentClickSelectsItsOnCurveEnds) {
  // "path" as loaded: (50, 0) on, (50, 300) off, (250, 500) on, (450, 300) off, (450, 0) on.
  Show("path");
  C().SetSelectionMode(SM::smPoint);
  struct Case {
    double x, y;
    std::vector<int> points;
  };
  const Case cases[] = {
      {250, 0, {4, 0}},  // the closing line between two on-curve points: both
      {52, 59, {0, 2}},  // a curve between two on-curve points: both
  };
  for (const Case& c : cases) {
    Press(c.x, c.y);
    ASSERT_EQ(C().GlyphMode(), M::GM_OutlineSelectedStart);
    Release(c.x, c.y);
    std::vector<int> got;
    for (const TPointSelectionItem& item : Sel().PointSelection()) got.push_back(item.PointIndex);
    std::sort(got.begin(), got.end());
    std::vector<int> want = c.points;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.x << "," << c.y;
  }
  // With (250, 500) off the curve too, the segments run between implied
  // points: a segment from an on-curve point to an off-curve one selects only
  // its on-curve end, one between two off-curve points both.
  TOutlinePath* path = nullptr;
  ASSERT_TRUE(Layer().Outline().Elements().ElementAsPath(0, path));
  path->Contour()[2]->OnCurve = false;
  Sel().ClearPointSelection();
  C().SelectSegmentAt(TCoordinatePoint{52, 59}, 12, false);
  std::vector<int> got;
  for (const TPointSelectionItem& item : Sel().PointSelection()) got.push_back(item.PointIndex);
  EXPECT_EQ(got, std::vector<int>{0});
  C().SelectSegmentAt(TCoordinatePoint{250, 450}, 12, false);
  got.clear();
  for (const TPointSelectionItem& item : Sel().PointSelection()) got.push_back(item.PointIndex);
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
  EXPECT_EQ(C().PointSelectionMode(), TPointSelectionMode::psmMove);
}

TEST_F(DoubleClick, HoveringTheSamePointTwiceRepaintsOnce) {
  Show("square");
  C().SetSelectionMode(SM::smPoint);
  const TPoint p = F().Pixel(100, 500);
  C().MouseMove({}, p.X + 30, p.Y + 30);  // away from every point
  const int start = F().InvalidateCount;
  C().MouseMove({}, p.X, p.Y);
  EXPECT_TRUE(C().HoverPointVisible());
  EXPECT_EQ(F().InvalidateCount, start + 1);
  C().MouseMove({}, p.X + 1, p.Y);  // still the same point
  EXPECT_EQ(F().InvalidateCount, start + 1);
  C().MouseMove({}, p.X + 40, p.Y + 40);
  EXPECT_FALSE(C().HoverPointVisible());
  EXPECT_EQ(F().InvalidateCount, start + 2);
}

// ---- at an interpolated location of a two-master document

TEST(InterpolatedLocation, NoPointIsInsertedAndNoAnchorPanelShows) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  AppSettings().ShowRulers = false;
  qmtest::TGlyphWindow w(h.Manager);
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  w.Show(square);
  // A base anchor on both masters: in between it is interpolated.
  TOpenTypeFeatureSet& set = h.Doc().FeatureSet();
  TAnchorClass* top = set.AnchorClasses().CreateClass(QStringLiteral("top"));
  TFontMasters& masters = h.Doc().FontMasters();
  h.Doc().BeginUpdate();
  for (int i = 0; i < masters.Count(); ++i) {
    TOTGPOSAnchor* anchor = set.Anchors().ForceAnchor(square, top, false, 0, masters.Items(i));
    anchor->IsNULL = false;
    anchor->XCoord = int16_t(200 + 100 * i);
    anchor->YCoord = 700;
  }
  square->Layers().AnchorSelection().AddSelection(top->Id, false, 0);
  h.Doc().EndUpdate();
  w.Controller.UpdateContextInfo();
  EXPECT_EQ(w.Frame.ContextKind, 2);  // on a master: its own anchor
  w.Controller.BaseLayerInstance().SetInstance(TVarTuple{0.5});
  ASSERT_NE(w.Controller.ActiveLayer(), nullptr);
  EXPECT_FALSE(w.Controller.ActiveLayerIsMaster());
  w.Controller.UpdateContextInfo();
  EXPECT_EQ(w.Frame.ContextKind, 0);

  // A double-click on a segment there changes nothing: the mode switches.
  w.Controller.SetSelectionMode(SM::smPoint);
  TOutlinePath* path = nullptr;
  ASSERT_TRUE(w.Controller.ActiveLayer()->Outline().Elements().ElementAsPath(0, path));
  const TCoordinatePoint a = path->Contour()[0]->Coordinate, b = path->Contour()[1]->Coordinate;
  const TPoint p = w.Frame.Pixel((a.X + b.X) / 2, (a.Y + b.Y) / 2);
  const int points = w.Controller.ActiveLayer()->Outline().NumberOfPoints();
  w.Controller.MouseDown(TMouseButton::mbLeft, {}, p.X, p.Y);
  w.Controller.MouseUp(TMouseButton::mbLeft, {}, p.X, p.Y);
  w.Controller.MouseDown(TMouseButton::mbLeft, {TShiftStateFlag::ssDouble, TShiftStateFlag::ssLeft}, p.X, p.Y);
  w.Controller.DblClick();
  w.Controller.MouseUp(TMouseButton::mbLeft, {}, p.X, p.Y);
  EXPECT_EQ(w.Controller.ActiveLayer()->Outline().NumberOfPoints(), points);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
}

TEST_F(Artwork, ASelectionWhosePictureWentIsDropped) {
  C().SelectArtworkItem(first);
  ASSERT_EQ(C().SelectedArtworkItem(), first);
  // Deleted elsewhere (the layers panel, an undo that reloads the glyph): the
  // window's commands leave it alone.
  glyph->EditReferenceArtwork().Delete(0);
  EXPECT_FALSE(C().ArtworkContextActive());
  C().ApplyArtworkPosition(10, 10, TCoordinatePoint{0, 0});
  C().HideSelectedArtwork();
  EXPECT_EQ(C().SelectedArtworkItem(), nullptr);
  EXPECT_FALSE(C().CalcSelectionMetrics(TWorkingPoint::wpCenter).Valid);
  // Another glyph shown: the selection of the first does not follow.
  C().SelectArtworkItem(second);
  Show("square");
  EXPECT_EQ(C().SelectedArtworkItem(), nullptr);
  EXPECT_TRUE(second->Visible());
}
