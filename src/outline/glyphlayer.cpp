/*
 * Implements a glyph's layers: each holds an outline and metrics, and makes its selection, boxes
 * and issue list on first use. Edits arrive through bound handlers. The master, helper and smart
 * kinds count the edit, mark the layer as changed and, for outlines, drop derived data and tell
 * the owning TGlyphLayers. A layer may have no owner, glyph or font, so these are checked on the
 * way. Compatible masters share the default master's selection, while helpers keep their own.
 * TLayerInstance gives access to a location, through an existing layer or one interpolated for the
 * purpose.
 */
#include "outline/glyphlayer.h"

#include <algorithm>
#include <cmath>

#include "fontdata/fontglobalmetrics.h"
#include "fontdata/types.mapping.h"
#include "fontdata/utils.unicode.names.h"
#include "foundation/utils.format.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.direction.h"
#include "outline/fontcore.h"
#include "outline/glyphanchors.h"
#include "outline/glyphcore.h"
#include "outline/glyphedits.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.layers.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

// ---------------------------------------------------------------------------
// TOutlineData

TOutlineData::TOutlineData(TBaseGlyphLayer* aOwner)
    : fOwner(aOwner), fOutline(std::make_unique<TOutlineBase>(aOwner)), fMetrics(aOwner) {
  // Hooked only after both members exist, since the handlers lead back into the owning layer.
  HookOutline();
  fMetrics.SetOnChange(TOutlineMetrics::TNotifyEvent::Bind<&TBaseGlyphLayer::MetricsChanged>(fOwner));
}

// The handlers are detached first, so that tearing down the outline or metrics cannot call into a
// layer that is itself being destroyed.
TOutlineData::~TOutlineData() {
  if (fOutline) fOutline->SetOnChange(nullptr);
  fMetrics.SetOnChange(nullptr);
}

// Makes fOwner both the parent and the receiver of changes. It has to run again whenever fOutline
// is replaced.
void TOutlineData::HookOutline() {
  if (!fOutline) return;
  fOutline->SetParent(fOwner);
  fOutline->SetOnChange(TOutlineBase::TNotifyEvent::Bind<&TBaseGlyphLayer::OutlineChanged>(fOwner));
}

// Leaves fOutline null, which is why the destructor and HookOutline test it.
void TOutlineData::FreeOutline() {
  if (!fOutline) return;
  fOutline->SetOnChange(nullptr);
  fOutline.reset();
}

// Exchanges the outlines but not the metrics. Each outline still reports to its former layer after
// the swap, so both sides are hooked again; otherwise an edit would mark the wrong layer as
// changed.
void TOutlineData::SwapOutline(TOutlineData& aOther) {
  std::swap(fOutline, aOther.fOutline);
  HookOutline();
  aOther.HookOutline();
}

// ---------------------------------------------------------------------------
// TBaseGlyphLayer

namespace {

// The tag settings of the layer's font at the time the layer is made.
TTagSettings* FontTagsOf(TGlyphLayers* aOwner) {
  // A gap anywhere in the chain from owner to glyph to font gives null, and the layer's tags then
  // start without font settings.
  TGlyphCore* glyph = aOwner ? aOwner->GlyphObject() : nullptr;
  TFontCore* font = glyph ? glyph->FontContainer() : nullptr;
  return font ? &font->Tags() : nullptr;
}

// Selection() is the layer's own selection or its default master's: when
// neither was made, the one it would give holds nothing.
bool SelectionMayHoldSomething(const TBaseGlyphLayer& aLayer) {
  // Looks only at selections that already exist, so the question itself creates none. An existing
  // but empty selection also answers true, which merely costs a needless clear.
  if (aLayer.OwnSelectionIfExists()) return true;
  TGlyphLayers* owner = aLayer.Owner();
  const TGlyphLayerMaster* main = owner ? owner->DefaultMaster() : nullptr;
  return main && main->OwnSelectionIfExists();
}

// Selection().ClearElementSelection() without making a selection for it:
// the export's private copy decomposes every layer.
void ClearElementSelectionOf(TBaseGlyphLayer& aLayer) {
  if (SelectionMayHoldSomething(aLayer)) aLayer.Selection().ClearElementSelection();
}

}  // namespace

TBaseGlyphLayer::TBaseGlyphLayer(TGlyphLayers* aOwner)
    : fOwner(aOwner), fTagObject(FontTagsOf(aOwner)), fMain(this) {
  fTagObject.OnChange = TChangeHook<TTagObject>::Bind<&TBaseGlyphLayer::TagChanged>(this);
}

void TBaseGlyphLayer::TagChanged() {
  if (TGlyphCore* glyph = Glyph()) glyph->TagPropertyChanged();
}

// Handlers go first, so that nothing released here can call back. The boxes are released before
// the selection because they were built with a pointer to it.
TBaseGlyphLayer::~TBaseGlyphLayer() {
  if (fSelection) fSelection->SetOnChange(nullptr);
  if (fSelectionBoundingBoxes) fSelectionBoundingBoxes->SetOnChange(nullptr);
  fTagObject.OnChange = nullptr;
  fSelectionBoundingBoxes.reset();
  fSelection.reset();
  fIssues.reset();
}

// Empties the selection without creating one just to clear it.
void TBaseGlyphLayer::ClearOwnSelection() {
  if (fSelection) {
    fSelection->Clear();
    return;
  }
  // The own lists are empty and their modes the defaults: only the glyph's
  // lists may hold something.
  if (fOwner) {
    if (TElementSelection* colors = fOwner->ColorGlyphSelectionIfExists()) colors->Clear();
    if (TAnchorSelection* anchors = fOwner->AnchorSelectionIfExists()) anchors->Clear();
    return;
  }
  // Without an owner, the colour glyph and anchor lists are the layer's own, if they were ever
  // made.
  if (fOwnColorGlyphSelection) fOwnColorGlyphSelection->Clear();
  if (fOwnAnchorSelection) fOwnAnchorSelection->Clear();
}

// Callable on a const layer because the issue list is a cache filled on demand. The list needs a
// mutable layer, hence the cast.
TOutlineIssues& TBaseGlyphLayer::MakeIssues() const {
  fIssues = std::make_unique<TOutlineIssues>(const_cast<TBaseGlyphLayer*>(this));
  return *fIssues;
}

