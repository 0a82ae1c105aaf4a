// What the painter is given in the middle of each drag, frame by frame as the
// window paints it: the dragged bearing and guideline at the mouse, the
// rubber band and the lasso with the selection they would leave, anchors and
// elements moved on a copy with the axes the layout engine places kept. The
// release commits what the last frame showed.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "actions/fontactions.segments.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/guidelinesettings.h"
#include "document/quillmarkprojectsettings.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "geometry/geometry.composites.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "painterharness.h"
#include "shiftstates.h"
#include "support/documentedit.h"
#include "variations/variations.masters.h"

namespace qmtest {

namespace {

using M = TGlyphMode;
using TPoints = std::vector<std::pair<int, int>>;

constexpr TAlphaColor kLassoFill = 0x408DBFF4u;
constexpr int kSelectedAnchor = 1;  // the indicator index of a selected anchor

TPoints PointsOf(TGlyphLayerSelection& aSelection) {
  TPoints out;
  for (const TPointSelectionItem& item : aSelection.PointSelection())
    out.push_back({item.ElementIndex, item.PointIndex});
  std::sort(out.begin(), out.end());
  return out;
}

class DragPreview : public PainterTest {
 public:
  void SetUp() override {
    PainterTest::SetUp();
    if (IsSkipped()) return;
    h.Manager.Project().Settings().Metrics().SetVisible(true);
  }
  void TearDown() override {
    Preview = TPaintPreview();
    PainterTest::TearDown();
  }
  // One frame as the window paints it; its preview stays for the checks.
  void Frame() {
    Preview = C().PreparePainter(P);
    Rec = TRecordingPaintSurface();
    P.Paint(Rec, 1200, 1200, 96);
  }
  // A press, held moves in three steps (with aHeldShift, the press's keys
  // by default) and a frame at the end.
  void DragTo(double aX, double aY, double aToX, double aToY, TShiftState aShift = {},
              std::optional<TShiftState> aHeldShift = std::nullopt) {
    Press(aX, aY, aShift);
    TShiftState held = aHeldShift.value_or(aShift);
    held.Include(TShiftStateFlag::ssLeft);
    for (int step = 1; step <= 3; ++step) MoveTo(aX + (aToX - aX) * step / 3, aY + (aToY - aY) * step / 3, held);
    Frame();
  }
  bool LassoDrawn() const {
    for (const TPaintRecord& r : In('E', TPaintKind::FillPath))
      if (r.Color == kLassoFill) return true;
    return false;
  }
  TPaintPreview Preview;
};

}  // namespace

// A bearing and a diagonal guideline follow the mouse, every drag from its own
// start, and the release puts them where the last frame drew them.
TEST_F(DragPreview, BearingsAndADiagonalGuidelineFollowTheMouse) {
  TGuideLineSettings& guides = h.Manager.Project().GuideLines();
  guides.GuidelinesDiagonal().BeginUpdate();
  guides.GuidelinesDiagonal().Add({950, 300}, {1050, 400}, 0, TGuideType::gtDiagonalPoints);  // through (1000, 350)
  guides.GuidelinesDiagonal().EndUpdate();
  struct TCase {
    const char* Name;
    M Mode;
    double DX, DY;
    int LSB, RSB;  // after the release
  };
  // "square": left side bearing 100, right side bearing 100. The rows run
  // one after the other on the same glyph.
  const TCase cases[] = {
      {"left bearing by 60", M::GM_MoveBearingLeftStarted, 60, 0, 40, 100},
      {"left bearing by 10 after that", M::GM_MoveBearingLeftStarted, 10, 0, 30, 100},
      {"left bearing back by 25", M::GM_MoveBearingLeftStarted, -25, 0, 55, 100},
      {"right bearing by -30", M::GM_MoveBearingRightStarted, -30, 0, 55, 70},
      {"diagonal guideline by (40, 30)", M::GM_MoveGuidelineDiagonalStarted, 40, 30, 55, 70},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool left = c.Mode == M::GM_MoveBearingLeftStarted;
    const bool guideline = c.Mode == M::GM_MoveGuidelineDiagonalStarted;
    const double x = guideline ? 1000 : left ? Layer().Metrics().PosLSB() : Layer().Metrics().PosRSB();
    const double y = guideline ? 350 : 700;
    const TDoubleRect line = guides.GuidelinesDiagonal().Get(0)->GetLine();
    DragTo(x, y, x + c.DX, y + c.DY);
    ASSERT_EQ(C().GlyphMode(), c.Mode);
    EXPECT_EQ(P.fDragData->DiffUnits(), (TPoint{int32_t(c.DX), int32_t(c.DY)}));
    const float shownAt = F().FontToScreenX(float(x + c.DX));
    if (!guideline) {
      // The dragged line is drawn at the mouse (on the pixel's middle).
      bool drawn = false;
      for (const TPaintRecord& r : In('E', TPaintKind::Line))
        drawn |= std::abs(r.P1.x() + 0.5 - shownAt) < 1e-9 && r.P2.x() == r.P1.x();
      EXPECT_TRUE(drawn);
    }
    Release(x + c.DX, y + c.DY);
    EXPECT_EQ(C().GlyphMode(), M::GM_None);
    EXPECT_EQ(Layer().Metrics().IntValueLSB(), c.LSB);
    EXPECT_EQ(Layer().Metrics().IntValueRSB(), c.RSB);
    if (guideline) {
      ASSERT_EQ(guides.GuidelinesDiagonal().Count(), 1);
      const TDoubleRect moved = guides.GuidelinesDiagonal().Get(0)->GetLine();
      EXPECT_EQ(moved.Left, line.Left + c.DX);
      EXPECT_EQ(moved.Top, line.Top + c.DY);
    } else {
      // The bearing stays on screen where it was shown (the view keeps the
      // outline still when the left one moves).
      EXPECT_EQ(F().FontToScreenX(float(left ? Layer().Metrics().PosLSB() : Layer().Metrics().PosRSB())), shownAt);
    }
  }
}

// The band and the lasso are drawn with the points or elements they hold
// selected on a copy of the selection; the layer's own changes at the release
// only, to what the last frame showed.
TEST_F(DragPreview, RubberBandAndLassoShowWhatTheyWouldSelect) {
  struct TCase {
    const char* Name;
    TElementSelectionMode Mode;
    bool Lasso;
    TShiftState Shift;
    TPoints Before, Shown;  // points; in element mode element indexes as (index, 0)
  };
  // The square's top points are (0, 1) and (0, 2); the band and the lasso
  // run round them from (50, 550) to (650, 450).
  const TCase cases[] = {
      {"band over points", TElementSelectionMode::smPoint, false, {}, {}, {{0, 1}, {0, 2}}},
      {"band anew", TElementSelectionMode::smPoint, false, {}, {{0, 0}}, {{0, 1}, {0, 2}}},
      {"band adding with Shift", TElementSelectionMode::smPoint, false, kShift, {{0, 0}}, {{0, 0}, {0, 1}, {0, 2}}},
      {"band toggling with Shift", TElementSelectionMode::smPoint, false, kShift, {{0, 1}}, {{0, 2}}},
      {"lasso over points", TElementSelectionMode::smPoint, true, {}, {}, {{0, 1}, {0, 2}}},
      {"band round the contour", TElementSelectionMode::smElement, false, {}, {}, {{0, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    C().SetSelectionMode(c.Mode);
    Sel().ClearSelections();
    for (auto [e, p] : c.Before) Sel().AddPointSelection(e, p);
    const bool points = c.Mode == TElementSelectionMode::smPoint;
    const double bottom = points ? 450 : -50;
    auto shown = [&](TGlyphLayerSelection& aSelection) {
      if (points) return PointsOf(aSelection);
      TPoints out;
      for (const TElementSelectionItem& item : aSelection.ElementSelection()) out.push_back({item.ElementIndex, 0});
      return out;
    };
    TShiftState held = c.Shift;
    held.Include(TShiftStateFlag::ssLeft);
    if (c.Lasso) {
      C().SetGlyphMode(M::GM_FreehandStart);
      Press(50, 550, c.Shift);
      for (auto [x, y] : {std::pair{650.0, 550.0}, {650, bottom}, {50, bottom}}) MoveTo(x, y, held);
      Frame();
    } else {
      DragTo(50, 550, 650, bottom, c.Shift);
    }
    ASSERT_EQ(C().GlyphMode(), c.Lasso ? M::GM_FreehandStarted : M::GM_RectangleSelectionStarted);
    ASSERT_NE(P.fFreehandContour, nullptr);
    if (!c.Lasso) {
      ASSERT_EQ(P.fFreehandContour->Count(), 4);
      EXPECT_EQ(P.fFreehandContour->Items(2)->Coordinate, (TCoordinatePoint{650, bottom}));
    }
    EXPECT_TRUE(LassoDrawn());
    ASSERT_NE(P.fSelection, nullptr);
    EXPECT_EQ(shown(*P.fSelection), c.Shown);
    // Only shown so far: the layer keeps what the press left it.
    EXPECT_EQ(PointsOf(Sel()), c.Shift.Contains(TShiftStateFlag::ssShift) || c.Lasso ? c.Before : TPoints{});
    const TPoints expected = shown(*P.fSelection);
    Release(c.Lasso ? 50 : 650, bottom, c.Shift);
    EXPECT_EQ(shown(Sel()), expected);
    if (c.Lasso) C().SetGlyphMode(M::GM_None);
  }
  // Outside those two drags there is no preview selection.
  Frame();
  EXPECT_EQ(P.fSelection, nullptr);
}

// A component whose place the layout engine owns on an axis is dragged along
// the other axis only, on screen as at the release; anchors moved with it keep
// to the same offset.
TEST_F(DragPreview, AnAutoAttachedComponentMovesOnlyWhereTheEngineLetsIt) {
  glyph = Show("composite");  // "square" moved by (50, 100)
  qmtest::Edit(h.Doc(), [&] { glyph->SetAutoAttach(true); });
  struct TCase {
    const char* Name;
    TMemberPlacement Placement;
    double X, Y;  // the move shown and made of a drag by (40, 30)
  };
  const TCase cases[] = {
      {"engine places x", TMemberPlacement::mpAutomaticHorizontal, 0, 30},
      {"engine places both", TMemberPlacement::mpAutomatic, 0, 0},
      {"placed by hand", TMemberPlacement::mpManual, 40, 30},
  };
  auto offset = [](TBaseGlyphLayer& aLayer) {
    const TCM m = aLayer.Outline().Elements()[0]->AsComponent()->Component().Matrix();
    return TCoordinatePoint{m[2], m[5]};
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    C().SetSelectionMode(TElementSelectionMode::smElement);
    Layer().Outline().Elements()[0]->AsComponent()->Component().SetPlacement(c.Placement);
    Sel().ClearSelections();
    Sel().AddElementSelection(0);
    const TCoordinatePoint before = offset(Layer());
    DragTo(150, 300, 190, 330);  // on the component's left edge
    ASSERT_EQ(C().GlyphMode(), M::GM_MoveElementsStarted);
    ASSERT_NE(P.fMovingLayer, nullptr);
    const TCoordinatePoint shown = offset(*P.fMovingLayer);
    EXPECT_EQ(shown, (TCoordinatePoint{before.X + c.X, before.Y + c.Y}));
    EXPECT_EQ(P.fDragData->DiffUnits(), (TPoint{int32_t(c.X), int32_t(c.Y)}));
    EXPECT_EQ(offset(Layer()), before);  // the document waits for the release
    Release(190, 330);
    EXPECT_EQ(offset(Layer()), shown);
  }
}

// The measure line snaps to guidelines and outline points, never to the grid;
// the knife to the grid as well. Start and end, as shown.
TEST_F(DragPreview, TheMeasureLineLeavesTheGridAlone) {
  h.Manager.Project().Grid().SetVisible(true);
  h.Manager.Project().Grid().SetSnapToGrid(true);  // lines every 100 units here
  struct TCase {
    const char* Name;
    M Tool;
    TCoordinatePoint To, Start, End;  // pressed at (303, 803)
  };
  const TCase cases[] = {
      {"measure near grid lines", M::GM_MeasureStart, {203, 703}, {303, 803}, {203, 703}},
      {"measure onto an outline point", M::GM_MeasureStart, {597, 503}, {303, 803}, {600, 500}},
      {"knife near grid lines", M::GM_KnifeStart, {203, 703}, {300, 800}, {200, 700}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    C().SetGlyphMode(c.Tool);
    DragTo(303, 803, c.To.X, c.To.Y);
    EXPECT_EQ(P.fDragData->PointStartUnits(), c.Start);
    EXPECT_EQ(P.fDragData->PointEndUnits(), c.End);
    Release(c.To.X, c.To.Y);
    EXPECT_EQ(C().GlyphMode(), c.Tool);
  }
  C().SetGlyphMode(M::GM_None);
}

namespace {

class AnchorDragPreview : public DragPreview {
 public:
  void SetUp() override {
    DragPreview::SetUp();
    if (IsSkipped()) return;
    TOpenTypeFeatureSet& set = h.Doc().FeatureSet();
    Top = set.AnchorClasses().CreateClass(QStringLiteral("top"));
    qmtest::Edit(h.Doc(), [&] {
      TOTGPOSAnchor* anchor = set.Anchors().ForceAnchor(glyph, Top, false, 0, h.Doc().FontMasters().DefaultMaster());
      anchor->IsNULL = false;
      anchor->XCoord = 300;
      anchor->YCoord = 700;
    });
  }
  TCoordinatePoint Authored() {
    const TOTGPOSAnchor* a = h.Doc().FeatureSet().Anchors().AuthoredAnchor(glyph, &Layer(), Top->Id, false, 0);
    return a != nullptr ? TCoordinatePoint{double(a->XCoord), double(a->YCoord)} : TCoordinatePoint{-1, -1};
  }
  // Where the selected anchor is drawn, in font units.
  TCoordinatePoint Drawn() {
    for (const TPaintRecord& r : In('E', TPaintKind::Indicator))
      if (r.Alignment == kSelectedAnchor)
        return {F().ScreenToFontX(float(r.P1.x())), F().ScreenToFontY(float(r.P1.y()))};
    return {-1, -1};
  }
  TAnchorClass* Top = nullptr;
};

}  // namespace

// A dragged anchor is drawn where it will land: at the mouse, on the point it
// snaps to, straight with Shift; selected elements move with it on the copy.
TEST_F(AnchorDragPreview, ADraggedAnchorIsDrawnWhereItWillLand) {
  struct TCase {
    const char* Name;
    bool SnapToPoints, WithTheSquare;
    TShiftState Shift;
    double ToX, ToY;           // the mouse at the release
    TCoordinatePoint Landing;  // where the anchor is shown and lands
  };
  const TCase cases[] = {
      {"at the mouse", false, false, {}, 325, 685, {325, 685}},
      {"onto an outline point", true, false, {}, 597, 503, {600, 500}},
      {"straight with Shift", false, false, kShift, 340, 706, {340, 700}},
      {"with the selected square", false, true, {}, 325, 685, {325, 685}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    h.Manager.Project().SetElementsSnapTo(c.SnapToPoints);
    C().SetSelectionMode(TElementSelectionMode::smElement);
    qmtest::Edit(h.Doc(), [&] {
      Sel().ClearSelections();  // the anchors' too
      if (c.WithTheSquare) Sel().AddElementSelection(0);
      glyph->Layers().AnchorSelection().AddSelection(Top->Id, false, 0);
    });
    const double x0 = Layer().Outline().BoundingBox().Left;
    DragTo(302, 699, c.ToX, c.ToY, {}, c.Shift);  // Shift at the press would toggle the anchor
    ASSERT_EQ(C().GlyphMode(), M::GM_MoveAnchorStarted);
    EXPECT_EQ(Drawn(), c.Landing);
    ASSERT_NE(P.fMovingLayer, nullptr);
    const double moved = c.WithTheSquare ? c.Landing.X - 300 : 0;
    EXPECT_EQ(P.fMovingLayer->Outline().BoundingBox().Left, x0 + moved);
    EXPECT_EQ(Authored(), (TCoordinatePoint{300, 700}));
    Release(c.ToX, c.ToY, c.Shift);
    EXPECT_EQ(Authored(), c.Landing);
    EXPECT_EQ(Layer().Outline().BoundingBox().Left, x0 + moved);
    h.Manager.PerformUndo();
    ASSERT_EQ(Authored(), (TCoordinatePoint{300, 700}));
  }
}

// The knife cuts along the line its last frame showed, snapped end and all.
TEST_F(DragPreview, TheKnifeCutsAlongTheLineShown) {
  TCoordinatePoint cutFrom{-1, -1}, cutTo{-1, -1};
  w->Helper.Commands().BeforePerform = [&](TActionBase& aAction) {
    if (auto* knife = dynamic_cast<TActionOutlineContourKnifeOperation*>(&aAction)) {
      cutFrom = knife->PosStart;
      cutTo = knife->PosEnd;
    }
  };
  C().SetGlyphMode(M::GM_KnifeStart);
  DragTo(350, 650, 596, -4);  // the end a few pixels from the corner (600, 0)
  ASSERT_EQ(C().GlyphMode(), M::GM_KnifeStarted);
  const TCoordinatePoint shownEnd = P.fDragData->PointEndUnits();
  EXPECT_EQ(shownEnd, (TCoordinatePoint{600, 0}));
  Release(596, -4);
  EXPECT_EQ(cutFrom, (TCoordinatePoint{350, 650}));
  EXPECT_EQ(cutTo, shownEnd);
}

// A second frame at the same mouse position snaps from the mouse again, not
// from the first frame's snapped end, so it shows what the first showed and
// what the release makes.
TEST_F(AnchorDragPreview, RepaintsAtOneMousePositionShowTheSame) {
  h.Manager.Project().SetElementsSnapTo(true);
  TGuideLineSettings& guides = h.Manager.Project().GuideLines();
  guides.SetSnapGuideLines(true);
  guides.GuidelinesVertical().BeginUpdate();
  guides.GuidelinesVertical().Add(597);
  guides.GuidelinesVertical().EndUpdate();
  qmtest::Edit(h.Doc(), [&] { glyph->Layers().AnchorSelection().AddSelection(Top->Id, false, 0); });
  // At (591, 503) the guideline and the line through the outline point
  // (600, 500) take the anchor to (597, 500); from there the point itself
  // would be near enough.
  DragTo(302, 699, 591, 503);
  ASSERT_EQ(C().GlyphMode(), M::GM_MoveAnchorStarted);
  EXPECT_EQ(Drawn(), (TCoordinatePoint{597, 500}));
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_EQ(Drawn(), (TCoordinatePoint{597, 500}));
  }
  Release(591, 503);
  EXPECT_EQ(Authored(), (TCoordinatePoint{597, 500}));
}

}  // namespace qmtest

namespace qmtest {

// Points dragged on a master whose outline no longer matches the default
// one's: that master's selection is its own, the dragged copy's is the
// default master's. The copy's nodes are shown in the edited master's point
// mode, the dragged one at the mouse.
TEST(DragPreviewMasters, PointsDraggedOnAnIncompatibleMasterKeepTheirNodes) {
  SettingsGuard settings;
  AppSettings().ShowContourDirection = false;  // every node an indicator
  TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  TFontMaster* regular = h.Doc().FontMasters().DefaultMaster();
  TFontMaster* bold =
      h.Doc().FontMasters().Items(0) == regular ? h.Doc().FontMasters().Items(1) : h.Doc().FontMasters().Items(0);
  TGlyphContainer* glyph = h.Glyph(QStringLiteral("square"));
  ASSERT_NE(glyph, nullptr);
  TGlyphLayerMaster* boldLayer = glyph->Layers().FindByMaster(bold);
  ASSERT_NE(boldLayer, nullptr);
  qmtest::Edit(h.Doc(), [&] {
    TContour& contour = boldLayer->Outline().Elements()[0]->AsPath()->Contour();
    contour.AddNewCoordinatePoint({contour.Items(0)->Coordinate.X, 10}, true);
    boldLayer->Outline().Changed();
    glyph->Layers().DefaultMaster()->SetSelectionMode(TElementSelectionMode::smElement);
  });
  ASSERT_FALSE(glyph->Layers().CompatibleLayers());
  h.Manager.SelectedLayerInstance().SetLayer(bold);
  TGlyphWindow w(h.Manager);
  w.Controller.BaseLayerInstance().SetLayer(bold);
  w.Show(glyph);
  TControllerGlyph& c = w.Controller;
  ASSERT_EQ(c.ActiveLayer(), boldLayer);
  c.SetSelectionMode(TElementSelectionMode::smPoint);
  ASSERT_EQ(glyph->Layers().DefaultMaster()->SelectionMode(), TElementSelectionMode::smElement);
  TTrueTypePoint* first = nullptr;
  ASSERT_TRUE(boldLayer->Outline().Elements().GetNode(0, 1, first));
  const TCoordinatePoint from = first->Coordinate, to{from.X + 60, from.Y - 30};
  auto pixel = [&](TCoordinatePoint aAt) { return w.Frame.Pixel(aAt.X, aAt.Y); };
  c.MouseDown(TMouseButton::mbLeft, {}, pixel(from).X, pixel(from).Y);
  for (int step = 1; step <= 3; ++step) {
    const TPoint p = pixel({from.X + 20 * step, from.Y - 10 * step});
    c.MouseMove(kHeld, p.X, p.Y);
  }
  ASSERT_EQ(c.GlyphMode(), TGlyphMode::GM_MovePointsStarted);
  TGlyphEditPainter painter;
  TRecordingPaintSurface rec;
  ASSERT_TRUE(c.PaintTheGlyph(painter, rec, 1200, 1200, 96));
  std::vector<QPointF> nodes;
  for (const TPaintRecord& r : rec.Records)
    if (r.Section == 'E' && r.Kind == TPaintKind::Indicator) nodes.push_back(r.P1);
  EXPECT_EQ(nodes.size(), size_t(boldLayer->Outline().Elements()[0]->AsPath()->Contour().Count()));
  EXPECT_NE(std::find(nodes.begin(), nodes.end(), QPointF(pixel(to).X, pixel(to).Y)), nodes.end());
  c.MouseUp(TMouseButton::mbLeft, {}, pixel(to).X, pixel(to).Y);
}

}  // namespace qmtest