// The handler captures a plain pointer to the layer, so the destructor has to detach it before the
// layer goes away.
TGlyphLayerSelection& TBaseGlyphLayer::MakeSelection() const {
  auto* self = const_cast<TBaseGlyphLayer*>(this);
  fSelection = std::make_unique<TGlyphLayerSelection>(self);
  fSelection->SetOnChange([self](TGlyphLayerSelection* aSender) { self->SelectionChanged(aSender); });
  return *fSelection;
}

TSelectionBoundingBoxes& TBaseGlyphLayer::MakeSelectionBoundingBoxes() const {
  auto* self = const_cast<TBaseGlyphLayer*>(this);
  // OwnSelection() gives the boxes a selection to follow. That selection must outlive them, an
  // order the destructor keeps.
  fSelectionBoundingBoxes = std::make_unique<TSelectionBoundingBoxes>(self, &self->OwnSelection());
  fSelectionBoundingBoxes->SetOnChange([self](TSelectionBoundingBoxes* aSender) { self->SelectionChanged(aSender); });
  return *fSelectionBoundingBoxes;
}

TGlyphCore* TBaseGlyphLayer::Glyph() const { return fOwner ? fOwner->GlyphObject() : nullptr; }

TFontCore* TBaseGlyphLayer::Font() const {
  TGlyphCore* glyph = Glyph();
  return glyph ? glyph->FontContainer() : nullptr;
}

QString TBaseGlyphLayer::DisplayName() const {
  const TBaseLayer* layer = BaseLayer();
  return layer ? layer->GetName() : QString();
}

// Gives -1 when the layer belongs to no glyph.
int TBaseGlyphLayer::GlyphIndex() const {
  const TGlyphCore* glyph = Glyph();
  return glyph ? glyph->GlyphIndex() : -1;
}

// Intermediate masters count as masters too; a layer without a base layer does not.
bool TBaseGlyphLayer::IsMaster() const {
  const TBaseLayer* layer = BaseLayer();
  if (!layer) return false;
  const TLayerType t = layer->GetLayerType();
  return t == TLayerType::ltPrimaryMaster || t == TLayerType::ltIntermediateMaster;
}

// With an owner, all layers of the glyph share one anchor selection. A layer on its own makes a
// private list on first use.
TAnchorSelection& TBaseGlyphLayer::GlyphAnchorSelection() {
  if (fOwner) return fOwner->AnchorSelection();
  if (!fOwnAnchorSelection) fOwnAnchorSelection = std::make_unique<TAnchorSelection>();
  return *fOwnAnchorSelection;
}

TElementSelection& TBaseGlyphLayer::GlyphColorGlyphSelection() {
  if (fOwner) return fOwner->ColorGlyphSelection();
  if (!fOwnColorGlyphSelection) fOwnColorGlyphSelection = std::make_unique<TElementSelection>();
  return *fOwnColorGlyphSelection;
}

// Resets the control point on all layers of the glyph, not just this one. Only a layer without an
// owner is handled alone.
void TBaseGlyphLayer::ResetControlPointContours() {
  if (!fOwner) {
    SelectionBoundingBoxes().ResetControlPointContour();
    return;
  }
  for (const auto& layer : *fOwner) layer->SelectionBoundingBoxes().ResetControlPointContour();
}

// Setting the current mode again does nothing, so the contour or point mode in use survives. A
// real switch to elements starts in resize mode, and a switch to points starts in move mode.
void TBaseGlyphLayer::SetSelectionMode(TElementSelectionMode aValue) {
  TGlyphLayerSelection& selection = Selection();
  if (selection.SelectionModeForw() == aValue) return;
  selection.SetSelectionModeForw(aValue);
  if (aValue == TElementSelectionMode::smElement)
    SetContourSelectionMode(TContourSelectionMode::csmResize);
  else if (aValue == TElementSelectionMode::smPoint)
    SetPointSelectionMode(TPointSelectionMode::psmMove);
}

void TBaseGlyphLayer::SetContourSelectionMode(TContourSelectionMode aValue) {
  TGlyphLayerSelection& selection = Selection();
  if (selection.ContourSelectionModeForw() == aValue) return;
  // The control point is reset before the new mode is set, so rotating and skewing does not begin
  // with a point left from earlier work.
  if (aValue == TContourSelectionMode::csmRotateAndSkew) ResetControlPointContours();
  selection.SetContourSelectionModeForw(aValue);
}

// ---- copying

void TBaseGlyphLayer::CopyFrom(TBaseGlyphLayer& aSource) {
  if (&aSource == this) return;
  Outline().Assign(aSource.Outline());
  Metrics().Assign(aSource.Metrics());
  InvalidateOwnSelectionBoundingBoxes();
  // The layer is passed as the sender instead of its outline, so a master does not drop the
  // instance in its handler. The owner is therefore told explicitly below.
  OutlineChanged(this);
  if (fOwner) {
    fOwner->InvalidateInstance();
    fOwner->InvalidateCompatibility();
  }
}

// A null source empties the outline and leaves the metrics as they are. Decomposing works on the
// copy, so the source keeps its components.
void TBaseGlyphLayer::Duplicate_C222(TBaseGlyphLayer* aSource, bool aDecomposeComposite, bool aIncludeMetrics) {
  if (aSource == this) return;
  if (!aSource) {
    Outline().Clear();
  } else {
    Outline().AssignWithConnections(aSource->Outline());
    if (aDecomposeComposite) Outline().Decompose();
    if (aIncludeMetrics) Metrics().Assign(aSource->Metrics());
  }
  InvalidateOwnSelectionBoundingBoxes();
  OutlineChanged(this);
}

void TBaseGlyphLayer::DuplicateDefaultOutline_C111() {
  TGlyphLayerMaster* main = fOwner ? fOwner->DefaultMaster() : nullptr;
  // For the default master itself this does nothing, and without a default master it empties the
  // outline.
  Duplicate_C222(main, false, true);
  TPathDecorations* own = GetPathDecorations();
  if (!own || !main || main == this) return;
  if (own->IsEmpty() && main->PathDecorations().IsEmpty()) return;  // nothing to copy or replace
  // By element and point position: the copied points are nodes of their own.
  TMemoryStream positions;
  // Positions are written against the main outline and read back against this layer's copy of it.
  // The outline must therefore have been duplicated first, or the positions would find other
  // points or none.
  main->PathDecorations().SaveToStream(positions, &main->Outline().Elements());
  // Writing leaves the stream at its end, so it is rewound before reading.
  positions.SetPosition(0);
  own->LoadFromStream(positions, Font(), &Outline().Elements(), {}, TPathDecoration::kTargetVersion);
}

// ---- outline operations

void TBaseGlyphLayer::AddMissingGlyphOutlines(int aWidth, int aHeight, int aThickness, int aBearings) {
  Outline().AddMissingGlyphOutlines(aWidth, aHeight, aThickness);
  Metrics().InitSB(aBearings, aBearings);
}

// Decomposing replaces elements, so the old element selection is cleared as its indexes may no
// longer fit. The other operations below do the same for that reason.
void TBaseGlyphLayer::Decompose(const TElementSelection& aSelectionIn, TElementSelection& aSelectionOut) {
  Outline().Decompose(aSelectionIn, aSelectionOut);
  ClearElementSelectionOf(*this);
}

void TBaseGlyphLayer::Decompose() {
  Outline().Decompose();
  ClearElementSelectionOf(*this);
}

void TBaseGlyphLayer::DecomposeHybrids() {
  Outline().DecomposeHybrids();
  ClearElementSelectionOf(*this);
}

void TBaseGlyphLayer::ProcessElementsOutOfBounds() {
  Outline().ProcessElementsOutOfBounds();
  ClearElementSelectionOf(*this);
}

// A glyph that uses itself would never finish decomposing. The whole outline is cleared, not just
// the component at fault.
void TBaseGlyphLayer::FixCompositeRecursion() {
  if (Outline().UsesGlyph(GlyphIndex())) Outline().Clear();
}

// Differences up to 1e-4 are taken as zero and do not move the outline. The members are processed
// in either case.
void TBaseGlyphLayer::ProcessHorDiff() {
  const double diff = Metrics().HorDiff();
  if (std::fabs(diff) > 1e-4) Outline().MoveOutline(diff, 0);
  ProcessMemberHorDiff(Outline().Elements());
}

bool TBaseGlyphLayer::OutlineAtPos(const TCoordinatePoint& aPos) {
  // A throwaway selection receives the hits, so testing a position leaves the user's selection
  // alone.
  TElementSelection selection;
  return Outline().Elements().ElementsAtPos(aPos, 0, selection,
                                            TElementTypes{TElementType::etPath, TElementType::etComponent});
}

namespace {

// One contour point on the 2048 grid; on tells whether it lies on the curve.
struct TLogoPoint {
  int x, y;
  bool on;
};

void AddLogoContour(TOutlineElements& aElements, std::initializer_list<TLogoPoint> aPoints) {
  auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  for (const TLogoPoint& p : aPoints) contour->AddNewPoint(p.x, p.y, p.on);
  aElements.AddPath(std::move(contour));
}

}  // namespace

// Draws the logo on a fixed 2048 grid and scales it to the font's em at the end, so all the
// coordinates below can stay whole numbers.
void TBaseGlyphLayer::MakeBVLogo(int aUnitsPerEm) {
  TOutlineBase& outline = Outline();
  outline.Clear();
  TOutlineElements& e = outline.Elements();
  // A frame with rounded corners (each side five on-curve points, each
  // corner two off-curve points) on a 2048 em, and four bars inside it.
  {
    auto frame = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    struct TSide {
      int x0, y0, x1, y1;     // the side's first and last on-curve point
      int cx1, cy1, cx2, cy2;  // the corner after it
    };
    const TSide sides[] = {{100, 200, 100, 1200, 100, 1300, 200, 1400},
                           {300, 1400, 1100, 1400, 1200, 1400, 1300, 1300},
                           {1300, 1200, 1300, 200, 1300, 100, 1200, 0},
                           {1100, 0, 300, 0, 200, 0, 100, 100}};
    for (const TSide& side : sides) {
      // Five evenly spaced points, both ends included. The left side runs from y 200 to 1200 and
      // gives 200, 450, 700, 950 and 1200. Multiplying before dividing keeps the integer
      // arithmetic exact for these sides.
      for (int k = 0; k < 5; ++k)
        frame->AddNewPoint(side.x0 + (side.x1 - side.x0) * k / 4, side.y0 + (side.y1 - side.y0) * k / 4, true);
      frame->AddNewPoint(side.cx1, side.cy1, false);
      frame->AddNewPoint(side.cx2, side.cy2, false);
    }
    e.AddPath(std::move(frame));
  }
  // The bars run against the frame: they are cut out of it.
  AddLogoContour(e, {{300, 200, true}, {450, 200, true}, {450, 1200, true}, {300, 1200, true}});
  AddLogoContour(e, {{550, 200, true}, {650, 200, true}, {650, 1200, true}, {550, 1200, true}});
  AddLogoContour(e, {{750, 200, true}, {850, 200, true}, {850, 1200, true}, {750, 1200, true}});
  AddLogoContour(e, {{950, 200, true}, {1100, 200, true}, {1100, 1200, true}, {950, 1200, true}});
  // For an em of 1000 the factor is about 0.488, so the frame's left edge at x 100 lands near
  // 48.8, and the bearing rounds to 49.
  TCM m = MatrixIdentity();
  MatrixScaleUniform(m, aUnitsPerEm / 2048.0);
  outline.TransMatrix(m);
  const int bearing = RoundToInt(aUnitsPerEm * 100.0 / 2048.0);
  Metrics().InitSB(bearing, bearing);
}

// Allows the removal only for an owned layer in a font with fewer than two masters. aMaxLeg is
// 0.08 em but at least 60 units: an em of 1000 gives 80, while an em of 500 would give 40 and is
// raised to 60. When the answer is false it is 0.
bool TBaseGlyphLayer::OpenCornerLoopsRemovable(double& aMaxLeg) {
  aMaxLeg = 0;
  TFontCore* font = Font();
  if (!fOwner || !font || font->FontMasters().Count() >= 2) return false;
  aMaxLeg = std::max(60.0, 0.08 * font->GlobalMetrics().fUnitsPerEm);
  return true;
}

// ---- metrics checks and boxes

namespace {

// The clipping ascent and descent of the font at a layer; zeros without masters.
void ClippingMetrics(TFontCore* aFont, const TBaseLayer* aLayer, int& aAscent, int& aDescent) {
  aAscent = aDescent = 0;
  if (!aFont) return;
  TFontMasters& masters = aFont->FontMasters();
  // A layer without a location of its own is measured at the default master.
  if (!aLayer) aLayer = masters.DefaultMaster();
  if (!aLayer) return;
  const std::unique_ptr<TMetricsInstance> metrics = masters.MetricsNeeded(*aLayer);
  aAscent = metrics->Metrics().WinAscent;
  aDescent = metrics->Metrics().WinDescent;
}

}  // namespace

// Runs cheap limit checks in turn and stops at the first problem. In these boxes Top is the lower
// edge and Bottom the upper one, so Bottom is compared with the ascent.
bool TBaseGlyphLayer::HasOutlineMetricsIssues() {
  const TDoubleRect b = Outline().BoundingBox();
  TFontCore* font = Font();
  // Without a font the em and both clipping values are 0, so the relative checks below have no
  // tolerance.
  const double u = font ? font->GlobalMetrics().fUnitsPerEm : 0;
  int hcla = 0, hcld = 0;
  ClippingMetrics(font, BaseLayer(), hcla, hcld);
  if (b.Left < -16384 || b.Right > 16383 || b.Top < -16384 || b.Bottom > 16383) return true;
  // The outline may pass the clipping lines by up to 0.9 em. With an em of 1000 and an ascent of
  // 900, anything above 1800 is reported.
  if (b.Bottom > hcla + 0.9 * u || b.Top < hcld - 0.9 * u) return true;
  TOutlineMetrics& m = Metrics();
  const int aw = m.IntValueAW();
  // Large negative bearings are accepted on very narrow glyphs. With an em of 1000, a bearing
  // below -900 counts only when the advance width exceeds 100.
  if ((m.IntValueRSB() < -0.9 * u || m.IntValueLSB() < -0.9 * u) && aw > 0.1 * u) return true;
  // Reports more than one em of empty width: with an em of 1000, an advance of 2500 around an
  // outline 1200 wide leaves 1300.
  if (aw - (b.Right - b.Left) > u) return true;
  // A zero width is normal for marks. Other glyphs are reported if one of their code points calls
  // for a positive width, which can only be looked up while the Unicode names are loaded.
  if (TGlyphCore* glyph = Glyph(); glyph && aw == 0 && UnicodeNames &&
                                        glyph->OTTypeUsed() != TGlyphOpenTypeType::gotMark) {
    for (int32_t cp : glyph->CodePoints()) {
      const TUnicodeMapping* info = UnicodeNames->GetUnicodeCodePointInfo(cp);
      if (info && info->RequiresPositiveAW()) return true;
    }
  }
  return false;
}

// Tries the colour layers, then the flattened ink of the outline, and last a box made from the
// metrics, so an empty glyph such as a space still gets an area. Without a glyph the mode is used
// as given, which is why gdmColorIfAvailable can still occur below.
TDoubleRect TBaseGlyphLayer::BoundingBoxByMode(TGlyphDrawMode aMode) {
  TGlyphCore* glyph = Glyph();
  const TGlyphDrawMode mode = glyph ? glyph->ModeNormalized(aMode) : aMode;
  if ((mode == TGlyphDrawMode::gdmColorCOLR || mode == TGlyphDrawMode::gdmColorDev) && glyph &&
      glyph->ColorLayerCount() > 0)
    return glyph->ColorLayersBox(BaseLayer());
  if ((mode == TGlyphDrawMode::gdmMonochrome || mode == TGlyphDrawMode::gdmColorIfAvailable) &&
      Outline().HasOutlines())
    return Outline().BoundingBoxInkFlattened();
  int hcla = 0, hcld = 0;
  ClippingMetrics(Font(), BaseLayer(), hcla, hcld);
  return TDoubleRect{0, static_cast<double>(hcld), static_cast<double>(Metrics().IntValueAW()),
                     static_cast<double>(hcla)};
}

// ---- selection

TOutlineSelectionInfo TBaseGlyphLayer::GetSelectionInfo() {
  TOutlineSelectionInfo info;
  TGlyphLayerSelection& selection = Selection();
  const TElementSelectionMode mode = selection.SelectionModeForw();
  if (mode == TElementSelectionMode::smColorCOLR || mode == TElementSelectionMode::smColorSVG) {
    info.NumberOfColorGlyphs = selection.ColorGlyphSelection().Count();
    return info;
  }
  const TElementSelectionInfo e = Outline().Elements().SelectionInfo(selection.ElementSelection());
  info.NumberOfComponents = e.SelectedComponents;
  info.NumberOfConctours = e.SelectedContours;
  info.NumberOfPoints = selection.PointSelection().Count();
  return info;
}

void TBaseGlyphLayer::GetSelectedPointInfo(bool& SameX, bool& SameY, bool& SameCurveType, double& XValue,
                                           double& YValue, bool& OnCurve, TDoubleRect& aBoundingBox) {
  TGlyphLayerSelection& selection = Selection();
  // Outside point mode none of the arguments is written, so callers have to initialize them.
  if (selection.SelectionModeForw() != TElementSelectionMode::smPoint) return;
  aBoundingBox = SelectionBoundingBoxes().Point();
  // The flags start as true and are only ever cleared. With no points selected they stay true
  // while the coordinates remain unset.
  SameX = SameY = SameCurveType = true;
  const TPointSelection& points = selection.PointSelection();
  if (points.Count() == 0) return;
  TOutlineElements& elements = Outline().Elements();
  TTrueTypePoint* first = nullptr;
  if (!elements.GetNode(points[0], first)) return;
  XValue = first->Coordinate.X;
  YValue = first->Coordinate.Y;
  OnCurve = first->OnCurve;
  // Points are compared with the first one after rounding, so x values of 9.6 and 10.4 count as
  // the same. Items that no longer lead to a point are skipped.
  for (const TPointSelectionItem& item : points) {
    TTrueTypePoint* p = nullptr;
    if (!elements.GetNode(item, p)) continue;
    if (RoundToInt(p->Coordinate.X) != RoundToInt(first->Coordinate.X)) SameX = false;
    if (RoundToInt(p->Coordinate.Y) != RoundToInt(first->Coordinate.Y)) SameY = false;
    if (p->OnCurve != first->OnCurve) SameCurveType = false;
  }
}

// Describes one point in full. For several points it gives their number, the coordinates they
// share and, for exactly two, the distance between them.
QString TBaseGlyphLayer::GetStatusGlyphInfoPoints() {
  TGlyphLayerSelection& selection = Selection();
  const TPointSelection& points = selection.PointSelection();
  if (points.Count() == 0) return QString();
  TOutlineElements& elements = Outline().Elements();
  if (points.Count() == 1) {
    TTrueTypePoint* p = nullptr;
    if (!elements.GetNode(points[0], p)) return QString();
    QString text = Format(QStringLiteral("%s [contour index: %d point index: %d] selected (%d, %d)"),
                          {p->OnCurve ? QStringLiteral("Node") : QStringLiteral("Handle"), points[0].ElementIndex,
                           points[0].PointIndex, RoundToInt(p->Coordinate.X), RoundToInt(p->Coordinate.Y)});
    TOutlinePath* path = nullptr;
    // The angle is given only for a point on the curve, as a handle has none of its own.
    if (p->OnCurve && elements.ElementAsPath(points[0].ElementIndex, path))
      text += Format(QStringLiteral(" Angle (%.2f)"), {AngleAtIndex(path->Contour(), points[0].PointIndex)});
    return text;
  }
  QString text = Format(QStringLiteral("%d points selected"), {points.Count()});
  // Initialized because GetSelectedPointInfo returns early outside point mode; the text then
  // carries no coordinates.
  bool sameX = false, sameY = false, sameType = false, onCurve = false;
  double x = 0, y = 0;
  TDoubleRect box{};
  GetSelectedPointInfo(sameX, sameY, sameType, x, y, onCurve, box);
  if (sameX && sameY)
    text += Format(QStringLiteral(" (%d, %d)"), {RoundToInt(x), RoundToInt(y)});
  else if (sameX)
    text += Format(QStringLiteral(" (%d, *)"), {RoundToInt(x)});
  else if (sameY)
    text += Format(QStringLiteral(" (*, %d)"), {RoundToInt(y)});
  if (points.Count() == 2) {
    TTrueTypePoint* a = nullptr;
    TTrueTypePoint* b = nullptr;
    if (elements.GetNode(points[0], a) && elements.GetNode(points[1], b))
      text += Format(QStringLiteral(", distance between them (%.4f)"),
                     {TIntersecting::DistanceBetweenPoints(a->Coordinate, b->Coordinate)});
  }
  return text;
}

// One item that no longer fits the outline discards its whole list, since the remaining indexes
// cannot be relied on either. The break is needed because clearing empties the list being walked.
void TBaseGlyphLayer::PreventSelectionOutOfBounds() {
  TGlyphLayerSelection& selection = Selection();
  TOutlineElements& elements = Outline().Elements();
  for (const TPointSelectionItem& item : selection.PointSelection()) {
    TTrueTypePoint* p = nullptr;
    if (!elements.GetNode(item, p)) {
      selection.ClearPointSelection();
      break;
    }
  }
  for (const TElementSelectionItem& item : selection.ElementSelection()) {
    if (!elements.ValidIndex(item.ElementIndex)) {
      selection.ClearElementSelection();
      break;
    }
  }
}

// Works out which order, align and distribute commands apply to the selected elements.
TElementOrderStates TBaseGlyphLayer::GetElementOrderStates() {
  TElementOrderStates states;
  TOutlineElements& elements = Outline().Elements();
  const TElementSelection& selection = Selection().ElementSelection();
  // On an empty outline a left-over selection counts as nothing selected.
  const int s = elements.IsEmpty() ? 0 : selection.Count();
  const int count = elements.Count();
  states.HasSelection = s > 0;
  if (s == 1) {
    const int i = selection[0].ElementIndex;
    if (elements.ValidIndex(i)) {
      states.SingleComponent = elements.Items(i)->AsComponent() != nullptr;
      // Index 0 is the front. Of three elements, element 0 can only go back, element 2 only
      // forward, and element 1 either way.
      states.CanBringToFront = states.CanBringForward = i > 0;
      states.CanSendToBack = states.CanSendBackward = i < count - 1;
    }
  } else if (s > 1 && s < count) {
    // Several elements can be moved either way unless all are selected, for then there is nothing
    // to move them past.
    states.CanBringToFront = states.CanSendToBack = states.CanBringForward = states.CanSendBackward = true;
  }
  states.CanAlign = s > 1;
  states.CanDistribute = s > 2;
  return states;
}

void TBaseGlyphLayer::DoStateChange(TLayerStates aEnter, TLayerStates aLeave) {
  // Leaving is applied after entering, so a state named in both sets ends up cleared.
  fStates = (fStates + aEnter) - aLeave;
}

TPointSelectionStates GetPointSelectionStates(TBaseGlyphLayer& aLayer) {
  TPointSelectionStates states;
  const TPointSelection& points = aLayer.Selection().PointSelection();
  const int p = points.Count();
  states.HasSelection = p > 0;
  states.MoreThanOne = p > 1;
  states.MoreThanTwo = p > 2;
  // Joining takes one or two pairs of points. Splitting needs exactly two points on the same
  // element.
  states.CanJoin = p == 2 || p == 4;
  states.CanSplit = p == 2 && points[0].ElementIndex == points[1].ElementIndex;
  states.CanAddOverlap = p >= 2;
  return states;
}

// ---------------------------------------------------------------------------
// TGlyphLayerNew

// Every glyph has a master layer: what few layers have is made on first use.
static_assert(sizeof(TGlyphLayerMaster) <= 304, "a master layer fills one 304-byte slot");

TGlyphLayerNew::TGlyphLayerNew(TGlyphLayers* aOwner)
    : TBaseGlyphLayer(aOwner) {}

TGlyphLayerNew::~TGlyphLayerNew() {
  // Handlers are told from the last registered to the first; none may raise.
  if (const std::unique_ptr<TFreeNotifyList> handlers = std::move(fFreeNotifyList)) {
    for (auto it = handlers->rbegin(); it != handlers->rend(); ++it) {
      try {
        if (it->second) it->second(this);
      } catch (...) {
      }
    }
  }
  fBackgroundLayer.reset();
}

// Makes the background on first use. A background has none itself and returns null, which callers
// must check.
TBackgroundLayer* TGlyphLayerNew::Background() {
  if (!fBackgroundLayer && !dynamic_cast<TBackgroundLayer*>(this))
    fBackgroundLayer = std::make_unique<TBackgroundLayer>(fOwner, fMasterRef);
  return fBackgroundLayer.get();
}

// The owner brings the issues of its layers up to date first. Without an owner, the last
// calculated result is returned.
TInterpolationIssues TGlyphLayerNew::CompatibilityIssues() {
  if (fOwner) fOwner->RecalcCompatibilityIssues();
  return fCompatibilityIssues;
}

TInterpolationIssuesExtended TGlyphLayerNew::CompatibilityIssuesExtended() {
  if (fOwner) fOwner->RecalcCompatibilityIssuesExtended();
  return fCompatibilityIssuesExtended;
}

// Without a default layer to compare with, the outlines count as incompatible. The default layer
// is always compatible with itself.
TInterpolationIssues TGlyphLayerNew::CalcCompatibilityIssues(TGlyphLayerNew* aDefault) {
  fCompatibilityIssues.Clear();
  if (!aDefault)
    fCompatibilityIssues.Include(TLayerCompatibilityIssue::lciOutlines);
  else if (aDefault != this)
    fCompatibilityIssues = Outline().Compatible(aDefault->Outline());
  return fCompatibilityIssues;
}

TInterpolationIssuesExtended TGlyphLayerNew::CalcCompatibilityIssuesExtended(TGlyphLayerNew* aDefault) {
  fCompatibilityIssuesExtended.Clear();
  // The finer comparison makes sense only for outlines that can be compared at all, so otherwise
  // the set stays empty.
  if (CompatibilityIssues().Contains(TLayerCompatibilityIssue::lciOutlines)) return fCompatibilityIssuesExtended;
  if (aDefault && aDefault != this) fCompatibilityIssuesExtended = Outline().CompatibleEx(aDefault->Outline());
  return fCompatibilityIssuesExtended;
}

bool TGlyphLayerNew::CompatibleOutlines() {
  using I = TLayerCompatibilityIssue;
  // Only these four issues make the outlines incompatible. Any other issue alone leaves the result
  // true.
  return !CompatibilityIssues().Intersects(
      {I::lciOutlines, I::lciOutlineContourFlavour, I::lciOutlineNodeType, I::lciOutlineGlyphMatrix});
}

// Without an argument the owner's default master is the model. Nothing happens if there is none or
// if it is this layer.
void TGlyphLayerNew::MakeCompatible(TGlyphLayerNew* aMain) {
  if (!aMain && fOwner) aMain = fOwner->DefaultMaster();
  if (!aMain || aMain == this) return;
  Outline().Elements().PerformMakeCompatible(aMain->Outline().Elements());
}

void TGlyphLayerNew::ClearBackground() {
  // Uses the field directly, because Background() would create a layer just to empty it.
  if (!fBackgroundLayer) return;
  fBackgroundLayer->Outline().Clear();
  if (TVarAnchorSetList* anchors = fBackgroundLayer->GetAnchors()) anchors->Clear();
}

// With nothing selected the whole outline and the anchors are copied; otherwise only the selected
// elements are. Unless aAdd is set, the old background outline is cleared first.
void TGlyphLayerNew::CopyToBackground(bool aAdd) {
  TBackgroundLayer* background = Background();
  if (!background) return;
  if (!aAdd) background->Outline().Clear();
  TOutlineElements& source = Outline().Elements();
  TOutlineElements& target = background->Outline().Elements();
  const TElementSelection& selection = Selection().ElementSelection();
  if (selection.Count() == 0) {
    target.AddElements(source);
    CopyMainAnchorsToBackground(!aAdd);
  } else {
    for (const TElementSelectionItem& item : selection)
      if (source.ValidIndex(item.ElementIndex)) target.AddElement(*source.Items(item.ElementIndex));
  }
}

void TGlyphLayerNew::SwapWithBackground() {
  TBackgroundLayer* background = Background();
  if (!background) return;
  // Outlines and anchors change places, while each layer keeps its own metrics.
  fMain.SwapOutline(background->Main());
  SwapMainAnchorsWithHelperLayer(background);
  // The selected indexes belonged to the outline that has just moved to the background.
  Selection().Clear();
  OutlineChanged(this);
}

void TGlyphLayerNew::DecomposeComponentsMarkedForDeletion() {
  Outline().DecomposeComponentsMarkedForDeletion();
  if (TGlyphLayerSelection* selection = OwnSelectionIfExists()) selection->ClearElementSelection();
  // A layer without a background gets none: there is nothing to decompose.
  if (TBackgroundLayer* background = BackgroundIfExists()) background->Outline().DecomposeComponentsMarkedForDeletion();
}

void TGlyphLayerNew::SetHasMemberRemoveHinting() {
  if (fStates.Contains(TLayerState::lsCustom)) return;
  // Set before the components are visited, this state marks the layer as done. It ends the
  // recursion when components refer to each other in a circle, and saves a second walk over shared
  // ones.
  fStates.Include(TLayerState::lsCustom);
  const TOutlineComponents& components = Outline().Elements().OutlineComponents();
  for (int i = 0; i < components.Count(); ++i) {
    TGlyphCore* glyph = GlyphCoreOf(components[i]->Glyph());
    if (!glyph) continue;
    TGlyphLayerMaster* layer = glyph->Layers().FindByLayer(BaseLayer());
    if (!layer) continue;
    layer->SetHasMemberRemoveHinting();
    // Passes the flag upwards through any depth. If A uses B, B uses C and C has lsRemoveHinting,
    // B is flagged on return from C, and A on return from B.
    if (layer->States().Intersects({TLayerState::lsRemoveHinting, TLayerState::lsHasMemberRemoveHinting}))
      fStates.Include(TLayerState::lsHasMemberRemoveHinting);
  }
}

// Each key is held once: a second registration under the same key is ignored and the first handler
// stays.
void TGlyphLayerNew::RegisterFreeNotify(const void* aKey, TGlyphLayerFreeNotify aNotify) {
  if (!fFreeNotifyList) fFreeNotifyList = std::make_unique<TFreeNotifyList>();
  for (const auto& entry : *fFreeNotifyList)
    if (entry.first == aKey) return;
  fFreeNotifyList->emplace_back(aKey, std::move(aNotify));
}

void TGlyphLayerNew::UnregisterFreeNotify(const void* aKey) {
  if (!fFreeNotifyList) return;
  std::erase_if(*fFreeNotifyList, [aKey](const auto& entry) { return entry.first == aKey; });
  // Back to null when empty, so the layer carries no list it does not need.
  if (fFreeNotifyList->empty()) fFreeNotifyList.reset();
}

// ---------------------------------------------------------------------------
// The kinds

TGlyphLayerMaster::TGlyphLayerMaster(TGlyphLayers* aOwner, TFontMaster* aMaster) : TGlyphLayerNew(aOwner) {
  fLayerKind = TGlyphLayerKind::glkMaster;
  fMasterRef = aMaster;
}

const TBaseLayer* TGlyphLayerMaster::GetBaseLayer() const { return fMasterRef; }

void TGlyphLayerMaster::OutlineChanged(const void* aSender) {
  NoteGlyphEdit();
  // Only a change of the outline itself drops the interpolated instance. While the layer is being
  // filled by interpolation the instance is kept, as the change is then a result and not an edit.
  if (fOwner && aSender == &Outline() && !fStates.Contains(TLayerState::lsInterpolating))
    fOwner->InvalidateInstance();
  InvalidateOwnSelectionBoundingBoxes();
  InvalidateIssues();
  fStates.Include(TLayerState::lsOutlineChanged);
  if (fOwner) fOwner->Changed();
}

void TGlyphLayerMaster::MetricsChanged(const void*) {
  NoteGlyphEdit();
  // Metrics share the state flag of the outline, so either kind of change marks the layer in the
  // same way.
  fStates.Include(TLayerState::lsOutlineChanged);
}

void TGlyphLayerMaster::SelectionChanged(const void*) {
  // Compatible layers share one selection, so a change affects the boxes of all of them. An
  // incompatible or unowned layer has only its own to drop.
  if (!fOwner || CompatibilityIssues().Contains(TLayerCompatibilityIssue::lciOutlines))
    InvalidateOwnSelectionBoundingBoxes();
  else
    fOwner->InvalidateSelectionBoundingBoxes();
  fStates.Include(TLayerState::lsSelectionChanged);
}

// While the layers are compatible, an index means the same element on each of them, so all masters
// use the default master's selection. Otherwise each master falls back to its own.
TGlyphLayerSelection& TGlyphLayerMaster::GetSelection() {
  if (fOwner && fOwner->CompatibleLayers())
    if (TGlyphLayerMaster* main = fOwner->DefaultMaster()) return main->OwnSelection();
  return OwnSelection();
}

TGlyphLayerIntermediate::TGlyphLayerIntermediate(TGlyphLayers* aOwner, const TVarTuple& aTuple,
                                                 TFontMaster* aMasterHint)
    : TGlyphLayerNew(aOwner), fLayer(std::make_unique<TLayerInterpolated>(aTuple)) {
  // The hint is optional; the location comes from the tuple alone.
  if (aMasterHint) fLayer->SetMasterHint(aMasterHint);
}

TGlyphLayerIntermediate::~TGlyphLayerIntermediate() = default;

const TBaseLayer* TGlyphLayerIntermediate::GetBaseLayer() const { return fLayer.get(); }

void TGlyphLayerIntermediate::SelectionChanged(const void*) {
  if (fOwner)
    fOwner->InvalidateSelectionBoundingBoxes();
  else
    InvalidateOwnSelectionBoundingBoxes();
  fStates.Include(TLayerState::lsSelectionChanged);
}

TGlyphLayerSelection& TGlyphLayerIntermediate::GetSelection() {
  // Unlike a master, this kind does not ask about compatibility: it uses the default master's
  // selection whenever there is one.
  if (fOwner)
    if (TGlyphLayerMaster* main = fOwner->DefaultMaster()) return main->OwnSelection();
  return OwnSelection();
}

TGlyphLayerDesignHelper::TGlyphLayerDesignHelper(TGlyphLayers* aOwner, TFontMaster* aMaster)
    : TGlyphLayerNew(aOwner) {
  fLayerKind = TGlyphLayerKind::glkHelper;
  fMasterRef = aMaster;
  // A helper has its own anchor set. It is tied to the font's anchor classes only if a font can be
  // reached through the owner.
  fAnchors = std::make_unique<TVarAnchorSetList>(nullptr, nullptr);
  if (TFontCore* font = Font()) fAnchors->SetFeatureSet(&font->AnchorsOwner(), &font->AnchorClasses());
}

TGlyphLayerDesignHelper::~TGlyphLayerDesignHelper() = default;

const TBaseLayer* TGlyphLayerDesignHelper::GetBaseLayer() const { return fMasterRef; }

// Never drops the owner's interpolated instance, in contrast to the master's handler.
void TGlyphLayerDesignHelper::OutlineChanged(const void*) {
  NoteGlyphEdit();
  InvalidateOwnSelectionBoundingBoxes();
  InvalidateIssues();
  fStates.Include(TLayerState::lsOutlineChanged);
  if (fOwner) fOwner->Changed();
}

void TGlyphLayerDesignHelper::MetricsChanged(const void*) {
  NoteGlyphEdit();
  fStates.Include(TLayerState::lsOutlineChanged);
}

void TGlyphLayerDesignHelper::SelectionChanged(const void*) {
  // A helper's selection is not shared, so the boxes of other layers stay valid.
  InvalidateOwnSelectionBoundingBoxes();
  fStates.Include(TLayerState::lsSelectionChanged);
}

TBackgroundLayer::TBackgroundLayer(TGlyphLayers* aOwner, TFontMaster* aMaster)
    : TGlyphLayerDesignHelper(aOwner, aMaster) {
  SetName(QStringLiteral("Background"));
  // Hidden until it is switched on, as it may be created merely by copying something into it.
  SetLayerVisible(false);
}

TGlyphLayerSmart::TGlyphLayerSmart(TGlyphLayers* aOwner) : TGlyphLayerNew(aOwner) {
  fLayerKind = TGlyphLayerKind::glkSmart;
  fAnchors = std::make_unique<TVarAnchorSetList>(nullptr, nullptr);
  if (TFontCore* font = Font()) fAnchors->SetFeatureSet(&font->AnchorsOwner(), &font->AnchorClasses());
}

TGlyphLayerSmart::~TGlyphLayerSmart() = default;

const TBaseLayer* TGlyphLayerSmart::GetBaseLayer() const {
  // A master takes precedence over the interpolated location. The result can be null when neither
  // is set.
  return fMasterRef ? static_cast<const TBaseLayer*>(fMasterRef) : fInterpolatedBase;
}

void TGlyphLayerSmart::DropSmartInterpolators() {
  // Only a layer listed by its owner can have gone into the interpolators. One still being built,
  // or used on its own, leaves them alone.
  if (fOwner && fOwner->IndexOf(this) >= 0) fOwner->InvalidateSmartInterpolator();
}

void TGlyphLayerSmart::OutlineChanged(const void*) {
  NoteGlyphEdit();
  InvalidateOwnSelectionBoundingBoxes();
  InvalidateIssues();
  fStates.Include(TLayerState::lsOutlineChanged);
  if (fOwner) fOwner->Changed();
  // Comes last, so the layer is already marked as changed and the owner told when the
  // interpolators are dropped.
  DropSmartInterpolators();
}

void TGlyphLayerSmart::MetricsChanged(const void*) {
  NoteGlyphEdit();
  fStates.Include(TLayerState::lsOutlineChanged);
  DropSmartInterpolators();
}

void TGlyphLayerSmart::SelectionChanged(const void*) {
  InvalidateOwnSelectionBoundingBoxes();
  fStates.Include(TLayerState::lsSelectionChanged);
}

// ---------------------------------------------------------------------------
// TLayerInstance

TLayerInstance::TLayerInstance(TGlyphLayers& aGlyphLayers, const TBaseLayer* aLayer) {
  // aLayer must not be null. A disabled layer is never looked up but interpolated at its location,
  // even if the glyph has a layer for it.
  if (aLayer->Enabled()) fLayer = aGlyphLayers.FindByLayer(aLayer);
  if (fLayer) return;
  fOwned = std::make_unique<TGlyphLayerInterpolated>(&aGlyphLayers, aLayer->GetTuple(), nullptr);
  fLayer = fOwned.get();
  // With no layers to interpolate from, the new layer is handed out as it was made. Either way
  // fLayer is set from here on.
  if (!aGlyphLayers.IsEmpty()) aGlyphLayers.InterpolateLayer(*fOwned);
}

// The instance takes over the layer and frees it with itself.
std::unique_ptr<TLayerInstance> TLayerInstance::CreateOwned(std::unique_ptr<TGlyphLayerNew> aLayer) {
  std::unique_ptr<TLayerInstance> instance(new TLayerInstance());
  instance->fOwned = std::move(aLayer);
  instance->fLayer = instance->fOwned.get();
  return instance;
}

// Nothing is owned here, so the layer must outlive the instance.
std::unique_ptr<TLayerInstance> TLayerInstance::CreateReference(TGlyphLayerNew& aLayer) {
  std::unique_ptr<TLayerInstance> instance(new TLayerInstance());
  instance->fLayer = &aLayer;
  return instance;
}

TLayerInstance::~TLayerInstance() = default;

void TLayerInstance::ConvertToSimple(TOutlineContours& aOutlineContours, const TCM& aMatrix, bool aReverse) const {
  // Keeps a decorated copy alive until the conversion is finished.
  std::unique_ptr<TGlyphLayerTemp> temp;
  DecomposableOutline(nullptr, temp).ConvertToSimple(aOutlineContours, aMatrix, aReverse);
}

// Gives the outline with its decorations applied. The result may belong to aTemp, so the caller
// must keep aTemp for as long as it uses the reference. Without decorations, the layer's own
// outline is returned and aTemp is empty.
TOutlineBase& TLayerInstance::DecomposableOutline(const TBaseLayer* aFallback,
                                                  std::unique_ptr<TGlyphLayerTemp>& aTemp) const {
  aTemp.reset();
  const TPathDecorations& decorations = fLayer->PathDecorations();
  if (decorations.IsEmpty()) return fLayer->Outline();
  const TBaseLayer* base = fLayer->BaseLayer();
  // The location comes from the layer itself, then from aFallback, then from the font's default
  // master. If all are missing, an empty tuple is used.
  const TBaseLayer* at = base ? base : aFallback;
  if (!at)
    if (TFontCore* font = fLayer->Font()) at = font->FontMasters().DefaultMaster();
  TFontMaster* hint = base ? const_cast<TBaseLayer*>(base)->AsMaster() : nullptr;
  aTemp = fLayer->DecoratedCopy(decorations, at ? at->GetTuple() : TVarTuple(), hint);
  // If no decorated copy could be made, the plain outline is used.
  return aTemp ? aTemp->Outline() : fLayer->Outline();
}

// Sorts by location and puts layers without a base layer at the end. Equal layers keep their
// order, as the sort is stable.
void TGlyphLayerList::SortLogical() {
  std::stable_sort(begin(), end(), [](TBaseGlyphLayer* a, TBaseGlyphLayer* b) {
    const TBaseLayer* la = a->BaseLayer();
    const TBaseLayer* lb = b->BaseLayer();
    // Two layers without a base layer must compare as equal. Answering true for both directions
    // would break the ordering the sort depends on.
    if (!la || !lb) return la != nullptr && lb == nullptr;
    return la->Compare(*lb) < 0;
  });
}

QString CompatibilityIssueText(TLayerCompatibilityIssue aIssue) {
  switch (aIssue) {
    case TLayerCompatibilityIssue::lciOutlines: return QStringLiteral("Outlines are incompatible");
    case TLayerCompatibilityIssue::lciOutlineContourMismatch: return QStringLiteral("Different number of contours");
    case TLayerCompatibilityIssue::lciOutlineContourFlavour: return QStringLiteral("Different contour structure");
    case TLayerCompatibilityIssue::lciOutlineNodeType: return QStringLiteral("Different node types");
    case TLayerCompatibilityIssue::lciOutlineGlyphMatrix: return QStringLiteral("Different component transformations");
    case TLayerCompatibilityIssue::lciOutlineGlyphMismatch:
      return QStringLiteral("Different component glyph references");
  }
  // Reached only for a value outside the cases above, which gives an empty text.
  return QString();
}

QString ExtendedCompatibilityIssueText(TLayerCompatibilityIssueExtended aIssue) {
  switch (aIssue) {
    case TLayerCompatibilityIssueExtended::lciOutlineContourDirection:
      return QStringLiteral("Different contour direction");
    case TLayerCompatibilityIssueExtended::lciOutlineContourStart: return QStringLiteral("Different contour start point");
    case TLayerCompatibilityIssueExtended::lciOutlineContourSwapped: return QStringLiteral("Different contour order");
    case TLayerCompatibilityIssueExtended::lciOutlineAngles: return QStringLiteral("Different smooth-point angles");
    case TLayerCompatibilityIssueExtended::lciOutlineGlyphSwapped: return QStringLiteral("Different component order");
    case TLayerCompatibilityIssueExtended::lciAnchors: return QStringLiteral("Different anchors");
  }
  return QString();
}

}  // namespace qm
